// The grid's selection: rows kept as bookmarks in data-set order, a
// rectangle between two corner cells, a set of columns, or everything. It is
// held by bookmarks and columns, not screen rows, so it survives scrolling.
#include "DBGridEh.h"

#include <algorithm>

QZ_CLASS_IMPL(TBookmarkListEh, TObject)
QZ_CLASS_IMPL(TDBGridEhSelectionCols, TObject)
QZ_CLASS_IMPL(TDBGridEhSelectionRect, TObject)
QZ_CLASS_IMPL(TDBGridEhSelection, TObject)

namespace {

// The empty result of every ToGridRect, with all four bounds -1.
constexpr TGridRect NoCells{-1, -1, -1, -1};

// The data set of an active link, or null.
TDataSet* LinkedDataSet(const TCustomDBGridEh* grid)
{
    // Gives null for a null grid or an inactive link, so callers test one pointer.
    TGridDataLinkEh* link = grid ? grid->DataLink() : nullptr;
    return link && link->Active() ? link->DataSet() : nullptr;
}

// Runs fn with the fields reading each shown record in turn (given its data
// row), the current record read again afterwards (also when fn raises):
// the link's buffered records, or over a memtable the rows in the window.
template <class Fn>
void ForEachBufferedRow(TCustomDBGridEh* grid, Fn fn)
{
    // By default the range is the link's whole buffer, 0 to RecordCount-1.
    int first = 0, last = grid->DataLink()->RecordCount() - 1;
    if (grid->RowsFromMemTable()) {
        // Over a memtable the range is the window's rows. With TopRow 3, FirstDataRow 1, 10
        // visible rows and 50 data rows, i runs from 2 to 12.
        first = grid->TopRow() - grid->FirstDataRow();
        last = std::min(first + grid->VisibleDataRowCount(), grid->DataRowCount() - 1);
    }
    for (int i = first; i <= last; ++i) {
        // BeginRowRead makes field reads return row i. EndRowRead runs on every path, including
        // when fn throws, so the current record is read again afterwards.
        grid->BeginRowRead(i);
        bool more;
        try {
            more = fn(i);
        } catch (...) {
            grid->EndRowRead();
            throw;
        }
        grid->EndRowRead();
        // fn returns false to stop early.
        if (!more) break;
    }
}

} // namespace

// ---- the selected rows ---------------------------------------------------------------------------

TBookmarkListEh::~TBookmarkListEh() = default;

TDBGridEhSelection* TBookmarkListEh::Owner() const { return FGrid ? FGrid->Selection() : nullptr; }

TDataSet* TBookmarkListEh::CheckedDataSet() const
{
    TDataSet* ds = LinkedDataSet(FGrid);
    // Raises when the link is not active.
    if (!ds) throw EInvalidGridOperation(DBGridEh::SDataSetClosed);
    return ds;
}

// The list is kept in the data set's bookmark order, so this is a binary search using
// CompareBookmarks. It returns whether b is present and sets index to its position or to where it
// would be inserted.
bool TBookmarkListEh::Find(const TBookmarkStr& b, int& index) const
{
    TDataSet* ds = CheckedDataSet();
    // Repeating a query for the same bookmark returns the cached answer while FCacheValid is set.
    if (FCacheValid && FCacheIndex >= 0 && FCacheKey == b) {
        index = FCacheIndex;
        return FCacheFound;
    }
    int lo = 0, hi = int(FList.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = ds->CompareBookmarks(FList[size_t(mid)], b);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                lo = mid;
            }
        }
    }
    // For the list [b1, b3, b5] and b4: mid 1 gives b3 < b4, so lo becomes 2; mid 2 gives b5 > b4,
    // so hi becomes 1. The loop ends and index 2 is where b4 would be inserted. On an exact hit,
    // lo = mid ends the loop at the match.
    index = lo;
    FCacheKey = b;
    FCacheIndex = lo;
    FCacheFound = found;
    FCacheValid = true;
    return found;
}

int TBookmarkListEh::IndexOf(const TBookmarkStr& b) const
{
    int i = 0;
    // Gives -1 when the bookmark is not in the list.
    return Find(b, i) ? i : -1;
}

bool TBookmarkListEh::CurrentRowSelected() const
{
    TDataSet* ds = CheckedDataSet();
    // An empty data set has no current row to be selected.
    if (ds->IsEmpty()) return false;
    int i = 0;
    return Find(ds->Bookmark(), i);
}

