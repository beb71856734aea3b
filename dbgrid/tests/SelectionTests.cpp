// The grid's one selection: rows, a rectangle of cells, columns or
// everything; how one kind gives way to another, the column shift walk,
// the repaint boxes of a changing rectangle, and the keys and the mouse
// that make them.
#include "GridHostFixture.h"

namespace {

using namespace DBGridTest;

// Every test here starts from one grid over forty students, 600 by 300 pixels, with multi-select
// on and the keyboard focus on it. S holds the grid's selection, so tests reach rows, rectangle
// and columns without going through G each time.
class GridSelection : public GridHostFixture {
protected:
    // dgMultiSelect is added to the options the host set rather than replacing them. It is set
    // before focusing and processing events, so the first paint already runs with multi-select on.
    // S is read only after that.
    void SetUp() override
    {
        HostGrid(ManyStudents(40), 600, 300);
        G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
        G->SetFocus();
        GuiTest::ProcessEvents();
        S = G->Selection();
    }
    // Returns the bookmark of the record with the given Id without moving the current record. It
    // keeps the current bookmark, locates the record, reads its bookmark, then goes back. Tests
    // that locate a record and then mark the current row therefore still mark the record they
    // located.
    TBookmarkStr BookmarkOf(int id)
    {
        TBookmarkStr keep = Ds->Bookmark();
        Ds->Locate("Id", id, {});
        TBookmarkStr b = Ds->Bookmark();
        Ds->GotoBookmark(keep);
        return b;
    }
    TColumnEh* Col(int i) const { return G->Columns()->Items(i); }
    // The indexes of the selected columns, in order.
    std::vector<int> SelectedCols() const
    {
        std::vector<int> out;
        // The expected vectors in the tests are in ascending index order, so comparing against
        // this list also checks that selected columns are kept in column order, not click order.
        for (TColumnEh* c : S->SelectedColumns()->List()) out.push_back(c->Index());
        return out;
    }
    // Valid only after SetUp; the tests assume the grid keeps this same selection object for their
    // whole run.
    TDBGridEhSelection* S = nullptr;
};

TEST_F(GridSelection, CellsInTheSelectionByKind)
{
    // The same grid row number is reused with different bookmarks: the bookmark decides which
    // record a data cell belongs to, and the row number only tells titles from data. The last
    // argument is the data column, -1 for the indicator. Grid column 2 is data column 1 because
    // the indicator takes grid column 0.
    const int title = 0, data = G->FirstDataRow();
    Ds->Locate("Id", 3, {});
    // Locate leaves record 3 current and BookmarkOf returns to it, so the SetCurrentRowSelected
    // below marks record 3.
    const TBookmarkStr third = Ds->Bookmark(), fifth = BookmarkOf(5);
    struct TCell {
        const char* Name;
        int Col, Row;
        TBookmarkStr Bookmark;
        int DataCol;
        bool Selected;
    };
    // SCOPED_TRACE puts each cell's name into any failure, since all the cells of one kind are
    // checked in one loop.
    auto check = [&](std::initializer_list<TCell> cells) {
        for (const TCell& c : cells) {
            SCOPED_TRACE(c.Name);
            EXPECT_EQ(G->IsCellSelected(c.Col, c.Row, c.Bookmark, c.DataCol), c.Selected);
        }
    };
    // The third record's row.
    G->Selection()->Rows()->SetCurrentRowSelected(true);
    ASSERT_EQ(S->SelectionKind(), gstRecordBookmarks);
    // A marked row covers its indicator and its data cells, but no title and no other record.
    check({{"its indicator", 0, data, third, -1, true},
           {"another record's indicator", 0, data, fifth, -1, false},
           {"the indicator of the titles", 0, title, {}, -1, false},
           {"its data cell", 2, data, third, 1, true},
           {"a title", 2, title, {}, 1, false}});
    // The second column.
    S->SelectedColumns()->SelectColumn(Col(1), false);
    // Selecting a column replaces the row selection rather than adding to it, so the kind switches
    // to columns.
    ASSERT_EQ(S->SelectionKind(), gstColumns);
    // A selected column covers its title and its data cell in every record, here the fifth, but
    // not a record's indicator.
    check({{"its title", 2, title, {}, 1, true},
           {"another title", 3, title, {}, 2, false},
           {"its data cell", 2, data, fifth, 1, true},
           {"an indicator", 0, data, third, -1, false}});
    S->SelectWholeGrid();
    // The whole grid covers even the titles and the top-left cell where the indicator column meets
    // the title row.
    check({{"a title", 3, title, {}, 2, true}, {"an indicator", 0, title, {}, -1, true}});
}

TEST_F(GridSelection, ASelectedColumnShowsSelectedDownToItsFooter)
{
    G->SetFooterRowCount(1);
    GuiTest::ProcessEvents();
    // The footer is the grid's last row and the spacer is the row just above it, so both indexes
    // follow from RowCount once the footer row exists.
    const int footer = G->RowCount() - 1, spacer = footer - 1;
    S->SelectedColumns()->SelectColumn(Col(1), false);
    GuiTest::ProcessEvents();
    // Selected cells paint in different colours with and without focus, so the colours compared
    // below only mean something while the grid has focus.
    ASSERT_TRUE(G->HasInputFocus());
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(G));
    GuiTest::SavePng(shot.get(), "dbgrid-selected-column-footer.png");
    // Samples 3 pixels left of the right edge and 2 below the top, inside the cell but clear of
    // its grid lines and of left-aligned text.
    auto at = [&](int col, int row) {
        TRect r = G->CellRect(col, row);
        return shot->Canvas()->Pixels(r.Right - 3, r.Top + 2);
    };
    // As its data cells show selected (in the colours of the grid's style).
    const TColor selected = at(2, G->FirstDataRow() + 2);
    // If the selected colour matched an unselected column's colour, every comparison below would
    // pass trivially.
    ASSERT_NE(selected, at(3, G->FirstDataRow() + 2));
    EXPECT_EQ(at(2, footer), selected);
    EXPECT_EQ(at(2, spacer), selected);
    EXPECT_EQ(at(2, 0), TColor(RGB(64, 64, 64))) << "its title darkens";
    EXPECT_NE(at(3, footer), selected) << "other columns stay as they were";
    EXPECT_NE(at(3, spacer), selected);
}

