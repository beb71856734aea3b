// A record view as a whole: its options, item focus, styles, drawing
// decisions, the data controller's news, the navigator's actions, the filter
// dialogs it opens, its stored filter and summary, and the table
// controller's selection, deletion and paging.
#include "GridTestBase.h"

#include "RecordingHost.h"
#include "StdCtrls.h"
#include "StringLists.h"
#include "cxStorage.h"
#include "cxTextEdit.h"

#include <algorithm>

namespace {

using GridTesting::RowHeight;

// Fixture for every test below: one table view on the grid's root level, three string items ColA,
// ColB and ColC, and ten records whose first column holds the letters a to j. The grid is sized so
// that exactly five rows fit. Each test runs with its own recording host, which logs the message
// boxes that are shown and answers them.
class GridTableViewTest : public GridTestBase {
protected:
    // The order matters: the view must be attached to a level and given its items before records
    // are added, so that every record has a slot for each of the three items.
    void SetUp() override
    {
        GridTestBase::SetUp();
        // CreateView is given the test view's own class, so the static cast matches the object it
        // returns.
        View = static_cast<TcxGridTestTableView*>(Grid->CreateView(TcxGridTestTableView::StaticClass()));
        View->SetName("TableView");
        Grid->RootLevel()->Add()->SetGridView(View);
        for (const char* name : {"ColA", "ColB", "ColC"}) {
            TcxCustomGridTableItem* item = View->CreateItem();
            item->SetName(name);
            // String value types make the Variant strings below, the filter values and the
            // builder's GetValueType agree (TheBuilderSeesTheFilterableItems expects this class).
            item->DataBinding()->SetValueTypeClass(TcxStringValueType::Class());
        }
        TcxCustomDataController* dc = View->DataController();
        dc->SetRecordCount(10);
        // Row i gets the letter 'a'+i in column 0, so row 4 holds "e" and row 6 holds "g"; the
        // incremental search test depends on this.
        for (int i = 0; i < 10; ++i) dc->SetValue(i, 0, Variant(std::string(1, char('a' + i))));
        Grid->SetBounds(0, 0, 300, 200);
        ShowForm();
        // The form must be shown first so that the view info has real client bounds; frame is
        // whatever the grid's height of 200 spends outside the client area.
        int frame = 200 - View->TableViewInfo()->ClientBounds.Height();
        // This height leaves exactly five rows of client space, whatever the frame is. For
        // example, a frame of 4 gives a height of 5*RowHeight+4. The paging, scrolling and
        // off-screen tests all assume rows 0 to 4 are the visible page.
        Grid->SetBounds(0, 0, 300, 5 * RowHeight + frame);
        // Lets the resize lay the view out again before the test body starts.
        GuiTest::ProcessEvents();
    }
    TcxCustomGridTableItem* Item(int i) { return View->GetItem(i); }
    TcxCustomGridTableController* Controller() { return View->Controller(); }
    TcxCustomDataController* DC() { return View->DataController(); }
    TcxCustomGridRecord* Record(int i) { return View->ViewData()->GetRecord(i); }
    // Sorting makes the result independent of the order in which the data controller reports its
    // selected rows, so tests can compare it with ascending lists.
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        for (int i = 0; i < DC()->GetSelectedCount(); ++i) rows.push_back(DC()->GetSelectedRowIndex(i));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    TcxGridTestTableView* View = nullptr;
    // Message boxes shown by the view go to this host, which returns answers queued with
    // QueueMessageBox and records each call.
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    // Scope is declared after Host because members are initialised in declaration order; the scope
    // needs the host to exist already. It installs the host for the fixture's lifetime.
    THostScope Scope{Host};
};

// ---- options

TEST_F(GridTableViewTest, OptionsStartAtTheirDefaultsAndRefuseNegativeCounts)
{
    EXPECT_TRUE(View->Filtering()->CustomizeDialog());
    EXPECT_EQ(View->Filtering()->MaxDropDownCount(), 15);
    EXPECT_EQ(View->Filtering()->Visible(), fvNonEmpty);
    EXPECT_TRUE(View->OptionsBehavior()->ImmediateEditor);
    EXPECT_TRUE(View->OptionsData()->DeletingConfirmation);
    EXPECT_TRUE(View->OptionsSelection()->CellSelect());
    EXPECT_TRUE(View->OptionsSelection()->InvertSelect());
    EXPECT_EQ(View->OptionsView()->NavigatorOffset(), 50);
    EXPECT_EQ(View->OptionsView()->ShowEditButtons(), gsebNever);

    // Each case pairs a setter with its getter for one count option. Every one of them must clamp
    // a negative value to 0 and keep a positive one.
    struct Case {
        const char* what;
        std::function<void(int)> set;
        std::function<int()> get;
    } cases[] = {
        {"DropDownWidth", [&](int v) { View->Filtering()->SetDropDownWidth(v); }, [&] { return View->Filtering()->DropDownWidth(); }},
        {"MaxDropDownCount", [&](int v) { View->Filtering()->SetMaxDropDownCount(v); },
         [&] { return View->Filtering()->MaxDropDownCount(); }},
        {"BestFitMaxRecordCount", [&](int v) { View->OptionsBehavior()->SetBestFitMaxRecordCount(v); },
         [&] { return View->OptionsBehavior()->BestFitMaxRecordCount(); }},
        {"CellTextMaxLineCount", [&](int v) { View->OptionsView()->SetCellTextMaxLineCount(v); },
         [&] { return View->OptionsView()->CellTextMaxLineCount(); }},
        {"NavigatorOffset", [&](int v) { View->OptionsView()->SetNavigatorOffset(v); },
         [&] { return View->OptionsView()->NavigatorOffset(); }},
    };
    for (const Case& c : cases) {
        // Setting -4 must read back as 0, not -4; setting 7 afterwards must read back 7, so the
        // clamp applies only to negatives.
        c.set(-4);
        EXPECT_EQ(c.get(), 0) << c.what;
        c.set(7);
        EXPECT_EQ(c.get(), 7) << c.what;
    }
    // GetDropDownCount caps the requested count at MaxDropDownCount: with a maximum of 15, 20
    // gives 15 and 14 stays 14.
    View->Filtering()->SetMaxDropDownCount(15);
    EXPECT_EQ(View->Filtering()->GetDropDownCount(20), 15);
    EXPECT_EQ(View->Filtering()->GetDropDownCount(14), 14);
    // A maximum of 0 removes the cap, so all 20 are shown.
    View->Filtering()->SetMaxDropDownCount(0);
    EXPECT_EQ(View->Filtering()->GetDropDownCount(20), 20) << "0 sets no limit";
}

TEST_F(GridTableViewTest, FocusCellOnTabMakesTheSiteWantTab)
{
    // Tab is not wanted by default. Switching FocusCellOnTab on and off must add and remove it
    // from the site's wanted keys in step.
    EXPECT_FALSE(View->Site()->WantedKeys().Contains(wkTab));
    View->OptionsBehavior()->SetFocusCellOnTab(true);
    EXPECT_TRUE(View->Site()->WantedKeys().Contains(wkTab));
    View->OptionsBehavior()->SetFocusCellOnTab(false);
    EXPECT_FALSE(View->Site()->WantedKeys().Contains(wkTab));
}

TEST_F(GridTableViewTest, MultiSelectLivesInTheDataControllerAndCopiesWithTheOptions)
{
    // The flag is read back from the data controller, not from the options object.
    View->OptionsSelection()->SetMultiSelect(true);
    EXPECT_TRUE(DC()->MultiSelect());
    auto* other = static_cast<TcxGridTestTableView*>(Grid->CreateView(TcxGridTestTableView::StaticClass()));
    // Assign must pass MultiSelect through to the other view's own data controller, not just copy
    // a field.
    other->OptionsSelection()->Assign(View->OptionsSelection());
    EXPECT_TRUE(other->DataController()->MultiSelect());
    // The second view was never attached to a level, so the test frees it itself.
    FreeObject(other);
}

// ---- focused item

TEST_F(GridTableViewTest, HidingTheFocusedItemMovesTheFocusOn)
{
    // Hiding the focused item moves the focus forward to the next visible item. When no visible
    // item lies ahead, it wraps to the first. When none is left, it becomes null.
    Controller()->SetFocusedItem(Item(1));
    Item(1)->SetVisible(false);
    EXPECT_EQ(Controller()->FocusedItem(), Item(2));
    Item(2)->SetVisible(false);
    EXPECT_EQ(Controller()->FocusedItem(), Item(0)) << "wraps to the first item";
    Item(0)->SetVisible(false);
    EXPECT_EQ(Controller()->FocusedItem(), nullptr);
    Item(2)->SetVisible(true);
    EXPECT_EQ(Controller()->FocusedItem(), Item(2)) << "an item shown while none is focused takes the focus";
}

TEST_F(GridTableViewTest, CellSelectGovernsWhetherItemsTakeTheFocus)
{
    Controller()->SetFocusedItem(Item(2));
    // With CellSelect off no item can hold the focus, so the focused item is cleared at once and
    // later requests are ignored.
    View->OptionsSelection()->SetCellSelect(false);
    EXPECT_EQ(Controller()->FocusedItem(), nullptr);
    Controller()->SetFocusedItem(Item(1));
    EXPECT_EQ(Controller()->FocusedItem(), nullptr) << "no item can take the focus";
    View->OptionsSelection()->SetCellSelect(true);
    // Turning CellSelect back on focuses the first item that can take the focus, here ColA.
    EXPECT_EQ(Controller()->FocusedItem(), Item(0)) << "the first focusable item";
    std::vector<std::string> events;
    View->OnFocusedItemChanged = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* APrev, TcxCustomGridTableItem* AItem) {
        events.push_back((APrev ? APrev->Name() : "-") + ">" + (AItem ? AItem->Name() : "-"));
    };
    // ColB refuses the focus, so the request for it changes nothing and fires no event. Only the
    // later move from ColA to ColC is logged.
    Item(1)->Options()->SetFocusing(false);
    Controller()->SetFocusedItem(Item(1));
    Controller()->SetFocusedItem(Item(2));
    EXPECT_EQ(events, std::vector<std::string>{"ColA>ColC"});
}