void TBookmarkListEh::SetCurrentRowSelected(bool v)
{
    TDataSet* ds = CheckedDataSet();
    if (ds->IsEmpty()) return;
    TBookmarkStr b = ds->Bookmark();
    // A record without a bookmark cannot be marked.
    if (b.empty()) return;
    int i = 0;
    bool found = Find(b, i);
    // Already in the wanted state: nothing changes and no Changed is raised.
    if (found == v) return;
    // Inserting at Find's index keeps the list in bookmark order.
    if (v) FList.insert(FList.begin() + i, b);
    else FList.erase(FList.begin() + i);
    Changed();
    if (FGrid) FGrid->InvalidateRow(FGrid->CurrentDataRow());
    if (TDBGridEhSelection* sel = Owner()) {
        if (!FList.empty() && sel->FKind != gstRecordBookmarks) {
            // Marking a row ends a selection of another kind (its rows stay).
            std::vector<TBookmarkStr> keep;
            // The rows are set aside while ClearAll ends the other kind of selection, then put
            // back and the kind switched.
            keep.swap(FList);
            sel->ClearAll();
            FList.swap(keep);
            Changed();
            sel->FKind = gstRecordBookmarks;
        }
        // Unmarking the last row drops the selection to gstNon.
        sel->DropEmptyKind();
    }
}

void TBookmarkListEh::Clear()
{
    // Clearing an empty list raises no Changed and no repaint.
    if (FList.empty()) return;
    FList.clear();
    Changed();
    if (TDBGridEhSelection* sel = Owner()) sel->DropEmptyKind();
    if (FGrid) FGrid->Invalidate();
}

bool TBookmarkListEh::Refresh()
{
    TDataSet* ds = CheckedDataSet();
    size_t before = FList.size();
    // Removes the bookmarks whose records the data set no longer finds valid. Returns true only
    // when some were removed.
    FList.erase(std::remove_if(FList.begin(), FList.end(),
                               [ds](const TBookmarkStr& b) { return !ds->BookmarkValid(b); }),
                FList.end());
    if (FList.size() == before) return false;
    Changed();
    if (TDBGridEhSelection* sel = Owner()) sel->DropEmptyKind();
    if (FGrid) FGrid->Invalidate();
    return true;
}

void TBookmarkListEh::DeleteSelectedRecords()
{
    TDataSet* ds = CheckedDataSet();
    // Controls are disabled during the walk so the grid does not repaint after each delete. Both
    // exit paths enable them again and settle the kind.
    ds->DisableControls();
    try {
        while (!FList.empty()) {
            // Works from the end of the list. Each entry is popped whether or not its record still
            // exists, so the loop always ends. An entry stays in the list only if its delete
            // throws.
            const TBookmarkStr& b = FList.back();
            if (ds->BookmarkValid(b)) {
                ds->GotoBookmark(b);
                ds->Delete();
            }
            FList.pop_back();
            Changed();
        }
    } catch (...) {
        ds->EnableControls();
        if (TDBGridEhSelection* sel = Owner()) sel->DropEmptyKind();
        if (FGrid) FGrid->Invalidate();
        throw;
    }
    ds->EnableControls();
    if (TDBGridEhSelection* sel = Owner()) sel->DropEmptyKind();
    if (FGrid) FGrid->Invalidate();
}

TGridRect TBookmarkListEh::RowsToGridRect() const
{
    TDataSet* ds = LinkedDataSet(FGrid);
    if (!ds || FList.empty()) return NoCells;
    int first = -1, last = -1;
    // Scans the shown rows for marked records and keeps the first and last data-row indexes among
    // them.
    ForEachBufferedRow(FGrid, [&](int i) {
        if (IndexOf(ds->Bookmark()) >= 0) {
            if (first < 0) first = i;
            last = i;
        }
        return true;
    });
    if (first < 0) return NoCells;
    // Spans every column. The rows run from the first marked shown row to the last, unmarked rows
    // between them included. Data rows are shifted by FirstDataRow to grid rows.
    return {0, first + FGrid->FirstDataRow(), FGrid->ColCount() - 1, last + FGrid->FirstDataRow()};
}

// ---- the selected columns ---------------------------------------------------------------------------

