// The object inspector over a small layout: the rows it shows for one and
// for several objects, the property it keeps selected, descriptions,
// committing and refusing values, keys and the mouse on the grid.
#include "GuiTesting.h"
#include "Lists.h"
#include "SysUtils.h"
#include "RecordingHost.h"
#include "TestDesigner.h"
#include "frxClass.h"
#include "frxDesgnEditors.h"
#include "frxDsgnIntf.h"
#include "frxInsp.h"
#include "frxPopupForm.h"
#include "Graphics.h"
#include "frxrcDesgn.h"
#include "frxrcInsp.h"
#include "Windows.h"

#include <gtest/gtest.h>

namespace {

struct InspectorFixture : ::testing::Test {
    // Members are built in declaration order, so Host exists before Scope is built from it; the
    // host keeps the calls the inspector makes, which ErrorBoxes reads.
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    THostScope Scope{Host};
    // The page, band and views below are created with their parent as the constructor argument and
    // are never deleted by the fixture itself.
    TfrxReport Report{nullptr};
    TfrxReportPage* Page;
    TfrxMasterData* Band;
    TfrxMemoView* Memo;
    TfrxPictureView* Picture;
    std::unique_ptr<TTestDesigner> Designer;
    TfrxObjectInspector* Insp;

    InspectorFixture()
    {
        // The test GUI and the class, resource and editor units are set up before any report
        // object is created or inspected.
        GuiTest::Init();
        frxClass::Initialize();
        frxrcDesgn::Initialize();
        frxrcInsp::Initialize();
        frxDesgnEditors::Initialize();
        Page = new TfrxReportPage(&Report);
        Page->SetName("Page1");
        Band = new TfrxMasterData(Page);
        Band->SetName("MasterData1");
        // The band lies at y 100 and is 700 by 40; Memo spans x 10 to 106 and Picture x 200 to 250
        // inside it, so the two views do not overlap.
        Band->SetBounds(0, 100, 700, 40);
        Memo = new TfrxMemoView(Band);
        Memo->SetName("Memo1");
        Memo->SetBounds(10, 0, 96, 20);
        Picture = new TfrxPictureView(Band);
        Picture->SetName("Picture1");
        Picture->SetBounds(200, 0, 50, 20);
        // The designer is made only after the objects exist, so FillObjects collects all four, and
        // that list is what the inspector's object combo is filled from.
        Designer = std::make_unique<TTestDesigner>(&Report);
        Designer->FillObjects();
        Insp = new TfrxObjectInspector(Designer.get());
        Insp->SetBounds(0, 0, 240, 500);
        Insp->SetObjectList(Designer->Objects());
        Insp->OnModify = [this](TObject*) { ++Modifies; };
        Insp->OnSelectionChanged = [this](TObject*) { ++SelectionChanges; };
    }
    // These default member initializers run before the constructor body, so both counters start at
    // zero even though they are declared below it.
    int Modifies = 0, SelectionChanges = 0;
    // Selects the row (at the top level) and answers its value as shown.
    std::string Shown(const std::string& name)
    {
        // EXPECT rather than ASSERT, so a missing row is reported and the text of whatever row is
        // selected is still returned.
        EXPECT_TRUE(Insp->SelectProperty(name)) << name;
        return Insp->Edit1->Text();
    }
    int ErrorBoxes() const
    {
        int n = 0;
        // Counts every message box since the fixture was built, so tests compare against running
        // totals.
        for (const THostCall& c : Host->Calls) n += c.Kind == THostCallKind::MessageBox;
        return n;
    }
    void Show(std::vector<TObject*> objects)
    {
        // Both steps are needed: the designer's selection decides what is inspected, and
        // UpdateProperties rebuilds the rows from it.
        Designer->Select(objects);
        Insp->UpdateProperties();
    }
    int RowOf(const std::string& name) const
    {
        // Searches only the rows currently shown, so collapsed sub-rows and the other tab's rows
        // are not found; -1 means absent.
        for (int i = 0; i < Insp->RowCount(); ++i)
            if (Insp->RowName(i) == name) return i;
        return -1;
    }
};

// A plain form as owner must make the constructor throw; FAIL is reached only when no exception
// comes.
TEST(InspectorOwner, AnOwnerThatIsNoDesignerIsRefused)
{
    GuiTest::Init();
    TForm form(nullptr);
    try {
        TfrxObjectInspector insp(&form);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ("对象检查器的所有者必须是 TfrxCustomDesigner", e.Message());
    }
}

TEST_F(InspectorFixture, OneObjectShowsItsPropertiesAndEventsApart)
{
    Show({Memo});
    ASSERT_GT(Insp->RowCount(), 10);
    EXPECT_GE(RowOf("Name"), 0);
    EXPECT_GE(RowOf("Height"), 0);
    EXPECT_LT(RowOf("OnBeforePrint"), 0);
    // Neighbouring rows must be in case-insensitive order by editor name; equal names pass, since
    // CompareText answers 0.
    for (int i = 0; i + 1 < Insp->PropertyList()->Count(); ++i)
        EXPECT_LE(CompareText(Insp->PropertyList()->Items(i)->Editor->GetName(),
                              Insp->PropertyList()->Items(i + 1)->Editor->GetName()),
                  0);
    EXPECT_EQ("Memo1: TfrxMemoView", Insp->ObjectsCB->Text());
    // After the index is set, the change handler is called directly so the rows are rebuilt for
    // the events tab.
    Insp->Tab->SetTabIndex(1);
    Insp->Tab->OnChange(Insp->Tab);
    EXPECT_GE(RowOf("OnBeforePrint"), 0);
    EXPECT_LT(RowOf("Height"), 0);
    // Switching tabs leaves no row selected.
    EXPECT_EQ(-1, Insp->SelectedRow());
}

TEST_F(InspectorFixture, ThePropertySelectedLastStaysSelectedForTheNextObject)
{
    Show({Band});
    // The property is remembered by name, so showing Memo afterwards selects Memo's own Height
    // row.
    ASSERT_TRUE(Insp->SelectProperty("Height"));
    Show({Memo});
    EXPECT_EQ("Height", Insp->RowName(Insp->SelectedRow()));
    EXPECT_EQ("Height", Insp->PropertyText());
    // A name the next object lacks falls back to its first row.
    ASSERT_TRUE(Insp->SelectProperty("Memo"));
    Show({Band});
    EXPECT_EQ(0, Insp->SelectedRow());
}

TEST_F(InspectorFixture, SeveralObjectsShowOnlyWhatTheyShareAndNoComboItem)
{
    // Only properties both views share are listed: Name is per object and Memo exists only on the
    // memo. No single combo item fits both views, so ItemIndex is -1.
    Show({Memo, Picture});
    EXPECT_LT(RowOf("Name"), 0);
    EXPECT_GE(RowOf("Left"), 0);
    EXPECT_LT(RowOf("Memo"), 0);
    EXPECT_EQ(-1, Insp->ObjectsCB->ItemIndex());
}

TEST_F(InspectorFixture, AnEmptySelectionShowsNoRowsAndHidesTheEditor)
{
    Show({});
    EXPECT_EQ(0, Insp->RowCount());
    EXPECT_FALSE(Insp->Edit1->Visible());
    EXPECT_FALSE(Insp->EditPanel->Visible());
    EXPECT_FALSE(Insp->ComboPanel->Visible());
}

TEST_F(InspectorFixture, DescriptionsPreferTheOwningClassText)
{
    Show({Memo});
    // Color on the memo itself and Color under Font share a name but get different descriptions,
    // taken from the class that owns each property.
    ASSERT_TRUE(Insp->SelectProperty("Color"));
    EXPECT_EQ("对象的颜色。", Insp->DescriptionText());
    ASSERT_TRUE(Insp->SelectProperty("Font"));
    Insp->ToggleExpanded(Insp->SelectedRow());
    const int font = Insp->SelectedRow();
    int color = -1;
    // Only the depth-1 rows directly below Font are scanned; the loop stops at the first row back
    // at depth 0.
    for (int i = font + 1; i < Insp->RowCount() && Insp->RowDepth(i) == 1; ++i)
        if (Insp->RowName(i) == "Color") color = i;
    ASSERT_GE(color, 0);
    Insp->SelectRow(color);
    EXPECT_EQ("文本的颜色。", Insp->DescriptionText());
    // PropertyText gives the bare name, not a path through Font.
    EXPECT_EQ("Color", Insp->PropertyText());
    ASSERT_TRUE(Insp->SelectProperty("Name"));
    EXPECT_EQ("对象名称", Insp->DescriptionText());
}

TEST_F(InspectorFixture, SubRowsOpenAndCloseUnderTheirRow)
{
    Show({Memo});
    const int rows = Insp->RowCount();
    ASSERT_TRUE(Insp->SelectProperty("Frame"));
    const int frame = Insp->SelectedRow();
    // Opening Frame adds depth-1 rows right below it while Frame stays at depth 0.
    Insp->ToggleExpanded(frame);
    EXPECT_GT(Insp->RowCount(), rows);
    EXPECT_EQ(1, Insp->RowDepth(frame + 1));
    EXPECT_EQ(0, Insp->RowDepth(frame));
    // The frame's line set opens one level further down.
    int typ = -1;
    for (int i = frame + 1; i < Insp->RowCount() && Insp->RowDepth(i) > 0; ++i)
        if (Insp->RowName(i) == "Typ") typ = i;
    ASSERT_GE(typ, 0);
    Insp->ToggleExpanded(typ);
    EXPECT_EQ(2, Insp->RowDepth(typ + 1));
    EXPECT_EQ("ftLeft", Insp->RowName(typ + 1));
    Insp->ToggleExpanded(frame);
    // Closing Frame also removes Typ's depth-2 rows, so the count returns to the value before
    // anything was opened.
    EXPECT_EQ(rows, Insp->RowCount());
}

TEST_F(InspectorFixture, AnAcceptedValueIsWrittenAndReported)
{
    // In pixels, "7" means 7 units; both selected views get the value, and the whole selection
    // raises a single modify event.
    Designer->Units = duPixels;
    Show({Memo, Picture});
    ASSERT_TRUE(Insp->SelectProperty("Top"));
    EXPECT_TRUE(Insp->SetSelectedValue("7"));
    EXPECT_EQ(7, Memo->Top());
    EXPECT_EQ(7, Picture->Top());
    EXPECT_EQ(1, Modifies);
    EXPECT_EQ(0, ErrorBoxes());
}

TEST_F(InspectorFixture, ARefusedValueShowsTheErrorAndBringsTheOldTextBack)
{
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("HAlign"));
    const std::string before = Insp->Edit1->Text();
    // haSideways is no value of the HAlign enum, so the write fails: one message box, the previous
    // text back in the editor, Modified cleared and no modify event.
    EXPECT_FALSE(Insp->SetSelectedValue("haSideways"));
    EXPECT_EQ(1, ErrorBoxes());
    EXPECT_EQ("非法属性值", Host->Calls.back().Text);
    EXPECT_EQ(before, Insp->Edit1->Text());
    EXPECT_FALSE(Insp->Edit1->Modified());
    EXPECT_EQ(0, Modifies);
}

