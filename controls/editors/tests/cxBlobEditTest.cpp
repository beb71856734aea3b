// The blob edit: display texts, kinds and icons, the popup memo and popup
// image with their dialog buttons and closing keys, and what closing keeps.
#include "cxBlobEdit.h"
#include "cxButtons.h"
#include "cxEditDBRegisteredRepositoryItems.h"

#include "EditOnForm.h"
#include "EditSurface.h"

#include "DB.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the bytes of a bitmap file, w by h pixels in one colour, by filling a TBitmap's canvas
// and saving it to a memory stream. They are returned as a std::string so a Variant can carry them
// as a blob value. The picture popup test uses a 5 x 4 red one.
std::string BmpBytes(int w, int h, TColor c)
{
    TBitmap b(w, h);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(TRect{0, 0, w, h});
    TMemoryStream s;
    b.SaveToStream(&s);
    // The length-taking string constructor copies exactly Size() bytes, so zero bytes in the
    // bitmap header stay in the value instead of ending it early.
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// One properties object p serves every row: each case sets both kind and paint style before
// GetBlobDisplayText is asked, so no row depends on the one before it.
TEST(BlobDisplayText, ByKindAndPaintStyle)
{
    TcxBlobEditProperties p;
    // Two leading blanks, a three-character line, CRLF and 93 x's. The expected text skips the
    // blanks and turns CRLF into two blanks, so 3 + 2 + 75 = 80 characters, and the remaining 18
    // x's are cut.
    const std::string hundred = "  " + std::string("第一行\r\n") + std::string(93, 'x');
    struct Case {
        TcxBlobEditKind Kind;
        TcxBlobPaintStyle Style;
        Variant Value;
        bool FullText;
        std::string Expected;
    };
    const Case cases[] = {
        {bekMemo, bpsDefault, Null(), false, "(无备注)"},
        {bekMemo, bpsDefault, Variant(std::string()), false, "(备注)"},   // only Null is empty here
        {bekMemo, bpsDefault, Variant("text"), false, "(备注)"},
        {bekPict, bpsDefault, Null(), false, "(无图片)"},
        {bekPict, bpsDefault, Variant("x"), false, "(图片)"},
        {bekOle, bpsDefault, Variant("x"), false, ""},
        {bekMemo, bpsIcon, Variant("text"), false, ""},
        {bekMemo, bpsIcon, Variant("whole\r\ntext"), true, "whole\r\ntext"},
        // From the first visible character, 80 characters (not bytes), breaks as blanks.
        {bekMemo, bpsText, Variant(hundred), false, "第一行  " + std::string(75, 'x')},
        {bekMemo, bpsText, Variant(5), false, ""},
        {bekPict, bpsText, Variant("x"), false, ""},
    };
    // The failure message streams kind, style and value as text, so a failing row can be told
    // apart from the others in the table.
    for (const Case& c : cases) {
        p.SetBlobEditKind(c.Kind);
        p.SetBlobPaintStyle(c.Style);
        EXPECT_EQ(cxBlobEdit::GetBlobDisplayText(c.Value, &p, c.FullText), c.Expected)
            << int(c.Kind) << "/" << int(c.Style) << "/" << VarToStr(c.Value);
    }
    // The properties' text names the kind.
    struct KindText {
        TcxBlobEditKind Kind;
        const char* Text;
    };
    // GetDisplayText of the properties is checked in the default style only: Null gives an empty
    // text for every kind, and bekAuto gives an empty text even for a value.
    p.SetBlobPaintStyle(bpsDefault);
    for (KindText k : {KindText{bekMemo, "(备注)"}, KindText{bekPict, "(图片)"}, KindText{bekOle, "OLE"},
                       KindText{bekBlob, "BLOB"}, KindText{bekAuto, ""}}) {
        p.SetBlobEditKind(k.Kind);
        EXPECT_EQ(p.GetDisplayText(Variant("v")), k.Text);
        EXPECT_EQ(p.GetDisplayText(Null()), "");
    }
}

// Provider kinds 0, 1 and 9 all map to bekBlob; 2, 3 and 4 map to picture, memo and OLE; and 0x83
// maps to memo.
TEST(BlobKinds, ProviderKindsIconsAndTheButton)
{
    struct Case {
        int ProviderKind;
        TcxBlobEditKind Kind;
    };
    for (Case c : {Case{0, bekBlob}, Case{1, bekBlob}, Case{2, bekPict}, Case{3, bekMemo}, Case{4, bekOle},
                   Case{0x83, bekMemo}, Case{9, bekBlob}})
        EXPECT_EQ(cxBlobEdit::BlobKindOfProviderKind(c.ProviderKind), c.Kind) << c.ProviderKind;

    struct Icon {
        TcxBlobEditKind Kind;
        Variant Value;
        int Index;
    };
    // Icons come in pairs in the order blob, memo, picture, OLE: an even index for an empty value
    // and the next odd one for a value. An empty string counts as empty here (memo "" gives 2),
    // unlike the display text, where only Null does.
    for (const Icon& i : {Icon{bekBlob, Null(), 0}, Icon{bekBlob, Variant("b"), 1}, Icon{bekMemo, Variant(""), 2},
                          Icon{bekMemo, Variant("m"), 3}, Icon{bekPict, Null(), 4}, Icon{bekPict, Variant("p"), 5},
                          Icon{bekOle, Null(), 6}, Icon{bekOle, Variant("o"), 7}})
        EXPECT_EQ(cxBlobEdit::IconIndex(i.Kind, i.Value), i.Index);

    // The first button's kind follows the blob kind: picture gets a drop-down arrow, while memo
    // (the default) and OLE get an ellipsis.
    TcxBlobEditProperties p;
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkEllipsis);
    p.SetBlobEditKind(bekPict);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkDown);
    p.SetBlobEditKind(bekOle);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkEllipsis);
    EXPECT_EQ(p.GetSupportedOperations(), 16);
    EXPECT_TRUE(p.ImmediatePopup());
    // The popup is never sized below 160 x 140.
    EXPECT_EQ(p.PopupMinWidth(), 160);
    EXPECT_EQ(p.PopupMinHeight(), 140);

    // An automatic kind takes the value source's, once: without a source a blob.
    TcxBlobEditProperties free;
    // Resolving with no default values provider attached settles on bekBlob.
    free.ResolveBlobEditKind();
    EXPECT_EQ(free.BlobEditKind(), bekBlob);
    // A dataset with one memo field named "Notes", created so the field is live before the
    // provider is pointed at it.
    TDataSet ds;
    auto* notes = new TMemoField(&ds);
    notes->SetFieldName("Notes");
    notes->SetDataSet(&ds);
    ds.CreateDataSet();
    TcxCustomDBEditDefaultValuesProvider provider;
    provider.SetField(notes);
    TcxBlobEditProperties bound;
    bound.SetDefaultValuesProvider(&provider);
    int changes = 0;
    // Counts OnPropertiesChanged so the test can show that resolving the kind changes it without
    // firing the event.
    bound.OnPropertiesChanged = [&](TObject*) { ++changes; };
    bound.ResolveBlobEditKind();
    EXPECT_EQ(bound.BlobEditKind(), bekMemo);
    EXPECT_EQ(changes, 0);   // quietly
    // A memo field's text is a blob to its provider: no display formatting.
    EXPECT_EQ(bound.UsesDisplayFormatting(false), 0u);
    bound.SetDefaultValuesProvider(nullptr);
    EXPECT_EQ(bound.UsesDisplayFormatting(false), 1u);
}

