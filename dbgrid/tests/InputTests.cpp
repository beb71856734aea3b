// Keys and the mouse on a headless grid: moving through the records,
// selecting rows, Tab across records, appending on Down, deleting with a
// question, title-button clicks that cycle the sort marker, check boxes.
#include "GridHostFixture.h"
#include "Menus.h"
#include "RecordingHost.h"
#include "StdCtrls.h"

namespace {

using namespace DBGridTest;

// Fixture for the input tests: a grid over sixty generated student records, 600 by 300 pixels,
// focused before each test. The tests expect the cursor to start on id 1.
class GridInput : public GridHostFixture {
protected:
    void SetUp() override
    {
        HostGrid(ManyStudents(60), 600, 300);
        // Focus is set and then events are pumped, so the focus change is handled before the first
        // simulated key or click.
        G->SetFocus();
        GuiTest::ProcessEvents();
    }
};

TEST_F(GridInput, KeysMoveThroughTheRecords)
{
    // page is the number of data rows in view, and the page-based expectations below derive from
    // it. At least four rows must fit for the cases to differ from one another.
    int page = G->VisibleDataRowCount();
    ASSERT_GT(page, 3);
    // The cases run in order, and each starts where the previous one left the cursor. From id 1,
    // Down, Down and Up give 2, 3 and 2; Page Down then adds one page (with 12 rows in view, 14).
    // Ctrl+Down after Ctrl+Home goes from the top record to the bottom visible one, id page.
    struct TCase {
        const char* Name;
        int Key;
        TShiftState Shift;
        int ExpectId;
    } cases[] = {
        {"down", VK_DOWN, {}, 2},
        {"down", VK_DOWN, {}, 3},
        {"up", VK_UP, {}, 2},
        {"page down", VK_NEXT, {}, 2 + page},
        {"page up", VK_PRIOR, {}, 2},
        {"ctrl+end", VK_END, {ssCtrl}, 60},
        {"ctrl+home", VK_HOME, {ssCtrl}, 1},
        {"ctrl+down: the bottom visible record", VK_DOWN, {ssCtrl}, page},
        {"ctrl+up: the top visible record", VK_UP, {ssCtrl}, 1},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        GuiTest::KeyPress(k.Key, k.Shift);
        EXPECT_EQ(Id(), k.ExpectId);
        // Whatever key moved the cursor, the grid's current row must stay in step with the data
        // link's active buffer record, offset by the rows above the data.
        EXPECT_EQ(G->Row(), G->FirstDataRow() + G->DataLink()->ActiveRecord());
    }
    // Home and End walk the columns.
    GuiTest::KeyPress(VK_END);
    // Grid column 0 is the indicator, so End lands on the last grid column and Home on grid column
    // 1.
    EXPECT_EQ(G->Col(), G->ColCount() - 1);
    GuiTest::KeyPress(VK_HOME);
    EXPECT_EQ(G->Col(), 1);
    GuiTest::KeyPress(VK_RIGHT);
    // SelectedIndex counts data columns from 0. Home then Right puts the cursor on grid column 2,
    // which is data index 1.
    EXPECT_EQ(G->SelectedIndex(), 1);
}

TEST_F(GridInput, ShiftArrowsSelectRowsFromTheAnchor)
{
    G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
    G->SetOptions(G->Options() + TDBGridOptions{dgRowSelect});
    Ds->Locate("Id", 5, {});
    // The anchor is id 5, where Shift was first held. Three Shift+Down moves reach id 8, and the
    // anchor row counts too, so there are four bookmarks.
    for (int i = 0; i < 3; ++i) GuiTest::KeyPress(VK_DOWN, {ssShift});
    TBookmarkListEh* rows = G->Selection()->Rows();
    EXPECT_EQ(rows->Count(), 4) << "rows 5 to 8";
    EXPECT_EQ(Id(), 8);
    // Moving back toward the anchor deselects the row that was left, so the list shrinks from 4 to
    // 3.
    GuiTest::KeyPress(VK_UP, {ssShift});
    EXPECT_EQ(rows->Count(), 3);
    EXPECT_EQ(Id(), 7);
    EXPECT_TRUE(rows->CurrentRowSelected());
    // Id 8 was dropped by the Shift+Up, so it no longer reports as selected.
    Ds->Locate("Id", 8, {});
    EXPECT_FALSE(rows->CurrentRowSelected());
    EXPECT_EQ(G->Selection()->SelectionType(), gstRecordBookmarks);
    // A plain move clears the selection.
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(rows->Count(), 0);
    // Switching multi-select off clears it too.
    GuiTest::KeyPress(VK_DOWN, {ssShift});
    ASSERT_GT(rows->Count(), 0);
    G->SetOptions(G->Options() - TDBGridOptions{dgMultiSelect});
    EXPECT_EQ(rows->Count(), 0);
}

TEST_F(GridInput, SelectedRowsNeedAnOpenDataSet)
{
    // A bookmark list built with no grid has no data set to ask, so the lookup must throw rather
    // than return a value.
    TBookmarkListEh list(nullptr);
    try {
        list.CurrentRowSelected();
        FAIL();
    } catch (const EInvalidGridOperation& e) {
        // The message is compared exactly, so any change to that text has to be made here as well.
        EXPECT_STREQ(e.what(), "不能在已关闭的数据集上执行此操作");
    }
}

TEST_F(GridInput, TabWrapsAcrossRecords)
{
    // last is the grid index of the rightmost column; the indicator sits at 0.
    int last = G->ColCount() - 1;
    // Tab stops are the editable columns: the memo is not one.
    G->Columns()->Items(4)->SetReadOnly(true);
    // The layout is rebuilt so that the read-only change is in force before the Tab moves.
    G->RequestLayout();
    Ds->Locate("Id", 3, {});
    // Starting in the last column of id 3 makes the next Tab wrap to the first column of id 4.
    G->MoveCol(last, 0, false);
    GuiTest::KeyPress(VK_TAB);
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(G->Col(), 1);
    // Shift+Tab from the first column wraps back to the last column of the previous record.
    GuiTest::KeyPress(VK_TAB, {ssShift});
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(G->Col(), last);
    GuiTest::KeyPress(VK_TAB, {ssShift});
    EXPECT_EQ(G->Col(), last - 2) << "the read-only memo column is skipped";
}

TEST_F(GridInput, DownOnTheLastRecordAppendsOnce)
{
    Ds->Last();
    // Down past the last record starts an insert instead of moving.
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Ds->State(), dsInsert);
    // The count is taken during the insert, so the second Down can be shown to add nothing.
    int count = Ds->RecordCount();
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Ds->State(), dsInsert) << "Down on the untouched new record does nothing";
    EXPECT_EQ(Ds->RecordCount(), count);
    GuiTest::KeyPress(VK_UP);
    EXPECT_EQ(Ds->State(), dsBrowse) << "Up cancels it";
    // After Up cancels the insert, the count is back to the original sixty.
    EXPECT_EQ(Ds->RecordCount(), 60);
    // A read-only grid must not start an insert on Down; the data set stays browsing.
    G->SetReadOnly(true);
    Ds->Last();
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Ds->State(), dsBrowse);
}