TEST_F(InspectorFixture, RenamingAnObjectRenamesItsComboItem)
{
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("Name"));
    // The combo item text has the form "name: class" and is rebuilt after the rename.
    ASSERT_TRUE(Insp->SetSelectedValue("Amount"));
    EXPECT_EQ("Amount", Memo->Name());
    EXPECT_EQ("Amount: TfrxMemoView", Insp->ObjectsCB->Text());
}

TEST_F(InspectorFixture, ChangingRowsCommitsTheTypedValue)
{
    Designer->Units = duPixels;
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("Left"));
    // Typing is imitated by setting the text and the Modified flag; selecting another row then
    // commits it.
    Insp->Edit1->SetText("33");
    Insp->Edit1->SetModified(true);
    Insp->SelectProperty("Top");
    EXPECT_EQ(33, Memo->Left());
    EXPECT_EQ(1, Modifies);
}

TEST_F(InspectorFixture, KeysMoveTheSelectionWithinTheRows)
{
    // The inspector is shown so its box has a real client height, which VK_PRIOR's page size
    // depends on.
    Insp->Show();
    Show({Memo});
    const int last = Insp->RowCount() - 1;
    auto key = [this](uint16_t k) { Insp->Edit1->OnKeyDown(Insp->Edit1, k, {}); };
    Insp->SelectRow(last);
    // Down on the last row stays there, and from last - 2 VK_NEXT stops at the last row instead of
    // going past it.
    key(VK_DOWN);
    EXPECT_EQ(last, Insp->SelectedRow());
    key(VK_UP);
    EXPECT_EQ(last - 1, Insp->SelectedRow());
    Insp->SelectRow(last - 2);
    key(VK_NEXT);
    EXPECT_EQ(last, Insp->SelectedRow());
    key(VK_PRIOR);
    // A page is the number of whole rows the box shows; with, say, a 400-pixel box, 20-pixel rows
    // and last = 30, Prior goes to row 10, clamped at 0.
    const int page = Insp->Box->ClientHeight() / Insp->RowHeight();
    EXPECT_EQ(std::max(0, last - page), Insp->SelectedRow());
    Insp->SelectRow(0);
    key(VK_UP);
    EXPECT_EQ(0, Insp->SelectedRow());
    // Esc gives the text typed over back.
    const std::string shown = Insp->Edit1->Text();
    Insp->Edit1->SetText("typed");
    Insp->Edit1->SetModified(true);
    key(VK_ESCAPE);
    EXPECT_EQ(shown, Insp->Edit1->Text());
    EXPECT_FALSE(Insp->Edit1->Modified());
}