TEST_F(GridTableViewTest, FindNextItemWrapsOnlyWhenAsked)
{
    // Each case gives the start index, the direction, whether wrapping is allowed, the item index
    // expected (-1 for none) and the cycled flag expected.
    struct Case {
        int from;
        bool forward, cycle;
        int found;
        bool cycled;
    } cases[] = {
        {0, true, false, 1, false},  {2, true, false, -1, false}, {2, true, true, 0, true},
        {0, false, false, -1, false}, {0, false, true, 2, true},  {-1, true, false, 0, false},
        {-1, false, false, -1, false}, {-1, false, true, 2, false},
    };
    // Reading the table: from 2 going forward, a result exists only with cycle, and cycled is then
    // set. A start of -1 means no current item. Forward it finds 0; backward it finds 2 only when
    // cycle is allowed, and that still does not count as cycling.
    for (const Case& c : cases) {
        bool cycled = false;
        EXPECT_EQ(Controller()->FindNextItem(c.from, c.forward, c.cycle, cycled), c.found)
            << c.from << " " << c.forward << " " << c.cycle;
        EXPECT_EQ(cycled, c.cycled) << c.from << " " << c.forward << " " << c.cycle;
    }
    // With only ColB visible, a wrapping search from 0 lands on the lone item, index 0 among
    // visible items, and reports that it cycled.
    Item(0)->SetVisible(false);
    Item(2)->SetVisible(false);
    bool cycled = false;
    EXPECT_EQ(Controller()->FindNextItem(0, true, true, cycled), 0) << "a lone item finds itself";
    EXPECT_TRUE(cycled);
}