// Column 1 is the anchor. Each Shift+click selects the run from the anchor to the clicked column
// and undoes what the previous walk added. Clicking 4 adds 2, 3 and 4. Going back to 2 drops 3 and
// 4. Clicking 0 drops 2 and adds 0 on the other side, keeping 1. Clicking 5 drops 0 and adds 2 to
// 5. The anchor never moves, and ShiftColumn is the last clicked column.
TEST_F(GridSelection, ShiftClicksOnColumnsWalkFromTheAnchorAndUndoOnTheWayBack)
{
    ASSERT_EQ(G->Columns()->Count(), 6);
    TDBGridEhSelectionCols* cols = S->SelectedColumns();
    cols->SelectColumn(Col(1), false);
    struct TStep {
        int Click;
        std::vector<int> Expect;
    } steps[] = {
        {4, {1, 2, 3, 4}},
        {2, {1, 2}},       // 3 and 4 were added by the walk: undone
        {0, {0, 1}},       // 2 undone, the anchor kept, 0 added past it
        {5, {1, 2, 3, 4, 5}},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Click);
        cols->ExtendToColumn(Col(s.Click));
        EXPECT_EQ(SelectedCols(), s.Expect);
        EXPECT_EQ(cols->AnchorColumn(), Col(1));
        EXPECT_EQ(cols->ShiftColumn(), Col(s.Click));
    }
    EXPECT_EQ(S->SelectionKind(), gstColumns);
    // Data columns 1 to 5 are grid columns 2 to 6, shifted past the indicator. A column selection
    // spans every grid row from the titles on.
    EXPECT_EQ(cols->ToGridRect(), (TGridRect{2, 0, 6, G->RowCount()}));
}

