/*
 * Tests for a combo box editor and a popup edit. They cover how properties map to one another,
 * registry entries, keyboard, mouse, paste and wheel handling, popup sizing, when the list is
 * rebuilt, fixed-list painting, moving a popup control into the popup and back, and pixel checks
 * of the drop-down editors in four looks. The ComboBoxTest fixture puts a TcxComboBox on a form,
 * fills it with kSubjects, fixes the item height at 16 pixels and focuses it, so each test starts
 * from a known focused box. The helpers Key and UseFixedList pump events after acting, so each
 * assertion sees the effect of the step before it.
 */
#include "cxDropDownEdit.h"
#include "cxDateEdit.h"
#include "cxImageComboBox.h"
#include "cxMRUEdit.h"

#include "EditOnForm.h"
#include "ExtCtrls.h"
#include "Clipbrd.h"
#include "SysUtils.h"

namespace {

// Tests depend on this order and count of seven texts. Index 1 is the second text, 4 the fifth, 5
// the sixth and 6 the last. Seven is fewer than the default eight drop-down rows.
const char* const kSubjects[] = {"科目一", "科目二", "科目三", "科目四", "倒车入库", "侧方停车", "坡道起步"};

class ComboBoxTest : public TEditOnForm<TcxComboBox> {
protected:
    void SetUp() override
    {
        // The base setup runs first; Combo is then just the fixture's edit under the combo's own
        // type.
        TEditOnForm::SetUp();
        Combo = Edit;
        Combo->SetBounds(10, 10, 160, 21);
        // A fixed 16-pixel item height makes the popup heights checked later plain multiples of
        // 16, e.g. 8 rows give 128 pixels.
        Combo->Properties()->SetItemHeight(16);
        // Each test starts with these seven items unless it clears or adds items itself.
        for (const char* s : kSubjects) Combo->Properties()->Items()->Add(s);
        Combo->SetFocus();
        // Events are pumped so that focus has actually moved before any key is sent.
        GuiTest::ProcessEvents();
    }
    void Key(int vk, TShiftState shift = {})
    {
        // A full down/up pair is sent, then events are pumped, so the next assertion sees the
        // key's result.
        GuiTest::KeyDown(vk, shift);
        GuiTest::KeyUp(vk, shift);
        GuiTest::ProcessEvents();
    }
    // A fixed list, focused as an operator finds it: the form opened on the
    // box's text field, which the fixed list hides, so the box is focused again.
    void UseFixedList()
    {
        // As the first test checks, lsFixedList maps to tesFixedList and turns on DropDownOnClick.
        Combo->Properties()->SetDropDownListStyle(lsFixedList);
        Combo->SetFocus();
        GuiTest::ProcessEvents();
    }
    TcxComboBoxListBox* List()
    {
        // The dynamic_cast yields null if the list is not a TcxComboBoxListBox, which is why tests
        // assert the result is non-null before using it.
        return dynamic_cast<TcxComboBoxListBox*>(Combo->GetLookupData()->GetList());
    }
    TcxComboBox* Combo = nullptr;
};

}  // namespace

TEST(ComboBoxPropertiesTest, ListStylesRowsAndMappedSettings)
{
    struct Case {
        TcxEditDropDownListStyle style;
        TcxTextEditingStyle editing;
        bool dropDownOnClick;
    } cases[] = {{lsEditList, tesFree, false}, {lsEditFixedList, tesList, false}, {lsFixedList, tesFixedList, true}};
    for (const Case& c : cases) {
        // A fresh properties object per case keeps one case's style from leaking into the next.
        TcxComboBoxProperties p;
        p.SetDropDownListStyle(c.style);
        EXPECT_EQ(p.GetEditingStyle(), c.editing);
        EXPECT_EQ(p.DropDownOnClick(), c.dropDownOnClick);
    }
    TcxComboBoxProperties p;
    EXPECT_TRUE(p.ImmediateDropDown());
    EXPECT_EQ(p.DropDownRows(), 8);
    // Zero and negative row counts are ignored, so the count stays at its default of 8.
    for (int bad : {0, -3}) {
        p.SetDropDownRows(bad);
        EXPECT_EQ(p.DropDownRows(), 8);
    }
    p.SetDropDownRows(5);
    EXPECT_EQ(p.GetDropDownRowCount(), 5);
    // The DropDown* setters are read back through the generic Popup* getters, and the Items added
    // are also seen through LookupItems.
    p.SetDropDownSizeable(true);
    p.SetDropDownWidth(180);
    p.SetDropDownAutoWidth(false);
    p.Items()->Add("科目一");
    EXPECT_TRUE(p.PopupSizeable());
    EXPECT_EQ(p.PopupWidth(), 180);
    EXPECT_FALSE(p.PopupAutoSize());
    EXPECT_EQ(p.LookupItems()->Count(), 1);
    TcxComboBoxProperties q;
    // Assign copies the row count, the items and the sizeable flag into q.
    q.Assign(&p);
    EXPECT_EQ(q.DropDownRows(), 5);
    EXPECT_EQ(q.Items()->Strings(0), "科目一");
    EXPECT_TRUE(q.DropDownSizeable());
}