bool TDBGridEhSelectionCols::Contains(const TColumnEh* c) const
{
    return std::find(FList.begin(), FList.end(), c) != FList.end();
}

void TDBGridEhSelectionCols::AddInOrder(TColumnEh* c)
{
    // Inserts before the first column with a greater Index, so FList stays in column order.
    auto at = std::find_if(FList.begin(), FList.end(), [c](TColumnEh* x) { return x->Index() > c->Index(); });
    FList.insert(at, c);
}

void TDBGridEhSelectionCols::Remove(TColumnEh* c)
{
    FList.erase(std::remove(FList.begin(), FList.end(), c), FList.end());
}

void TDBGridEhSelectionCols::RepaintColumn(TColumnEh* c)
{
    // Columns are kept by data index; invalidation needs the raw grid column.
    if (FGrid && c) FGrid->InvalidateCol(FGrid->DataToRawColumn(c->Index()));
}

void TDBGridEhSelectionCols::Clear()
{
    for (TColumnEh* c : FList) RepaintColumn(c);
    FList.clear();
    // Only the anchor is cleared; FShiftColumn keeps its value.
    FAnchorColumn = nullptr;
}

void TDBGridEhSelectionCols::KindFromCount()
{
    if (FOwner) FOwner->SetSelectionKind(FList.empty() ? gstNon : gstColumns);
}

void TDBGridEhSelectionCols::ToggleColumn(TColumnEh* c)
{
    // Toggling a column ends any other kind of selection first.
    if (FOwner && FOwner->SelectionKind() != gstColumns) FOwner->ClearAll();
    if (Contains(c)) Remove(c);
    else AddInOrder(c);
    RepaintColumn(c);
    // Both ends of a shift-range start at the toggled column. FShiftChanged is emptied so the next
    // shift-click records its own changes.
    FAnchorColumn = FShiftColumn = c;
    KindFromCount();
    FShiftChanged.clear();
}

void TDBGridEhSelectionCols::SelectColumn(TColumnEh* c, bool keep)
{
    if (FOwner && FOwner->SelectionKind() != gstColumns) FOwner->ClearAll();
    // With keep false, the new column replaces the current set.
    if (!keep) Clear();
    if (!Contains(c)) AddInOrder(c);
    RepaintColumn(c);
    FAnchorColumn = FShiftColumn = c;
    if (FOwner) FOwner->SetSelectionKind(gstColumns);
    FShiftChanged.clear();
}