TEST(BlobViewData, APaintedCellShowsTheIconOfItsKindAndValue)
{
    // The GUI and the blob unit are initialized before any view data is created or painted.
    GuiTest::Init();
    cxBlobEdit::Initialize();
    TcxBlobEditProperties p;
    p.SetBlobEditKind(bekMemo);
    TcxEditStyle style(nullptr, true);
    auto data = p.CreateViewData(&style, true);
    TcxBlobEditViewInfo vi;
    TEditTestSurface s(60, 20);
    // Lays out a 60 x 20 cell on the test surface. The same view info vi is reused for the text
    // style below, which also shows that PrepareDrawValue resets IconIndex.
    data->Calculate(s.Canvas.get(), TRect{0, 0, 60, 20}, TPoint{-1, -1}, 0, {}, &vi, false);
    data->PrepareDrawValue(s.Canvas.get(), Variant("备注"), &vi);
    // 3 is the memo-with-value icon from the IconIndex table above, drawn in a rectangle 18 pixels
    // wide.
    EXPECT_EQ(vi.IconIndex, 3);
    EXPECT_EQ(vi.IconRect.Right - vi.IconRect.Left, 18);
    vi.Paint(s.Canvas.get());
    EXPECT_GT(s.Count(clBlack, vi.IconRect), 20);   // the icon's outline
    p.SetBlobPaintStyle(bpsText);
    auto text = p.CreateViewData(&style, true);
    text->Calculate(s.Canvas.get(), TRect{0, 0, 60, 20}, TPoint{-1, -1}, 0, {}, &vi, false);
    text->PrepareDrawValue(s.Canvas.get(), Variant("备注"), &vi);
    // In the text paint style no icon is chosen (-1), and the cell's text is the memo value
    // itself.
    EXPECT_EQ(vi.IconIndex, -1);
    EXPECT_EQ(vi.Text, "备注");
}