// ---- styles

TEST_F(GridTableViewTest, ContentStylesFollowTheRecordIndexAndTheHandlers)
{
    auto* even = new TcxStyle(Form);
    even->SetColor(clYellow);
    auto* odd = new TcxStyle(Form);
    odd->SetColor(clAqua);
    auto* mine = new TcxStyle(Form);
    mine->SetColor(clRed);
    TcxCustomGridTableViewStyles* styles = View->Styles();
    TcxViewParams p;
    // Without any styles assigned, content takes the painter's content colour.
    styles->GetContentParams(Record(0), nullptr, p);
    EXPECT_EQ(p.Color, View->LookAndFeelPainter()->ContentColor());
    // Record 0 counts as even, so it takes the ContentEven colour.
    styles->SetStyle(TcxCustomGridTableViewStyles::vsContentEven, even);
    styles->GetContentParams(Record(0), nullptr, p);
    EXPECT_EQ(p.Color, clYellow) << "row 0 counts as even";
    // Record 1 is odd. While ContentOdd is unset it falls back to the plain content colour, not to
    // the even style.
    styles->GetContentParams(Record(1), nullptr, p);
    EXPECT_EQ(p.Color, View->LookAndFeelPainter()->ContentColor()) << "odd rows without ContentOdd use Content";
    styles->SetStyle(TcxCustomGridTableViewStyles::vsContentOdd, odd);
    styles->GetContentParams(Record(1), nullptr, p);
    EXPECT_EQ(p.Color, clAqua);
    // The handler picks a style only for record 1. The checks below show that it beats ContentOdd,
    // and that an item with no styles of its own defers to the view.
    styles->OnGetContentStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord* r, TcxCustomGridTableItem*, TcxStyle*& s) {
        if (r && r->Index() == 1) s = mine;
    };
    styles->GetContentParams(Record(1), nullptr, p);
    EXPECT_EQ(p.Color, clRed) << "the view's handler comes first";
    styles->GetContentParams(Record(1), Item(0), p);
    EXPECT_EQ(p.Color, clRed) << "an item without styles of its own falls back to the view";
    // Once the item has its own Content style, that style wins over the view's handler for cells
    // of that item.
    Item(0)->Styles()->SetContent(even);
    styles->GetContentParams(Record(1), Item(0), p);
    EXPECT_EQ(p.Color, clYellow) << "the item's own Content style";
}

TEST_F(GridTableViewTest, ASelectedCellTakesSelectionWhileActiveElseInactive)
{
    // Record 2 is focused with ColA as the focused item, so the record is selected and ColB is a
    // selected cell of it.
    Controller()->FocusRecord(2, false);
    Controller()->SetFocusedItem(Item(0));
    View->SetFocused(true);
    TcxViewParams p;
    View->Styles()->GetDataCellParams(Record(2), Item(1), p);
    TcxCustomLookAndFeelPainterClass painter = View->LookAndFeelPainter();
    ASSERT_TRUE(View->DrawCellSelected(Record(2), Item(1)));
    // The expected colour is chosen the same way the view draws: the selection colour while the
    // record is drawn active, otherwise the inactive colour.
    EXPECT_EQ(p.Color, View->DrawRecordActive(Record(2)) ? painter->SelectionColor() : painter->InactiveColor());
    View->Styles()->GetDataCellParams(Record(3), Item(1), p);
    EXPECT_EQ(p.Color, painter->ContentColor()) << "an unselected record";
}

// ---- drawing decisions

TEST_F(GridTableViewTest, CellsDrawnSelected)
{
    // Record 4 is focused and ColB is the focused item; the two asserts check that the record
    // itself is drawn focused and selected before cells are tested.
    View->SetFocused(true);
    Controller()->FocusRecord(4, false);
    Controller()->SetFocusedItem(Item(1));
    ASSERT_TRUE(View->DrawRecordFocused(Record(4)));
    ASSERT_TRUE(View->DrawRecordSelected(Record(4)));
    // Each case sets InvertSelect, MultiSelect, the item tested, whether that cell is being edited
    // and HideSelection, together with the result expected from DrawCellSelected.
    struct Case {
        bool invertSelect, multiSelect;
        int item;
        bool editing, hideSelection;
        bool selected;
    } cases[] = {
        {true, false, 0, false, false, true},   // inverted: every other cell
        {true, false, 1, false, false, false},  // but the focused one
        {false, false, 1, false, false, true},  // plain: only the focused cell
        {false, false, 0, false, false, false},
        {false, true, 1, false, false, false},  // with multi-select no single cell
        {true, true, 0, false, false, true},
        {false, false, 1, true, false, false},  // the cell holding the editor
        {true, false, 0, true, false, false},
    };
    for (const Case& c : cases) {
        View->OptionsSelection()->SetInvertSelect(c.invertSelect);
        View->OptionsSelection()->SetMultiSelect(c.multiSelect);
        // Under MultiSelect, record 4 has to be added to the selection explicitly to count as
        // selected.
        if (c.multiSelect) DC()->ChangeRowSelection(4, true);
        View->OptionsSelection()->SetHideSelection(c.hideSelection);
        EXPECT_EQ(View->DrawCellSelected(Record(4), Item(c.item), nullptr, c.editing), c.selected)
            << c.invertSelect << c.multiSelect << c.item << c.editing;
    }
    // With InvertSelect on, a record that is not selected, or a null record, never draws a
    // selected cell.
    View->OptionsSelection()->SetInvertSelect(true);
    View->OptionsSelection()->SetMultiSelect(false);
    EXPECT_FALSE(View->DrawCellSelected(Record(3), Item(0))) << "a record that is not selected";
    EXPECT_FALSE(View->DrawCellSelected(nullptr, Item(0)));
    // The third argument is a pair of flags. With {false, false}, ColA is refused even though
    // inverted selection would draw it. With {true, true}, the focused ColB is drawn selected even
    // though inversion excludes it.
    std::pair<bool, bool> cannot{false, false}, byItself{true, true};
    EXPECT_FALSE(View->DrawCellSelected(Record(4), Item(0), &cannot)) << "a cell that cannot be drawn selected";
    EXPECT_TRUE(View->DrawCellSelected(Record(4), Item(1), &byItself)) << "a cell selected by itself";
}