TEST_F(InspectorFixture, AClickRightOfTheSplitTogglesABoolean)
{
    Insp->Show();
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("Name"));
    int row = -1;
    for (int i = 0; i < Insp->RowCount(); ++i)
        if (Insp->RowName(i) == "AllowExpressions") row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(Memo->AllowExpressions);
    // The y value row * RowHeight + 3 assumes the grid is not scrolled; x = SplitPos + 5 lands
    // just right of the split, where the boolean's check mark is.
    const TPoint p = ::Point(Insp->SplitPos() + 5, row * Insp->RowHeight() + 3);
    GuiTest::MouseDown(Insp->PB, mbLeft, p);
    GuiTest::MouseUp(Insp->PB, mbLeft, p);
    EXPECT_FALSE(Memo->AllowExpressions);
    EXPECT_EQ(1, Modifies);
    // The click toggles; it does not move the selection.
    EXPECT_EQ("Name", Insp->RowName(Insp->SelectedRow()));
    // Further right it only selects the row.
    const TPoint q = ::Point(Insp->SplitPos() + 40, row * Insp->RowHeight() + 3);
    GuiTest::MouseDown(Insp->PB, mbLeft, q);
    GuiTest::MouseUp(Insp->PB, mbLeft, q);
    EXPECT_FALSE(Memo->AllowExpressions);
    EXPECT_EQ(row, Insp->SelectedRow());
}