TEST(ComboBoxPropertiesTest, TheRegistryDescribesBothEditors)
{
    // Initialize registers the classes; without it IndexOfClass would not find them and the
    // ASSERT_GE guards would stop the test.
    cxDropDownEdit::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    int combo = r->IndexOfClass(TcxComboBoxProperties::StaticClass());
    int popup = r->IndexOfClass(TcxPopupEditProperties::StaticClass());
    ASSERT_GE(combo, 0);
    ASSERT_GE(popup, 0);
    // Each description is a short name and a sentence joined by a '|'.
    EXPECT_EQ(r->GetDescription(combo), "ComboBox|Represents the combo box editor");
    EXPECT_EQ(r->GetDescription(popup), "PopupEdit|Represents an edit control with a dropdown list");
}

TEST_F(ComboBoxTest, AnEmptyListNeverOpens)
{
    // With no items, Alt+Down must not create a popup at all.
    Combo->Properties()->Items()->Clear();
    Key(VK_DOWN, {ssAlt});
    EXPECT_FALSE(Combo->HasPopupWindow());
}

TEST_F(ComboBoxTest, KeysMoveTheHighlightAndOnlyAcceptingChangesTheValue)
{
    Combo->SetItemIndex(1);
    ASSERT_EQ(VarToStr(Combo->EditValue()), "科目二");
    // Trace: the value is at index 1, so Alt+Down opens with the highlight on 1, and two Downs
    // move it to 3 while the value stays at index 1.
    Key(VK_DOWN, {ssAlt});
    ASSERT_TRUE(Combo->HasPopupWindow());
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->ItemIndex(), 1);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(List()->ItemIndex(), 3);
    EXPECT_EQ(VarToStr(Combo->EditValue()), "科目二");   // only the highlight moved
    // Escape closes the list and discards the highlight, leaving the value and ItemIndex at 1.
    Key(VK_ESCAPE);
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(VarToStr(Combo->EditValue()), "科目二");
    EXPECT_EQ(Combo->ItemIndex(), 1);

    Key(VK_F4);
    EXPECT_EQ(List()->ItemIndex(), 1);   // the highlight came back to the value
    // From the highlight at 1, Down moves it to 2, and Return accepts it, giving "科目三" at index 2.
    Key(VK_DOWN);
    int clicks = 0;
    Combo->OnClick = [&](TObject*) { ++clicks; };
    Key(VK_RETURN);
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(VarToStr(Combo->EditValue()), "科目三");
    EXPECT_EQ(Combo->ItemIndex(), 2);

    // Closed, the keys step through the items at once (without cycling).
    Key(VK_UP);
    EXPECT_EQ(VarToStr(Combo->EditValue()), "科目二");
    // Ctrl+PageDown jumps to the last item (index 6), and a further Down at the end leaves it
    // there.
    Key(VK_NEXT, {ssCtrl});
    EXPECT_EQ(VarToStr(Combo->EditValue()), "坡道起步");
    Key(VK_DOWN);
    EXPECT_EQ(VarToStr(Combo->EditValue()), "坡道起步");
}