TEST_F(GridTableViewTest, HideSelectionHidesTheSelectionOfAnUnfocusedGrid)
{
    // The grid starts with the keyboard focus and record 1 focused; the TEdit then takes the
    // keyboard away.
    View->SetFocused(true);
    Controller()->FocusRecord(1, false);
    // The keyboard goes to something outside the grid.
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(0, 260, 100, 20);
    other->SetFocus();
    GuiTest::ProcessEvents();
    ASSERT_FALSE(Grid->IsFocused());
    // While the grid is unfocused, the selection is drawn only as long as HideSelection is off.
    EXPECT_TRUE(View->DrawCellSelected(Record(1), Item(2)));
    View->OptionsSelection()->SetHideSelection(true);
    EXPECT_FALSE(View->DrawCellSelected(Record(1), Item(2)));
    Grid->SetFocus();
    GuiTest::ProcessEvents();
    // The last check runs only when the grid really took the focus back. It confirms that
    // HideSelection hides nothing in a focused grid.
    if (Grid->IsFocused()) EXPECT_TRUE(View->DrawCellSelected(Record(1), Item(2)));
}

// ---- the data controller's news

TEST_F(GridTableViewTest, AFocusedRecordChangeFiresWithTheOldAndNewRecords)
{
    std::vector<std::pair<int, int>> events;
    View->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, TcxCustomGridRecord* APrev, TcxCustomGridRecord* ARec, bool) {
        events.push_back({APrev ? APrev->Index() : -1, ARec ? ARec->Index() : -1});
    };
    // The first change reports -1 for the previous record, because nothing was focused before.
    DC()->ChangeFocusedRowIndex(3);
    DC()->ChangeFocusedRowIndex(7);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{-1, 3}, {3, 7}}));
    // The anchor stays at 3, set by the first focus; the move to 7 does not replace it.
    EXPECT_EQ(DC()->GetSelectionAnchorRowIndex(), 3) << "the first focus sets the anchor";
    GuiTest::ProcessEvents();
    // With five visible rows, bringing row 7 into view puts row 3 on top (7 - 4 = 3).
    EXPECT_EQ(Controller()->TopRecordIndex(), 3) << "the focused record was scrolled into view";
}

TEST_F(GridTableViewTest, OnCanSelectRecordKeepsRowsOutOfTheSelection)
{
    View->OptionsSelection()->SetMultiSelect(true);
    // The handler admits only even indices, so SelectAll over ten rows leaves 0, 2, 4, 6 and 8.
    View->OnCanSelectRecord = [](TcxCustomGridTableView*, TcxCustomGridRecord* ARecord, bool& AAllow) {
        AAllow = ARecord->Index() % 2 == 0;
    };
    DC()->SelectAll();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 4, 6, 8}));
}

TEST_F(GridTableViewTest, SelectionChangesFireTheirEvent)
{
    int count = 0;
    View->OnSelectionChanged = [&](TcxCustomGridTableView*) { ++count; };
    View->OptionsSelection()->SetMultiSelect(true);
    // Turning MultiSelect on may already fire the event, so the count is compared with its value
    // just before the row change.
    int before = count;
    DC()->ChangeRowSelection(2, true);
    EXPECT_GT(count, before);
}

TEST_F(GridTableViewTest, FocusChangesReachTheGridsSubscribers)
{
    // The counter listens for one notification kind only; it is removed again before the test
    // ends.
    TGridNotificationCounter rec(gnkFocusedRecordChanged);
    Grid->AddNotification(&rec);
    DC()->ChangeFocusedRowIndex(2);
    EXPECT_EQ(rec.Count, 1);
    Grid->RemoveNotification(&rec);
}

TEST_F(GridTableViewTest, RecordChangesRepaintOnlyWhatIsShown)
{
    // Row 8 lies below the five visible rows. Item 2 is hidden below. The two changes on item 0
    // and row 1 compare equal, while one on item 1 does not.
    TcxGridRecordChange offScreen(View, nullptr, 8, false), hiddenItem(View, Item(2), 1, false),
        shown(View, Item(0), 1, false), same(View, Item(0), 1, false), otherItem(View, Item(1), 1, false);
    EXPECT_TRUE(shown.IsSameAs(&same));
    EXPECT_FALSE(shown.IsSameAs(&otherItem));
    TcxGridSizeChange size(View);
    TcxGridLayoutChange gridLayout(nullptr);
    // A size change of the same view covers a record change. A layout change for the whole grid,
    // built with a null view, does not.
    EXPECT_TRUE(shown.IsCoveredBy(&size));
    EXPECT_FALSE(shown.IsCoveredBy(&gridLayout)) << "a grid-wide change does not cover a view's record";
    Item(2)->SetVisible(false);
    // Hiding the item triggers its own layout, so CalculatedRows is cleared only after those
    // events have run.
    GuiTest::ProcessEvents();
    GridTesting::CalculatedRows().clear();
    offScreen.Execute();
    hiddenItem.Execute();
    // The off-screen row and the hidden item have nothing shown, so executing their changes lays
    // out no row.
    EXPECT_TRUE(GridTesting::CalculatedRows().empty()) << "nothing to redo";
    shown.Execute();
    EXPECT_EQ(GridTesting::CalculatedRows(), std::vector<int>{1}) << "the record on screen is laid out again";
}