TEST_F(InspectorFixture, ANameTooLongForItsColumnShowsWholeInAHint)
{
    Insp->Show();
    Show({Memo});
    // With the split at 60 the name column is too narrow for "AllowExpressions", so hovering the
    // name at x = 20 shows the whole name in the hint.
    Insp->SetSplitPos(60);
    const int row = RowOf("AllowExpressions");
    ASSERT_GE(row, 0);
    GuiTest::MouseMove(Insp->PB, ::Point(20, row * Insp->RowHeight() + 4));
    EXPECT_TRUE(Insp->HintWindow()->Active());
    EXPECT_EQ("AllowExpressions", Insp->HintWindow()->Text());
    // A short one shows none.
    GuiTest::MouseMove(Insp->PB, ::Point(20, RowOf("Align") * Insp->RowHeight() + 4));
    EXPECT_FALSE(Insp->HintWindow()->Active());
    // Over the split the cursor offers to move it.
    GuiTest::MouseMove(Insp->PB, ::Point(59, row * Insp->RowHeight() + 4));
    EXPECT_EQ(crHSplit, Insp->PB->Cursor());
}

TEST_F(InspectorFixture, APressOnTheMarkerOpensTheSubRows)
{
    Insp->Show();
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("Font"));
    const int row = Insp->SelectedRow();
    const int rows = Insp->RowCount();
    // x = 5 hits the expand marker at the row's left edge, so a press there opens the sub-rows
    // just as ToggleExpanded does.
    GuiTest::MouseDown(Insp->PB, mbLeft, ::Point(5, row * Insp->RowHeight() + 5));
    GuiTest::MouseUp(Insp->PB, mbLeft, ::Point(5, row * Insp->RowHeight() + 5));
    EXPECT_GT(Insp->RowCount(), rows);
}

TEST_F(InspectorFixture, ChoosingAnObjectInTheComboInspectsIt)
{
    Show({Memo});
    // Each combo item carries its object, so the band's index is looked up by object, not by text.
    const int index = Insp->ObjectsCB->Items()->IndexOfObject(Band);
    ASSERT_GE(index, 0);
    EXPECT_EQ("MasterData1: TfrxMasterData", Insp->ObjectsCB->Items()->Strings(index));
    Insp->ObjectsCB->SetItemIndex(index);
    // Firing the click handler makes the designer select just the band, raises one selection
    // change and rebuilds the rows for a band.
    Insp->ObjectsCB->OnClick(Insp->ObjectsCB);
    ASSERT_EQ(1, Designer->SelectedObjects()->Count());
    EXPECT_EQ(Band, Designer->SelectedObjects()->Items(0));
    EXPECT_EQ(1, SelectionChanges);
    EXPECT_GE(RowOf("PrintIfDetailEmpty"), 0);
}