TEST_F(GridInput, CtrlDeleteAsksFirst)
{
    // The recording host stands between the grid and the message box, so answers can be queued and
    // the question text read.
    auto host = std::make_shared<TRecordingHost>();
    // The previous services are kept so they can be restored at the end.
    auto old = SetHostServices(host);
    Ds->Locate("Id", 10, {});
    // Each queued answer is used by the next question. IDCANCEL keeps the record.
    host->QueueMessageBox(IDCANCEL);
    GuiTest::KeyPress(VK_DELETE, {ssCtrl});
    EXPECT_EQ(Ds->RecordCount(), 60);
    ASSERT_FALSE(host->Calls.empty());
    EXPECT_EQ(host->Calls.back().Text, "删除记录吗?");
    host->QueueMessageBox(IDOK);
    GuiTest::KeyPress(VK_DELETE, {ssCtrl});
    // OK removes id 10, taking the count from 60 to 59.
    EXPECT_EQ(Ds->RecordCount(), 59);
    EXPECT_FALSE(Ds->Locate("Id", 10, {}));
    // Selected rows go together, after the plural question.
    G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
    G->SetAllowedSelections({gstRecordBookmarks});
    Ds->Locate("Id", 20, {});
    // From id 20, two Shift+Down moves select ids 20 to 22 as bookmarks. One deletion of three
    // then takes 59 to 56 and empties the selection.
    GuiTest::KeyPress(VK_DOWN, {ssShift});
    GuiTest::KeyPress(VK_DOWN, {ssShift});
    host->QueueMessageBox(IDOK);
    GuiTest::KeyPress(VK_DELETE, {ssCtrl});
    EXPECT_EQ(host->Calls.back().Text, "删除所有选中的记录吗?");
    EXPECT_EQ(Ds->RecordCount(), 56);
    EXPECT_EQ(G->Selection()->Rows()->Count(), 0);
    // The questions are resource strings: a replacement text stands in.
    cxClasses::SetResourceString(&DBGridEh::SDeleteRecordQuestion, "真的删除吗?");
    host->QueueMessageBox(IDCANCEL);
    GuiTest::KeyPress(VK_DELETE, {ssCtrl});
    // The text is reset right after the key press, so the replacement does not carry into later
    // tests.
    cxClasses::ResetResourceString();
    EXPECT_EQ(host->Calls.back().Text, "真的删除吗?");
    EXPECT_EQ(Ds->RecordCount(), 56);
    SetHostServices(old);
}