// ---- the navigator

TEST_F(GridTableViewTest, NavigatorActionsMoveThroughTheRecords)
{
    // Starting from 10 records with nothing focused, each case runs one navigator action and gives
    // the row it must leave focused. For example, action 3 steps 0 to 1 to 2, action 2 steps back
    // to 1, and action 5 jumps to 9.
    struct Case {
        int action;
        int focusedRow;
    } cases[] = {{0, 0}, {3, 1}, {3, 2}, {2, 1}, {5, 9}, {2, 8}, {1, 5}, {1, 0}, {4, 4}, {4, 9}};
    for (const Case& c : cases) {
        View->DoAction(c.action);
        EXPECT_EQ(DC()->GetFocusedRowIndex(), c.focusedRow) << "action " << c.action;
    }
    // After the last case row 9 is focused, so the view reports Eof; action 0 brings it back to
    // row 0 and Bof.
    EXPECT_TRUE(View->IsEof());
    View->DoAction(0);
    EXPECT_TRUE(View->IsBof());
    // Action 12 stores a bookmark at row 0. Action 5 moves away to row 9, and action 13 returns to
    // the bookmark.
    View->DoAction(12);
    EXPECT_TRUE(View->IsBookmarkAvailable());
    View->DoAction(5);
    View->DoAction(13);
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 0) << "back to the bookmark";
    View->ClearBookmark();
    EXPECT_FALSE(View->IsBookmarkAvailable());
    EXPECT_EQ(View->NavigatorButtons()->GetNavigator(), static_cast<IcxNavigator*>(View));
    // The buttons' own confirmation is off because deleting through the view already asks in the
    // controller; both asking would show two boxes.
    EXPECT_FALSE(View->NavigatorButtons()->ConfirmDelete) << "the controller asks instead";
}

TEST_F(GridTableViewTest, NavigatorEditingActionsGoToTheDataController)
{
    DC()->ChangeFocusedRowIndex(2);
    // Action 8 starts editing the focused row 2, and action 9 posts the edit value into the
    // record.
    View->DoAction(8);
    EXPECT_TRUE(View->IsEditing());
    DC()->SetEditValue(0, Variant(std::string("zz")), 0);
    View->DoAction(9);
    EXPECT_FALSE(View->IsEditing());
    EXPECT_EQ(DC()->GetValue(2, 0).AsString(), "zz");
    View->DoAction(8);
    DC()->SetEditValue(0, Variant(std::string("yy")), 0);
    // Action 10 cancels, dropping "yy" while "zz", posted earlier, stays.
    View->DoAction(10);
    EXPECT_EQ(DC()->GetValue(2, 0).AsString(), "zz") << "cancel keeps the posted value";
    // Action 6 inserts a record and enters editing, so the count rises to 11; cancelling the
    // insert removes it again.
    View->DoAction(6);
    EXPECT_TRUE(View->IsEditing()) << "insert";
    EXPECT_EQ(DC()->GetRecordCount(), 11);
    View->DoAction(10);
    EXPECT_EQ(DC()->GetRecordCount(), 10);
}