// Ctrl+clicking column 1 twice leaves it as the anchor but unselected, and a walk from an
// unselected anchor deselects its run. Walking to 5 deselects 1 to 5, so 2 and 4 go and 0 stays.
// Walking back to 1 shrinks the run to the anchor alone and restores exactly the columns the walk
// took away.
TEST_F(GridSelection, AnUnselectedAnchorDeselectsAndComesBackExactly)
{
    TDBGridEhSelectionCols* cols = S->SelectedColumns();
    cols->SelectColumn(Col(0), false);
    cols->SelectColumn(Col(2), true);
    cols->SelectColumn(Col(4), true);
    cols->ToggleColumn(Col(1));   // selected, then Ctrl+click again: the anchor, not selected
    cols->ToggleColumn(Col(1));
    ASSERT_EQ(SelectedCols(), (std::vector<int>{0, 2, 4}));
    cols->ExtendToColumn(Col(5));
    EXPECT_EQ(SelectedCols(), (std::vector<int>{0})) << "the walk deselects 2 and 4";
    cols->ExtendToColumn(Col(1));
    EXPECT_EQ(SelectedCols(), (std::vector<int>{0, 2, 4})) << "and brings back exactly those";
    // Deselecting the last one leaves no selection.
    cols->ToggleColumn(Col(0));
    cols->ToggleColumn(Col(2));
    cols->ToggleColumn(Col(4));
    EXPECT_EQ(S->SelectionKind(), gstNon);
}

TEST_F(GridSelection, HiddenColumnsAreNeverShiftSelected)
{
    // Column 3 is hidden before the walk, so the run from 1 to 5 skips it and four columns are
    // selected.
    Col(3)->SetVisible(false);
    S->SelectedColumns()->SelectColumn(Col(1), false);
    S->SelectedColumns()->ExtendToColumn(Col(5));
    EXPECT_EQ(SelectedCols(), (std::vector<int>{1, 2, 4, 5}));
    // A column that goes leaves the selection.
    TColumnEh* gone = Col(4);
    // Destroying the column object itself, not only hiding it, takes it out of the selection, so
    // four selected columns become three.
    delete gone;
    EXPECT_FALSE(S->SelectedColumns()->Contains(gone));
    EXPECT_EQ(S->SelectedColumns()->Count(), 3);
}

TEST_F(GridSelection, OneKindGivesWayToAnother)
{
    // Both bookmarks are taken before anything is located, and BookmarkOf leaves the current
    // record unchanged.
    TBookmarkStr b3 = BookmarkOf(3), b5 = BookmarkOf(5);
    // Columns, then a marked row: the columns go.
    S->SelectedColumns()->SelectColumn(Col(2), false);
    Ds->Locate("Id", 3, {});
    S->Rows()->SetCurrentRowSelected(true);
    EXPECT_EQ(S->SelectionKind(), gstRecordBookmarks);
    EXPECT_EQ(S->SelectedColumns()->Count(), 0);
    // A marked row covers every data column of its record, here data column 4, and only that
    // record.
    EXPECT_TRUE(S->IsDataCellSelected(4, b3));
    EXPECT_FALSE(S->IsDataCellSelected(4, b5));
    // Unmarking it again leaves the list as it was and no selection.
    S->Rows()->SetCurrentRowSelected(false);
    EXPECT_EQ(S->Rows()->Count(), 0);
    EXPECT_EQ(S->SelectionKind(), gstNon);
    // A rectangle of one cell is no selection; two cells are.
    TDBGridEhSelectionRect* rect = S->SelectedRect();
    // SelectCell with false starts a new rectangle at its cell, the anchor; with true it stretches
    // from the anchor. A rectangle holding only the anchor does not count as a selection.
    rect->SelectCell(1, b3, false);
    EXPECT_EQ(S->SelectionKind(), gstNon);
    rect->SelectCell(2, b5, true);
    EXPECT_EQ(S->SelectionKind(), gstRectangle);
    struct TCell {
        int Col, Id;
        bool Selected;
    } cells[] = {{1, 3, true}, {2, 4, true}, {2, 5, true}, {0, 4, false}, {3, 4, false}, {1, 6, false}, {1, 2, false}};
    // The rectangle from data column 1 of record 3 to data column 2 of record 5 covers columns 1
    // and 2 of records 3, 4 and 5. The cells (2,4) and (2,5) are inside it. (0,4) and (3,4) lie
    // beside it, and (1,6) and (1,2) lie below and above it.
    for (const TCell& c : cells) EXPECT_EQ(S->IsDataCellSelected(c.Col, BookmarkOf(c.Id)), c.Selected) << c.Col << "," << c.Id;
    // Back to the same cell as the anchor: no selection again.
    rect->SelectCell(1, b3, true);
    EXPECT_EQ(S->SelectionKind(), gstNon);
    // Everything.
    S->SelectWholeGrid();
    EXPECT_EQ(S->SelectionKind(), gstAll);
    EXPECT_TRUE(S->IsDataCellSelected(0, b5));
    // A whole-grid rectangle is reported as 0, 0, ColCount, RowCount; no selection gives -1 in all
    // four places.
    EXPECT_EQ(S->ToGridRect(), (TGridRect{0, 0, G->ColCount(), G->RowCount()}));
    S->ClearAll();
    EXPECT_EQ(S->SelectionKind(), gstNon);
    EXPECT_EQ(S->ToGridRect(), (TGridRect{-1, -1, -1, -1}));
    // Closing the data set ends any selection.
    S->SelectWholeGrid();
    // Closing the data set ends even a whole-grid selection, which holds no bookmarks.
    Ds->Close();
    EXPECT_EQ(S->SelectionKind(), gstNon);
}