TEST_F(ComboBoxTest, TypingOpensTheListAtTheItemFound)
{
    // One typed character completes to the sixth item, and since ImmediateDropDown defaults to
    // true the list opens with the highlight on index 5.
    GuiTest::TypeText("侧");
    ASSERT_TRUE(Combo->HasPopupWindow());
    EXPECT_EQ(VarToStr(Combo->EditValue()), "侧方停车");
    EXPECT_EQ(List()->ItemIndex(), 5);
    // Alt released over the edit leaves no character behind.
    Key(VK_MENU);
    EXPECT_EQ(VarToStr(Combo->EditValue()), "侧方停车");
    Key(VK_RETURN);
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(Combo->ItemIndex(), 5);
    // Without ImmediateDropDown typing leaves the list closed.
    Combo->Properties()->SetImmediateDropDown(false);
    // The text is selected first so the next character replaces it rather than being appended.
    Combo->SelectAll();
    GuiTest::TypeText("坡");
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(VarToStr(Combo->EditValue()), "坡道起步");
}

TEST_F(ComboBoxTest, APasteOpensTheListAtThePastedTextAndTheWheelScrollsIt)
{
    // Twenty more items give 27 in all, far more than the visible rows, so the list has room to
    // scroll.
    for (int i = 0; i < 20; ++i) Combo->Properties()->Items()->Add("第" + IntToStr(i) + "项");
    // The pasted text is only the start of the fifth item, so the display keeps the partial text
    // while the list highlights index 4.
    Clipboard()->SetAsText("倒车");
    Combo->SelectAll();
    GuiTest::KeyPress('V', {ssCtrl});
    GuiTest::ProcessEvents();
    ASSERT_TRUE(Combo->HasPopupWindow());
    EXPECT_EQ(Combo->GetDisplayText(), "倒车");
    EXPECT_EQ(List()->ItemIndex(), 4);   // located, not chosen
    const int top = List()->TopIndex();
    // -120 is one wheel notch down; it must scroll the list's top index and leave the edit text
    // untouched.
    GuiTest::Wheel(Combo, TPoint{20, 10}, -120);
    GuiTest::ProcessEvents();
    EXPECT_GT(List()->TopIndex(), top);
    EXPECT_EQ(Combo->GetDisplayText(), "倒车");
}

TEST_F(ComboBoxTest, AClickOnAnItemChoosesItAndCloses)
{
    Key(VK_DOWN, {ssAlt});
    ASSERT_TRUE(Combo->HasPopupWindow());
    TcxComboBoxListBox* l = List();
    ASSERT_NE(l, nullptr);
    // The click lands 5 pixels inside the fifth row's left edge and at its vertical middle.
    TRect r = l->ItemRect(4);
    GuiTest::Click(l, TPoint{r.Left + 5, (r.Top + r.Bottom) / 2});
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(VarToStr(Combo->EditValue()), "倒车入库");
}