TEST_F(GridTableViewTest, DeletingAsksFirstAndCancelDeletesNothing)
{
    DC()->ChangeFocusedRowIndex(3);
    // Answers are consumed in queue order, one per box. The first delete is answered Cancel, so
    // nothing goes; the second is answered OK and row 3 goes, leaving 9.
    Host->QueueMessageBox(IDCANCEL);
    View->DoAction(7);
    EXPECT_EQ(DC()->GetRecordCount(), 10);
    Host->QueueMessageBox(IDOK);
    View->DoAction(7);
    EXPECT_EQ(DC()->GetRecordCount(), 9);
    // With MultiSelect, rows 1 and 2 are selected, so the Delete key removes both after one
    // confirmation, leaving 7. The key is zeroed to show it was handled.
    View->OptionsSelection()->SetMultiSelect(true);
    DC()->ChangeFocusedRowIndex(1);
    DC()->ChangeRowSelection(1, true);
    DC()->ChangeRowSelection(2, true);
    Host->QueueMessageBox(IDOK);
    WORD key = VK_DELETE;
    Controller()->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(DC()->GetRecordCount(), 7);
    // Three boxes were shown: two for the single deletes and one for the selected rows, whose text
    // differs.
    std::vector<THostCall> boxes = Host->CallsOf(THostCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Text, "删除记录吗?");
    EXPECT_EQ(boxes[0].Caption, "确认");
    EXPECT_EQ(boxes[0].Flags, int64_t(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_EQ(boxes[2].Text, "删除所有选中的记录吗?");
    // With confirmation off no box is queued or shown. Deleting off makes the key and CanDelete
    // both refuse, so the count stays 7.
    View->OptionsData()->DeletingConfirmation = false;
    View->OptionsData()->SetDeleting(false);
    key = VK_DELETE;
    Controller()->KeyDown(key, {});
    EXPECT_EQ(DC()->GetRecordCount(), 7) << "the Deleting option refuses the key";
    EXPECT_FALSE(View->CanDelete());
}

// ---- selection by keys and clicks

TEST_F(GridTableViewTest, WithoutMultiSelectTheFocusedRecordIsTheSelection)
{
    // Without MultiSelect the selection is just the focused record: zero records before any focus,
    // then exactly one. Index 1 is out of range and gives null.
    EXPECT_EQ(Controller()->GetSelectedRecordCount(), 0);
    DC()->ChangeFocusedRowIndex(6);
    EXPECT_EQ(Controller()->GetSelectedRecordCount(), 1);
    EXPECT_EQ(Controller()->GetSelectedRecord(0), Record(6));
    EXPECT_EQ(Controller()->GetSelectedRecord(1), nullptr);
}

// A batch edit walks the selected records and posts each: every post may
// renew the record handles, so each step asks for the record again (the
// sanitizer run checks that no freed handle is read).
TEST_F(GridTableViewTest, ABatchEditOfTheSelectedRecordsAsksForEachRecordAfresh)
{
    View->OptionsSelection()->SetMultiSelect(true);
    for (int row : {1, 3, 5}) DC()->ChangeRowSelection(row, true);
    ASSERT_EQ(Controller()->GetSelectedRecordCount(), 3);
    // The count is read again on each pass. Each post may renew the record handles, so the record
    // is fetched again after it, not reused.
    for (int i = 0; i < Controller()->GetSelectedRecordCount(); ++i) {
        TcxCustomGridRecord* record = Controller()->GetSelectedRecord(i);
        ASSERT_NE(record, nullptr);
        // The row index is taken before the post, while the handle is known to be live.
        int row = record->Index();
        DC()->ChangeFocusedRowIndex(row);
        DC()->Edit();
        DC()->SetEditValue(1, Variant(std::string("批")), 0);
        DC()->Post();
        // The handle read before the post may be gone; the row is asked again.
        EXPECT_EQ(Controller()->GetSelectedRecord(i)->GetValue(1).AsString(), "批");
    }
    for (int row : {1, 3, 5}) EXPECT_EQ(DC()->GetValue(row, 1).AsString(), "批") << row;
    // Column 1 of row 2 was never edited, so it stays null.
    EXPECT_TRUE(DC()->GetValue(2, 1).IsNull());
}

TEST_F(GridTableViewTest, KeysMoveTheSelectionWithTheFocus)
{
    // FocusRecord with true also selects row 2 and makes it the anchor; each case then moves the
    // focus and applies the key with the given shift state.
    View->OptionsSelection()->SetMultiSelect(true);
    View->SetFocused(true);
    Controller()->FocusRecord(2, true);
    ASSERT_EQ(Selected(), std::vector<int>{2});
    struct Case {
        int toRow;
        TShiftState shift;
        // Walk: Shift at row 4 selects 2 to 4 from anchor 2. Ctrl at 5 leaves the selection alone
        // but moves the anchor to 5. Shift at 6 then selects 5 to 6. No shift at 7 selects 7
        // alone.
        std::vector<int> selected;
    } cases[] = {
        {4, {ssShift}, {2, 3, 4}},   // from the anchor
        {5, {ssCtrl}, {2, 3, 4}},    // only the anchor moves
        {6, {ssShift}, {5, 6}},      // from the new anchor
        {7, {}, {7}},                // the focused record alone
    };
    for (const Case& c : cases) {
        Controller()->FocusRecord(c.toRow, false);
        Controller()->DoKeyMultiSelect(VK_DOWN, c.shift);
        EXPECT_EQ(Selected(), c.selected) << c.toRow;
    }
    // Ctrl+Space toggles the focused row 7 out of the selection, leaving it empty.
    Controller()->DoKeyMultiSelect(VK_SPACE, {ssCtrl});
    EXPECT_TRUE(Selected().empty()) << "Ctrl+Space toggles";
    // The space character that follows the toggle must be swallowed (set to 0), so it is not typed
    // or searched as well.
    char ch = ' ';
    Controller()->KeyPress(ch);
    EXPECT_EQ(ch, 0) << "the space after the toggle is skipped";
}

TEST_F(GridTableViewTest, ACtrlClickOnASelectedRecordWaitsForTheMouseUp)
{
    View->OptionsSelection()->SetMultiSelect(true);
    View->SetFocused(true);
    Controller()->FocusRecord(1, false);
    // Rows 1 and 3 are selected; the click hits row 1, which is already selected.
    DC()->ChangeRowSelection(1, true);
    DC()->ChangeRowSelection(3, true);
    TcxGridRecordHitTest hit;
    hit.SetGridRecord(Record(1));
    ASSERT_TRUE(Controller()->CanProcessSelectionClick(&hit));
    // A Ctrl mouse-down on a selected record changes nothing yet and only marks the click as
    // pending; the mouse-up then toggles row 1 off, leaving 3.
    Controller()->DoMouseDownSelection(&hit, {ssCtrl}, false);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3})) << "nothing yet";
    EXPECT_TRUE(Controller()->IsClickSelectionPending());
    Controller()->DoMouseUpSelection(&hit, {ssCtrl});
    EXPECT_EQ(Selected(), std::vector<int>{3});
    // Passing true with ssDouble toggles at once on mouse-down, putting row 1 back in.
    Controller()->DoMouseDownSelection(&hit, TShiftState{ssCtrl, ssDouble}, true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3})) << "a double click toggles at once";
    TcxGridExpandButtonHitTest expand;
    expand.SetGridRecord(Record(1));
    // A hit on the expand button is not a selection click, even though it carries the same record.
    EXPECT_FALSE(Controller()->CanProcessSelectionClick(&expand));
}

TEST_F(GridTableViewTest, PagingFocusesTheEdgeOfThePage)
{
    // The page is five rows, 0 to 4, as set up by the fixture.
    View->SetFocused(true);
    Controller()->FocusRecord(0, false);
    WORD key = VK_NEXT;
    // The first Page Down stays on the page and focuses its last row, 4.
    Controller()->KeyDown(key, {});
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 4) << "the last visible row";
    key = VK_NEXT;
    // From the last visible row, Page Down scrolls one page, so top becomes 5 and the focus goes
    // to the new last row, 9.
    Controller()->KeyDown(key, {});
    EXPECT_EQ(Controller()->TopRecordIndex(), 5) << "a page down from the last visible row";
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 9);
    key = VK_PRIOR;
    // Page Up from row 9, with 5 on top, focuses the page's top row, 5.
    Controller()->KeyDown(key, {});
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 5);
}