TEST_F(GridInput, TitleClicksCycleTheSortMarker)
{
    // Automatic marking lets a title click set the marker, and multi-sort marking lets Ctrl add or
    // change a marker alongside others.
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking});
    G->ColumnDefValues()->Title()->SetTitleButton(true);
    int clicks = 0, sorts = 0;
    // The handler receives the data column index, 1, for grid column 2, because the indicator
    // takes column 0.
    G->OnTitleBtnClick = [&](TObject*, int col, TColumnEh*) { ++clicks; EXPECT_EQ(col, 1); };
    G->OnSortMarkingChanged = [&](TObject*) { ++sorts; };
    TColumnTitleEh* t = G->Columns()->Items(1)->Title();
    // Held down, the title button shows pressed; released, raised again.
    TRect title = G->CellRect(2, 0);
    // The top-left pixel of the title cell is sampled rather than a fixed colour. The test only
    // needs the pressed and raised looks to differ there.
    TColor raised = GuiTest::PixelAt(G, Point(title.Left, title.Top));
    GuiTest::MouseDown(G, mbLeft, Center(2, 0));
    GuiTest::ProcessEvents();
    EXPECT_NE(GuiTest::PixelAt(G, Point(title.Left, title.Top)), raised);
    GuiTest::MouseUp(G, mbLeft, Point(Center(2, 0).X, title.Bottom + 20));   // released below: no click
    GuiTest::ProcessEvents();
    EXPECT_EQ(GuiTest::PixelAt(G, Point(title.Left, title.Top)), raised);
    EXPECT_EQ(clicks, 0);
    // From no marker, plain clicks give down, up, down. Each click fires both the click event and
    // the sort event once, so both counters reach 3.
    const TSortMarkerEh plain[] = {smDownEh, smUpEh, smDownEh};
    for (TSortMarkerEh m : plain) {
        GuiTest::Click(G, Center(2, 0));
        EXPECT_EQ(t->SortMarker(), m);
    }
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(sorts, 3);
    // With Ctrl the marker goes back to none and the sort waits for Ctrl's release.
    GuiTest::Click(G, Center(2, 0), mbLeft, {ssCtrl});
    // A Ctrl-click moves the marker from down to up and then to none. Sorting waits for the Ctrl
    // key-up, so sorts stays at 3 until then and rises to 4 once.
    EXPECT_EQ(t->SortMarker(), smUpEh);
    GuiTest::Click(G, Center(2, 0), mbLeft, {ssCtrl});
    EXPECT_EQ(t->SortMarker(), smNoneEh);
    EXPECT_EQ(sorts, 3);
    GuiTest::KeyUp(VK_CONTROL);
    GuiTest::ProcessEvents();
    EXPECT_EQ(sorts, 4);
}

// A data set the tests sort as the program's query data sets sort (their
// Sort property runs the same code).
struct TSortableStudents : TDataSet {
    using TDataSet::SetSortText;
    using TDataSet::SortText;
};

TEST_F(GridInput, TitleClicksSortTheNamesInTheCollationsOrder)
{
    // Chinese names, Latin in both widths and cases, an empty name and Null
    // names; fees with ties and Nulls. The sort ignores case but not width:
    // ABC and abc are alike (and keep their order), ａｂｃ and ＡＢＣ come after.
    auto ds = std::make_unique<TSortableStudents>();
    // Fee is a float so that Null fees can sit beside tied values.
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 20);
    ds->FieldDefs()->Add("Fee", ftFloat);
    ds->CreateDataSet();
    const Variant null = Null();
    const std::vector<std::vector<Variant>> rows = {
        {1, "王喆", 100},  {2, null, 200},  {3, "ABC", 100},  {4, "陈静", 200}, {5, "ａｂｃ", 100},
        {6, "abc", 200},   {7, "", 100},    {8, "ＡＢＣ", 200}, {9, "3班", null}, {10, "王昊", 100},
        {11, "Lily", 200}, {12, "ｌｉｌｙ", 100}, {13, null, 100}, {14, "王芳", 200}, {15, "amy", null},
        {16, "王珺", 100}, {17, "王琤", 200}, {18, "张三", 100},
    };
    // Appending in list order sets the original order that ties keep, for example ABC (id 3)
    // before abc (id 6).
    for (const auto& r : rows) ds->AppendRecord(r);
    ds->First();
    // A raw pointer is kept because ownership moves to the host on the next line.
    TSortableStudents* data = ds.get();
    HostGrid(std::move(ds), 900, 300);
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking});
    G->ColumnDefValues()->Title()->SetTitleButton(true);
    // The markers become the data set's sort, as the program's grid makes it.
    G->OnSortMarkingChanged = [&](TObject*) {
        std::string text;
        // Empty entries in the list are skipped.
        for (TColumnEh* c : G->SortColumnList())
            if (c) text += (text.empty() ? "" : ", ") + c->FieldName() + (c->Title()->SortMarker() == smUpEh ? " DESC" : "");
        data->SetSortText(text);
    };
    // ids walks the data set from its first record, so it also moves the cursor.
    auto ids = [&] {
        std::vector<int> r;
        for (Ds->First(); !Ds->Eof(); Ds->Next()) r.push_back(Id());
        return r;
    };
    const int name = 2, fee = 3;   // the title cells, after the indicator
    GuiTest::Click(G, Center(name, 0));
    ASSERT_EQ(data->SortText(), "Name");
    // Ascending order puts the two Null names (2 and 13) first in their original order, then the
    // empty name 7 and the digit-led name 9. Then come ABC and abc as 3 then 6, the full-width
    // forms 5 and 8, the other Latin names, and the Chinese names last.
    EXPECT_EQ(ids(), (std::vector<int>{2, 13, 7, 9, 3, 6, 5, 8, 15, 11, 12, 4, 17, 14, 10, 16, 1, 18}));
    // Descending: Nulls last, the alike keep the order they had.
    GuiTest::Click(G, Center(name, 0));
    ASSERT_EQ(data->SortText(), "Name DESC");
    // Descending reverses the order except among alike names: 3 still precedes 6 and 5 precedes 8.
    // The Nulls 2 and 13 move to the end.
    EXPECT_EQ(ids(), (std::vector<int>{18, 1, 16, 10, 14, 17, 4, 12, 11, 15, 5, 8, 3, 6, 9, 7, 2, 13}));
    // By fee, then (Ctrl held) by name within each fee.
    data->SetSortText("");
    G->Columns()->Items(1)->Title()->SetSortMarker(smNoneEh);
    GuiTest::Click(G, Center(fee, 0));
    GuiTest::Click(G, Center(name, 0), mbLeft, {ssCtrl});
    // The Ctrl-held click takes effect only when Ctrl is released.
    GuiTest::KeyUp(VK_CONTROL);
    GuiTest::ProcessEvents();
    ASSERT_EQ(data->SortText(), "Fee, Name");
    // The Null fees 9 and 15 come first, ordered by name. The fee-100 group follows, starting with
    // Null name 13 and empty name 7, and the fee-200 group starts at 2.
    EXPECT_EQ(ids(), (std::vector<int>{9, 15, 13, 7, 3, 5, 12, 10, 16, 1, 18, 2, 6, 8, 11, 4, 17, 14}));
}