TEST_F(ComboBoxTest, ItemIndexFiresClickOnlyOnAChange)
{
    int clicks = 0;
    Combo->OnClick = [&](TObject*) { ++clicks; };
    // Setting ItemIndex programmatically fires OnClick once and does not mark the edit modified;
    // setting the same index again fires nothing.
    Combo->SetItemIndex(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Combo->Modified());
    EXPECT_EQ(VarToStr(Combo->EditValue()), "科目三");
    Combo->SetItemIndex(2);
    EXPECT_EQ(clicks, 1);
    // A mouse click on the box is no click.
    GuiTest::Click(Combo, TPoint{20, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ComboBoxTest, ThePopupShowsDropDownRowsAndMakesRoomForTheScrollBar)
{
    // Thirteen more items make 20, more than the 8 rows, so a vertical scroll bar is needed.
    for (int i = 0; i < 13; ++i) Combo->Properties()->Items()->Add("第" + IntToStr(i) + "项");
    Combo->Properties()->SetDropDownRows(8);
    Key(VK_DOWN, {ssAlt});
    ASSERT_TRUE(Combo->HasPopupWindow());
    TcxCustomEditPopupWindow* w = Combo->PopupWindow();
    TRect client = w->EditViewInfo()->Layout.ClientRect;
    EXPECT_EQ(client.Height(), 8 * 16);
    EXPECT_EQ(List()->Height(), 8 * 16);
    TSize pref = Combo->GetLookupData()->GetListPreferredSize(0, 1000);
    int widest = 0;
    List()->Canvas()->Font()->Assign(List()->Font());
    for (int i = 0; i < List()->Items()->Count(); ++i)
        widest = std::max(widest, List()->Canvas()->TextWidth(List()->Items()->Strings(i)));
    // The preferred width is the widest item text plus 4 pixels plus the system scroll bar width,
    // and the height is 8 rows × 16 = 128.
    EXPECT_EQ(pref.cx, widest + 4 + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(pref.cy, 8 * 16);
    // Never narrower than the edit.
    EXPECT_GE(w->Width(), Combo->Width());
    // Fewer items than rows: as many rows as items.
    Key(VK_ESCAPE);
    // With 30 rows asked for but only 20 items, the popup shows 20 rows: 20 × 16 = 320 pixels.
    Combo->Properties()->SetDropDownRows(30);
    Key(VK_F4);
    EXPECT_EQ(Combo->PopupWindow()->EditViewInfo()->Layout.ClientRect.Height(), 20 * 16);
}

TEST_F(ComboBoxTest, ResizingTheListSnapsToWholeItems)
{
    Combo->Properties()->SetDropDownSizeable(true);
    Key(VK_F4);
    TcxComboBoxListBox* l = List();
    ASSERT_NE(l, nullptr);
    // The list is first set to 5 rows, i.e. 80 pixels.
    l->SetBounds(0, 0, 150, 5 * 16);
    struct Case {
        int height;
        int expect;
    } cases[] = {{5 * 16, 5 * 16}, {6 * 16 + 10, 6 * 16}, {100 * 16, 7 * 16}, {3 * 16 + 5, 4 * 16}, {2, 16}};
    for (const Case& c : cases) {
        TSize s{150, c.height};
        // CanResizeList adjusts the size in place and accepts each of these requests.
        EXPECT_TRUE(Combo->GetLookupData()->CanResizeList(s));
        EXPECT_EQ(s.cy, c.expect) << c.height;
    }
    // A sizeable combo popup always has its grip.
    EXPECT_TRUE(Combo->PopupWindow()->SysPanelStyle());
}

TEST_F(ComboBoxTest, TheListIsMadeAgainOnlyWhenItemHeightsMayHaveChanged)
{
    // The list made with the edit's window had the default height; the
    // popup's fixed 16 pixels make it again once.
    Key(VK_F4);
    TcxComboBoxListBox* l = List();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->RecreateCount(), 1);
    Key(VK_ESCAPE);
    Key(VK_F4);
    EXPECT_EQ(l->RecreateCount(), 1);   // nothing changed
    Key(VK_ESCAPE);
    // Changing the fixed height from 16 to 20 must rebuild the list on the next drop-down.
    Combo->Properties()->SetItemHeight(20);
    Key(VK_F4);
    EXPECT_EQ(l->RecreateCount(), 2);   // the fixed height changed
    Key(VK_ESCAPE);
    // The handler makes row 0 30 pixels high and leaves the others at 20. The expected
    // GetHeight(2) of 50 equals the first two rows, 30 + 20.
    Combo->Properties()->OnMeasureItem = [](TcxCustomComboBox*, int i, TcxCanvas*, int& h) { h = i == 0 ? 30 : h; };
    Key(VK_F4);
    EXPECT_EQ(l->RecreateCount(), 3);
    EXPECT_EQ(l->GetItemHeight(0), 30);
    EXPECT_EQ(l->GetItemHeight(1), 20);
    EXPECT_EQ(l->GetHeight(2), 50);
    Key(VK_ESCAPE);
    Key(VK_F4);
    EXPECT_EQ(l->RecreateCount(), 4);   // variable heights: every time
}

TEST_F(ComboBoxTest, RevertableDoubleClickWrapsToTheFirstItemAndPosts)
{
    // Revertable plus ImmediatePost: the double-click below must both change the value and post
    // it.
    Combo->Properties()->SetRevertable(true);
    Combo->Properties()->SetImmediatePost(true);
    int posts = 0;
    Combo->OnPostEditValue = [&](TObject*) { ++posts; };
    Combo->SetItemIndex(6);
    // Starting from index 6, the last item, the double-click wraps to index 0 without opening the
    // list, and posts exactly once.
    GuiTest::DoubleClick(Combo, TPoint{20, 10});
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(VarToStr(Combo->EditValue()), "科目一");
    EXPECT_EQ(posts, 1);
}

TEST_F(ComboBoxTest, AFixedListOpensOnAClickAndShowsItsTextSelected)
{
    UseFixedList();
    Combo->SetItemIndex(0);
    GuiTest::ProcessEvents();
    // The container is refreshed before each read of TextHighlighted so the flag reflects the
    // current focus and popup state.
    Combo->ShortRefreshContainer(false);
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(Combo->EditViewInfo());
    ASSERT_NE(vi, nullptr);
    EXPECT_TRUE(vi->TextHighlighted);
    // A fixed list opens on a plain click, as DropDownOnClick is on for this style, and the text
    // then loses its highlight.
    GuiTest::Click(Combo, TPoint{20, 10});
    GuiTest::ProcessEvents();
    EXPECT_TRUE(Combo->HasPopupWindow());
    Combo->ShortRefreshContainer(false);
    EXPECT_FALSE(vi->TextHighlighted);
}

// A fixed list shows no caret: focused, with its list closed, it frames its
// text with a dotted line; with the list open it does not.
TEST_F(ComboBoxTest, AFocusedFixedListFramesItsTextWithADottedLine)
{
    UseFixedList();
    Combo->SetItemIndex(0);
    GuiTest::ProcessEvents();
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(Combo->EditViewInfo());
    ASSERT_NE(vi, nullptr);
    // Pixels of the frame's top line unlike the fill: a dotted line has many.
    auto dotted = [&](const char* APicture) {
        Combo->ShortRefreshContainer(false);
        Combo->Invalidate();
        GuiTest::ProcessEvents();
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(Combo));
        GuiTest::SavePng(shot.get(), APicture);
        TRect r = vi->ContentRect;
        InflateRect(r, -1, -1);
        const TColor fill = shot->Canvas()->Pixels(r.Left + 1, r.Top + 1);
        int unlike = 0;
        for (int x = r.Left + 2; x < r.Right - 2; ++x) unlike += shot->Canvas()->Pixels(x, r.Top) != fill;
        return unlike;
    };
    ASSERT_TRUE(vi->Focused);
    ASSERT_FALSE(vi->InnerEditVisible);
    // More than 10 differing pixels on one line is taken as a dotted frame; with the list open the
    // count must be exactly 0.
    EXPECT_GT(dotted("combo-fixed-list-focused.png"), 10);
    Key(VK_F4);
    ASSERT_TRUE(Combo->HasPopupWindow());
    EXPECT_EQ(dotted("combo-fixed-list-open.png"), 0);
}

TEST_F(ComboBoxTest, PictureOfAnOpenComboBox)
{
    // Index 4 is selected so the open list highlights that row, the one sampled below.
    Combo->SetItemIndex(4);
    Key(VK_F4);
    ASSERT_TRUE(Combo->HasPopupWindow());
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> edit(GuiTest::Grab(Form));
    std::unique_ptr<TBitmap> popup(GuiTest::Grab(Combo->PopupWindow()));
    ASSERT_TRUE(edit && popup);
    // The highlighted row is drawn in the highlight colour.
    TRect r = List()->ItemRect(4);
    // The sample point moves from list coordinates to screen coordinates to popup-window
    // coordinates, because the bitmap is of the popup window.
    TPoint p = List()->ClientToScreen(TPoint{r.Right - 3, (r.Top + r.Bottom) / 2});
    p = Combo->PopupWindow()->ScreenToClient(p);
    EXPECT_EQ(ColorToRGB(popup->Canvas()->Pixels(p.X, p.Y)), ColorToRGB(clHighlight));
    // The pictures are written only when this environment variable names a directory.
    if (const char* dir = getenv("QZ_KEEP_PICTURES")) {
        GuiTest::SavePng(edit.get(), std::string(dir) + "/combo-edit.png");
        GuiTest::SavePng(popup.get(), std::string(dir) + "/combo-popup.png");
    }
}

// ---- the popup edit ---------------------------------------------------------------------------------------

TEST_F(ComboBoxTest, APopupEditShowsItsControlAndPutsItBack)
{
    // The popup edit and the panel are owned by Form. The panel starts hidden, to show that
    // dropping down makes it visible.
    auto* edit = new TcxPopupEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 60, 160, 21);
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(5, 96, 180, 120);
    panel->SetVisible(false);
    edit->Properties()->SetPopupControl(panel);
    TcxCustomPopupEditProperties& p = *edit->Properties();
    EXPECT_TRUE(p.ImmediatePopup());
    EXPECT_TRUE(p.PopupSizeable());
    // These are the defaults for a new popup edit, yet the popup below is sized to the control's
    // own width of 180, not to 250.
    EXPECT_EQ(p.PopupWidth(), 250);
    EXPECT_EQ(p.PopupMinHeight(), 100);
    GuiTest::ProcessEvents();
    edit->SetFocus();
    GuiTest::ProcessEvents();
    edit->DropDown();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(edit->HasPopupWindow());
    EXPECT_EQ(panel->Parent(), edit->PopupWindow());
    EXPECT_EQ(panel->Align(), alClient);
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(edit->PopupWindow()->TakesFocus());
    // Auto-sized: the control's own size plus the frame.
    TRect client = edit->PopupWindow()->EditViewInfo()->Layout.ClientRect;
    EXPECT_EQ(client.Width(), 180);
    EXPECT_EQ(panel->BoundsRect(), client);
    // Closing the popup must restore the parent, alignment, bounds and visibility the panel had
    // before. Its bounds 5,96 with size 180×120 give the rectangle 5,96,185,216.
    edit->CloseUp(false);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(edit->HasPopupWindow());
    EXPECT_EQ(panel->Parent(), Form);
    EXPECT_EQ(panel->Align(), alNone);
    EXPECT_EQ(panel->BoundsRect(), (TRect{5, 96, 185, 216}));
    EXPECT_FALSE(panel->Visible());
    // A freed control leaves the properties.
    delete panel;
    EXPECT_EQ(edit->Properties()->PopupControl(), nullptr);
}