TEST(BlobUnit, RegistersTheEditorAndTheLargeValueFieldDefaults)
{
    // Both units must be initialized for the blob properties to be in the registry and the
    // field-type defaults to be set.
    cxEditDBRegisteredRepositoryItems::Initialize();
    cxBlobEdit::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    int i = r->IndexOfClass(TcxBlobEditProperties::StaticClass());
    ASSERT_GE(i, 0);
    EXPECT_EQ(r->GetDescription(i), "BlobEdit|Represents the BLOB editor");
    auto* db = cxEditDBRegisteredRepositoryItems::GetDefaultEditDBRepositoryItems();
    // Each of the seven large-value field types must map to a blob repository item. The field
    // type's name goes into the failure message.
    for (TFieldType t : {ftBytes, ftVarBytes, ftBlob, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary}) {
        TcxEditRepositoryItem* item = db->GetItemByFieldType(t);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ClassType(), TcxEditRepositoryBlobItem::StaticClass()) << FieldTypeName(t);
    }
    EXPECT_NE(db->GetItemByFieldType(ftBlob), db->GetItemByFieldType(ftBytes));   // one item each
}

// ---- the popup ---------------------------------------------------------------------------------------------

class BlobEditTest : public TEditOnForm<TcxBlobEdit> {
protected:
    // Places the edit 160 pixels wide and gives it focus, then drains events so focus is settled
    // before a popup opens.
    void SetUp() override
    {
        TEditOnForm<TcxBlobEdit>::SetUp();
        cxBlobEdit::Initialize();
        Edit->SetBounds(10, 10, 160, 21);
        Edit->SetFocus();
        GuiTest::ProcessEvents();
    }
    void Open()
    {
        // DropDown is followed by event processing so the popup window and its editor exist when
        // the test looks at them.
        Edit->DropDown();
        GuiTest::ProcessEvents();
    }
    // Closes the open popup with a key pressed in its editor.
    void CloseWithKey(WORD AKey, TShiftState AShift = {})
    {
        // Only meaningful while a popup editor exists; the assertion stops the helper otherwise.
        ASSERT_TRUE(Edit->PopupEditor());
        // Passed through a local copy because PopupEditorKeyDown takes the key by reference.
        WORD key = AKey;
        // The third argument says whether plain Enter closes. It is true for a picture popup, or
        // for a memo that does not want returns. A memo with MemoWantReturns on passes false, so
        // only Ctrl+Enter closes it.
        Edit->PopupEditorKeyDown(key, AShift, Edit->PopupImage() != nullptr ||
                                                  !Edit->Properties()->MemoWantReturns());
        GuiTest::ProcessEvents();
    }
};