TEST_F(GridInput, AChangedSortGoesToTheHandlerOrElseTheDataService)
{
    std::vector<TCustomDBGridEh*> serviced;
    TDBGridEhDataService* service = DBGridEh::DataService();
    service->SortHandler = [&](TCustomDBGridEh* g) { serviced.push_back(g); };
    // TReset clears the handler when the scope ends, even when an ASSERT returns early, so later
    // tests find no handler set.
    struct TReset {
        TDBGridEhDataService* S;
        ~TReset() { S->SortHandler = nullptr; }
    } reset{service};
    int events = 0;
    // The cases run in order and the counters are never reset, so Events and Serviced are running
    // totals. The third case keeps events at 1 and adds the first serviced call.
    struct TCase {
        bool AutoSort, Event;
        int Events, Serviced;
    } cases[] = {
        {false, false, 0, 0},   // without automatic sort marking nothing sorts
        {true, true, 1, 0},     // the grid's event takes it
        {true, false, 1, 1},    // else the data service
    };
    for (const TCase& c : cases) {
        G->SetOptionsEh(c.AutoSort ? G->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking}
                                   : G->OptionsEh() - TDBGridEhOptions{dghAutoSortMarking});
        if (c.Event) G->OnSortMarkingChanged = [&](TObject*) { ++events; };
        else G->OnSortMarkingChanged = nullptr;
        // The dispatch is called directly rather than through a click, so only the choice of
        // receiver is tested.
        G->DoSortMarkingChanged();
        EXPECT_EQ(events, c.Events);
        EXPECT_EQ(serviced.size(), size_t(c.Serviced));
    }
    ASSERT_FALSE(serviced.empty());
    EXPECT_EQ(serviced[0], G);
    // Without a handler the data service leaves the data as it is.
    service->SortHandler = nullptr;
    Ds->Last();
    // With no handler, the cursor stays on id 60, which shows the data was neither re-sorted nor
    // moved.
    G->DoSortMarkingChanged();
    EXPECT_EQ(Id(), 60);
}

TEST_F(GridInput, AColumnsOwnMenuShowsOverItsCells)
{
    // Menus and items are owned by the form, which frees them; nameMenu is freed by hand below.
    auto menuWith = [&](const char* caption) {
        auto* m = new TPopupMenu(Host->Form.get());
        auto* item = new TMenuItem(Host->Form.get());
        item->SetCaption(caption);
        m->Items()->Add(item);
        return m;
    };
    TPopupMenu* gridMenu = menuWith("表格");
    TPopupMenu* nameMenu = menuWith("姓名");
    G->SetPopupMenu(gridMenu);
    G->Columns()->Items(1)->SetPopupMenu(nameMenu);
    // menuAt returns the caption of the first item of the menu shown for that cell's centre, or
    // "(none)" when no menu appears.
    auto menuAt = [&](int col, int row) {
        TPoint screen = G->ClientToScreen(Center(col, row));
        std::string shown = "(none)";
        // The check is queued before the message is sent, so it can read and close the menu once
        // it is up. The captured locals stay valid because events are pumped before menuAt
        // returns.
        GuiTest::Later([&] {
            auto items = GuiTest::ShownPopupMenu();
            if (!items.empty()) shown = items[0].Caption;
            GuiTest::ClosePopupMenu();
        });
        // WM_CONTEXTMENU carries screen coordinates in lParam, which is why the centre was
        // converted with ClientToScreen.
        G->Perform(WM_CONTEXTMENU, WPARAM(G->Handle()), MAKELPARAM(screen.X, screen.Y));
        GuiTest::ProcessEvents();
        return shown;
    };
    EXPECT_EQ(menuAt(2, G->FirstDataRow() + 1), "姓名");
    EXPECT_EQ(nameMenu->PopupComponent(), G);
    EXPECT_EQ(menuAt(2, 0), "姓名") << "its title too";
    EXPECT_EQ(menuAt(3, G->FirstDataRow() + 1), "表格");
    // A column menu with AutoPopup off gives way to the grid's own menu.
    nameMenu->SetAutoPopup(false);
    EXPECT_EQ(menuAt(2, G->FirstDataRow() + 1), "表格");
    delete nameMenu;
    // Deleting the menu must clear the column's reference, so the column keeps no dangling
    // pointer.
    EXPECT_EQ(G->Columns()->Items(1)->PopupMenu(), nullptr);
}