TEST_F(InspectorFixture, TheDropDownOffersTheValuesAndTakesTheOneClicked)
{
    Insp->Show();
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("ShiftMode"));
    EXPECT_TRUE(Insp->ComboPanel->Visible());
    EXPECT_FALSE(Insp->EditPanel->Visible());
    // A close tick of 0 counts as no recent close, so DropDown is not suppressed.
    frxPopupForm::SetLastCloseTick(0);
    Insp->DropDown();
    TListBox* list = Insp->DropList();
    ASSERT_NE(nullptr, list);
    // ShiftMode has three values here, and the list opens on the current one.
    ASSERT_EQ(3, list->Items()->Count());
    EXPECT_EQ("smAlways", list->Items()->Strings(list->ItemIndex()));
    list->SetItemIndex(2);
    // Clicking item 2 writes smWhenOverlapped, updates the editor, closes the list and raises one
    // modify event.
    list->OnClick(list);
    EXPECT_EQ(smWhenOverlapped, Memo->ShiftMode);
    EXPECT_EQ("smWhenOverlapped", Insp->Edit1->Text());
    EXPECT_EQ(nullptr, Insp->DropList());
    EXPECT_EQ(1, Modifies);
    // Lets any queued work left from closing the list run before the fixture is torn down.
    GuiTest::ProcessEvents();
}

TEST_F(InspectorFixture, ThePressThatClosedTheListDoesNotOpenItAgain)
{
    Insp->Show();
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("ShiftMode"));
    // The clock stands still: the press comes right after the list closed
    // however slowly a loaded machine runs the test. (It has run a moment
    // first: a close at tick 0 reads as no close at all.)
    GuiTest::TManualTime clock;
    // The clock advances first so GetTickCount is not 0, which would read as no close.
    clock.Advance(1);
    frxPopupForm::SetLastCloseTick(GetTickCount());
    Insp->DropDown();
    EXPECT_EQ(nullptr, Insp->DropList());
}

TEST_F(InspectorFixture, UnitsFollowTheDesigner)
{
    struct Case {
        TfrxDesignerUnits Units;
        double Pixels;
        const char* Shown;
    };
    const Case cases[] = {
        {duInches, 96, "1"}, {duCM, 100, "2.65"}, {duPixels, 100, "100"}, {duChars, 96, "10"}, {duInches, 120, "1.25"},
    };
    for (const Case& c : cases) {
        Designer->Units = c.Units;
        Memo->SetWidth(c.Pixels);
        Show({Memo});
        EXPECT_EQ(c.Shown, Shown("Width")) << c.Pixels;
    }
    Designer->Units = duInches;
    Show({Memo});
    ASSERT_TRUE(Insp->SelectProperty("Left"));
    // A comma is taken as the decimal sign: 2.5 inches * 96 = 240 pixels, and the value then shows
    // with two decimals.
    ASSERT_TRUE(Insp->SetSelectedValue("2,5"));
    EXPECT_DOUBLE_EQ(240, Memo->Left());
    EXPECT_EQ("2.50", Insp->Edit1->Text());
    Designer->Units = duCM;
    Show({Page});
    EXPECT_EQ("21", Shown("PaperWidth"));
}

TEST_F(InspectorFixture, PictureOfTheInspector)
{
    Insp->Show();
    Designer->Units = duCM;
    Show({Memo});
    Insp->SelectProperty("Font");
    Insp->ToggleExpanded(Insp->SelectedRow());
    Insp->SelectProperty("DataField");
    GuiTest::ProcessEvents();
    Insp->PaintGrid();
    TBitmap* grid = Insp->GridBitmap();
    ASSERT_GT(grid->Width(), 100);
    // The selected row's name cell is filled with the face colour; others with the box colour.
    const int y = Insp->SelectedRow() * Insp->RowHeight() + 2;
    EXPECT_EQ(ColorToRGB(clBtnFace), ColorToRGB(grid->Canvas()->Pixels(2, y)));
    EXPECT_EQ(ColorToRGB(Insp->Box->Color()), ColorToRGB(grid->Canvas()->Pixels(2, y + Insp->RowHeight())));
    // Saves images of the properties tab and of the events tab for inspection; neither is compared
    // against anything.
    GuiTest::SavePng(Insp, "designer-inspector.png");
    Insp->Tab->SetTabIndex(1);
    Insp->Tab->OnChange(Insp->Tab);
    Insp->SelectRow(0);
    GuiTest::ProcessEvents();
    GuiTest::SavePng(Insp, "designer-inspector-events.png");
}

}  // namespace