// Shift-click on column c: the range between the anchor and c takes the anchor's state. Moving
// back toward the anchor undoes only the changes recorded in FShiftChanged. Columns chosen before
// the range began are kept.
void TDBGridEhSelectionCols::ExtendToColumn(TColumnEh* c)
{
    if (FOwner && FOwner->SelectionKind() != gstColumns) FOwner->ClearAll();
    // Without both ends, this acts as a plain select that keeps the current set.
    if (!FAnchorColumn || !FShiftColumn) {
        SelectColumn(c, true);
        return;
    }
    TDBGridColumnsEh* columns = FGrid->Columns();
    int a = FAnchorColumn->Index(), s = FShiftColumn->Index(), target = c->Index();
    // The walk: from, to, direction, the mode it starts in and the index where
    // it switches to extending (-1: none).
    int from = s, to = target, step = target >= s ? 1 : -1;
    bool undo = false;
    int switchAt = -1;
    // Clicking the shift column again while it differs from the anchor only revisits that one
    // column.
    if (target == s && a != s) {
        from = to = target;
    } else if (a < s) {
        // The range had grown right (a < s) and now shrinks left. The walk undoes from s down to
        // target+1, so target stays. Crossing the anchor undoes as far as the anchor, then extends
        // down to target. Example: a=2, s=5, target=0 undoes 5, 4 and 3, then extends 2, 1 and 0.
        if (target < s) {
            undo = true;
            if (target < a) switchAt = a;
            else to = target + 1;
        }
    } else if (a > s) {
        // The mirror case: the range had grown left and now shrinks right.
        if (target > s) {
            undo = true;
            if (target > a) switchAt = a;
            else to = target - 1;
        }
    } else {
        // When the anchor is the shift column, the walk starts at the anchor.
        from = a;
    }
    // When the anchor is selected, the walk adds columns; otherwise it removes them. The anchor's
    // state is read once, before the walk.
    bool anchorSelected = Contains(FAnchorColumn);
    auto recorded = [this](TColumnEh* x) {
        return std::find(FShiftChanged.begin(), FShiftChanged.end(), x) != FShiftChanged.end();
    };
    auto unrecord = [this](TColumnEh* x) {
        FShiftChanged.erase(std::remove(FShiftChanged.begin(), FShiftChanged.end(), x), FShiftChanged.end());
    };
    // An inclusive walk from `from` to `to` in the direction of step. Indexes outside the
    // collection are skipped.
    for (int i = from;; i += step) {
        if (i == switchAt) undo = false;
        if (i >= 0 && i < columns->Count()) {
            TColumnEh* x = columns->Items(i);
            bool selected = Contains(x);
            if (!undo) {
                // Hidden columns are never added by a range.
                if (anchorSelected && !selected && x->Visible()) {
                    AddInOrder(x);
                    RepaintColumn(x);
                    // Each column changed by the current range is recorded once, so shrinking the
                    // range can revert exactly these.
                    if (!recorded(x)) FShiftChanged.push_back(x);
                } else if (!anchorSelected && selected && x != FAnchorColumn) {
                    Remove(x);
                    RepaintColumn(x);
                    if (!recorded(x)) FShiftChanged.push_back(x);
                }
            } else if (anchorSelected && selected && x != FAnchorColumn) {
                // Undo removes a column only if this range added it, but repaints the column in
                // every case.
                if (recorded(x)) {
                    Remove(x);
                    unrecord(x);
                }
                RepaintColumn(x);
            } else if (!anchorSelected && !selected && x->Visible()) {
                if (recorded(x)) {
                    AddInOrder(x);
                    unrecord(x);
                }
                RepaintColumn(x);
            }
        }
        if (i == to) break;
    }
    // The new end of the range; the next shift-click measures from here.
    FShiftColumn = c;
    KindFromCount();
}

void TDBGridEhSelectionCols::PruneAndSort()
{
    // Without a grid every column counts as gone.
    TDBGridColumnsEh* columns = FGrid ? FGrid->Columns() : nullptr;
    auto gone = [columns](TColumnEh* c) {
        if (!columns) return true;
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->Items(i) == c) return false;
        return true;
    };
    // Drops columns no longer in the grid's collection from the list, the recorded changes and
    // both range ends.
    FList.erase(std::remove_if(FList.begin(), FList.end(), gone), FList.end());
    FShiftChanged.erase(std::remove_if(FShiftChanged.begin(), FShiftChanged.end(), gone), FShiftChanged.end());
    if (FAnchorColumn && gone(FAnchorColumn)) FAnchorColumn = nullptr;
    if (FShiftColumn && gone(FShiftColumn)) FShiftColumn = nullptr;
    // stable_sort keeps columns with equal Index in their current order.
    std::stable_sort(FList.begin(), FList.end(), [](TColumnEh* a, TColumnEh* b) { return a->Index() < b->Index(); });
}

void TDBGridEhSelectionCols::Forget(const TColumnEh* c)
{
    // Called when a column goes away, so no dangling pointer stays in any list or range end.
    auto drop = [c](TColumnsEhList& l) { l.erase(std::remove(l.begin(), l.end(), c), l.end()); };
    drop(FList);
    drop(FShiftChanged);
    if (FAnchorColumn == c) FAnchorColumn = nullptr;
    if (FShiftColumn == c) FShiftColumn = nullptr;
}

TGridRect TDBGridEhSelectionCols::ToGridRect() const
{
    if (FList.empty() || !FGrid) return NoCells;
    auto [lo, hi] = std::minmax_element(FList.begin(), FList.end(),
                                        [](TColumnEh* a, TColumnEh* b) { return a->Index() < b->Index(); });
    // From the leftmost to the rightmost selected column, over all rows, 0 to RowCount. Unselected
    // columns in between are included.
    return {FGrid->DataToRawColumn((*lo)->Index()), 0, FGrid->DataToRawColumn((*hi)->Index()), FGrid->RowCount()};
}

// ---- the rectangle -------------------------------------------------------------------------------------

bool TDBGridEhSelectionRect::CanQuery() const { return LinkedDataSet(FGrid) != nullptr; }