// Result 0 means the key does not close, 1 closes keeping the change, and 2 closes dropping it, as
// WhatClosingKeeps confirms. F4 and Alt+Up keep only when data is always saved; Ctrl+Enter keeps
// even without it; Alt+F4, plain Down and letters do not close.
TEST_F(BlobEditTest, KeysInThePopupEditorTable)
{
    struct Case {
        WORD Key;
        TShiftState Shift;
        bool AlwaysSave, EnterCloses;
        int Result;
    };
    const Case cases[] = {
        {VK_ESCAPE, {}, true, false, 2},  {VK_ESCAPE, {}, false, false, 2},
        {VK_F4, {}, true, false, 1},      {VK_F4, {}, false, false, 2},
        {VK_F4, {ssAlt}, true, false, 0}, {VK_UP, {ssAlt}, true, false, 1},
        {VK_DOWN, {ssAlt}, false, false, 2}, {VK_DOWN, {}, true, false, 0},
        {VK_RETURN, {}, true, false, 0},  {VK_RETURN, {}, true, true, 1},
        {VK_RETURN, {ssCtrl}, false, false, 1}, {'A', {}, true, true, 0},
    };
    for (const Case& c : cases) {
        // The same edit serves every row, so AlwaysSaveData is set anew each time.
        Edit->Properties()->SetAlwaysSaveData(c.AlwaysSave);
        EXPECT_EQ(Edit->PopupEditorKeyResult(c.Key, c.Shift, c.EnterCloses), c.Result)
            << c.Key << " always=" << c.AlwaysSave << " enter=" << c.EnterCloses;
    }
}

TEST_F(BlobEditTest, TheMemoPopupEditsTheTextAndItsButtonsSit)
{
    Edit->Properties()->SetBlobEditKind(bekMemo);
    Edit->SetEditValue(Variant("第一行\r\n第二行"));
    Open();
    ASSERT_TRUE(Edit->HasPopupWindow());
    TcxPopupMemo* memo = Edit->PopupMemo();
    ASSERT_NE(memo, nullptr);
    // The memo is a child of the popup window itself, not of the form.
    EXPECT_EQ(memo->Parent(), Edit->PopupWindow());
    EXPECT_EQ(VarToStr(memo->EditValue()), "第一行\r\n第二行");
    ASSERT_NE(Edit->OKButton(), nullptr);
    ASSERT_NE(Edit->CancelButton(), nullptr);
    EXPECT_EQ(Edit->OKButton()->Caption(), "确定(&O)");
    EXPECT_EQ(Edit->CancelButton()->Caption(), "取消(&C)");
    EXPECT_FALSE(Edit->OKButton()->Enabled());   // nothing changed yet
    EXPECT_EQ(Edit->OKButton()->ModalResult(), mrOk);
    EXPECT_EQ(Edit->CancelButton()->ModalResult(), mrCancel);
    // In the system panel at the bottom right, OK before Cancel, one height.
    const TRect ok = Edit->OKButton()->BoundsRect(), cancel = Edit->CancelButton()->BoundsRect();
    EXPECT_LT(ok.Right, cancel.Left);
    EXPECT_EQ(ok.Top, cancel.Top);
    EXPECT_EQ(ok.Width(), cancel.Width());
    EXPECT_LE(cancel.Right, Edit->PopupWindow()->Width());
    EXPECT_GT(cancel.Top, memo->BoundsRect().Bottom - 1);

    memo->SetFocus();
    // Typing one character is what enables OK and makes it the default button.
    GuiTest::TypeText("新");
    GuiTest::ProcessEvents();
    EXPECT_TRUE(Edit->OKButton()->Enabled());
    EXPECT_TRUE(Edit->OKButton()->Default());
    CloseWithKey(VK_RETURN, TShiftState{ssCtrl});   // keeps, though the memo wants returns
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_EQ(Edit->PopupEditor(), nullptr);         // made anew for each opening
    // Only checks that the typed character is somewhere in the value, so the check holds wherever
    // the caret was.
    EXPECT_NE(VarToStr(Edit->EditValue()).find("新"), std::string::npos);
    EXPECT_TRUE(Edit->ModifiedAfterEnter());
}