TEST_F(GridInput, ClicksMoveToTheRecordAndToggleCheckBoxes)
{
    int clicked = 0;
    G->OnCellClick = [&](TColumnEh*) { ++clicked; };
    // Data row FirstDataRow+3 is the fourth record, id 4. Grid column 2 is data column 1.
    GuiTest::Click(G, Center(2, G->FirstDataRow() + 3));
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(G->SelectedIndex(), 1);
    EXPECT_EQ(clicked, 1);
    // Passed is true for even ids.
    GuiTest::Click(G, Center(3, G->FirstDataRow() + 1));
    EXPECT_EQ(Id(), 2);
    EXPECT_FALSE(Ds->FieldByName("Passed")->AsBoolean());
    // Down posts the edit. Going back to id 2 and reading false shows the toggle was stored.
    GuiTest::KeyPress(VK_DOWN);
    Ds->Locate("Id", 2, {});
    EXPECT_FALSE(Ds->FieldByName("Passed")->AsBoolean()) << "the toggle was posted by the move";
    // Ctrl+click marks rows one by one where rows are the only selection
    // (where rectangles may be selected a press in the cells starts one).
    G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
    // With record bookmarks as the only allowed selection, Ctrl-clicks toggle single rows.
    G->SetAllowedSelections({gstRecordBookmarks});
    GuiTest::Click(G, Center(2, G->FirstDataRow() + 4), mbLeft, {ssCtrl});
    GuiTest::Click(G, Center(2, G->FirstDataRow() + 6), mbLeft, {ssCtrl});
    EXPECT_EQ(G->Selection()->Rows()->Count(), 2);
    // A second Ctrl-click on an already marked row removes it, leaving 1 of the 2.
    GuiTest::Click(G, Center(2, G->FirstDataRow() + 4), mbLeft, {ssCtrl});
    EXPECT_EQ(G->Selection()->Rows()->Count(), 1);
}

} // namespace

namespace {

using namespace DBGridTest;

// Adds helpers to drive the vertical scroll bar directly and to read its full state.
class GridScrolling : public GridInput {
protected:
    // The code goes in the low word with position 0, so thumb codes read their position from the
    // bar itself.
    void Scroll(int code) { G->Perform(WM_VSCROLL, MAKEWPARAM(code, 0), 0); }
    TScrollInfo Info()
    {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        GetScrollInfo(G->Handle(), SB_VERT, &si);
        return si;
    }
};

TEST_F(GridScrolling, TheBarShowsTheRecordNumber)
{
    int page = G->VisibleDataRowCount();
    TScrollInfo si = Info();
    // The range is 1 to 60+page-1 with a page of page rows. The highest thumb position is
    // nMax-nPage+1 = 60, so positions match record numbers; with a page of 12, nMax is 71.
    EXPECT_EQ(si.nMin, 1);
    EXPECT_EQ(int(si.nPage), page);
    EXPECT_EQ(si.nMax, 60 + page - 1);
    EXPECT_EQ(si.nPos, 1);
    Ds->MoveBy(9);
    EXPECT_EQ(Info().nPos, 10);
    Ds->Last();
    EXPECT_EQ(Info().nPos, 60);
    Ds->Append();
    EXPECT_EQ(Info().nPos, 60) << "the thumb stays while inserting";
    // Cancel drops the appended record, so the data is unchanged for other tests.
    Ds->Cancel();
}

TEST_F(GridScrolling, VisibilityModes)
{
    EXPECT_TRUE(G->VertScrollBar()->Visible());
    G->VertScrollBar()->SetVisible(false);
    // Hiding the bar is stored as never-show mode.
    EXPECT_EQ(G->VertScrollBar()->VisibleMode(), sbNeverShowEh);
    // The width with the bar hidden is the baseline. Auto mode shows the bar for 60 records, which
    // narrows the client area.
    int withoutBar = G->ClientWidth();
    G->VertScrollBar()->SetVisibleMode(sbAutoShowEh);
    EXPECT_LT(G->ClientWidth(), withoutBar) << "60 records need the bar";
    // One record: an automatic bar goes, an always-shown one stays.
    auto few = MakeStudents({{1, "王五", true, 10}});
    // A second host over a single record: an automatic bar is hidden there, so the client is full
    // width until always-show narrows it.
    TGridHost host(few.get(), 600, 300);
    int full = host.Grid->ClientWidth();
    host.Grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowEh);
    EXPECT_LT(host.Grid->ClientWidth(), full);
    TDBGridEhScrollBar copy(nullptr, true);
    // Assign copies the visibility settings from the grid's bar, so the copy reports visible.
    copy.Assign(G->VertScrollBar());
    EXPECT_TRUE(copy.Visible());
}