// Records are marked in the order 7, 2, 9, 4 but kept in data set order 2, 4, 7, 9, which lets
// Find bisect. A missed Find gives the index where the bookmark would be inserted: 1 goes before 2
// at 0, 5 goes between 4 and 7 at 2, and 40 goes after 9 at 4.
TEST_F(GridSelection, RowsAreKeptInDataSetOrderAndFoundByBisection)
{
    TBookmarkListEh* rows = S->Rows();
    for (int id : {7, 2, 9, 4}) {
        Ds->Locate("Id", id, {});
        rows->SetCurrentRowSelected(true);
    }
    ASSERT_EQ(rows->Count(), 4);
    // Starting from -1 makes a Find that leaves the index untouched fail the checks.
    int i = -1;
    struct TCase {
        int Id;
        bool Found;
        int Index;
    } cases[] = {{2, true, 0}, {4, true, 1}, {9, true, 3}, {1, false, 0}, {5, false, 2}, {40, false, 4}};
    for (const TCase& c : cases) {
        EXPECT_EQ(rows->Find(BookmarkOf(c.Id), i), c.Found) << c.Id;
        EXPECT_EQ(i, c.Index) << c.Id;
        // Asked again, the kept answer is the same.
        EXPECT_EQ(rows->Find(BookmarkOf(c.Id), i), c.Found) << c.Id;
        EXPECT_EQ(i, c.Index) << c.Id;
    }
    // The list changed: the kept answer must not be used.
    Ds->Locate("Id", 5, {});
    rows->SetCurrentRowSelected(true);
    // Marking 5 inserts it at index 2, after 2 and 4, so an answer kept from the earlier search
    // for 5 is out of date. Find must search again and report the record found.
    EXPECT_TRUE(rows->Find(BookmarkOf(5), i));
    EXPECT_EQ(i, 2);
    // The shown rows of the selection, as grid rows over all columns.
    Ds->First();
    // After First, record 1 is the top shown row. The selected records 2, 4, 5, 7 and 9 therefore
    // span grid rows FirstDataRow+1 (record 2) to FirstDataRow+8 (record 9), across all columns
    // from the indicator on.
    EXPECT_EQ(rows->RowsToGridRect(), (TGridRect{0, G->FirstDataRow() + 1, G->ColCount() - 1, G->FirstDataRow() + 8}));
}