TEST_F(BlobEditTest, ButtonsFollowTheSystemPanelToTheTopWhenThePopupOpensAbove)
{
    // With no room below the edit the popup opens above it, its grip and panel at the top.
    const TRect work = Screen->WorkAreaRect();
    // Puts the form 80 pixels above the work area's bottom, leaving too little room below the edit
    // for the popup.
    Form->SetBounds(100, work.Bottom - 80, 400, 80);
    GuiTest::ProcessEvents();
    Edit->Properties()->SetBlobEditKind(bekMemo);
    Edit->SetEditValue(Variant("上方"));
    Open();
    ASSERT_TRUE(Edit->HasPopupWindow());
    TcxCustomEditPopupWindow* w = Edit->PopupWindow();
    // An assertion rather than an expectation: the checks that follow only mean something if the
    // popup really opened above.
    ASSERT_LT(w->Top(), Form->Top());
    EXPECT_LT(w->SizeGripCorner(), 2);
    const TRect cancel = Edit->CancelButton()->BoundsRect();
    // Cancel's bottom is at or above the memo's top, and its top anchor keeps it there while the
    // popup is resized.
    EXPECT_LT(cancel.Bottom, Edit->PopupMemo()->BoundsRect().Top + 1);
    EXPECT_TRUE(Edit->CancelButton()->Anchors().Contains(akTop));
    EXPECT_EQ(Edit->OKButton()->Top(), cancel.Top);
    CloseWithKey(VK_ESCAPE);
}

TEST_F(BlobEditTest, WhatClosingKeeps)
{
    Edit->Properties()->SetBlobEditKind(bekMemo);
    struct Case {
        const char* Name;
        bool AlwaysSave, Change;
        WORD Key;
        bool Kept;
    };
    const Case cases[] = {
        {"Esc drops a change", true, true, VK_ESCAPE, false},
        {"F4 keeps it while data is always saved", true, true, VK_F4, true},
        {"F4 drops it otherwise", false, true, VK_F4, false},
        {"an untouched popup leaves the value", true, false, VK_F4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Edit->Properties()->SetAlwaysSaveData(c.AlwaysSave);
        // Reset every round, because an earlier case may have kept its change.
        Edit->SetEditValue(Variant("原文"));
        Open();
        ASSERT_TRUE(Edit->PopupMemo());
        if (c.Change) {
            Edit->PopupMemo()->SetFocus();
            GuiTest::TypeText("z");
            GuiTest::ProcessEvents();
        }
        CloseWithKey(c.Key);
        EXPECT_FALSE(Edit->HasPopupWindow());
        const std::string value = VarToStr(Edit->EditValue());
        // A case counts as kept exactly when the value no longer equals the original text.
        EXPECT_EQ(value != "原文", c.Kept);
        // The text as the memo held it: no line break added at its end.
        if (c.Kept) {
            // Byte lengths are compared, so the check holds wherever the typed z landed.
            EXPECT_EQ(value.size(), std::string("原文z").size());
        }
    }
}

TEST_F(BlobEditTest, APictureThatCannotBeDecodedSurvivesTheOKOfAnUntouchedPopup)
{
    Edit->Properties()->SetBlobEditKind(bekPict);
    // A value that cannot be decoded as a picture; the popup must still open and must leave it
    // untouched.
    const std::string broken = "BM no picture here";
    Edit->SetEditValue(Variant(broken));
    Open();
    TcxPopupImage* image = Edit->PopupImage();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->LoadError().empty());   // reported in the popup
    EXPECT_TRUE(image->Properties()->Stretch());
    EXPECT_FALSE(image->Properties()->ShowFocusRect());
    // With nothing modified, closing as OK writes nothing back, so the undecodable bytes survive.
    CloseWithKey(VK_RETURN);   // Enter always closes a picture popup as OK
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_EQ(VarToStr(Edit->EditValue()), broken);

    // A picture put in and taken with OK becomes the value.
    Edit->SetEditValue(Null());
    Open();
    ASSERT_TRUE(Edit->PopupImage());
    std::string bytes = BmpBytes(5, 4, clRed);
    // The change is made inside UserChange, and the popup is marked modified, so that OK takes the
    // new value. The untouched case above shows an unmodified popup writes nothing.
    Edit->PopupImage()->UserChange([&] { Edit->PopupImage()->ChangeEditValue(Variant(bytes)); });
    Edit->PopupImage()->SetModifiedAfterEnter(true);
    CloseWithKey(VK_RETURN);
    TPicture back;
    // Decoding the edit's value back into a picture proves the 5 x 4 bitmap bytes arrived intact.
    ASSERT_TRUE(cxImage::LoadPictureFromValue(&back, nullptr, Edit->EditValue()));
    EXPECT_EQ(back.Width(), 5);
}