TEST_F(GridScrolling, ScrollCodesMoveTheRecord)
{
    int page = G->VisibleDataRowCount();
    struct TCase {
        const char* Name;
        int Code;
        int ExpectId;
    } cases[] = {
        {"line down: one below the bottom row", SB_LINEDOWN, page + 1},
        {"line up: one above the top row", SB_LINEUP, 1},
        {"page down", SB_PAGEDOWN, 1 + page},
        {"page up", SB_PAGEUP, 1},
        {"bottom", SB_BOTTOM, 60},
        {"top", SB_TOP, 1},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Scroll(k.Code);
        EXPECT_EQ(Id(), k.ExpectId);
    }
    // The thumb: a release goes to the record of its place.
    SetScrollPos(G->Handle(), SB_VERT, 30, 1);
    Scroll(SB_THUMBPOSITION);
    EXPECT_EQ(Id(), 30);
    // Tracking follows the thumb only when asked; the release after it moves nothing more.
    SetScrollPos(G->Handle(), SB_VERT, 40, 1);
    // Without tracking, a tracking code leaves the record alone.
    Scroll(SB_THUMBTRACK);
    EXPECT_EQ(Id(), 30);
    G->VertScrollBar()->SetTracking(true);
    SetScrollPos(G->Handle(), SB_VERT, 40, 1);
    Scroll(SB_THUMBTRACK);
    EXPECT_EQ(Id(), 40);
    // After the cursor moves to 45, the final release does not pull it back to the tracked
    // position 40.
    Ds->MoveBy(5);
    Scroll(SB_THUMBPOSITION);
    EXPECT_EQ(Id(), 45);
}

// The wheel over the grid moves it whether the grid or another control
// holds the focus (the wheel goes to what is under the pointer).
TEST_F(GridScrolling, TheWheelMovesOneRecord)
{
    // A notch of -120, toward the user, moves to the next record, and +120 moves back.
    GuiTest::Wheel(G, Point(50, 50), -120);
    EXPECT_EQ(Id(), 2);
    GuiTest::Wheel(G, Point(50, 50), 120);
    EXPECT_EQ(Id(), 1);
    // An edit below the grid takes the focus. The wheel over the grid still moves the record, and
    // the focus stays with the edit.
    auto* edit = new TEdit(Host->Form.get());
    edit->SetParent(Host->Form.get());
    edit->SetBounds(0, G->Height() + 5, 100, 21);
    edit->SetFocus();
    GuiTest::ProcessEvents();
    ASSERT_FALSE(G->Focused());
    GuiTest::Wheel(G, Point(50, 50), -120);
    EXPECT_EQ(Id(), 2);
    EXPECT_TRUE(edit->Focused());
}

} // namespace

namespace {

using namespace DBGridTest;

TEST_F(GridInput, TypingEditsTheCurrentField)
{
    Ds->Locate("Id", 3, {});
    G->SetSelectedIndex(1);   // Name
    // Typing on the Name cell of id 3 opens the editor and puts the data set into edit.
    GuiTest::TypeText("张三");
    EXPECT_TRUE(G->EditorMode());
    EXPECT_EQ(Ds->State(), dsEdit);
    GuiTest::KeyPress(VK_DOWN);   // leaving the record posts what was typed
    EXPECT_EQ(Ds->State(), dsBrowse);
    EXPECT_EQ(Id(), 4);
    Ds->Locate("Id", 3, {});
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "张三") << "typing replaces the selected text";

    // A key-list column edits the pick-list text and stores the key.
    TColumnEh* passed = G->Columns()->Items(0);
    TStringList keys, pick;
    for (const char* k : {"3", "4"}) keys.Add(k);
    for (const char* p : {"三号", "四号"}) pick.Add(p);
    passed->SetKeyList(&keys);
    passed->SetPickList(&pick);
    Ds->Locate("Id", 3, {});
    G->SetSelectedIndex(0);
    // Stored value 3 shows as the pick text at the same position.
    EXPECT_EQ(G->GetEditText(G->Col(), G->Row()), "三号");
    ASSERT_TRUE(G->PrepareEdit());
    // Setting the pick text "四号" stores its key, so after the post Id reads 4.
    G->SetEditText(G->Col(), G->Row(), "四号");
    Ds->Post();
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 4);

    // A read-only grid takes no typing.
    G->SetReadOnly(true);
    G->SetSelectedIndex(1);
    // A read-only grid reports the cell as not modifiable and leaves the data set browsing.
    EXPECT_FALSE(G->CanEditModify());
    EXPECT_EQ(Ds->State(), dsBrowse);
}

} // namespace