void TDBGridEhSelectionRect::CheckQuery(const char* message) const
{
    if (!CanQuery()) throw EInvalidGridOperation(message);
}

void TDBGridEhSelectionRect::ResetCells()
{
    FAnchor = {};
    FShifted = {};
    if (FGrid) FGrid->Invalidate();
}

TBookmarkStr TDBGridEhSelectionRect::TopRow() const
{
    CheckQuery("Error in TDBGridEhSelectionRect.GetBottomRow");
    TDataSet* ds = LinkedDataSet(FGrid);
    // With equal bookmarks the anchor's row is taken, as in BottomRow, so a one-row rectangle
    // gives the same bookmark both ways.
    return ds->CompareBookmarks(FAnchor.Row, FShifted.Row) <= 0 ? FAnchor.Row : FShifted.Row;
}

TBookmarkStr TDBGridEhSelectionRect::BottomRow() const
{
    CheckQuery("Error in TDBGridEhSelectionRect.GetBottomRow");
    TDataSet* ds = LinkedDataSet(FGrid);
    return ds->CompareBookmarks(FAnchor.Row, FShifted.Row) < 0 ? FShifted.Row : FAnchor.Row;
}

int TDBGridEhSelectionRect::LeftColumnIndex() const
{
    CheckQuery("Error in TDBGridEhSelectionRect.GetBottomRow");
    // Columns are data indexes; the smaller end is the left edge.
    return std::min(FAnchor.Col, FShifted.Col);
}

int TDBGridEhSelectionRect::RightColumnIndex() const
{
    CheckQuery("Error in TDBGridEhSelectionRect.GetBottomRow");
    return std::max(FAnchor.Col, FShifted.Col);
}

bool TDBGridEhSelectionRect::CellSelected(int columnIndex, const TBookmarkStr& row) const
{
    CheckQuery("Error in function TDBGridEhSelectionRect.CellSelected");
    TDataSet* ds = LinkedDataSet(FGrid);
    // With no anchor, no cell is selected.
    if (FAnchor.Col < 0 || FAnchor.Row.empty()) return false;
    // The row bounds are inclusive in bookmark order; a row outside them is not selected.
    if (ds->CompareBookmarks(row, TopRow()) < 0 || ds->CompareBookmarks(row, BottomRow()) > 0) return false;
    return columnIndex >= LeftColumnIndex() && columnIndex <= RightColumnIndex();
}

void TDBGridEhSelectionRect::SelectCell(int columnIndex, const TBookmarkStr& row, bool extend)
{
    // Selecting a cell ends any other kind of selection.
    if (FOwner && FOwner->SelectionKind() != gstRectangle) FOwner->ClearAll();
    TDBCell oldAnchor = FAnchor, oldShifted = FShifted;
    // A new anchor is set when there is none or the click does not extend.
    if (FAnchor.Col < 0 || FAnchor.Row.empty() || !extend) FAnchor = {columnIndex, row};
    FShifted = {columnIndex, row};
    // A rectangle of one cell is no selection: the kind returns to gstNon.
    bool single = FAnchor.Col == FShifted.Col && FAnchor.Row == FShifted.Row;
    if (FOwner) {
        if (single) {
            if (FOwner->SelectionKind() == gstRectangle) FOwner->SetSelectionKind(gstNon);
        } else {
            FOwner->SetSelectionKind(gstRectangle);
        }
    }
    if (!FGrid || !FGrid->HandleAllocated()) return;
    // The old box is empty when there was no old anchor. An empty box with the new one makes
    // XorBoxes return the new box whole.
    TRect before = oldAnchor.Col >= 0 && !oldAnchor.Row.empty() ? CellsBox(oldAnchor, oldShifted) : TRect{};
    TRect after = CellsBox(FAnchor, FShifted);
    // Only the parts that differ between the old and new boxes are invalidated; empty parts are
    // skipped.
    for (const TRect& r : XorBoxes(before, after))
        if (!IsRectEmpty(r)) InvalidateRect(FGrid->Handle(), &r, false);
}