TEST_F(BlobEditTest, ReadOnlyShowsOnlyClose)
{
    Edit->Properties()->SetBlobEditKind(bekMemo);
    Edit->Properties()->SetReadOnly(true);
    Edit->SetEditValue(Variant("只读"));
    Open();
    ASSERT_TRUE(Edit->HasPopupWindow());
    // A read-only popup has no OK button; its Cancel button is relabelled as close, and the memo
    // itself is read-only.
    EXPECT_EQ(Edit->OKButton(), nullptr);
    ASSERT_NE(Edit->CancelButton(), nullptr);
    EXPECT_EQ(Edit->CancelButton()->Caption(), "关闭(&C)");
    EXPECT_TRUE(Edit->PopupMemo()->Properties()->ReadOnly());
    // Closing with Esc leaves the value as it was.
    CloseWithKey(VK_ESCAPE);
    EXPECT_EQ(VarToStr(Edit->EditValue()), "只读");
}

TEST_F(BlobEditTest, OleAndBinaryValuesHaveNoPopup)
{
    // For OLE and plain binary kinds, DropDown opens no window and creates no popup editor.
    for (TcxBlobEditKind k : {bekOle, bekBlob}) {
        Edit->Properties()->SetBlobEditKind(k);
        Edit->SetEditValue(Variant("raw"));
        Open();
        EXPECT_FALSE(Edit->HasPopupWindow());
        EXPECT_EQ(Edit->PopupEditor(), nullptr);
    }
}

TEST_F(BlobEditTest, AutoReplaceTypesTheOpeningCharacterIntoTheMemo)
{
    Edit->Properties()->SetBlobEditKind(bekMemo);
    Edit->Properties()->SetMemoAutoReplace(true);
    Edit->SetEditValue(Variant("old"));
    Open();
    ASSERT_TRUE(Edit->PopupMemo());
    // With MemoAutoReplace on, a character forwarded to the open popup replaces the memo's whole
    // text. The caret is left after it at position 1, and the memo is marked modified.
    Edit->PopupWindow()->ForwardChar(U'甲');
    EXPECT_EQ(Edit->GetTextForLookup(), "甲");
    EXPECT_EQ(Edit->PopupMemo()->SelStart(), 1);
    EXPECT_TRUE(Edit->PopupMemo()->ModifiedAfterEnter());
    // F4 then writes the replaced text back as the edit's value.
    CloseWithKey(VK_F4);
    EXPECT_EQ(VarToStr(Edit->EditValue()), "甲");
}

TEST_F(BlobEditTest, MemoPopupWithChineseTextForTheEye)
{
    // Not checked by pixels: saved for a person to look at.
    Edit->Properties()->SetBlobEditKind(bekMemo);
    Edit->SetEditValue(Variant("学员备注：\r\n科目二倒车入库需加强练习。\r\n下次预约：周三上午"));
    Open();
    ASSERT_TRUE(Edit->HasPopupWindow());
    Edit->PopupMemo()->SetFocus();
    GuiTest::TypeText("好");
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> popup(GuiTest::Grab(Edit->PopupWindow()));
    std::unique_ptr<TBitmap> form(GuiTest::Grab(Form));
    ASSERT_TRUE(popup && form);
    // Screenshots are written only when QZ_KEEP_PICTURES names a directory; otherwise the grabs
    // are only checked to exist.
    if (const char* dir = getenv("QZ_KEEP_PICTURES")) {
        GuiTest::SavePng(popup.get(), std::string(dir) + "/editors_blob_popup.png");
        GuiTest::SavePng(form.get(), std::string(dir) + "/editors_blob_edit.png");
    }
    CloseWithKey(VK_ESCAPE);
}

}  // namespace