TEST_F(GridTableViewTest, TypedCharactersSearchTheIncrementalSearchItem)
{
    TDefaultEditorsScope editors;
    View->OptionsBehavior()->SetIncSearch(true);
    // CellSelect is switched off and the search item is set to ColA, so that ColA takes the typed
    // characters; the assert checks it can be searched.
    View->OptionsSelection()->SetCellSelect(false);
    View->OptionsBehavior()->SetIncSearchItem(Item(0));
    ASSERT_TRUE(Item(0)->CanIncSearch());
    DC()->ChangeFocusedRowIndex(0);
    for (char c : std::string("g")) {
        char key = c;
        Controller()->KeyPress(key);
        EXPECT_EQ(key, 0) << "the search takes the character";
    }
    EXPECT_TRUE(Controller()->IsIncSearching());
    EXPECT_EQ(Controller()->GetIncSearchingText(), "g");
    // "g" is in row 6, because column 0 holds 'a'+row, so the focus jumps from 0 to 6.
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 6) << "the row of \"g\"";
    WORD key = VK_BACK;
    Controller()->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    // Backspace removes the only character, which empties the text and ends the search; the key is
    // consumed.
    EXPECT_FALSE(Controller()->IsIncSearching()) << "an emptied text ends the search";
    char again = 'e';
    // A new character starts a fresh search: "e" finds row 4.
    Controller()->KeyPress(again);
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 4);
    key = VK_ESCAPE;
    Controller()->KeyDown(key, {});
    EXPECT_FALSE(Controller()->IsIncSearching());
    View->OptionsBehavior()->SetIncSearch(false);
    // With IncSearch off, the character is left untouched for other handling.
    char off = 'b';
    Controller()->KeyPress(off);
    EXPECT_EQ(off, 'b') << "without the option characters are not searched";
}

// ---- the filter

struct TDialogCalls {
    std::vector<std::string> Log;
    bool Complex = false;
    bool Answer = true;
};

TEST_F(GridTableViewTest, TheCustomizeDialogIsTheBuilderUnlessOneColumnDialogCanShowTheFilter)
{
    TDialogCalls calls;
    TcxGridFilterDialogs dialogs;
    // The column dialog logs the item's name. The builder logs the link's item count and calls its
    // Apply handler, as a builder would on Apply.
    dialogs.IsComplexFilter = [&](TcxFilterCriteria*) { return calls.Complex; };
    dialogs.ShowFilterDialog = [&](TcxFilterCriteria*, TObject* AItem, TcxCustomEditProperties*, TcxLookAndFeel*,
                                   TcxValueTypeClass, const std::string& ACaption) {
        calls.Log.push_back("column:" + static_cast<TComponent*>(AItem)->Name());
        return calls.Answer;
    };
    dialogs.ShowFilterControlDialog = [&](TComponent* ALink, TcxLookAndFeel*, TColor, const std::string&,
                                          const TNotifyEvent&, const TNotifyEvent& AOnApply) {
        auto* link = dynamic_cast<IcxFilterControl*>(ALink);
        calls.Log.push_back("builder:" + std::to_string(link ? link->GetCount() : -1));
        if (AOnApply) AOnApply(nullptr);
        return calls.Answer;
    };
    cxGridCustomTableView::SetFilterDialogs(dialogs);
    TcxDataFilterCriteria* filter = DC()->Filter();

    // The customize dialog for ColB is shown twice through the column dialog. Only the OK answer
    // turns the filter on; Cancel leaves it off.
    calls.Answer = false;
    View->Filtering()->RunCustomizeDialog(Item(1));
    EXPECT_FALSE(filter->Active()) << "Cancel leaves the filter off";
    calls.Answer = true;
    View->Filtering()->RunCustomizeDialog(Item(1));
    EXPECT_TRUE(filter->Active()) << "OK turns the filter on";
    filter->SetActive(false);
    // Once the filter counts as complex, both the customize request and action 14 open the
    // builder, which sees all three items.
    calls.Complex = true;
    View->Filtering()->RunCustomizeDialog(Item(1));
    View->DoAction(14);
    EXPECT_EQ(calls.Log, (std::vector<std::string>{"column:ColB", "column:ColB", "builder:3", "builder:3"}));
    EXPECT_TRUE(filter->Active()) << "the builder's Apply turns the filter on";
    // The stubs capture locals of this test by reference, so the dialogs are reset before those
    // locals go away.
    cxGridCustomTableView::SetFilterDialogs({});
}

TEST_F(GridTableViewTest, TheBuilderSeesTheFilterableItems)
{
    // ColB is excluded from filtering, so the link counts only ColA and ColC, and index 1 refers
    // to ColC.
    Item(1)->Options()->SetFiltering(false);
    IcxFilterControl* link = View;
    ASSERT_EQ(link->GetCount(), 2);
    Item(2)->SetCaption("籍贯");
    EXPECT_EQ(link->GetItemCaption(1), "籍贯");
    EXPECT_EQ(link->GetItemLink(1), Item(2)->ID());
    // Items are not bound to fields here, so the field name is empty.
    EXPECT_EQ(link->GetFieldName(0), "");
    EXPECT_EQ(link->GetCriteria(), DC()->Filter());
    EXPECT_EQ(link->GetValueType(1), TcxStringValueType::Class());
    EXPECT_EQ(link->GetProperties(0), Item(0)->GetProperties());
}

// ---- stored filter and summary