// The pixel box of the cells between a and b, limited to the rows now shown.
TRect TDBGridEhSelectionRect::CellsBox(const TDBCell& a, const TDBCell& b) const
{
    TDataSet* ds = LinkedDataSet(FGrid);
    if (!ds || a.Row.empty() || b.Row.empty()) return {};
    int left = std::min(a.Col, b.Col), right = std::max(a.Col, b.Col);
    const TBookmarkStr& top = ds->CompareBookmarks(a.Row, b.Row) <= 0 ? a.Row : b.Row;
    const TBookmarkStr& bottom = ds->CompareBookmarks(a.Row, b.Row) <= 0 ? b.Row : a.Row;
    std::vector<TBookmarkStr> rows;
    int firstRow = -1;
    // Collects the bookmarks of the shown rows and the data-row index of the first one.
    ForEachBufferedRow(FGrid, [&](int i) {
        if (firstRow < 0) firstRow = i;
        rows.push_back(ds->Bookmark());
        return true;
    });
    if (rows.empty()) return {};
    const int count = int(rows.size());
    auto indexOf = [&](const TBookmarkStr& b) {
        for (int i = 0; i < count; ++i)
            if (ds->CompareBookmarks(rows[size_t(i)], b) == 0) return firstRow + i;
        // A bookmark not among the shown rows maps just past the last one.
        return firstRow + count;
    };
    // A top above the window clamps to the first shown row. A bottom below it clamps to one
    // window's height below the first row.
    int topRow = ds->CompareBookmarks(top, rows.front()) < 0 ? firstRow : indexOf(top);
    int bottomRow = ds->CompareBookmarks(bottom, rows.back()) > 0 ? firstRow + FGrid->VisibleDataRowCount()
                                                                  : indexOf(bottom);
    return FGrid->BoxRect(FGrid->DataToRawColumn(left), topRow + FGrid->FirstDataRow(), FGrid->DataToRawColumn(right),
                          bottomRow + FGrid->FirstDataRow());
}

std::array<TRect, 4> TDBGridEhSelectionRect::XorBoxes(const TRect& r1, const TRect& r2)
{
    std::array<TRect, 4> out{};
    TRect x;
    // Rectangles that do not meet differ everywhere, so both are returned whole.
    if (!IntersectRect(x, r1, r2)) {
        out[0] = r1;
        out[1] = r2;
        return out;
    }
    TRect u;
    UnionRect(u, r1, r2);
    auto covered = [&](TPoint p) {
        return DBGridEh::CellInGridRect(p.X, p.Y, r1) || DBGridEh::CellInGridRect(p.X, p.Y, r2);
    };
    // A strip from three points along one side of the union: its corners are
    // the first covered point and the last covered one after it.
    auto strip = [&](TPoint p1, TPoint p2, TPoint p3, TRect& r) {
        if (covered(p1)) {
            TPoint q = covered(p3) ? p3 : p2;
            r = {p1.X, p1.Y, q.X, q.Y};
        } else if (covered(p2)) {
            r = {p2.X, p2.Y, p3.X, p3.Y};
        } else {
            return false;
        }
        return true;
    };
    // Up to four strips around the overlap x within the union u: left, top, right and bottom. Each
    // strip is cut at the overlap's edge. A side where no point is covered gives an empty rect.
    if (strip({u.Left, u.Top}, {u.Left, x.Top}, {u.Left, x.Bottom}, out[0])) out[0].Right = x.Left;
    if (strip({x.Left, u.Top}, {x.Right, u.Top}, {u.Right, u.Top}, out[1])) out[1].Bottom = x.Top;
    if (strip({u.Right, x.Top}, {u.Right, x.Bottom}, {u.Right, u.Bottom}, out[2])) out[2].Left = x.Right;
    if (strip({u.Left, u.Bottom}, {x.Left, u.Bottom}, {x.Right, u.Bottom}, out[3])) out[3].Top = x.Bottom;
    return out;
}

TGridRect TDBGridEhSelectionRect::ToGridRect() const
{
    TDataSet* ds = LinkedDataSet(FGrid);
    if (!ds || FAnchor.Col < 0 || FAnchor.Row.empty()) return NoCells;
    TBookmarkStr top = TopRow(), bottom = BottomRow();
    int first = -1, last = -1;
    ForEachBufferedRow(FGrid, [&](int i) {
        TBookmarkStr b = ds->Bookmark();
        // The first shown row at or after the top and the last at or before the bottom give the
        // visible part of the rectangle.
        if (first < 0 && ds->CompareBookmarks(b, top) >= 0) first = i;
        if (ds->CompareBookmarks(b, bottom) <= 0) last = i;
        return true;
    });
    // A rectangle wholly above or below the window gives NoCells. Above: first is 0 but last stays
    // -1.
    if (first < 0 || last < 0) return NoCells;
    return {FGrid->DataToRawColumn(LeftColumnIndex()), first + FGrid->FirstDataRow(),
            FGrid->DataToRawColumn(RightColumnIndex()), last + FGrid->FirstDataRow()};
}

