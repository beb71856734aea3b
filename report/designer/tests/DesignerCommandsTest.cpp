// The designer window's commands: formatting by tag, the alignment palette,
// bands and insertion, pages, the clipboard, and its files (open through
// the hook or from files, recent files, the save dialog).
#include "DesignerFormFixture.h"

#include "ActnList.h"
#include "Clipbrd.h"
#include "ComCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "frxDesgn.h"
#include "frxDesgnWorkspace1.h"

#include <cmath>
#include <fstream>

namespace {

using Commands = TDesignerFormFixture;

// Drives the designer form through its toolbar buttons, menu items, commands and host hooks, and
// checks what each does to the report layout held by the fixture. Most tests call Open to build
// the form on Report, use Select to set the selection, fire a command, and then read objects back
// by name through Find. Tests that need a fresh report reset Window so that the next Open builds a
// new form. Host takes queued replies for message boxes and file dialogs and records the calls it
// gets, and CallsOf reads them back, so the file tests check both the effect of each reply and the
// question asked. Memo adds a named text object to a parent at the given bounds, 50 by 20 unless
// told otherwise, and Files adds Write, which saves a small report to Dir.
TfrxMemoView* Memo(TfrxComponent* parent, const char* name, double l, double t, double w = 50, double h = 20)
{
    auto* m = new TfrxMemoView(parent);
    m->SetName(name);
    m->SetBounds(l, t, w, h);
    return m;
}

// ---- formatting -----------------------------------------------------------------------------------

TEST_F(Commands, BoldSkipsObjectsThatMayNotChangeAndClearsNamedStyles)
{
    auto* band = Find("ReportTitle1");
    TfrxMemoView* a = Memo(band, "A", 300, 0);
    TfrxMemoView* b = Memo(band, "B", 400, 0);
    // B may not be modified, so the bold command must pass it by while still changing Memo1 and A.
    b->SetRestrictions(TfrxRestrictions{rfDontModify});
    // A named style is set first so the test can see explicit bold clear it.
    a->SetStyle("标题");
    TfrxDesignerForm* f = Open();
    Select({Find("Memo1"), a, b});
    // The button is put down before the click, as a user's click would leave it, so the click
    // reads as turning bold on.
    f->BoldB->SetDown(true);
    f->ToolButtonClick(f->BoldB);
    EXPECT_TRUE(Find("Memo1")->Font()->Style() & TfrxFont::Bold);
    EXPECT_TRUE(a->Font()->Style() & TfrxFont::Bold);
    EXPECT_FALSE(b->Font()->Style() & TfrxFont::Bold);
    EXPECT_EQ(a->Style(), "");   // explicit formatting replaces the style
    EXPECT_TRUE(f->Modified());

    // Only objects that may not change: nothing recorded.
    Select({b});
    // The count is taken first: an unchanged count shows that no snapshot was stored when every
    // selected object refused the change.
    const int undo = f->UndoBuffer->UndoCount();
    f->ToolButtonClick(f->ItalicB);
    EXPECT_EQ(f->UndoBuffer->UndoCount(), undo);
}

TEST_F(Commands, TagsSetTheirPropertiesOnTheObjectsThatHaveThem)
{
    TfrxDesignerForm* f = Open();
    auto* memo = static_cast<TfrxMemoView*>(Find("Memo1"));
    auto* band = Find("ReportTitle1");
    // Each case pairs a command with a check that is read back after the selection is narrowed to
    // the memo alone.
    struct Case {
        const char* what;
        std::function<void()> run;
        std::function<bool()> check;
    };
    // The two frame width cases show that a comma and a point both parse as the decimal mark:
    // "1,5" gives 1.5 and "2.5" gives 2.5.
    const Case cases[] = {
        {"frame width with a comma",
         [&] { f->FrameWidthCB->SetText("1,5"); f->ToolButtonClick(f->FrameWidthCB); },
         [&] { return memo->Frame()->Width == 1.5; }},
        {"frame width with a point",
         [&] { f->FrameWidthCB->SetText("2.5"); f->ToolButtonClick(f->FrameWidthCB); },
         [&] { return memo->Frame()->Width == 2.5; }},
        {"all frame lines",
         [&] { f->ToolButtonClick(f->FrameAllB); },
         [&] { return memo->Frame()->Typ == TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom} && f->FrameTopB->Down(); }},
        {"no frame lines",
         [&] { f->ToolButtonClick(f->FrameNoB); },
         [&] { return memo->Frame()->Typ.ToInt() == 0 && !f->FrameTopB->Down(); }},
        {"centred text",
         [&] { f->TextAlignCenterB->SetDown(true); f->ToolButtonClick(f->TextAlignCenterB); },
         [&] { return memo->HAlign == frxClass::haCenter; }},
        {"font size",
         [&] { f->FontSizeCB->SetText("14"); f->ToolButtonClick(f->FontSizeCB); },
         [&] { return memo->Font()->Size() == 14; }},
        {"fill colour",
         [&] { f->ColorSelected(26, clRed); },
         [&] { return memo->Color == clRed; }},
        {"rotation from the popup",
         [&] { f->ToolButtonClick(f->RotationPopup->Items()->Items(2)); },
         [&] { return memo->Rotation() == 90; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select({memo, band});   // the band has no text properties: skipped, no harm
        c.run();
        // Narrowing to the memo before the check makes toolbar state such as FrameTopB reflect the
        // memo only.
        Select({memo});
        EXPECT_TRUE(c.check());
    }
    // A size that is no whole number changes nothing.
    Select({memo});
    // The size is 14 from the font size case above; a non-numeric entry must raise and leave it at
    // 14.
    f->FontSizeCB->SetText("abc");
    EXPECT_THROW(f->ToolButtonClick(f->FontSizeCB), Exception);
    EXPECT_EQ(memo->Font()->Size(), 14);
}

// Each command that changes the report is one undo step: it stores one
// snapshot, of the layout it leaves, and one undo brings back the layout
// before it. The boxes that take typing are driven by the keys, Enter
// included.
TEST_F(Commands, EachChangeIsOneUndoStep)
{
    TfrxDesignerForm* f = Open();
    // Turned off so that inserting an object does not go on to an edit step.
    f->EditAfterInsert = false;
    // The form is shown because the typed cases need real keyboard focus on the combo boxes.
    f->Show();
    // Replaces the box's text by typing, ends with Enter, then lets queued events run so the
    // handler has fired before the layout is read.
    auto typeInto = [&](TComboBox* box, const char* text) {
        box->SetFocus();
        box->SelectAll();
        GuiTest::TypeText(text);
        GuiTest::KeyPress(VK_RETURN);
        GuiTest::ProcessEvents();
    };
    // SetInsertion picks the class, then the insertion record is overwritten with a 20,100 origin
    // and an 80 by 16 size; the const_cast is needed because Insertion() returns a const
    // reference.
    auto insert = [&](TClass cls) {
        f->Workspace->SetInsertion(cls, 0, 80, 16);
        TfrxInsertion i = f->Workspace->Insertion();
        i.Left = 20;
        i.Top = 100;
        i.Width = 80;
        i.Height = 16;
        const_cast<TfrxInsertion&>(f->Workspace->Insertion()) = i;
        f->ObjectInserted(f->Workspace);
    };
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // The cases run in order on one report, so paste depends on the cut before it, and delete page
    // removes the dialog page added just before it.
    const Case cases[] = {
        {"font size typed", [&] { typeInto(f->FontSizeCB, "14"); }},
        {"font size not in the list", [&] { typeInto(f->FontSizeCB, "13"); }},
        {"font name typed", [&] { typeInto(f->FontNameCB, "Tahoma"); }},
        {"frame width typed", [&] { typeInto(f->FrameWidthCB, "2"); }},
        {"bold", [&] { f->BoldB->SetDown(true); f->ToolButtonClick(f->BoldB); }},
        {"fill colour", [&] { f->ColorSelected(26, clRed); }},
        {"line style", [&] { f->FrameStyleSelected(1); }},
        {"rotation", [&] { f->ToolButtonClick(f->RotationPopup->Items()->Items(2)); }},
        {"align rights", [&] { Select({Find("Memo1"), Find("Memo2")}); f->AlignClick(f->AlignRightsB); }},
        {"bring to front", [&] { Select({Find("ReportTitle1")}); f->BringToFrontCmd->Execute(); }},
        {"cut", [&] { Select({Find("Memo2")}); f->CutCmd->Execute(); }},
        {"paste", [&] { f->PasteCmd->Execute(); }},
        {"band", [&] { static_cast<TMenuItem*>(f->FindComponent("MasterDataMI"))->Click(); }},
        {"text object", [&] { insert(TfrxMemoView::StaticClass()); }},
        {"subreport with its page", [&] { insert(TfrxSubreport::StaticClass()); }},
        {"new page", [&] { f->NewPageCmd->Execute(); }},
        {"new dialog", [&] { f->NewDialogCmd->Execute(); }},
        {"delete page", [&] { f->SetPage(Report->PageAt(Report->PagesCount() - 1)); f->DeletePageCmd->Execute(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on the first page with Memo1 selected when it still exists, so a page
        // or selection change does not carry over.
        if (f->Page() != Report->PageAt(0)) f->SetPage(Report->PageAt(0));
        if (TfrxComponent* m = Find("Memo1")) Select({m});
        const std::string before = Layout(*Report);
        const int undo = f->UndoBuffer->UndoCount();
        c.run();
        const std::string after = Layout(*Report);
        // ASSERT stops the case when the command changed nothing, since the undo checks would then
        // prove nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(f->UndoBuffer->UndoCount(), undo + 1);
        // Its snapshot is the layout as it left it: a change after it is
        // undone back to that layout, and one more undo goes to the layout
        // before the command.
        Report->ReportOptions()->Author += "+";
        f->ObjectModified(nullptr);
        // The first undo drops only the author edit, the second reaches the layout before the
        // command, and redo returns to the command's result.
        f->UndoCmd->Execute();
        EXPECT_EQ(Layout(*Report), after);
        f->UndoCmd->Execute();
        EXPECT_EQ(Layout(*Report), before);
        f->RedoCmd->Execute();
        EXPECT_EQ(Layout(*Report), after);
    }
}

TEST_F(Commands, SnapToGridKeepsSizesAboveNothing)
{
    TfrxDesignerForm* f = Open();
    f->SetUnits(2);   // 4 pixel grid
    TfrxMemoView* m = Memo(Find("MasterData1"), "Snap", 10.9, 3.1, 1.2, 5.9);
    f->ReloadObjects();
    Select({m});
    // Each value is rounded to the nearest multiple of 4: left 10.9/4 = 2.725 rounds to 3, giving
    // 12; top 3.1/4 = 0.775 gives 4; height 5.9/4 = 1.475 gives 4; width 1.2/4 = 0.3 rounds to 0
    // and is raised to one step.
    f->ToolButtonClick(f->SetToGridB);
    EXPECT_DOUBLE_EQ(m->Left(), 12);
    EXPECT_DOUBLE_EQ(m->Top(), 4);
    EXPECT_DOUBLE_EQ(m->Width(), 4);   // rounded to 0: one grid step
    EXPECT_DOUBLE_EQ(m->Height(), 4);
}

// ---- the alignment palette ------------------------------------------------------------------------

TEST_F(Commands, SpacingOrdersByPositionAsNumbers)
{
    struct Case {
        std::vector<double> lefts;
        std::vector<double> expected;
    };
    // The outer two objects by position stay and the middle one moves halfway between them, since
    // all are 50 wide: 10, 20, 50 puts the object at 20 in the middle, and it goes to 30. A text
    // sort would rank 10000 before 9999 and pick the wrong middle object.
    const Case cases[] = {
        {{10, 50, 20}, {10, 50, 30}},
        // Negative and five-digit positions are put in their numeric order.
        {{-10, 30, -5}, {-10, 30, 10}},
        {{9999, 10000, 10003}, {9999, 10001, 10003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lefts[0]);
        // Each case gets a fresh report built from the fixture's layout, with its settings file in
        // Dir, so moves from an earlier case do not carry over.
        Report = std::make_unique<TfrxReport>(nullptr);
        Report->IniFile = Dir + "/designer.ini";
        BuildLayout(*Report);
        std::vector<TfrxComponent*> objs;
        int n = 0;
        for (double l : c.lefts) objs.push_back(Memo(Find("MasterData1"), Format("S%d", {++n}).c_str(), l, 0));
        TfrxDesignerForm* f = Open();
        Select({objs[0], objs[1], objs[2]});
        f->AlignClick(f->SpaceHorzB);
        for (size_t i = 0; i < objs.size(); ++i) EXPECT_DOUBLE_EQ(objs[i]->Left(), c.expected[i]) << i;
        // The form is released so the next Open builds one for the new report.
        Window.reset();
    }
}

TEST_F(Commands, AlignmentFollowsTheFirstSelectedAndSparesFixedObjects)
{
    TfrxDesignerForm* f = Open();
    auto* band = Find("MasterData1");
    TfrxMemoView* r = Memo(band, "R", 100, 2, 80, 10);
    TfrxMemoView* a = Memo(band, "A", 10, 5, 40, 6);
    TfrxMemoView* fixed = Memo(band, "F", 20, 7, 30, 4);
    // rfDontMove lets F be selected, yet no alignment may move it.
    fixed->SetRestrictions(TfrxRestrictions{rfDontMove});
    struct Case {
        TToolButton* button;
        double left, top, width;
    };
    // The cases act in sequence, each starting where the last left A. R is selected first and
    // serves as the reference at left 100, top 2, width 80, height 10: rights put A at 100+80-40 =
    // 140, centres at 140-20 = 120, bottoms at 2+10-6 = 6, and same width makes A 80 wide without
    // moving it.
    const Case cases[] = {
        {f->AlignLeftsB, 100, 5, 40},
        {f->AlignRightsB, 140, 5, 40},
        {f->AlignHorzCentersB, 120, 5, 40},
        {f->AlignTopsB, 120, 2, 40},
        {f->AlignBottomsB, 120, 6, 40},
        {f->SameWidthB, 120, 6, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->Name());
        Select({r, a, fixed});
        f->AlignClick(c.button);
        EXPECT_DOUBLE_EQ(a->Left(), c.left);
        EXPECT_DOUBLE_EQ(a->Top(), c.top);
        EXPECT_DOUBLE_EQ(a->Width(), c.width);
        EXPECT_DOUBLE_EQ(fixed->Left(), 20);
        EXPECT_DOUBLE_EQ(fixed->Top(), 7);
    }
    // Centred in its band.
    Select({a});
    // With one object selected the centring uses the band's width; A is 80 wide after SameWidthB.
    f->AlignClick(f->CenterHorzB);
    EXPECT_DOUBLE_EQ(a->Left(), (band->Width() - 80) * 0.5);
}

// ---- bands, insertion, pages --------------------------------------------------------------------

TEST_F(Commands, BandsGoInWithTheUnitsHeightAndSingleKindsOnce)
{
    TfrxDesignerForm* f = Open();
    auto item = [&](const char* name) { return static_cast<TMenuItem*>(f->FindComponent(name)); };
    // The enabled states are read after the popup opens, and it is opened again after the header
    // goes in before they are checked anew.
    f->BandsPopupOpen();
    EXPECT_FALSE(item("PageFooterMI")->Enabled());   // the page has one
    EXPECT_FALSE(item("ReportTitleMI")->Enabled());
    EXPECT_TRUE(item("PageHeaderMI")->Enabled());
    EXPECT_TRUE(item("MasterDataMI")->Enabled());

    f->EditAfterInsert = false;
    item("PageHeaderMI")->Click();
    // The inserted band is the first item of the selection.
    auto* header = DynamicCast<TfrxPageHeader>(static_cast<TfrxComponent*>(f->SelectedObjects()->Items(0)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Name(), "PageHeader1");
    EXPECT_DOUBLE_EQ(header->Height(), 22.67718);
    EXPECT_TRUE(f->Modified());
    f->BandsPopupOpen();
    EXPECT_FALSE(item("PageHeaderMI")->Enabled());

    f->SetUnits(2);
    item("HeaderMI1")->Click();   // a vertical header
    auto* vertical = DynamicCast<TfrxHeader>(static_cast<TfrxComponent*>(f->SelectedObjects()->Items(0)));
    ASSERT_NE(vertical, nullptr);
    EXPECT_TRUE(vertical->Vertical);
    EXPECT_DOUBLE_EQ(vertical->Width(), 20);

    // On the code page nothing goes in.
    f->SetPage(nullptr);
    const int count = int(Report->PageAt(0)->AllObjects().size());
    item("MasterDataMI")->Click();
    EXPECT_EQ(int(Report->PageAt(0)->AllObjects().size()), count);
}

TEST_F(Commands, NewBandTopStacksBelowTheLowestBandOnTheGrid)
{
    TfrxDesignerForm* f = Open();
    f->SetUnits(2);   // grid 4 pixels
    double lowest = 0;
    // Objects() gives only the page's direct children, unlike AllObjects() used elsewhere, so
    // memos inside bands are not scanned.
    for (TfrxComponent* c : Report->PageAt(0)->Objects()) lowest = std::max(lowest, c->Top() + c->Height());
    // The caption height and 4 are added to the lowest bottom and the sum is rounded to the
    // nearest multiple of 4; a lowest bottom of 130 with a caption of 20 gives 154/4 = 38.5, which
    // nearbyint rounds to even, 38, so 152.
    const double expected = std::nearbyint((lowest + f->Workspace->BandCaptionHeight() + 4) / 4) * 4;
    EXPECT_DOUBLE_EQ(f->NewBandTop(), expected);
}

TEST_F(Commands, DrawnObjectsGoInUnlessInsertionIsWithheld)
{
    for (bool withheld : {false, true}) {
        SCOPED_TRACE(withheld);
        TfrxDesigner settings;
        // In the second round the designer settings forbid inserting objects, and the count must
        // stay as it was.
        if (withheld) settings.Restrictions = {drDontInsertObject};
        TfrxDesignerForm* f = Open();
        f->EditAfterInsert = false;
        const size_t before = Report->PageAt(0)->AllObjects().size();
        f->Workspace->SetInsertion(TfrxMemoView::StaticClass(), 0, 80, 16);
        // The insertion is replaced by a copy holding the drawn rectangle; the const_cast is
        // needed because Insertion() returns a const reference.
        const_cast<TfrxInsertion&>(f->Workspace->Insertion()) = [&] {
            TfrxInsertion i = f->Workspace->Insertion();
            i.Left = 20;
            i.Top = 100;
            i.Width = 80;
            i.Height = 16;
            return i;
        }();
        f->ObjectInserted(f->Workspace);
        EXPECT_EQ(Report->PageAt(0)->AllObjects().size(), before + (withheld ? 0 : 1));
        // Either way the tool returns to the select button and the insertion class is cleared.
        EXPECT_TRUE(f->ObjectSelectB->Down());
        EXPECT_FALSE(f->Workspace->Insertion().ComponentClass);
        if (!withheld) {
            auto* m = DynamicCast<TfrxMemoView>(static_cast<TfrxComponent*>(f->SelectedObjects()->Items(0)));
            ASSERT_NE(m, nullptr);
            // Memo1 and Memo2 already exist, so the new object takes the next number.
            EXPECT_EQ(m->Name(), "Memo3");
            EXPECT_DOUBLE_EQ(m->Top(), 100);
        }
        Window.reset();
    }
}

TEST_F(Commands, PagesAreAddedAndDeleted)
{
    TfrxDesignerForm* f = Open();
    EXPECT_FALSE(f->DeletePageCmd->Enabled());   // the only page
    f->NewPageCmd->Execute();
    ASSERT_EQ(Report->PagesCount(), 2);
    EXPECT_EQ(f->Page(), Report->PageAt(1));
    // Page2 is at tab 2 because tab 0 is the code tab and tab 1 is Page1.
    EXPECT_EQ(f->Tab->Tabs()->Strings(2), "Page2");
    EXPECT_TRUE(f->DeletePageCmd->Enabled());
    f->NewDialogCmd->Execute();
    auto* dialog = DynamicCast<TfrxDialogPage>(Report->PageAt(2));
    ASSERT_NE(dialog, nullptr);
    EXPECT_DOUBLE_EQ(dialog->Width(), 300);
    EXPECT_EQ(f->Page(), dialog);
    // A dialog page switches the designer to pixels; deleting it must restore the earlier unit.
    EXPECT_EQ(f->Units, duPixels);
    f->DeletePageCmd->Execute();
    EXPECT_EQ(Report->PagesCount(), 2);
    EXPECT_EQ(f->Page(), Report->PageAt(0));
    EXPECT_EQ(f->Units, duCM);   // back to the chosen unit

    // Moving a tab moves its page; the code tab takes none.
    f->MoveTab(2, 1);
    EXPECT_EQ(Report->PageAt(0)->Name(), "Page2");
    f->MoveTab(1, 0);
    EXPECT_EQ(Report->PageAt(0)->Name(), "Page2");
}

TEST_F(Commands, NewReportIsTheStandardLayoutAndAsksToSaveFirst)
{
    TfrxDesignerForm* f = Open();
    // The report is marked changed so New asks whether to save first; each queued reply answers
    // that question.
    f->ObjectModified(nullptr);
    Host->QueueMessageBox(IDCANCEL);
    f->NewReportCmd->Execute();
    EXPECT_NE(Find("Memo1"), nullptr);   // cancelled: the layout stays

    Host->QueueMessageBox(IDNO);
    f->NewReportCmd->Execute();
    auto* page = Report->Pages(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Name(), "Page1");
    // With caption height c and band height h, the master data band is expected two captions and
    // two heights down, and the page footer one caption and two heights below that.
    const double h = 22.67718, c = f->Workspace->BandCaptionHeight();
    ASSERT_NE(Find("ReportTitle1"), nullptr);
    EXPECT_DOUBLE_EQ(Find("ReportTitle1")->Height(), h);
    EXPECT_DOUBLE_EQ(Find("MasterData1")->Top(), 2 * c + 2 * h);
    EXPECT_DOUBLE_EQ(Find("PageFooter1")->Top(), 3 * c + 4 * h);
    auto* memo = DynamicCast<TfrxMemoView>(Find("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(TrimRight(memo->Text()), "[Page#]");
    EXPECT_EQ(memo->HAlign, frxClass::haRight);
    // The page number memo's left works out to 170 * 3.77953 = 642.5201.
    EXPECT_DOUBLE_EQ(memo->Left(), (210 - 10 - 10 - 20) * 3.77953);
    // A freshly made report counts as unchanged.
    EXPECT_FALSE(f->Modified());
}

TEST_F(Commands, BringToFrontAndSendToBackReorderSiblings)
{
    TfrxDesignerForm* f = Open();
    auto* band = Find("MasterData1");
    TfrxMemoView* a = Memo(band, "A", 200, 0);
    f->ReloadObjects();
    Select({Find("Memo2")});
    f->BringToFrontCmd->Execute();
    // Sibling order in Objects() is the z-order: bringing to front makes Memo2 last, sending to
    // back makes it first, and A then stays last.
    EXPECT_EQ(band->Objects().back(), Find("Memo2"));
    Select({Find("Memo2")});
    f->SendToBackCmd->Execute();
    EXPECT_EQ(band->Objects().front(), Find("Memo2"));
    EXPECT_EQ(band->Objects().back(), a);
}

// ---- the clipboard --------------------------------------------------------------------------------

TEST_F(Commands, CopyAndPasteTwoMemos)
{
    TfrxDesignerForm* f = Open();
    auto* a = Memo(Find("MasterData1"), "A", 200, 2, 50, 10);
    f->ReloadObjects();
    Select({Find("Memo2"), a});
    f->CopyCmd->Execute();
    const std::string text = Clipboard()->AsText();
    // rfind from 0 is a starts-with test: the text must begin with the clipboard marker followed
    // by \n\r.
    EXPECT_EQ(text.rfind(std::string(frxDesgnCtrls::ClipboardMarker) + "\n\r", 0), 0u);
    size_t memos = 0;
    // Counts each opening TfrxMemoView tag, searching on from one past the previous hit.
    for (size_t at = text.find("<TfrxMemoView"); at != std::string::npos; at = text.find("<TfrxMemoView", at + 1)) ++memos;
    EXPECT_EQ(memos, 2u);
    EXPECT_TRUE(f->PasteCmd->Enabled());

    const size_t before = Report->PageAt(0)->AllObjects().size();
    f->PasteCmd->Execute();
    // The pasted copies get new names, Memo3 and Memo4, since Memo1 and Memo2 are taken.
    EXPECT_EQ(Report->PageAt(0)->AllObjects().size(), before + 2);
    EXPECT_NE(Find("Memo3"), nullptr);
    EXPECT_NE(Find("Memo4"), nullptr);
    EXPECT_TRUE(f->Modified());

    // A second page footer is not pasted.
    Select({Find("PageFooter1")});
    f->CopyCmd->Execute();
    const size_t now = Report->PageAt(0)->AllObjects().size();
    f->PasteCmd->Execute();
    EXPECT_EQ(Report->PageAt(0)->AllObjects().size(), now);

    // Cut takes the selection away.
    Select({a});
    f->CutCmd->Execute();
    EXPECT_EQ(Find("A"), nullptr);
}

// ---- files ----------------------------------------------------------------------------------------

struct Files : TDesignerFormFixture {
    // Saves a report of one page, one title band and one memo named Title holding the given text,
    // and returns its path in Dir.
    std::string Write(const std::string& name, const std::string& title)
    {
        TfrxReport r(nullptr);
        auto* page = new TfrxReportPage(&r);
        page->SetName("Page1");
        auto* band = new TfrxReportTitle(page);
        band->SetName("ReportTitle1");
        auto* m = new TfrxMemoView(band);
        m->SetName("Title");
        m->SetText(title);
        const std::string path = Dir + "/" + name;
        r.SaveToFile(path);
        return path;
    }
};

TEST_F(Files, RecentFilesKeepTheEightNewestAndTheMenuShowsExactlyThem)
{
    TfrxDesignerForm* f = Open();
    std::vector<std::string> paths;
    // Nine files opened in turn overflow the list, which keeps eight, so the first path falls out.
    for (int i = 1; i <= 9; ++i) {
        paths.push_back(Write(Format("r%d.fr3", {i}), Format("报表%d", {i})));
        f->OpenReport(paths.back(), true);
    }
    ASSERT_EQ(f->RecentFiles->Count(), 8);
    // The list runs oldest to newest, while the menu built from it shows newest first.
    EXPECT_EQ(f->RecentFiles->Strings(0), paths[1]);
    EXPECT_EQ(f->RecentFiles->Strings(7), paths[8]);
    std::vector<std::string> menu;
    for (TMenuItem* mi : f->RecentFileItems()) menu.push_back(mi->Caption());
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu.front(), paths[8]);
    EXPECT_EQ(menu.back(), paths[1]);
    // The recent items must end just before SepMI4 in the File menu.
    EXPECT_EQ(f->FileMenu->IndexOf(f->SepMI4) - 1, f->FileMenu->IndexOf(f->RecentFileItems().back()));
    // The caption ends with the last opened report's file name, without its folder.
    EXPECT_EQ(f->Caption(), "报表设计器 - r9.fr3");

    // Opening one again moves it to the top; names compare without case.
    f->OpenReport(paths[3], true);
    EXPECT_EQ(f->RecentFiles->Strings(7), paths[3]);
    EXPECT_EQ(f->RecentFiles->Count(), 8);
    // The uppercase path matches paths[5] without regard to case, so it replaces that entry, kept
    // in the new spelling, instead of adding one.
    f->UpdateRecentFiles(UpperCase(paths[5]));
    EXPECT_EQ(f->RecentFiles->Count(), 8);
    EXPECT_EQ(f->RecentFiles->Strings(7), UpperCase(paths[5]));
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(SameText(f->RecentFiles->Strings(i), paths[5])) << i;
    // A recent-file item opens its file.
    f->RecentFileItems().back()->Click();
    EXPECT_EQ(Report->FileName, paths[1]);
    EXPECT_EQ(f->RecentFiles->Strings(7), paths[1]);
}

TEST_F(Files, AFileThatCannotBeLoadedLeavesTheOpenLayoutAndSaysWhy)
{
    TfrxDesignerForm* f = Open();
    // Tag 42 marks the report object so the test can see it survive the failed load.
    Report->SetTag(42);
    const std::string before = Saved(*Report);
    const std::string bad = Dir + "/bad.fr3";
    // Unclosed markup makes this file fail to parse, while missing.fr3 does not exist; both cases
    // must end the same way.
    std::ofstream(bad) << "<TfrxReport><unclosed";
    for (const std::string& name : {bad, Dir + "/missing.fr3"}) {
        SCOPED_TRACE(name);
        f->OpenReport(name, true);
        EXPECT_EQ(Saved(*Report), before);
        EXPECT_EQ(Report->Tag(), 42);
        EXPECT_EQ(Report->FileName, "");
        auto boxes = Host->CallsOf(THostCallKind::MessageBox);
        ASSERT_FALSE(boxes.empty());
        // rfind at 0 checks that the message starts with the expected load-failure text.
        EXPECT_EQ(boxes.back().Text.rfind("无法载入文件", 0), 0u);
        EXPECT_EQ(f->Page(), Report->PageAt(0));
        EXPECT_TRUE(f->RecentFiles->Count() == 0);
    }
    // The open dialog's path says it too, and so a later save writes the kept layout.
    Host->QueueOpenFile({bad});
    f->OpenCmdExecute(f);
    EXPECT_EQ(Saved(*Report), before);
    EXPECT_EQ(Host->CallsOf(THostCallKind::MessageBox).size(), 3u);
}

TEST_F(Files, OpeningThroughTheHookOffersToSaveFirst)
{
    TfrxDesigner settings;
    int loads = 0, saves = 0;
    bool saveWorks = false;
    // The load hook replaces the report's pages with one page named Loaded and counts its calls;
    // the save hook counts its calls and returns the current step's success.
    settings.OnLoadReport = [&](TfrxReport* r) {
        ++loads;
        r->Clear();
        auto* p = new TfrxReportPage(r);
        p->SetName("Loaded");
        return true;
    };
    settings.OnSaveReport = [&](TfrxReport*, bool) {
        ++saves;
        return saveWorks;
    };
    TfrxDesignerForm* f = Open();
    // Marked changed so that opening asks about saving first.
    f->ObjectModified(nullptr);

    struct Step {
        int answer;
        bool saveWorks;
        int loads, saves;
    };
    // Cancel stops; Yes with a save that fails stops; Yes that saved goes on.
    const Step steps[] = {{IDCANCEL, false, 0, 0}, {IDYES, false, 0, 1}, {IDYES, true, 1, 2}};
    // The steps share the counters, so expected totals accumulate: one failed save, then one more
    // save and the first load.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answer);
        saveWorks = s.saveWorks;
        Host->QueueMessageBox(s.answer);
        f->OpenCmd->Execute();
        EXPECT_EQ(loads, s.loads);
        EXPECT_EQ(saves, s.saves);
    }
    EXPECT_EQ(Report->PageAt(0)->Name(), "Loaded");
    // A load through the hook leaves the report unchanged, and the last question is checked word
    // for word.
    EXPECT_FALSE(f->Modified());
    EXPECT_EQ(Host->CallsOf(THostCallKind::MessageBox).back().Text, "保存修改至 未命名.fr3?");

    // Unchanged: no question; No: loads without saving.
    f->OpenCmd->Execute();
    EXPECT_EQ(loads, 2);
    f->ObjectModified(nullptr);
    Host->QueueMessageBox(IDNO);
    // Answering No loads without calling the save hook, so saves stays at 2.
    f->OpenCmd->Execute();
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(saves, 2);
}

TEST_F(Files, SaveAsWritesFr3AndAsksAboutTheFileItWrites)
{
    TfrxDesignerForm* f = Open();
    const std::string existing = Write("taken.fr3", "旧的");
    const std::string typed = Dir + "/taken.txt";

    // The typed name differs, the written one exists: asked, No keeps it.
    Host->QueueSaveFile({typed});
    Host->QueueMessageBox(IDNO);
    f->SaveAsCmd->Execute();
    auto boxes = Host->CallsOf(THostCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find(existing), std::string::npos);
    TfrxReport check(nullptr);
    check.LoadFromFile(existing);
    // Read back, the memo text carries a trailing \r\n after the title.
    EXPECT_EQ(static_cast<TfrxMemoView*>(check.FindObject("Title"))->Text(), "旧的\r\n");
    EXPECT_FALSE(FileExists(typed));

    // Yes writes it.
    Host->QueueSaveFile({typed});
    Host->QueueMessageBox(IDYES);
    f->SaveAsCmd->Execute();
    check.LoadFromFile(existing);
    // The file now holds the designer's layout, which has Memo1.
    EXPECT_NE(check.FindObject("Memo1"), nullptr);
    EXPECT_EQ(Report->FileName, existing);
    EXPECT_EQ(f->Caption(), "报表设计器 - taken.fr3");

    // A new name is written without a question.
    Host->QueueSaveFile({Dir + "/fresh"});
    f->SaveAsCmd->Execute();
    EXPECT_TRUE(FileExists(Dir + "/fresh.fr3"));
    EXPECT_EQ(Host->CallsOf(THostCallKind::MessageBox).size(), 2u);
    // Cancelling the dialog saves nothing.
    f->ObjectModified(nullptr);
    // With no file queued for the dialog, nothing is written and the report stays marked changed.
    f->SaveAsCmd->Execute();
    EXPECT_TRUE(f->Modified());
}

TEST_F(Files, CancellingTheOpenDialogChangesNothing)
{
    TfrxDesignerForm* f = Open();
    // Set so the test can check the flag survives the command untouched.
    Report->EngineOptions()->SilentMode = true;
    f->ObjectModified(nullptr);
    const std::string before = Saved(*Report);
    // No file is queued, so the open dialog yields nothing; the layout, the changed mark and the
    // flag must stay, and no message box may appear.
    f->OpenCmd->Execute();
    EXPECT_EQ(Saved(*Report), before);
    EXPECT_TRUE(f->Modified());
    EXPECT_TRUE(Report->EngineOptions()->SilentMode);
    EXPECT_TRUE(Host->CallsOf(THostCallKind::MessageBox).empty());
}

}  // namespace