TEST_F(GridSelection, DeletingSelectedRowsStopsAtARefusal)
{
    TBookmarkListEh* rows = S->Rows();
    for (int id : {2, 4, 6, 8}) {
        Ds->Locate("Id", id, {});
        rows->SetCurrentRowSelected(true);
    }
    // The handler reads Id() at each delete and throws on record 4, so the deletion stops there.
    Ds->BeforeDelete = [this](TDataSet*) {
        if (Id() == 4) throw Exception("不能删除");
    };
    // The records go from the last selected backwards: 8 and 6 are deleted before 4 refuses. That
    // leaves 38 records, with 2 and 4 still marked, and the data set's controls are enabled again
    // despite the exception.
    EXPECT_THROW(rows->DeleteSelectedRecords(), Exception);
    EXPECT_EQ(Ds->RecordCount(), 38) << "8 and 6 went";
    EXPECT_EQ(rows->Count(), 2) << "2 and 4 stay selected";
    EXPECT_EQ(S->SelectionKind(), gstRecordBookmarks);
    EXPECT_FALSE(Ds->ControlsDisabled());
    Ds->BeforeDelete = nullptr;
    // With the handler removed, the two marked records go too and 36 remain; an emptied list means
    // no selection.
    rows->DeleteSelectedRecords();
    EXPECT_EQ(Ds->RecordCount(), 36);
    EXPECT_EQ(S->SelectionKind(), gstNon);
}