// ---- the selection ------------------------------------------------------------------------------------

TDBGridEhSelection::TDBGridEhSelection(TCustomDBGridEh* grid)
    : FGrid(grid), FRows(std::make_unique<TBookmarkListEh>(grid)),
      FColumns(std::make_unique<TDBGridEhSelectionCols>(grid, this)),
      FRect(std::make_unique<TDBGridEhSelectionRect>(grid, this))
{
}

TDBGridEhSelection::~TDBGridEhSelection() = default;

void TDBGridEhSelection::SetSelectionKind(TDBGridEhSelectionType k)
{
    if (k == FKind) return;
    FKind = k;
    // Setting the same kind again does nothing. A real change invalidates the editor.
    if (FGrid) FGrid->InvalidateEditor();
}

bool TDBGridEhSelection::IsDataCellSelected(int columnIndex, const TBookmarkStr& row) const
{
    switch (FKind) {
    case gstRecordBookmarks: return FRows->IndexOf(row) >= 0;
    // A column index below 0 lies outside the data columns and is never selected.
    case gstRectangle: return columnIndex >= 0 && FRect->CellSelected(columnIndex, row);
    case gstColumns:
        return columnIndex >= 0 && FGrid && columnIndex < FGrid->Columns()->Count() &&
               FColumns->Contains(FGrid->Columns()->Items(columnIndex));
    case gstAll: return true;
    case gstNon: return false;
    }
    return false;
}

void TDBGridEhSelection::ClearAll()
{
    // Each kind clears its own data. FKind becomes gstNon on both paths, also when clearing
    // throws.
    try {
        switch (FKind) {
        case gstRecordBookmarks: FRows->Clear(); break;
        case gstRectangle: FRect->ResetCells(); break;
        case gstColumns: FColumns->Clear(); break;
        case gstAll:
            if (FGrid) FGrid->Invalidate();
            break;
        case gstNon: break;
        }
    } catch (...) {
        FKind = gstNon;
        throw;
    }
    FKind = gstNon;
    // Once the selection is gone, a grid that always shows its editor shows it again, but only
    // while focused.
    if (FGrid && FGrid->Options().Contains(dgAlwaysShowEditor) && FGrid->HandleAllocated() && FGrid->Focused())
        FGrid->ShowEditor();
}

void TDBGridEhSelection::SelectWholeGrid()
{
    if (FKind == gstAll) return;
    // Whole-grid selection replaces any other kind.
    if (FKind != gstNon) ClearAll();
    FKind = gstAll;
    if (FGrid) FGrid->Invalidate();
}

void TDBGridEhSelection::DropEmptyKind()
{
    // Only marked rows and columns can empty out while their kind stays set. This turns such a
    // kind back into gstNon and repaints.
    if ((FKind == gstRecordBookmarks && FRows->Count() == 0) || (FKind == gstColumns && FColumns->Count() == 0)) {
        FKind = gstNon;
        if (FGrid) FGrid->Invalidate();
    }
}

void TDBGridEhSelection::SetLinkActive(bool)
{
    // The bookmarks belong to the data set that was open: they go.
    if (FRows->Count() > 0) {
        // The bookmark list is emptied directly; ClearAll then resets whatever kind remains.
        FRows->FList.clear();
        FRows->Changed();
    }
    DropEmptyKind();
    ClearAll();
}

TGridRect TDBGridEhSelection::ToGridRect() const
{
    switch (FKind) {
    case gstRecordBookmarks: return FRows->RowsToGridRect();
    case gstRectangle: return FRect->ToGridRect();
    case gstColumns: return FColumns->ToGridRect();
    // The whole grid, 0 to ColCount and RowCount.
    case gstAll: return FGrid ? TGridRect{0, 0, FGrid->ColCount(), FGrid->RowCount()} : NoCells;
    case gstNon: break;
    }
    return NoCells;
}