// A form made to be dropped down (a picker of its own, say) loses its frame in
// the popup, takes keys there, and is a top-level window again afterwards.
TEST_F(ComboBoxTest, AFormAsThePopupControlDropsDownAndComesBack)
{
    auto* edit = new TcxPopupEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 60, 160, 21);
    // The picker has no owner and is freed by the unique_ptr when the test ends.
    std::unique_ptr<TForm> picker(new TForm(nullptr));
    picker->SetBounds(300, 200, 200, 140);
    picker->SetCaption("选择教练");
    auto* box = new TEdit(picker.get());
    box->SetParent(picker.get());
    box->SetBounds(8, 8, 120, 21);
    edit->Properties()->SetPopupControl(picker.get());
    GuiTest::ProcessEvents();
    // Two rounds check that a form returned after closing can be dropped down again in the same
    // way.
    for (int round = 0; round < 2; ++round) {
        edit->SetFocus();
        GuiTest::ProcessEvents();
        edit->DropDown();
        GuiTest::ProcessEvents();
        ASSERT_TRUE(edit->HasPopupWindow());
        EXPECT_EQ(picker->Parent(), edit->PopupWindow());
        EXPECT_EQ(picker->BorderStyle(), fbsNone);
        EXPECT_TRUE(picker->Visible());
        // Focus must be able to move into a control on the picker while it sits in the popup, and
        // a key is sent there before closing.
        box->SetFocus();
        GuiTest::ProcessEvents();
        EXPECT_TRUE(box->Focused());
        Key('A');
        edit->CloseUp(false);
        GuiTest::ProcessEvents();
        EXPECT_FALSE(edit->HasPopupWindow());
        EXPECT_EQ(picker->Parent(), nullptr);
        // After closing, the form is top-level again, hidden, with its sizeable border back.
        EXPECT_EQ(picker->BorderStyle(), fbsSizeable);
        EXPECT_FALSE(picker->Visible());
    }
    edit->Properties()->SetPopupControl(nullptr);
}