TEST_F(GridSelection, RectangleQueriesNeedAnOpenDataSet)
{
    // The rectangle is built with no grid and no data set. Each query below must throw
    // EInvalidGridOperation with its message matched exactly; any other exception type escapes the
    // catch and fails the test.
    TDBGridEhSelectionRect rect(nullptr, nullptr);
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {"TopRow", [&] { rect.TopRow(); }, "Error in TDBGridEhSelectionRect.GetBottomRow"},
        {"LeftColumnIndex", [&] { rect.LeftColumnIndex(); }, "Error in TDBGridEhSelectionRect.GetBottomRow"},
        {"CellSelected", [&] { rect.CellSelected(0, "x"); }, "Error in function TDBGridEhSelectionRect.CellSelected"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Call();
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGridOperation& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(GridSelectionBoxes, OnlyWhatOneRectangleCoversIsRepainted)
{
    // XorBoxes gives boxes covering what exactly one of the two rectangles covers. Empty boxes are
    // dropped here, so each case lists only the boxes that need repainting, in the order XorBoxes
    // returns them.
    auto boxes = [](TRect a, TRect b) {
        std::vector<TRect> out;
        for (const TRect& r : TDBGridEhSelectionRect::XorBoxes(a, b))
            if (!IsRectEmpty(r)) out.push_back(r);
        return out;
    };
    struct TCase {
        const char* Name;
        TRect A, B;
        std::vector<TRect> Expect;
    } cases[] = {
        {"apart: both whole", {0, 0, 10, 10}, {20, 0, 30, 10}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"grown down: the new strip", {0, 0, 50, 20}, {0, 0, 50, 40}, {{0, 20, 50, 40}}},
        {"grown right and down", {0, 0, 50, 20}, {0, 0, 80, 40}, {{50, 0, 80, 40}, {0, 20, 50, 40}}},
        {"shrunk left", {0, 0, 80, 20}, {30, 0, 80, 20}, {{0, 0, 30, 20}}},
        {"the same: nothing", {0, 0, 50, 20}, {0, 0, 50, 20}, {}},
    };
    // Take growing 50 by 20 to 80 by 40. The first box is the strip right of the old width over
    // the whole new height (50..80, 0..40). The second is the strip below the old rectangle under
    // its width (0..50, 20..40).
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TRect> got = boxes(c.A, c.B);
        ASSERT_EQ(got.size(), c.Expect.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.Expect[i]) << i;
    }
}

TEST_F(GridSelection, NarrowingTheAllowedKindsClearsOnlyWhatIsNoLongerAllowed)
{
    S->SelectedRect()->SelectCell(1, BookmarkOf(2), false);
    S->SelectedRect()->SelectCell(3, BookmarkOf(6), true);
    ASSERT_EQ(S->SelectionKind(), gstRectangle);
    // Rectangles are no longer allowed, so the rectangle is cleared.
    G->SetAllowedSelections({gstRecordBookmarks, gstColumns, gstAll});
    EXPECT_EQ(S->SelectionKind(), gstNon);
    Ds->Locate("Id", 3, {});
    S->Rows()->SetCurrentRowSelected(true);
    // Narrowing to rows only keeps the marked row, because rows are still allowed.
    G->SetAllowedSelections({gstRecordBookmarks});
    EXPECT_EQ(S->SelectionKind(), gstRecordBookmarks);
    EXPECT_EQ(S->Rows()->Count(), 1);
}

TEST_F(GridSelection, ShiftKeysStretchARectangleAndPlainMovesEndIt)
{
    Ds->Locate("Id", 3, {});
    // Makes data column 1 of record 3 the current cell without extending anything. The Shift moves
    // that follow stretch from there: right to column 2, then down twice to record 5.
    G->MoveCol(G->DataToRawColumn(1), 0, false);
    GuiTest::KeyPress(VK_RIGHT, {ssShift});
    GuiTest::KeyPress(VK_DOWN, {ssShift});
    GuiTest::KeyPress(VK_DOWN, {ssShift});
    ASSERT_EQ(S->SelectionKind(), gstRectangle);
    TDBGridEhSelectionRect* rect = S->SelectedRect();
    EXPECT_EQ(rect->LeftColumnIndex(), 1);
    EXPECT_EQ(rect->RightColumnIndex(), 2);
    EXPECT_EQ(rect->TopRow(), BookmarkOf(3));
    EXPECT_EQ(rect->BottomRow(), BookmarkOf(5));
    // Record 5 is the active record and record 3 sits two rows above it, so top is record 3's grid
    // row. Data columns 1 and 2 are grid columns 2 and 3.
    int top = G->FirstDataRow() + G->DataLink()->ActiveRecord() - 2;
    EXPECT_EQ(S->ToGridRect(), (TGridRect{2, top, 3, top + 2}));
    // Shift+Home stretches to the first column.
    GuiTest::KeyPress(VK_HOME, {ssShift});
    // The anchor column 1 stays one end of the rectangle; Shift+Home moves only the other end,
    // from 2 to 0.
    EXPECT_EQ(rect->LeftColumnIndex(), 0);
    EXPECT_EQ(rect->RightColumnIndex(), 1);
    // The selected cells paint highlighted (the default style's lightened mix).
    GuiTest::ProcessEvents();
    // The lightened mix is the colour of selected cells other than the current one. Grid column 1
    // is data column 0 of record 4, inside the rectangle but not current. Grid column 4, data
    // column 3, lies outside it.
    const TColorRef mixed = ColorToRGB(TDBGridEhStyle::MixColor(clWindow, clHighlight, true));
    TRect cell = G->CellRect(1, top + 1);
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(G, Point(cell.Right - 2, cell.Top + 2))), mixed);
    TRect outside = G->CellRect(4, top + 1);
    EXPECT_NE(ColorToRGB(GuiTest::PixelAt(G, Point(outside.Right - 2, outside.Top + 2))), mixed);
    // An arrow key without Shift moves the cell and ends the rectangle.
    GuiTest::KeyPress(VK_LEFT);
    EXPECT_EQ(S->SelectionKind(), gstNon);
}