TEST_F(GridTableViewTest, TheStoredFilterIsTheCriteriaStreamInUpperCaseHex)
{
    TcxDataFilterCriteria* filter = DC()->Filter();
    // One criterion, ColA equals "c", is added and switched on, so the stored value has content to
    // write.
    filter->AddItem(nullptr, Item(0), foEqual, Variant(std::string("c")), "c");
    filter->SetActive(true);
    TStringList names;
    View->GetStoredProperties(&names);
    // The stored names come back one per line; the first 13 characters cover FilterActive and its
    // line break.
    EXPECT_EQ(names.Text().substr(0, 13), "FilterActive\r");
    std::string stored = VarToStr(View->GetStoredPropertyValue("Filter"));
    // The stored value is "Hex:" followed by pairs of upper-case hex digits.
    ASSERT_EQ(stored.substr(0, 4), "Hex:");
    std::string hex = stored.substr(4);
    EXPECT_EQ(hex.size() % 2, 0u);
    EXPECT_TRUE(std::all_of(hex.begin(), hex.end(), [](char c) { return isdigit(c) || (c >= 'A' && c <= 'F'); }));
    TStringStream bytes;
    filter->WriteData(&bytes);
    // Decoding the digits must give exactly the bytes that WriteData puts out for the same
    // criteria.
    EXPECT_EQ(cxStorage::HexStringToString(hex), bytes.DataString()) << "the same bytes as the criteria stream";

    filter->Clear();
    // With one extra digit the length is odd; the last digit is dropped, so the value round-trips
    // to the same stored text.
    View->SetStoredPropertyValue("Filter", Variant(stored + "F"));  // a last odd digit is ignored
    EXPECT_EQ(VarToStr(View->GetStoredPropertyValue("Filter")), stored);
    // A non-hex digit throws, and the criteria restored on the line before stay as they were.
    EXPECT_THROW(View->SetStoredPropertyValue("Filter", Variant(std::string("Hex:0G"))), EcxHexStringConvertError);
    EXPECT_EQ(VarToStr(View->GetStoredPropertyValue("Filter")), stored) << "a bad value changes nothing";
}

TEST_F(GridTableViewTest, StoredFilterSettings)
{
    TcxDataFilterCriteria* filter = DC()->Filter();
    // FilterActive accepts "true"; a value such as "yes" throws instead of being read as false.
    View->SetStoredPropertyValue("FilterActive", Variant(std::string("true")));
    EXPECT_TRUE(filter->Active());
    EXPECT_THROW(View->SetStoredPropertyValue("FilterActive", Variant(std::string("yes"))), EPropertyConvertError);
    View->SetStoredPropertyValue("FilterOptions", Variant(std::string("[fcoCaseInsensitive,fcoSoftNull]")));
    EXPECT_EQ(VarToStr(View->GetStoredPropertyValue("FilterOptions")), "[fcoCaseInsensitive,fcoSoftNull]");
    // Wildcard settings keep only the first character: "*x" gives '*', and an empty string gives
    // '\0'.
    View->SetStoredPropertyValue("FilterPercentWildcard", Variant(std::string("*x")));
    EXPECT_EQ(filter->PercentWildcard(), '*');
    View->SetStoredPropertyValue("FilterUnderscoreWildcard", Variant(std::string()));
    EXPECT_EQ(filter->UnderscoreWildcard(), '\0');
    View->SetStoredPropertyValue("FilterMaxValueListCount", Variant(30));
    EXPECT_EQ(View->GetStoredPropertyValue("FilterMaxValueListCount").AsInteger(), 30);
    View->SetStoredPropertyValue("SummaryOptions", Variant(std::string("[soSelectedRecords]")));
    EXPECT_EQ(VarToStr(View->GetStoredPropertyValue("SummaryOptions")), "[soSelectedRecords]");
    // Asking for a setting the data controller does not keep gives a null Variant, not an error.
    EXPECT_TRUE(View->GetStoredPropertyValue("FilterAutoDataSetFilter").IsNull())
        << "the base data controller keeps no such setting";
}

TEST_F(GridTableViewTest, StoredSummaryChildrenByName)
{
    // Each case is a stored child name and whether CreateStoredChild must make an object for it.
    struct Case {
        const char* name;
        bool made;
    } cases[] = {
        {"FooterSummaryItem0", true},   {"DefaultGroupSummaryItem0", true}, {"SummaryGroup0", true},
        {"SummaryGroup0_Item0", true},  {"SummaryGroup0_Link0", true},      {"SummaryGroup1_Item0", false},
        {"SummaryGroupX_Item0", false}, {"SummaryGroup", false},            {"Unknown3", false},
    };
    // The cases run in table order, so SummaryGroup0 exists before its _Item0 and _Link0 are made.
    // The group-1 name, a non-numeric index, the bare prefix and an unknown name make nothing.
    for (const Case& c : cases) EXPECT_EQ(View->CreateStoredChild(c.name, "TcxDataSummaryItem") != nullptr, c.made) << c.name;
    std::vector<TObject*> children;
    View->GetStoredChildren(children);
    std::vector<std::string> names;
    // Items are named by their component name, other children by the summary stored name; the
    // expected list puts the three items first, then the footer item, the default group item, the
    // group and its item and link.
    for (TObject* child : children)
        names.push_back(DynamicCast<TcxCustomGridTableItem>(child) ? static_cast<TComponent*>(child)->Name()
                                                                   : cxGridCustomTableView::GetSummaryStoredName(View, child));
    EXPECT_EQ(names, (std::vector<std::string>{"ColA", "ColB", "ColC", "FooterSummaryItem0", "DefaultGroupSummaryItem0",
                                               "SummaryGroup0", "SummaryGroup0_Item0", "SummaryGroup0_Link0"}));
    // A stored item named ColD is created under the item class. It gets ID 3, the next after the
    // fixture's three items.
    TcxCustomGridTableItem* item = static_cast<TcxCustomGridTableItem*>(
        View->CreateStoredChild("ColD", TcxCustomGridTableItem::StaticClass()->Name));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "ColD");
    EXPECT_EQ(item->ID(), 3);
}

}  // namespace