namespace {

using namespace DBGridTest;

TEST_F(GridInput, DeferredLayoutsPostOneMessage)
{
    // Counts are checked relative to before, so earlier rebuilds in SetUp do not matter.
    int before = G->LayoutRebuildCount();
    G->LockLayout();
    // Each DeferLayout releases the lock taken just before it, so both counts return to 0, and it
    // posts a rebuild. The second post is folded into the first, giving one rebuild.
    G->DeferLayout();
    G->LockLayout();
    G->DeferLayout();
    EXPECT_EQ(G->LayoutLockCount(), 0);
    EXPECT_EQ(G->PaintLockCount(), 0);
    EXPECT_EQ(G->LayoutRebuildCount(), before) << "nothing rebuilt yet";
    GuiTest::ProcessEvents();
    EXPECT_EQ(G->LayoutRebuildCount(), before + 1);
    // A rebuild in between drops the posted one.
    G->LockLayout();
    G->DeferLayout();
    // RequestLayout rebuilds at once, and the posted message then has nothing left to do, so the
    // total rises by only one more.
    G->RequestLayout();
    GuiTest::ProcessEvents();
    EXPECT_EQ(G->LayoutRebuildCount(), before + 2);
}

TEST_F(GridInput, LeavingTheGridDropsAnUntouchedNewRecord)
{
    auto* other = new TEdit(Host->Form.get());
    other->SetParent(Host->Form.get());
    // The edit sits just below the 300-pixel grid, where it can take the focus.
    other->SetBounds(0, 310, 100, 24);
    Ds->Last();
    GuiTest::KeyPress(VK_DOWN);
    ASSERT_EQ(Ds->State(), dsInsert);
    // Focus leaving the grid cancels the untouched insert, and the count stays at 60.
    other->SetFocus();
    GuiTest::ProcessEvents();
    EXPECT_EQ(Ds->State(), dsBrowse);
    EXPECT_EQ(Ds->RecordCount(), 60);
    // What was typed stays: the editor's text goes to the record, unposted.
    G->SetFocus();
    GuiTest::ProcessEvents();
    Ds->Locate("Id", 7, {});
    G->SetSelectedIndex(1);
    GuiTest::TypeText("周");
    // Once a record has been typed into, it stays in edit with the typed text in the field.
    other->SetFocus();
    GuiTest::ProcessEvents();
    EXPECT_EQ(Ds->State(), dsEdit);
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "周");
    // The post ends the edit, so the data set is not left in edit state.
    Ds->Post();
}

} // namespace

namespace {

using namespace DBGridTest;

TEST_F(GridInput, FitWidthsToTheTexts)
{
    // Text is measured on a 1-by-1 bitmap carrying the grid's font, over all sixty name texts.
    TBitmap b(1, 1);
    b.Canvas()->Font()->Assign(G->Font());
    int widest = 0;
    for (int i = 1; i <= 60; ++i) widest = std::max(widest, b.Canvas()->TextWidth("学员" + std::to_string(i)));
    TColumnEh* name = G->Columns()->Items(1);
    Ds->Locate("Id", 33, {});
    G->FitColumnWidths({name});
    // The fitted width is the widest text plus 4 pixels.
    EXPECT_EQ(name->Width(), widest + 4);
    EXPECT_EQ(Id(), 33) << "the record stays";
    // Fitting must leave the cursor on id 33 and the controls re-enabled.
    EXPECT_FALSE(Ds->ControlsDisabled());
    // A double click on the title's right edge does the same.
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghDblClickOptimizeColWidth});
    name->SetWidth(300);
    TRect title = G->CellRect(2, 0);
    // The double click lands on the title's right edge, 3 pixels below its top.
    GuiTest::DoubleClick(G, Point(title.Right, title.Top + 3));
    EXPECT_EQ(name->Width(), widest + 4);
}

} // namespace

namespace {

using namespace DBGridTest;

TEST_F(GridInput, TheDataLinkFocusesColumnsAndRefreshesTheEditor)
{
    // A focus request for a field shown twice makes the later column current.
    TColumnEh* a = G->Columns()->Add();
    a->SetFieldName("Fee");
    G->Columns()->Add()->SetFieldName("Name");
    G->Columns()->Add()->SetFieldName("Fee");
    Ds->FieldByName("Fee")->FocusControl();
    EXPECT_EQ(G->SelectedIndex(), 2);
    EXPECT_TRUE(G->Focused());
    // A field not shown leaves the request to others.
    Ds->FieldByName("Passed")->FocusControl();
    EXPECT_EQ(G->SelectedIndex(), 2);

    // The editor shows a value changed under it.
    G->SetSelectedIndex(1);
    // The editor opens on Name for the first record.
    G->SetEditorMode(true);
    ASSERT_TRUE(G->InplaceEditor());
    EXPECT_EQ(G->InplaceEditor()->Text(), "学员1");
    Ds->Edit();
    // Setting the shown field while in edit updates the open editor.
    Ds->FieldByName("Name")->SetAsString("改了");
    EXPECT_EQ(G->InplaceEditor()->Text(), "改了");
    Ds->FieldByName("Fee")->SetAsFloat(5);   // another field leaves the editor alone
    EXPECT_EQ(G->InplaceEditor()->Text(), "改了");
    Ds->Cancel();
}

} // namespace