TEST_F(ComboBoxTest, APopupEditRefusesACircularControl)
{
    auto* edit = new TcxPopupEdit(Form);
    edit->SetParent(Form);
    // Both the edit itself and the form that holds it count as circular, and DropDown must throw
    // with this message and open no popup.
    for (TControl* c : {static_cast<TControl*>(edit), static_cast<TControl*>(Form)}) {
        edit->Properties()->SetPopupControl(c);
        try {
            edit->DropDown();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Circular referencing is not allowed");
        }
        GuiTest::ProcessEvents();
        EXPECT_FALSE(edit->HasPopupWindow());
    }
    edit->Properties()->SetPopupControl(nullptr);
    // With no popup control, DropDown opens nothing and does not throw.
    edit->DropDown();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(edit->HasPopupWindow());   // nothing to show
}

// The drop-down family in the four looks (a row each): a combo box, an MRU
// edit, a date edit and an image combo box with Chinese texts. Every edit
// shows its text and the arrow of its drop-down button. Written as
// editors_drop_downs.png.
TEST(DropDownLooks, TheFamilyInTheFourLooks)
{
    GuiTest::Init();
    cxLookAndFeels::Initialize();
    cxLookAndFeelPainters::Initialize();
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(100, 100, 680, 160);
    // Four rows of editors: the first three use the standard, flat and ultra-flat kinds, and the
    // fourth is standard with native style turned on.
    const TcxLookAndFeelKind kinds[4] = {lfStandard, lfFlat, lfUltraFlat, lfStandard};
    std::vector<TcxCustomDropDownEdit*> edits;
    for (int look = 0; look < 4; ++look) {
        auto* combo = new TcxComboBox(form.get());
        for (const char* s : kSubjects) combo->Properties()->Items()->Add(s);
        combo->SetEditValue(Variant("科目二"));
        auto* mru = new TcxMRUEdit(form.get());
        mru->Properties()->LookupItems()->Add("倒车入库");
        mru->SetEditValue(Variant("倒车入库"));
        auto* date = new TcxDateEdit(form.get());
        date->SetDate(EncodeDate(2024, 3, 5));
        auto* image = new TcxImageComboBox(form.get());
        for (const char* name : {"小型汽车", "大型客车"}) {
            TcxImageComboBoxItem* it = image->Properties()->Items()->Add();
            it->SetDescription(name);
            it->SetValue(Variant(std::string(name)));
        }
        image->SetEditValue(Variant("大型客车"));
        int column = 0;
        for (TcxCustomDropDownEdit* e : std::initializer_list<TcxCustomDropDownEdit*>{combo, mru, date, image}) {
            e->SetParent(form.get());
            // Each editor is 155×23 at x = 10 + column × 165 and y = 10 + row × 34, e.g. column 2
            // of row 3 sits at 340,112.
            e->SetBounds(10 + column++ * 165, 10 + look * 34, 155, 23);
            e->EditStyle()->LookAndFeel()->SetKind(kinds[look]);
            if (look == 3) e->EditStyle()->LookAndFeel()->SetNativeStyle(true);
            edits.push_back(e);
        }
    }
    form->Show();
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(form.get()));
    ASSERT_TRUE(shot);
    // This counts pixels in a rectangle given in the editor's own coordinates, shifted by the
    // editor's position on the form. A pixel counts as dark when its red, green and blue are all
    // below 0x60.
    auto darkIn = [&](TcxCustomDropDownEdit* e, const TRect& r) {
        int dark = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                TColor c = ColorToRGB(shot->Canvas()->Pixels(e->Left() + x, e->Top() + y));
                if (GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60) ++dark;
            }
        return dark;
    };
    for (TcxCustomDropDownEdit* e : edits) {
        // Refreshing makes the view info, and so the button bounds, current before they are read.
        e->ShortRefreshContainer(false);
        TcxCustomEditViewInfo* vi = e->EditViewInfo();
        ASSERT_GE(vi->ButtonCount(), 1) << e->ClassName();
        // The last button is taken as the drop-down button. Its bounds are inset by 3 pixels so
        // that the border is not counted as the arrow.
        const TRect b = vi->Button(vi->ButtonCount() - 1)->Bounds;
        EXPECT_GT(darkIn(e, TRect{b.Left + 3, b.Top + 3, b.Right - 3, b.Bottom - 3}), 0) << e->ClassName();
        // The text area runs from 4 pixels inside the editor to 4 pixels before the button.
        EXPECT_GT(darkIn(e, TRect{4, 4, b.Left - 4, e->Height() - 4}), 0) << e->ClassName();   // the text
    }
    EXPECT_TRUE(GuiTest::SavePng(shot.get(), std::string(QZ_BINARY_DIR) + "/editors_drop_downs.png"));
}