TEST_F(GridSelection, SelectionKeysFollowTheEditActionsAndWhatIsPossible)
{
    // Copy and delete go through these global hooks, which here record which grid asked. The guard
    // below sets both back to null when the test ends, even when an ASSERT returns early.
    std::vector<TCustomDBGridEh*> copied, deleted;
    DBGridEh::CopyAction = [&](TCustomDBGridEh* g) { copied.push_back(g); };
    DBGridEh::DeleteAction = [&](TCustomDBGridEh* g) { deleted.push_back(g); };
    struct TActionsReset {
        ~TActionsReset() { DBGridEh::CopyAction = DBGridEh::DeleteAction = nullptr; }
    } reset;
    // Without the edit actions Ctrl+A and Ctrl+C do nothing.
    GuiTest::KeyPress('A', {ssCtrl});
    EXPECT_EQ(S->SelectionKind(), gstNon);
    EXPECT_FALSE(G->CanCopy());
    G->SetEditActions({geaCopyEh, geaSelectAllEh, geaDeleteEh});
    GuiTest::KeyPress('C', {ssCtrl});
    // With the actions on but nothing selected, Ctrl+C does not call the copy hook.
    EXPECT_TRUE(copied.empty()) << "nothing selected to copy";
    GuiTest::KeyPress('A', {ssCtrl});
    EXPECT_EQ(S->SelectionKind(), gstAll);
    GuiTest::KeyPress('C', {ssCtrl});
    GuiTest::KeyPress(VK_INSERT, {ssCtrl});
    // Ctrl+C and Ctrl+Insert each copy once.
    EXPECT_EQ(copied.size(), 2u);
    // Deleting all needs the delete operation; a rectangle needs the update one.
    struct TCase {
        TDBGridEhAllowedOperations Ops;
        bool ReadOnly;
        bool Rect;
        bool CanDelete;
    } cases[] = {
        {{alopDeleteEh}, false, false, true},
        {{alopUpdateEh}, false, false, false},
        {{alopDeleteEh}, true, false, false},
        {{alopUpdateEh}, false, true, true},
        {{alopDeleteEh}, false, true, false},
    };
    // Deleting the whole grid needs alopDeleteEh and a grid that is not read-only; deleting a
    // rectangle needs alopUpdateEh instead. Each case makes its selection anew, Cut is offered
    // exactly when delete is, and Ctrl+Delete calls the hook once only when deleting is possible.
    for (const TCase& c : cases) {
        G->SetAllowedOperations(c.Ops);
        G->SetReadOnly(c.ReadOnly);
        if (c.Rect) {
            S->SelectedRect()->SelectCell(0, BookmarkOf(1), false);
            S->SelectedRect()->SelectCell(1, BookmarkOf(2), true);
        } else {
            S->SelectWholeGrid();
        }
        EXPECT_EQ(G->CanDeleteSelection(), c.CanDelete);
        EXPECT_EQ(G->CanCut(), c.CanDelete);
        size_t before = deleted.size();
        GuiTest::KeyPress(VK_DELETE, {ssCtrl});
        EXPECT_EQ(deleted.size(), before + (c.CanDelete ? 1 : 0));
    }
    G->SetReadOnly(false);
    // The delete hook takes the place of the grid's own deletion, so no record was deleted
    // whatever the cases did.
    EXPECT_EQ(Ds->RecordCount(), 40) << "the selection's delete is the action's, not the record's";
    G->SetAllowedSelections({gstRecordBookmarks});
    // With only rows allowed, select-all is not possible.
    EXPECT_FALSE(G->CanSelectAll());
}

TEST_F(GridSelection, MousePressesSelectRectanglesColumnsAndEverything)
{
    // Row r0 shows record 1 here, so grid row r0+n shows record n+1, and grid column c is data
    // column c-1.
    int r0 = G->FirstDataRow();
    // Press in one cell, drag to another: a rectangle.
    GuiTest::MouseDown(G, mbLeft, Center(2, r0 + 1));
    // The press is on data column 1 of record 2, and the drag ends on data column 3 of record 4.
    GuiTest::MouseMove(G, Center(4, r0 + 3), {ssLeft});
    GuiTest::MouseUp(G, mbLeft, Center(4, r0 + 3));
    ASSERT_EQ(S->SelectionKind(), gstRectangle);
    EXPECT_EQ(S->SelectedRect()->LeftColumnIndex(), 1);
    EXPECT_EQ(S->SelectedRect()->RightColumnIndex(), 3);
    EXPECT_EQ(S->SelectedRect()->TopRow(), BookmarkOf(2));
    EXPECT_EQ(S->SelectedRect()->BottomRow(), BookmarkOf(4));
    // Shift+click stretches it from the current cell.
    GuiTest::Click(G, Center(5, r0 + 5), mbLeft, {ssShift});
    // The Shift+click at data column 4 of record 6 moves only the far corner; the left column and
    // the top record stay.
    EXPECT_EQ(S->SelectedRect()->RightColumnIndex(), 4);
    EXPECT_EQ(S->SelectedRect()->BottomRow(), BookmarkOf(6));
    // A plain click ends it.
    GuiTest::Click(G, Center(1, r0));
    EXPECT_EQ(S->SelectionKind(), gstNon);
    // The bottom edge of a title selects its column; Shift+click there stretches.
    TRect title = G->CellRect(2, 0);
    // Clicking 2 pixels above a title's bottom edge selects its column. Grid columns 2 and 4 are
    // data columns 1 and 3, so the Shift+click selects 1 to 3.
    GuiTest::Click(G, Point((title.Left + title.Right) / 2, title.Bottom - 2));
    title = G->CellRect(4, 0);
    GuiTest::Click(G, Point((title.Left + title.Right) / 2, title.Bottom - 2), mbLeft, {ssShift});
    EXPECT_EQ(SelectedCols(), (std::vector<int>{1, 2, 3}));
    // The top left title cell clears a selection, else selects everything.
    TRect corner = G->CellRect(0, 0);
    // The same corner click alternates: it clears the columns, then selects everything, then
    // clears again.
    GuiTest::Click(G, Point(corner.Left + 3, corner.Top + 3));
    EXPECT_EQ(S->SelectionKind(), gstNon);
    GuiTest::Click(G, Point(corner.Left + 3, corner.Top + 3));
    EXPECT_EQ(S->SelectionKind(), gstAll);
    GuiTest::Click(G, Point(corner.Left + 3, corner.Top + 3));
    EXPECT_EQ(S->SelectionKind(), gstNon);
}