namespace {

TEST_F(GridInput, NarrowingAllowedSelectionsDropsRows)
{
    G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
    G->SetAllowedSelections({gstRecordBookmarks});
    // From id 1, Shift+Down selects ids 1 and 2.
    GuiTest::KeyPress(VK_DOWN, {ssShift});
    ASSERT_EQ(G->Selection()->Rows()->Count(), 2);
    G->SetAllowedSelections({gstRecordBookmarks, gstAll});
    EXPECT_EQ(G->Selection()->Rows()->Count(), 2);
    // Once bookmarks are no longer allowed, the row selection is dropped.
    G->SetAllowedSelections({gstAll});
    EXPECT_EQ(G->Selection()->Rows()->Count(), 0);
}

} // namespace

namespace {

TEST_F(GridInput, DraggingATitleEdgeSizesTheColumn)
{
    TColumnEh* name = G->Columns()->Items(1);
    int before = name->Width();
    TRect title = G->CellRect(2, 0);
    // The press lands on the title cell's right edge, 3 pixels below its top.
    GuiTest::MouseDown(G, mbLeft, Point(title.Right, title.Top + 3));
    GuiTest::MouseMove(G, Point(title.Right + 30, title.Top + 3), {ssLeft});
    GuiTest::MouseUp(G, mbLeft, Point(title.Right + 30, title.Top + 3));
    EXPECT_EQ(name->Width(), before + 30);
    // The grid's column width, at index 2 past the indicator, tracks the column's own width.
    EXPECT_EQ(G->ColWidths(2), before + 30);
    // A column's limits hold against the mouse.
    name->SetMaxWidth(before + 40);
    title = G->CellRect(2, 0);
    GuiTest::MouseDown(G, mbLeft, Point(title.Right, title.Top + 3));
    GuiTest::MouseMove(G, Point(title.Right + 50, title.Top + 3), {ssLeft});
    GuiTest::MouseUp(G, mbLeft, Point(title.Right + 50, title.Top + 3));
    EXPECT_EQ(name->Width(), before + 40);
    EXPECT_EQ(G->ColWidths(2), before + 40);
}

} // namespace

namespace {

TEST_F(GridInput, SizingUnderAutoFitTakesFromTheNextColumn)
{
    G->Columns()->Clear();
    TColumnEh* a = G->Columns()->Add();
    a->SetFieldName("Id");
    a->SetWidth(100);
    TColumnEh* b = G->Columns()->Add();
    b->SetFieldName("Name");
    b->SetWidth(300);
    TColumnEh* c = G->Columns()->Add();
    c->SetFieldName("Fee");
    c->SetWidth(100);
    // Without the indicator and column lines, grid columns 0 to 2 are the data columns, and their
    // widths add up to exactly the client width.
    G->SetOptions(G->Options() - TDBGridOptions{dgIndicator, dgColLines});
    // The outer width is 500 plus the frame, which gives a client width of exactly 500.
    G->SetBounds(0, 0, 500 + (G->Width() - G->ClientWidth()), 300);
    G->SetAutoFitColWidths(true);
    ASSERT_EQ(G->ClientWidth(), 500);
    ASSERT_EQ(a->Width(), 100);
    TRect title = G->CellRect(0, 0);
    // Dragging a's edge 50 pixels right takes the 50 from its neighbour: a 150, b 300-50=250, c
    // unchanged at 100, total still 500.
    GuiTest::MouseDown(G, mbLeft, Point(title.Right, title.Top + 3));
    GuiTest::MouseMove(G, Point(title.Right + 50, title.Top + 3), {ssLeft});
    GuiTest::MouseUp(G, mbLeft, Point(title.Right + 50, title.Top + 3));
    EXPECT_EQ(a->Width(), 150);
    EXPECT_EQ(b->Width(), 250);
    EXPECT_EQ(c->Width(), 100) << "columns further right keep their share";
    EXPECT_EQ(a->Width() + b->Width() + c->Width(), 500);
}

} // namespace

namespace {

TEST_F(GridInput, SpaceAndDeleteOnACheckBox)
{
    // Passed is data column 2, and id 2 starts as true.
    Ds->Locate("Id", 2, {});   // Passed is true for even ids
    G->SetSelectedIndex(2);
    GuiTest::KeyPress(VK_SPACE);
    EXPECT_FALSE(Ds->FieldByName("Passed")->AsBoolean());
    EXPECT_FALSE(G->EditorMode()) << "a check box opens no editor";
    GuiTest::KeyPress(VK_SPACE);
    EXPECT_TRUE(Ds->FieldByName("Passed")->AsBoolean());
    // Delete sets the field to Null, which the check box shows as grayed.
    GuiTest::KeyPress(VK_DELETE);
    EXPECT_TRUE(Ds->FieldByName("Passed")->IsNull());
    EXPECT_EQ(G->Columns()->Items(2)->CellCheckState(), cbGrayed);
    // Cancel undoes the changes, so the data is unchanged for other tests.
    Ds->Cancel();
}

} // namespace