TEST_F(GridSelection, TimedScrollStepsPastTheShownRecords)
{
    // Record 3 lies on the first page, so the shown records run from 1 to page, with Ids counting
    // up from 1 in data set order.
    int page = G->VisibleDataRowCount();
    Ds->Locate("Id", 3, {});
    // One timed step down jumps to page+1, the record after the last one shown, not to record 4.
    G->TimedScroll({sdDown});
    EXPECT_EQ(Id(), page + 1) << "the record after the last one shown";
    // Ids count up by one per record, so subtracting the active record's buffer row gives the Id
    // of the top shown record.
    int top = Id() - G->DataLink()->ActiveRecord();
    G->TimedScroll({sdUp});
    EXPECT_EQ(Id(), top - 1) << "the record before the first one shown";
}

TEST_F(GridSelection, HoldingTheMouseBelowTheCellsScrollsInTime)
{
    // Manual time holds the grid's timer still until Advance moves it, so the number of steps
    // depends only on the milliseconds given.
    GuiTest::TManualTime time;
    int r0 = G->FirstDataRow();
    int page = G->VisibleDataRowCount();
    // Pressing on the indicator of the first data row starts a row selection at record 1.
    GuiTest::MouseDown(G, mbLeft, Center(0, r0));   // the indicator: rows
    EXPECT_EQ(Id(), 1);
    TRect last = G->CellRect(0, r0 + page - 1);
    // Dragged down over the rows: each row passed is selected.
    GuiTest::MouseMove(G, Center(0, r0 + page - 1), {ssLeft});
    EXPECT_EQ(Id(), page);
    // A few pixels below the cells: a record a step, about ten steps a second.
    TPoint below = Point(last.Left + 3, last.Bottom + 8);
    GuiTest::MouseMove(G, below, {ssLeft});
    // The move itself makes one step at once, to page+1.
    int afterMove = Id();
    EXPECT_EQ(afterMove, page + 1);
    // 150 milliseconds at about ten steps a second allows one to three more steps.
    time.Advance(150);
    int afterTick = Id();
    EXPECT_GT(afterTick, afterMove);
    EXPECT_LE(afterTick, afterMove + 3);
    time.Advance(1000);
    EXPECT_GT(Id(), afterTick + 5) << "it goes on while the button is held";
    GuiTest::MouseUp(G, mbLeft, below);
    int released = Id();
    // Records 1 to released were all passed and marked, so the count equals the last Id.
    EXPECT_EQ(S->Rows()->Count(), released) << "every record passed is selected";
    time.Advance(1000);
    EXPECT_EQ(Id(), released) << "released: the timer stopped";
}

} // namespace
