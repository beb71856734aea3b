/*
 * Implements a scrolling grid control with fixed leading rows and columns, per-column widths and
 * per-row heights (a negative size hides the cell), a current cell that forms the selection
 * together with an anchor, and an in-place mask editor. Layout is computed on demand: CalcDrawInfo
 * fills one TGridAxisDrawInfo per axis through CalcAxis, and AxisCell, AxisCoord and MaxTopLeft
 * walk that data to map between cell indices and client pixels for painting, hit tests, scrolling
 * and placing the editor. Mouse input runs a state machine in FGridState: MouseDown starts
 * selecting, sizing or moving, MouseMove tracks it, and MouseUp or WMCancelMode ends it. The
 * editor is created in ShowEditor, follows the current cell through UpdateEdit, and writes its
 * text back through UpdateText and SetEditText. TDrawGrid forwards the virtual hooks to event
 * callbacks, and TStringGrid keeps a row-major table of texts and objects that it resizes in
 * SizeChanged and reorders in ColumnMoved and RowMoved.
 */
#include "Grids.h"
#include "Overlay.h"

#include <algorithm>
#include <climits>
#include <cstdint>

QZ_CLASS_IMPL(TCustomGrid, TCustomControl)
QZ_CLASS_IMPL(TDrawGrid, TCustomGrid)
QZ_CLASS_IMPL(TStringGrid, TDrawGrid)
QZ_CLASS_IMPL(TInplaceEdit, TCustomMaskEdit)

namespace {

// ChangeSize rejects counts above this, which also keeps FColCount * 2 in the Tab search of
// KeyDown well inside int range.
constexpr int MaxCells = 10000000;   // rows or columns one grid may have
// A cell (or grid line) is never wider or taller than this: a size from a
// damaged stored layout would otherwise overflow the sums of the cells.
constexpr int MaxCellExtent = 65535;
// CalcSizingState accepts a pointer from two pixels before a cell's end to two pixels past its
// line; with a 1-pixel line after a cell ending at 64, positions 62 to 65 start sizing.
constexpr int SizingZone = 2;        // pixels either side of a line where sizing starts
// Until the pointer has gone this far on either axis, a press on a fixed header stays a click and
// FMoveStarted stays false.
constexpr int MoveThreshold = 3;     // pixels the mouse moves before a row or column moves

// Fills one axis: the fixed cells are summed from 0, then the scrolling cells from `first` until
// the sum passes `extent`. Worked example with one fixed cell and cells 64 wide, a 1-pixel line
// and extent 200: FixedBoundary 65, the next two cells end at 130 and 195 and are fully visible,
// the third would end at 260, so FullVisBoundary is 195, LastFullVisibleCell is first + 1 and
// GridBoundary is 200. GetExtent is kept, so later walks read the grid's current sizes.
void CalcAxis(TGridAxisDrawInfo& a, int fixedCount, int first, int count, int extent, int lineWidth,
              std::function<int(int)> getExtent)
{
    a.EffectiveLineWidth = lineWidth;
    a.FixedCellCount = fixedCount;
    a.FirstGridCell = first;
    a.GridCellCount = count;
    a.GridExtent = extent;
    a.GetExtent = getExtent;
    int pos = 0;
    // The fixed cells are not checked against `extent`, so FixedBoundary can lie beyond the client
    // area when the fixed cells do not fit.
    for (int i = 0; i < fixedCount && i < count; ++i) {
        int e = getExtent(i);
        if (e >= 0) pos += e + lineWidth;
    }
    a.FixedBoundary = pos;
    a.FullVisBoundary = pos;
    // It starts at `first`, so a first scrolling cell that is cut off still counts as one visible
    // cell in VisibleColCount and VisibleRowCount.
    a.LastFullVisibleCell = first;
    for (int i = first; i < count && pos < extent; ++i) {
        int e = getExtent(i);
        if (e < 0) continue;
        pos += e + lineWidth;
        // Only a cell whose line ends inside the client area counts as fully visible; a cut-off
        // last cell still moves `pos`.
        if (pos <= extent) {
            a.FullVisBoundary = pos;
            a.LastFullVisibleCell = i;
        }
    }
    // GridBoundary is where the last drawn cell's line ends, held to the client extent; hit tests
    // treat anything beyond it as outside the grid.
    a.GridBoundary = std::min(pos, extent);
}

// Where a cell starts along an axis, and its extent; false when it does not show.
bool AxisCell(const TGridAxisDrawInfo& a, int index, int& start, int& extent)
{
    // Hidden cells (negative extent) and indices outside the axis do not show.
    if (index < 0 || index >= a.GridCellCount) return false;
    extent = a.GetExtent(index);
    if (extent < 0) return false;
    int pos = 0;
    if (index < a.FixedCellCount) {
        for (int i = 0; i < index; ++i) {
            int e = a.GetExtent(i);
            if (e >= 0) pos += e + a.EffectiveLineWidth;
        }
    } else {
        // Scrolling cells before the top-left cell are scrolled out of view.
        if (index < a.FirstGridCell) return false;
        pos = a.FixedBoundary;
        for (int i = a.FirstGridCell; i < index; ++i) {
            int e = a.GetExtent(i);
            if (e >= 0) pos += e + a.EffectiveLineWidth;
            // The walk stops as soon as the running position leaves the client area, so cells past
            // the visible ones return false.
            if (pos >= a.GridExtent) return false;
        }
    }
    // A cell may be cut off at the end, but its start must lie inside the client area; `extent` is
    // the cell's full size, not its shown part.
    if (pos >= a.GridExtent) return false;
    start = pos;
    return true;
}

// The cell at a position along an axis (its grid line belongs to it); -1 for none.
int AxisCoord(const TGridAxisDrawInfo& a, int pos)
{
    // Each cell owns the range from its start to the end of the line after it; with cells 64 wide
    // and a 1-pixel line, position 64 is still cell 0 and position 65 is cell 1.
    if (pos < 0 || pos >= a.GridBoundary) return -1;
    int p = 0;
    if (pos < a.FixedBoundary) {
        for (int i = 0; i < a.FixedCellCount; ++i) {
            int e = a.GetExtent(i);
            if (e < 0) continue;
            p += e + a.EffectiveLineWidth;
            if (pos < p) return i;
        }
        return -1;
    }
    p = a.FixedBoundary;
    for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
        int e = a.GetExtent(i);
        if (e < 0) continue;
        p += e + a.EffectiveLineWidth;
        if (pos < p) return i;
    }
    return -1;
}

} // namespace

// ---- TCustomGrid ------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner)
{
    // By default the grid has all four kinds of grid lines and range selection.
    FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TControlStyle st = ControlStyle();
    st.Include(csCaptureMouse);
    st.Include(csOpaque);
    st.Include(csDoubleClicks);
    // Clicks are the grid's own: a click ends a selection with the mouse,
    // and a move of the current cell by keys is one too.
    st.Exclude(csClickEvents);
    // The grid captures the mouse while a button is held, paints its whole area itself and gets
    // double clicks.
    SetControlStyle(st);
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    // The width and height lists take the counts and defaults already held by the members; each
    // new entry gets the default size.
    ResizeAxis(FColWidths, FColCount, FDefaultColWidth);
    ResizeAxis(FRowHeights, FRowCount, FDefaultRowHeight);
    // Every column starts as a tab stop.
    FTabStops.assign(size_t(FColCount), true);
    // The view, the current cell and the anchor start at the first scrolling cell, so the
    // selection starts as that one cell.
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FAnchor = FTopLeft;
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid()
{
    // The timer callback captures `this`, so it is stopped before anything else goes.
    StopTimer();
    // Both overlay marks are drawn by inversion, so hiding them inverts them again and leaves the
    // screen as it was.
    ShowSizingLine(false);
    ShowMoveMark(false);
    // The editor goes while the grid it lies in is still whole.
    delete FInplaceEdit;
    FInplaceEdit = nullptr;
}

void TCustomGrid::ResizeAxis(std::vector<int>& sizes, int count, int def)
{
    // New entries get `def`, entries that stay keep their sizes, and shrinking drops the last
    // ones.
    sizes.resize(size_t(count), def);
}

void TCustomGrid::CreateParams(TCreateParams& p)
{
    TCustomControl::CreateParams(p);
    p.Style |= WS_TABSTOP;
    // The scroll bar styles are set only for the bars FScrollBars asks for; UpdateScrollRange
    // later hides a bar that has nothing to scroll.
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) p.Style |= WS_HSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) p.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle) {
        // With Ctl3D the single border is the sunken client edge, otherwise a flat window border.
        if (Ctl3D()) p.ExStyle |= WS_EX_CLIENTEDGE;
        else p.Style |= WS_BORDER;
    }
}

// ---- shape --------------------------------------------------------------------------------

void TCustomGrid::ChangeSize(int cols, int rows)
{
    // Each axis must keep at least one cell, and no more than MaxCells.
    if (cols < 1 || rows < 1 || cols > MaxCells || rows > MaxCells)
        throw EInvalidGridOperation("网格索引超出范围");
    int oldCols = FColCount, oldRows = FRowCount;
    if (cols == oldCols && rows == oldRows) return;
    // Closing the editor first writes its pending text to the cell it was typed into, while that
    // cell still exists.
    HideEditor();
    FColCount = cols;
    FRowCount = rows;
    // The fixed counts shrink to leave at least one scrolling column and row; 3 fixed columns with
    // cols = 2 become 1.
    if (FFixedCols >= cols) FFixedCols = cols - 1;
    if (FFixedRows >= rows) FFixedRows = rows - 1;
    ResizeAxis(FColWidths, cols, FDefaultColWidth);
    ResizeAxis(FRowHeights, rows, FDefaultRowHeight);
    // Added columns are tab stops; removed ones drop their flags.
    FTabStops.resize(size_t(cols), true);
    // The current cell, the anchor and the top-left cell stay inside.
    auto clampCell = [&](TGridCoord& c) {
        // With 3 columns and 1 fixed column, X is held to 1..2; std::max keeps the upper bound
        // from falling below the lower one.
        c.X = std::clamp(c.X, FFixedCols, std::max(FFixedCols, cols - 1));
        c.Y = std::clamp(c.Y, FFixedRows, std::max(FFixedRows, rows - 1));
    };
    clampCell(FCurrent);
    clampCell(FAnchor);
    clampCell(FTopLeft);
    // The hook gets the old counts; TStringGrid resizes its table here, before anything reads the
    // new cells.
    SizeChanged(oldCols, oldRows);
    // Fewer or smaller cells may no longer fill the room from the old top-left cell, so it is
    // pulled back to the furthest allowed.
    TGridCoord m = MaxTopLeft();
    FTopLeft.X = std::min(FTopLeft.X, m.X);
    FTopLeft.Y = std::min(FTopLeft.Y, m.Y);
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetColCount(int v) { ChangeSize(v, FRowCount); }
void TCustomGrid::SetRowCount(int v) { ChangeSize(FColCount, v); }

void TCustomGrid::SetFixedCols(int v)
{
    if (v < 0) throw EInvalidGridOperation("网格索引超出范围");
    // At least one column must stay scrolling.
    if (v >= FColCount) throw EInvalidGridOperation("固定列数必须小于列数");
    if (v == FFixedCols) return;
    // Closing the editor writes its text before the cell may become fixed.
    HideEditor();
    FFixedCols = v;
    // The view, the current cell and the anchor move off the columns that just became fixed, then
    // the view is held within MaxTopLeft.
    FTopLeft.X = std::max(FTopLeft.X, v);
    FCurrent.X = std::max(FCurrent.X, v);
    FAnchor.X = std::max(FAnchor.X, v);
    FTopLeft.X = std::min(FTopLeft.X, MaxTopLeft().X);
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int v)
{
    if (v < 0) throw EInvalidGridOperation("网格索引超出范围");
    // At least one row must stay scrolling.
    if (v >= FRowCount) throw EInvalidGridOperation("固定行数必须小于行数");
    if (v == FFixedRows) return;
    HideEditor();
    FFixedRows = v;
    FTopLeft.Y = std::max(FTopLeft.Y, v);
    FCurrent.Y = std::max(FCurrent.Y, v);
    FAnchor.Y = std::max(FAnchor.Y, v);
    FTopLeft.Y = std::min(FTopLeft.Y, MaxTopLeft().Y);
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int v)
{
    // The default is never negative, so it never hides a column; it replaces every width, hidden
    // columns included.
    FDefaultColWidth = std::clamp(v, 0, MaxCellExtent);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int v)
{
    // The default is never negative and replaces every row height, hidden rows included.
    FDefaultRowHeight = std::clamp(v, 0, MaxCellExtent);
    std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
    RowHeightsChanged();
}

int TCustomGrid::ColWidths(int col) const
{
    // An index outside the grid gets the default width instead of an exception.
    return col >= 0 && col < FColCount ? FColWidths[size_t(col)] : FDefaultColWidth;
}

int TCustomGrid::RowHeights(int row) const
{
    return row >= 0 && row < FRowCount ? FRowHeights[size_t(row)] : FDefaultRowHeight;
}

void TCustomGrid::SetColWidths(int col, int w)
{
    // Writing outside the grid throws, unlike reading.
    if (col < 0 || col >= FColCount) throw EInvalidGridOperation("网格索引超出范围");
    // Any negative width becomes -1, which hides the column; a width of 0 still shows its grid
    // line.
    w = std::clamp(w, -1, MaxCellExtent);
    if (FColWidths[size_t(col)] == w) return;
    FColWidths[size_t(col)] = w;
    ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int row, int h)
{
    if (row < 0 || row >= FRowCount) throw EInvalidGridOperation("网格索引超出范围");
    // Any negative height becomes -1, which hides the row.
    h = std::clamp(h, -1, MaxCellExtent);
    if (FRowHeights[size_t(row)] == h) return;
    FRowHeights[size_t(row)] = h;
    RowHeightsChanged();
}

void TCustomGrid::ColWidthsChanged()
{
    // The scroll range is set first, then the view is pulled back if the columns now leave room to
    // its right, then the editor is placed on the moved cell and everything repaints.
    UpdateScrollRange();
    if (FTopLeft.X > MaxTopLeft().X) MoveTopLeft(MaxTopLeft().X, FTopLeft.Y);
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    // After a height change the view may stand past the furthest allowed top row, so it is pulled
    // back before the editor is placed.
    if (FTopLeft.Y > MaxTopLeft().Y) MoveTopLeft(FTopLeft.X, MaxTopLeft().Y);
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int v)
{
    // The line width is held to 0..MaxCellExtent; 0 removes the lines from every sum of the cells.
    v = std::clamp(v, 0, MaxCellExtent);
    if (v == FGridLineWidth) return;
    FGridLineWidth = v;
    ColWidthsChanged();
}

// A column outside the grid reads as a tab stop.
bool TCustomGrid::TabStops(int col) const { return col >= 0 && col < FColCount ? bool(FTabStops[size_t(col)]) : true; }

void TCustomGrid::SetTabStops(int col, bool v)
{
    if (col < 0 || col >= FColCount) throw EInvalidGridOperation("网格索引超出范围");
    FTabStops[size_t(col)] = v;
}

void TCustomGrid::SetOptions(TGridOptions v)
{
    if (v == FOptions) return;
    // Row selection and an always-open editor exclude each other; row selection wins.
    if (v.Contains(goRowSelect)) v.Exclude(goAlwaysShowEditor);
    FOptions = v;
    // Turning editing off closes the editor, which writes its pending text first.
    if (!v.Contains(goEditing)) HideEditor();
    // Without range selection, or with row selection, the selection collapses to the current cell.
    if (v.Contains(goRowSelect) || !v.Contains(goRangeSelect)) FAnchor = FCurrent;
    // The editor opens at once only when the grid has the focus.
    if (v.Contains(goAlwaysShowEditor) && v.Contains(goEditing) && Focused()) ShowEditor();
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle v)
{
    if (v == FScrollBars) return;
    FScrollBars = v;
    if (HandleAllocated()) {
        // The bars are shown or hidden now and the frame is refreshed so the client area changes
        // size; without a window the styles come later from CreateParams.
        ShowScrollBar(Handle(), SB_HORZ, v == ssHorizontal || v == ssBoth);
        ShowScrollBar(Handle(), SB_VERT, v == ssVertical || v == ssBoth);
        UpdateNonClient();
    }
    UpdateScrollRange();
}

void TCustomGrid::SetFixedColor(TColor v)
{
    FFixedColor = v;
    Invalidate();
}

void TCustomGrid::SetBorderStyle(TBorderStyle v)
{
    if (v == FBorderStyle) return;
    FBorderStyle = v;
    // The border is a window style read only in CreateParams, so a new window is made to apply it.
    if (HandleAllocated()) RecreateWnd();
}

int TCustomGrid::GridWidth() const
{
    // The sum uses 64 bits: 10000000 columns of 65535 pixels would overflow int, so the result is
    // capped at INT_MAX. Each shown column adds the line width here whatever the line options are.
    int64_t w = 0;
    for (int c : FColWidths)
        if (c >= 0) w += c + FGridLineWidth;
    return int(std::min<int64_t>(w, INT_MAX));
}

int TCustomGrid::GridHeight() const
{
    int64_t h = 0;
    for (int r : FRowHeights)
        if (r >= 0) h += r + FGridLineWidth;
    return int(std::min<int64_t>(h, INT_MAX));
}

// ---- layout ---------------------------------------------------------------------------------

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& info) const { CalcDrawInfoXY(info, ClientWidth(), ClientHeight()); }

void TCustomGrid::CalcDrawInfoXY(TGridDrawInfo& info, int w, int h) const
{
    // Either kind of vertical line option gives every column its line width in the layout; with
    // neither, the cells touch.
    bool vLines = FOptions.Contains(goVertLine) || FOptions.Contains(goFixedVertLine);
    bool hLines = FOptions.Contains(goHorzLine) || FOptions.Contains(goFixedHorzLine);
    CalcAxis(info.Horz, FFixedCols, FTopLeft.X, FColCount, w, vLines ? FGridLineWidth : 0,
             [this](int i) { return ColWidths(i); });
    CalcAxis(info.Vert, FFixedRows, FTopLeft.Y, FRowCount, h, hLines ? FGridLineWidth : 0,
             [this](int i) { return RowHeights(i); });
}

void TCustomGrid::CalcFixedInfo(TGridDrawInfo& info) const
{
    // The layout used for sizing hit tests, with the horizontal boundary held to the client width.
    CalcDrawInfoXY(info, ClientWidth(), ClientHeight());
    info.Horz.GridBoundary = std::min(info.Horz.GridBoundary, info.Horz.GridExtent);
}

TRect TCustomGrid::CellRect(int col, int row) const { return BoxRect(col, row, col, row); }

TRect TCustomGrid::BoxRect(int left, int top, int right, int bottom) const
{
    TGridDrawInfo d;
    CalcDrawInfo(d);
    // Either corner order gives the same rectangle.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // The first and last cells of the range that show.
    auto span = [](const TGridAxisDrawInfo& a, int lo, int hi, int& s, int& e) {
        bool any = false;
        for (int i = lo; i <= hi && i < a.GridCellCount; ++i) {
            int start, ext;
            if (!AxisCell(a, i, start, ext)) continue;
            if (!any) s = start;
            // The end excludes the line after the cell and is held to the client extent.
            e = std::min(start + ext, a.GridExtent);
            any = true;
        }
        return any;
    };
    int l = 0, r = 0, t = 0, b = 0;
    // Nothing of the range showing on either axis gives an empty rectangle; negative starts begin
    // at index 0.
    if (!span(d.Horz, std::max(0, left), right, l, r) || !span(d.Vert, std::max(0, top), bottom, t, b)) return TRect();
    return Rect(l, t, r, b);
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    TGridDrawInfo d;
    CalcDrawInfo(d);
    TGridCoord c{AxisCoord(d.Horz, x), AxisCoord(d.Vert, y)};
    // Both axes must hit a cell, or the result is (-1, -1) for both.
    if (c.X < 0 || c.Y < 0) c = {-1, -1};
    return c;
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

int TCustomGrid::VisibleColCount() const
{
    TGridDrawInfo d;
    CalcDrawInfo(d);
    // Counts from the top-left cell to the last fully visible one, hidden cells between them
    // included; never below 0.
    return std::max(0, d.Horz.LastFullVisibleCell - FTopLeft.X + 1);
}

int TCustomGrid::VisibleRowCount() const
{
    TGridDrawInfo d;
    CalcDrawInfo(d);
    return std::max(0, d.Vert.LastFullVisibleCell - FTopLeft.Y + 1);
}

// The furthest the top-left cell may go: the last cells then fill the room.
TGridCoord TCustomGrid::MaxTopLeft() const
{
    TGridDrawInfo d;
    CalcDrawInfo(d);
    auto axis = [](const TGridAxisDrawInfo& a, int fixed, int count) {
        // Walks back from the last cell while the cells from i on still fit in the room after the
        // fixed cells. With room 135, ten cells 64 wide, a 1-pixel line and one fixed cell: cell 9
        // uses 65, adding cell 8 gives 130, which fits, so i becomes 8; adding cell 7 would give
        // 195, so the walk stops and cells 8 and 9 fill 130 pixels.
        int64_t room = a.GridExtent - a.FixedBoundary, used = 0;
        int i = count - 1;
        while (i > fixed) {
            int e = a.GetExtent(i);
            // Hidden cells add nothing, so the walk passes over them.
            int add = e >= 0 ? e + a.EffectiveLineWidth : 0;
            int prev = a.GetExtent(i - 1);
            int addPrev = prev >= 0 ? prev + a.EffectiveLineWidth : 0;
            used += add;
            // When the fixed cells leave no room, the room is negative and the top-left cell may
            // go as far as the last cell.
            if (used + addPrev > room) break;
            --i;
        }
        return std::max(fixed, i);
    };
    return {axis(d.Horz, FFixedCols, FColCount), axis(d.Vert, FFixedRows, FRowCount)};
}

void TCustomGrid::SetLeftCol(int v) { MoveTopLeft(v, FTopLeft.Y); }
void TCustomGrid::SetTopRow(int v) { MoveTopLeft(FTopLeft.X, v); }

void TCustomGrid::MoveTopLeft(int left, int top)
{
    // The wanted cell is held between the first scrolling cell and the furthest allowed one.
    TGridCoord m = MaxTopLeft();
    left = std::clamp(left, FFixedCols, std::max(FFixedCols, m.X));
    top = std::clamp(top, FFixedRows, std::max(FFixedRows, m.Y));
    // Nothing happens when the view does not move, so TopLeftChanged runs only on a real scroll.
    if (left == FTopLeft.X && top == FTopLeft.Y) return;
    FTopLeft = {left, top};
    // The thumb follows first, then the repaint, then the editor is placed at its cell's new spot,
    // and the hook runs last.
    UpdateScrollPos();
    Invalidate();
    UpdateEdit();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {}

void TCustomGrid::ClampInView(TGridCoord c)
{
    // Fixed cells always show, so there is nothing to scroll to.
    if (c.X < FFixedCols || c.Y < FFixedRows) return;
    TGridDrawInfo d;
    CalcDrawInfo(d);
    int left = FTopLeft.X, top = FTopLeft.Y;
    // A cell before the first shown one becomes the first; a fully visible cell leaves the view as
    // it is.
    auto fit = [](const TGridAxisDrawInfo& a, int cell, int first) {
        if (cell < first) return cell;
        if (cell <= a.LastFullVisibleCell) return first;
        // The first cell from which `cell` still fits whole.
        int64_t room = a.GridExtent - a.FixedBoundary, used = 0;
        int i = cell;
        for (; i >= a.FixedCellCount; --i) {
            int e = a.GetExtent(i);
            used += e >= 0 ? e + a.EffectiveLineWidth : 0;
            if (used > room) break;
        }
        // The view only moves forward here, never back past its current first cell.
        return std::max(std::min(i + 1, cell), first);
    };
    left = fit(d.Horz, c.X, left);
    top = fit(d.Vert, c.Y, top);
    MoveTopLeft(left, top);
}

void TCustomGrid::UpdateScrollRange()
{
    // Without a window there is no scroll bar to set yet.
    if (!HandleAllocated()) return;
    TGridCoord m = MaxTopLeft();
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        // The range counts cells from the first scrolling one: 0 up to the furthest top-left cell
        // less the fixed cells, without redrawing the bar here.
        SetScrollRange(Handle(), SB_HORZ, 0, std::max(0, m.X - FFixedCols), 0);
        // A bar is hidden when the cells already fit and there is nothing to scroll.
        ShowScrollBar(Handle(), SB_HORZ, m.X > FFixedCols);
    }
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        SetScrollRange(Handle(), SB_VERT, 0, std::max(0, m.Y - FFixedRows), 0);
        ShowScrollBar(Handle(), SB_VERT, m.Y > FFixedRows);
    }
    UpdateScrollPos();
}

void TCustomGrid::UpdateScrollPos()
{
    if (!HandleAllocated()) return;
    // The thumb position is the top-left cell counted from the first scrolling cell, matching the
    // range set in UpdateScrollRange.
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) SetScrollPos(Handle(), SB_HORZ, FTopLeft.X - FFixedCols, 1);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) SetScrollPos(Handle(), SB_VERT, FTopLeft.Y - FFixedRows, 1);
}

void TCustomGrid::Resize()
{
    TCustomControl::Resize();
    // A larger client area may leave room past the last cells, so the view is pulled back to the
    // furthest allowed top-left cell.
    UpdateScrollRange();
    TGridCoord m = MaxTopLeft();
    if (FTopLeft.X > m.X || FTopLeft.Y > m.Y) MoveTopLeft(std::min(FTopLeft.X, m.X), std::min(FTopLeft.Y, m.Y));
    UpdateEdit();
}

// The scroll bars move the top-left cell by cells.
static int ScrollTarget(int code, int first, int fixed, int page, int maxFirst, int thumb, bool track)
{
    // The result is not clamped; MoveTopLeft holds it inside. A page is the count of fully visible
    // cells, at least 1.
    switch (code) {
    case SB_LINEUP: return first - 1;
    case SB_LINEDOWN: return first + 1;
    case SB_PAGEUP: return first - std::max(1, page);
    case SB_PAGEDOWN: return first + std::max(1, page);
    // The thumb counts from the first scrolling cell: with one fixed row, thumb 4 means top row 5.
    case SB_THUMBPOSITION: return fixed + thumb;
    // Without goThumbTracking the view stays put while the thumb is dragged and moves when it is
    // let go.
    case SB_THUMBTRACK: return track ? fixed + thumb : first;
    case SB_TOP: return fixed;
    case SB_BOTTOM: return maxFirst;
    default: return first;
    }
}

void TCustomGrid::ScrollMessage(TMessage& m, int bar)
{
    // The thumb in WParam has only 16 bits, so the scroll bar's own 32-bit track position replaces
    // it when available.
    int code = LOWORD(m.WParam), thumb = int16_t(HIWORD(m.WParam));
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(Handle(), bar, &si)) thumb = si.nTrackPos;
    }
    bool horz = bar == SB_HORZ;
    // The page size for SB_PAGEUP and SB_PAGEDOWN is the count of cells now fully visible on that
    // axis.
    int to = ScrollTarget(code, horz ? FTopLeft.X : FTopLeft.Y, horz ? FFixedCols : FFixedRows,
                          horz ? VisibleColCount() : VisibleRowCount(), horz ? MaxTopLeft().X : MaxTopLeft().Y,
                          thumb, FOptions.Contains(goThumbTracking));
    if (horz) MoveTopLeft(to, FTopLeft.Y);
    else MoveTopLeft(FTopLeft.X, to);
    m.Result = 0;
}

void TCustomGrid::WMHScroll(TMessage& m) { ScrollMessage(m, SB_HORZ); }
void TCustomGrid::WMVScroll(TMessage& m) { ScrollMessage(m, SB_VERT); }

// ---- the current cell and the selection --------------------------------------------------

TGridRect TCustomGrid::Selection() const
{
    // The anchor and current cell may lie in either order; the rectangle is their normalized span.
    TGridRect r = Rect(std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y),
                       std::max(FAnchor.X, FCurrent.X), std::max(FAnchor.Y, FCurrent.Y));
    if (FOptions.Contains(goRowSelect)) {
        // With row selection the selection spans every scrolling column.
        r.Left = FFixedCols;
        r.Right = FColCount - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect& r)
{
    TGridRect old = Selection();
    auto inside = [&](int c, int lo, int hi) { return std::clamp(c, lo, std::max(lo, hi)); };
    // Left and Top give the anchor, Right and Bottom the current cell, each held to the scrolling
    // cells; SelectCell is not asked and Click does not run.
    FAnchor = {inside(r.Left, FFixedCols, FColCount - 1), inside(r.Top, FFixedRows, FRowCount - 1)};
    FCurrent = {inside(r.Right, FFixedCols, FColCount - 1), inside(r.Bottom, FFixedRows, FRowCount - 1)};
    // Without range or row selection the selection collapses to the new current cell.
    if (!FOptions.Contains(goRangeSelect) && !FOptions.Contains(goRowSelect)) FAnchor = FCurrent;
    ClampInView(FCurrent);
    SelectionMoved(old);
}

void TCustomGrid::SelectionMoved(const TGridRect& old)
{
    if (!HandleAllocated()) return;
    // The old and the new selection repaint, each grown by a pixel on every side.
    TRect a = CellRangeRect(old), b = CellRangeRect(Selection());
    // The focus frame of a whole row reaches into the cells' lines.
    InvalidateRect(Rect(a.Left - 1, a.Top - 1, a.Right + 1, a.Bottom + 1));
    InvalidateRect(Rect(b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1));
}

void TCustomGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    // Indices outside the grid throw, while fixed cells are silently refused.
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        throw EInvalidGridOperation("网格索引超出范围");
    if (col < FFixedCols || row < FFixedRows) return;
    // The cell may veto the move through SelectCell.
    if (!SelectCell(col, row)) return;
    TGridRect old = Selection();
    bool moved = col != FCurrent.X || row != FCurrent.Y;
    // The editor's pending text goes to its own cell before the current cell changes and
    // UpdateEdit loads the new one.
    if (moved && FEditorMode) UpdateText();
    FCurrent = {col, row};
    // Without range selection the anchor always follows the current cell.
    if (moveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
    // With row selection the selection is the current row alone.
    if (FOptions.Contains(goRowSelect)) FAnchor.Y = FCurrent.Y;
    if (show) ClampInView(FCurrent);
    SelectionMoved(old);
    if (moved) {
        // An always-open editor moves to the new cell and reloads; any other open editor closes,
        // writing its text.
        if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing)) UpdateEdit();
        else HideEditor();
    }
}

void TCustomGrid::MoveAnchor(TGridCoord c)
{
    // Extends the selection: the anchor stays, the current cell moves.
    if (!FOptions.Contains(goRangeSelect)) {
        // Without range selection extending is just a move that also moves the anchor.
        MoveCurrent(c.X, c.Y, true, true);
        return;
    }
    MoveCurrent(c.X, c.Y, false, true);
}

void TCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show)
{
    TGridCoord before = FCurrent;
    MoveCurrent(col, row, moveAnchor, show);
    // Click runs only when the current cell really changed, which stands for the click events the
    // constructor turns off.
    if (!(FCurrent == before)) Click();
}

void TCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    MoveColRow(col, row, moveAnchor, true);
    // An open editor follows the current cell even where MoveCurrent left it in place.
    UpdateEdit();
}

void TCustomGrid::SetCol(int v)
{
    // Setting the column it already has does nothing; otherwise the selection collapses to the new
    // cell.
    if (v == FCurrent.X) return;
    FocusCell(v, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int v)
{
    // Setting the current row again does nothing; otherwise the anchor moves too.
    if (v == FCurrent.Y) return;
    FocusCell(FCurrent.X, v, true);
}

// ---- repainting ---------------------------------------------------------------------------

TRect TCustomGrid::ShownRect(const TRect& r) const
{
    // Layout is always computed left to right and only mirrored when shown: with client width 300,
    // 10..74 shows as 226..290.
    if (!UseRightToLeftAlignment()) return r;
    int w = ClientWidth();
    return TRect{w - r.Right, r.Top, w - r.Left, r.Bottom};
}

// Every repaint request is mirrored first under right-to-left, so callers pass layout coordinates.
void TCustomGrid::InvalidateRect(const TRect& r) { TCustomControl::InvalidateRect(ShownRect(r)); }

TPoint TCustomGrid::LayoutPoint(TPoint p) const
{
    // With client width 300, pixel 0 maps to 299 and 299 to 0.
    if (UseRightToLeftAlignment()) p.X = ClientWidth() - 1 - p.X;
    return p;
}

int TCustomGrid::ShownLineX(int x, int width) const
{
    if (!UseRightToLeftAlignment()) return x;
    // A thin line mirrors as a pixel and a wider one as an edge: with client width 300, a 1-pixel
    // line at 64 shows at 235, a 2-pixel mark at 64 at 236.
    return width <= 1 ? ClientWidth() - 1 - x : ClientWidth() - x;
}

void TCustomGrid::WndProc(TMessage& m)
{
    // Mouse positions are mirrored before any handler sees them, so the mouse code works in layout
    // coordinates; the wheel is left alone since its position is in screen coordinates.
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MBUTTONDBLCLK && m.Msg != WM_MOUSEWHEEL && UseRightToLeftAlignment()) {
        TPoint p = LayoutPoint(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
        m.LParam = MAKELPARAM(p.X, p.Y);
    }
    TCustomControl::WndProc(m);
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    if (HandleAllocated()) InvalidateRect(CellRect(col, row));
}

void TCustomGrid::InvalidateCol(int col)
{
    // Covers the column's shown part, fixed rows included; BoxRect drops the rows that do not
    // show.
    if (HandleAllocated()) InvalidateRect(BoxRect(col, 0, col, FRowCount - 1));
}

void TCustomGrid::InvalidateRow(int row)
{
    // Covers the row's shown part across all columns, the fixed ones included.
    if (HandleAllocated()) InvalidateRect(BoxRect(0, row, FColCount - 1, row));
}

void TCustomGrid::Paint()
{
    TCanvas* c = Canvas();
    TGridDrawInfo d;
    CalcDrawInfo(d);
    int lw = FGridLineWidth;
    bool focused = Focused();
    TGridRect sel = Selection();
    std::vector<int> cols, rows;
    // Fixed columns are visited first, then the scrolling ones from the top-left cell until a
    // shown-size column no longer shows; hidden columns are passed over.
    for (int i = 0; i < FFixedCols; ++i) cols.push_back(i);
    for (int i = FTopLeft.X; i < FColCount; ++i) {
        int s, e;
        if (AxisCell(d.Horz, i, s, e)) cols.push_back(i);
        else if (ColWidths(i) >= 0) break;
    }
    for (int i = 0; i < FFixedRows; ++i) rows.push_back(i);
    for (int i = FTopLeft.Y; i < FRowCount; ++i) {
        int s, e;
        if (AxisCell(d.Vert, i, s, e)) rows.push_back(i);
        else if (RowHeights(i) >= 0) break;
    }
    // While the editor is open the current cell gets no focus frame of its own.
    bool editorShows = FEditorMode;
    for (int r : rows)
        for (int col : cols) {
            TRect rect = CellRect(col, r);
            // An empty rect is skipped unless the column or row is zero wide, so DrawCell still
            // runs for zero-size cells.
            if (IsRectEmpty(rect) && (ColWidths(col) != 0 && RowHeights(r) != 0)) continue;
            bool fixed = col < FFixedCols || r < FFixedRows;
            TGridDrawState st;
            if (fixed) st.Include(gdFixed);
            bool isCurrent = col == FCurrent.X && r == FCurrent.Y;
            if (isCurrent && focused) st.Include(gdFocused);
            bool inSel = !fixed && col >= sel.Left && col <= sel.Right && r >= sel.Top && r <= sel.Bottom;
            // Selected cells get gdSelected; the current cell is left plain while the grid is
            // focused, unless goDrawFocusSelected or row selection asks for it.
            if (inSel && (!isCurrent || FOptions.Contains(goDrawFocusSelected) || FOptions.Contains(goRowSelect) ||
                          !focused))
                st.Include(gdSelected);
            if (inSel && isCurrent && focused && !FOptions.Contains(goDrawFocusSelected) &&
                !FOptions.Contains(goRowSelect))
                st.Exclude(gdSelected);
            // Font and brush are reset for each cell, so changes made in one DrawCell do not carry
            // into the next.
            c->Font()->Assign(Font());
            c->Brush()->SetStyle(bsSolid);
            // With default drawing the background is filled before DrawCell, which draws on top;
            // without it DrawCell paints everything.
            if (FDefaultDrawing) {
                if (fixed) c->Brush()->SetColor(FFixedColor);
                else if (st.Contains(gdSelected)) {
                    c->Brush()->SetColor(clHighlight);
                    c->Font()->SetColor(clHighlightText);
                } else {
                    c->Brush()->SetColor(Color());
                }
                c->FillRect(rect);
            }
            DrawCell(col, r, rect, st);
            // Fixed cells get a raised edge when Ctl3D and any fixed line option is on.
            if (FDefaultDrawing && fixed && Ctl3D() &&
                (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goFixedHorzLine))) {
                TRect e = rect;
                DrawEdge(c->Handle(), e, BDR_RAISEDINNER, BF_RECT);
            }
            // The dotted focus frame marks the current cell unless the editor is open or row
            // selection draws its own frame across the row below.
            if (FDefaultDrawing && isCurrent && focused && !fixed && !editorShows &&
                !FOptions.Contains(goRowSelect)) {
                c->Brush()->SetColor(Color());
                c->DrawFocusRect(rect);
            }
        }
    // Grid lines: black between fixed cells, grey between the others.
    if (lw > 0) {
        c->Brush()->SetStyle(bsSolid);
        // The lines run only as far as the drawn cells reach.
        int right = d.Horz.GridBoundary, bottom = d.Vert.GridBoundary;
        for (int col : cols) {
            int s, e;
            // The line sits right after each cell's end; a cell reaching the client edge gets
            // none.
            if (!AxisCell(d.Horz, col, s, e) || s + e >= d.Horz.GridExtent) continue;
            bool fixedCol = col < FFixedCols;
            bool fixedLine = fixedCol ? FOptions.Contains(goFixedVertLine) : false;
            bool normalLine = !fixedCol && FOptions.Contains(goVertLine);
            // A fixed column's line is black over the full height.
            if (fixedCol && fixedLine) {
                c->Brush()->SetColor(clBlack);
                c->FillRect(Rect(s + e, 0, s + e + lw, bottom));
            } else if (!fixedCol) {
                // A scrolling column's line is black across the fixed rows and silver below them.
                if (FOptions.Contains(goFixedVertLine) && d.Vert.FixedBoundary > 0) {
                    c->Brush()->SetColor(clBlack);
                    c->FillRect(Rect(s + e, 0, s + e + lw, d.Vert.FixedBoundary));
                }
                if (normalLine) {
                    c->Brush()->SetColor(clSilver);
                    c->FillRect(Rect(s + e, d.Vert.FixedBoundary, s + e + lw, bottom));
                }
            }
        }
        for (int r : rows) {
            int s, e;
            // Row lines follow the same plan as column lines, turned on their side.
            if (!AxisCell(d.Vert, r, s, e) || s + e >= d.Vert.GridExtent) continue;
            bool fixedRow = r < FFixedRows;
            if (fixedRow && FOptions.Contains(goFixedHorzLine)) {
                c->Brush()->SetColor(clBlack);
                c->FillRect(Rect(0, s + e, right, s + e + lw));
            } else if (!fixedRow) {
                if (FOptions.Contains(goFixedHorzLine) && d.Horz.FixedBoundary > 0) {
                    c->Brush()->SetColor(clBlack);
                    c->FillRect(Rect(0, s + e, d.Horz.FixedBoundary, s + e + lw));
                }
                if (FOptions.Contains(goHorzLine)) {
                    c->Brush()->SetColor(clSilver);
                    c->FillRect(Rect(d.Horz.FixedBoundary, s + e, right, s + e + lw));
                }
            }
        }
    }
    // What lies beyond the last cells.
    c->Brush()->SetColor(Color());
    TRect client = ClientRect();
    // Right of the last cell the background is filled over the full height.
    if (d.Horz.GridBoundary < client.Right) c->FillRect(Rect(d.Horz.GridBoundary, 0, client.Right, client.Bottom));
    // Below the last row the fill stops at the grid's right boundary, so it does not paint over
    // the strip filled just before.
    if (d.Vert.GridBoundary < client.Bottom) c->FillRect(Rect(0, d.Vert.GridBoundary, d.Horz.GridBoundary, client.Bottom));
    // With row selection one focus frame spans the current row's shown scrolling cells.
    if (FDefaultDrawing && focused && FOptions.Contains(goRowSelect)) {
        TRect r = BoxRect(FFixedCols, FCurrent.Y, FColCount - 1, FCurrent.Y);
        if (!IsRectEmpty(r)) {
            c->Brush()->SetColor(clHighlight);
            c->Font()->SetColor(clHighlightText);
            c->DrawFocusRect(r);
        }
    }
}

// ---- keys -----------------------------------------------------------------------------------

void TCustomGrid::WMGetDlgCode(TMessage& m)
{
    // Arrow keys always stay in the grid; with row selection it takes neither tabs nor characters.
    m.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goRowSelect)) return;
    // Tab moves between the cells; Ctrl+Tab leaves the grid.
    if (FOptions.Contains(goTabs) && GetKeyState(VK_CONTROL) >= 0) m.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing)) m.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::KeyDown(WORD& key, TShiftState shift)
{
    // The base handler runs first and may clear the key through OnKeyDown.
    TCustomControl::KeyDown(key, shift);
    if (key == 0) return;
    // A key the grid refuses is swallowed.
    if (!CanGridAcceptKey(key, shift)) {
        key = 0;
        return;
    }
    bool ctrl = shift.Contains(ssCtrl);
    bool rowSelect = FOptions.Contains(goRowSelect);
    TGridCoord to = FCurrent;
    // A page is the count of fully visible rows, at least 1.
    int pageRows = std::max(1, VisibleRowCount());
    switch (key) {
    // Ctrl with an arrow scrolls the view by one cell without moving the current cell.
    case VK_UP: if (ctrl) { MoveTopLeft(FTopLeft.X, FTopLeft.Y - 1); return; } --to.Y; break;
    case VK_DOWN: if (ctrl) { MoveTopLeft(FTopLeft.X, FTopLeft.Y + 1); return; } ++to.Y; break;
    case VK_LEFT:
        // With row selection Left and Right only scroll.
        if (rowSelect || ctrl) { MoveTopLeft(FTopLeft.X - 1, FTopLeft.Y); return; }
        --to.X;
        break;
    case VK_RIGHT:
        if (rowSelect || ctrl) { MoveTopLeft(FTopLeft.X + 1, FTopLeft.Y); return; }
        ++to.X;
        break;
    case VK_PRIOR:
        // Ctrl+PageUp goes to the top visible row; Ctrl+PageDown to the last row of the page, so
        // with the view at row 5 and 10 rows visible, row 14.
        if (ctrl) to.Y = FTopLeft.Y;
        else {
            to.Y -= pageRows;
            // PageUp moves both the current row and the view by a page.
            MoveTopLeft(FTopLeft.X, FTopLeft.Y - pageRows);
        }
        break;
    case VK_NEXT:
        if (ctrl) to.Y = FTopLeft.Y + pageRows - 1;
        else {
            to.Y += pageRows;
            MoveTopLeft(FTopLeft.X, FTopLeft.Y + pageRows);
        }
        break;
    case VK_HOME:
        if (ctrl) to.Y = FFixedRows;
        // Home and End move to the first or last column; with Ctrl also to the first or last row,
        // and with row selection only with Ctrl.
        if (ctrl || !rowSelect) to.X = FFixedCols;
        break;
    case VK_END:
        if (ctrl) to.Y = FRowCount - 1;
        if (ctrl || !rowSelect) to.X = FColCount - 1;
        break;
    case VK_TAB: {
        if (ctrl || !FOptions.Contains(goTabs) || rowSelect) return;
        // The next (Shift: previous) column that takes the tab, row by row.
        bool back = shift.Contains(ssShift);
        TGridCoord c = FCurrent;
        // The guard of two passes over the columns stops the search when no column takes the tab.
        for (int guard = 0; guard < FColCount * 2; ++guard) {
            c.X += back ? -1 : 1;
            if (c.X >= FColCount) {
                // Tab past the last cell and Shift+Tab before the first one leave the current cell
                // where it is.
                if (c.Y + 1 >= FRowCount) return;
                c.X = FFixedCols;
                ++c.Y;
            } else if (c.X < FFixedCols) {
                if (c.Y - 1 < FFixedRows) return;
                c.X = FColCount - 1;
                --c.Y;
            }
            if (TabStops(c.X)) break;
        }
        to = c;
        // Shift chooses the direction here, so it must not also extend the selection below; the
        // key is consumed.
        shift.Exclude(ssShift);
        key = 0;
        break;
    }
    case VK_F2:
        SetEditorMode(true);
        return;
    default: return;
    }
    // Every move is held to the scrolling cells, so running past an edge stops there.
    to.X = std::clamp(to.X, FFixedCols, FColCount - 1);
    to.Y = std::clamp(to.Y, FFixedRows, FRowCount - 1);
    if (to == FCurrent) return;
    // Shift extends only with range selection and without row selection.
    bool extend = shift.Contains(ssShift) && FOptions.Contains(goRangeSelect) && !rowSelect;
    FocusCell(to.X, to.Y, !extend);
}

void TCustomGrid::KeyPress(char& key)
{
    TCustomControl::KeyPress(key);
    if (key == 0) return;
    // Enter with the editor open writes its text to the cell; the editor stays open.
    if (key == 13 && FEditorMode) {
        UpdateText();
        key = 0;
    }
}

// ---- the mouse -----------------------------------------------------------------------------

void TCustomGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs,
                                  const TGridDrawInfo& d)
{
    // Nothing is sizing unless a line is found below.
    state = gsNormal;
    index = -1;
    auto lineAt = [](const TGridAxisDrawInfo& a, int pos, int& idx, int& line) {
        // Fixed cells and the scrolling ones shown, each line where it lies.
        auto test = [&](int i, int start) {
            // Hidden cells have no line to drag.
            int e = a.GetExtent(i);
            if (e < 0) return false;
            int l = start + e;
            // Zones of narrow cells may overlap; the first cell in walking order wins.
            if (pos >= l - SizingZone && pos <= l + a.EffectiveLineWidth + SizingZone - 1) {
                idx = i;
                line = l;
                return true;
            }
            return false;
        };
        int p = 0;
        for (int i = 0; i < a.FixedCellCount; ++i) {
            if (test(i, p)) return true;
            int e = a.GetExtent(i);
            if (e >= 0) p += e + a.EffectiveLineWidth;
        }
        for (int i = a.FirstGridCell; i < a.GridCellCount && p < a.GridExtent; ++i) {
            if (test(i, p)) return true;
            int e = a.GetExtent(i);
            if (e >= 0) p += e + a.EffectiveLineWidth;
        }
        return false;
    };
    int idx, line;
    // Columns size only from the fixed rows' band and rows only from the fixed columns' band; in
    // the corner a column line wins.
    if (FOptions.Contains(goColSizing) && y >= 0 && y < d.Vert.FixedBoundary && lineAt(d.Horz, x, idx, line)) {
        state = gsColSizing;
        index = idx;
        sizingPos = line;
        // The offset keeps the grab point: a line at 64 grabbed at 63 gives 1, so with the pointer
        // at 100 the line is at 101.
        sizingOfs = line - x;
    } else if (FOptions.Contains(goRowSizing) && x >= 0 && x < d.Horz.FixedBoundary &&
               lineAt(d.Vert, y, idx, line)) {
        state = gsRowSizing;
        index = idx;
        sizingPos = line;
        sizingOfs = line - y;
    }
}

bool TCustomGrid::Sizing(int x, int y) const
{
    TGridDrawInfo d;
    CalcFixedInfo(d);
    TGridState st;
    int idx, pos, ofs;
    // CalcSizingState only fills its outputs here, so calling it from this const method leaves the
    // grid as it was.
    const_cast<TCustomGrid*>(this)->CalcSizingState(x, y, st, idx, pos, ofs, d);
    return st == gsColSizing || st == gsRowSizing;
}

// The sizing line and the moving mark show on the screen overlay, inverted,
// as lines drawn on the screen would.
void TCustomGrid::ShowSizingLine(bool show)
{
    // Inversion toggles, so a second show or hide would undo the first; the state flag keeps them
    // paired.
    if (show == FSizingLineShown) return;
    if (show) {
        TRect c = ClientRect();
        TPoint a, b;
        if (FGridState == gsColSizing) {
            // The edge being dragged, where it shows.
            int x = ShownLineX(FSizingPos, std::max(1, FGridLineWidth));
            a = ClientToScreen(Point(x, 0));
            b = ClientToScreen(Point(x, c.Bottom));
        } else {
            a = ClientToScreen(Point(0, FSizingPos));
            b = ClientToScreen(Point(c.Right, FSizingPos));
        }
        FSizingLine = Rect(a.X, a.Y, b.X, b.Y);
    }
    ScreenOverlay()->InvertLine(Point(FSizingLine.Left, FSizingLine.Top), Point(FSizingLine.Right, FSizingLine.Bottom),
                                std::max(1, FGridLineWidth));
    FSizingLineShown = show;
}

void TCustomGrid::ShowMoveMark(bool show)
{
    if (show == FMoveMarkShown) return;
    if (show) {
        TGridDrawInfo d;
        CalcDrawInfo(d);
        bool cols = FGridState == gsColMoving;
        const TGridAxisDrawInfo& a = cols ? d.Horz : d.Vert;
        int s = 0, e = 0;
        // When the target cell does not show, no mark is drawn and the shown flag stays false.
        if (!AxisCell(a, FMovePos, s, e)) return;
        // The mark lies on the edge the row or column would land beside.
        int at = FMovePos > FMoveIndex ? s + e : s;
        if (cols) at = ShownLineX(at, 2);
        TRect c = ClientRect();
        TPoint p1 = cols ? ClientToScreen(Point(at, 0)) : ClientToScreen(Point(0, at));
        TPoint p2 = cols ? ClientToScreen(Point(at, c.Bottom)) : ClientToScreen(Point(c.Right, at));
        FMoveMark = Rect(p1.X, p1.Y, p2.X, p2.Y);
    }
    ScreenOverlay()->InvertLine(Point(FMoveMark.Left, FMoveMark.Top), Point(FMoveMark.Right, FMoveMark.Bottom), 2);
    FMoveMarkShown = show;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A click gives the grid the focus first.
    if (!Focused() && CanFocus()) SetFocus();
    if (button != mbLeft) {
        TCustomControl::MouseDown(button, shift, x, y);
        return;
    }
    // A double click runs DblClick and does not start a selection or drag.
    if (shift.Contains(ssDouble)) {
        DblClick();
        TCustomControl::MouseDown(button, shift, x, y);
        return;
    }
    FLastMouse = Point(x, y);
    TGridDrawInfo d;
    // Sizing is tested first, so a click near a header line sizes instead of selecting.
    CalcFixedInfo(d);
    TGridState st;
    int idx, pos, ofs;
    CalcSizingState(x, y, st, idx, pos, ofs, d);
    if (st != gsNormal) {
        // The editor closes, writing its text, before its cell changes size.
        HideEditor();
        FGridState = st;
        FSizingIndex = idx;
        FSizingPos = pos;
        FSizingOfs = ofs;
        ShowSizingLine(true);
        TCustomControl::MouseDown(button, shift, x, y);
        return;
    }
    TGridCoord cell = MouseCoord(x, y);
    if (cell.X >= 0 && cell.Y >= 0) {
        // Dragging a scrolling column's fixed header moves columns; a fixed column's cell in a
        // scrolling row moves rows.
        if (cell.Y < FFixedRows && cell.X >= FFixedCols && FOptions.Contains(goColMoving)) {
            HideEditor();
            FGridState = gsColMoving;
            FMoveIndex = FMovePos = cell.X;
            FMoveStart = Point(x, y);
            FMoveStarted = false;
        } else if (cell.X < FFixedCols && cell.Y >= FFixedRows && FOptions.Contains(goRowMoving)) {
            HideEditor();
            FGridState = gsRowMoving;
            FMoveIndex = FMovePos = cell.Y;
            FMoveStart = Point(x, y);
            FMoveStarted = false;
        } else if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
            // A plain click on the current cell opens the editor instead of selecting again.
            if (FOptions.Contains(goEditing) && cell == FCurrent && !shift.Contains(ssShift)) {
                ShowEditor();
            } else {
                FGridState = gsSelecting;
                // The timer scrolls while the pointer is held outside the cells; Shift keeps the
                // anchor and extends.
                StartTimer();
                if (shift.Contains(ssShift)) MoveAnchor(cell);
                else MoveCurrent(cell.X, cell.Y, true, true);
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    FLastMouse = Point(x, y);
    switch (FGridState) {
    case gsSelecting: {
        TGridDrawInfo d;
        CalcDrawInfo(d);
        // The pointer is held inside the scrolling cells, so dragging past an edge selects the
        // edge cell while the timer does the scrolling.
        int cx = std::clamp(x, d.Horz.FixedBoundary, std::max(d.Horz.FixedBoundary, d.Horz.GridBoundary - 1));
        int cy = std::clamp(y, d.Vert.FixedBoundary, std::max(d.Vert.FixedBoundary, d.Vert.GridBoundary - 1));
        TGridCoord cell = MouseCoord(cx, cy);
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows && !(cell == FCurrent)) MoveAnchor(cell);
        break;
    }
    case gsColSizing:
    case gsRowSizing: {
        // The line follows the pointer plus the grab offset.
        int p = (FGridState == gsColSizing ? x : y) + FSizingOfs;
        if (p != FSizingPos) {
            ShowSizingLine(false);
            FSizingPos = p;
            ShowSizingLine(true);
        }
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        // Small jitter on a header stays a click; once past the threshold the drag counts until
        // release.
        if (!FMoveStarted && std::abs(x - FMoveStart.X) < MoveThreshold && std::abs(y - FMoveStart.Y) < MoveThreshold)
            break;
        FMoveStarted = true;
        TGridDrawInfo d;
        CalcDrawInfo(d);
        bool cols = FGridState == gsColMoving;
        const TGridAxisDrawInfo& a = cols ? d.Horz : d.Vert;
        int p = std::clamp(cols ? x : y, a.FixedBoundary, std::max(a.FixedBoundary, a.GridBoundary - 1));
        int target = AxisCoord(a, p);
        int fixed = cols ? FFixedCols : FFixedRows;
        // Fixed cells are not targets; the old mark is removed before the target changes, then the
        // mark is shown at the current target.
        if (target >= fixed && target != FMovePos) {
            ShowMoveMark(false);
            FMovePos = target;
        }
        ShowMoveMark(true);
        break;
    }
    default: {
        // The sizing cursor over a line that can be dragged.
        bool sizing = Sizing(x, y);
        // The cursor in use is saved when the pointer enters a sizing zone and given back when it
        // leaves.
        if (sizing && !FSizingCursor) {
            FSavedCursor = Cursor();
            FSizingCursor = true;
        } else if (!sizing && FSizingCursor) {
            FSizingCursor = false;
            SetCursor(FSavedCursor);
        }
        if (sizing) {
            TGridDrawInfo d;
            CalcFixedInfo(d);
            TGridState st;
            int idx, pos, ofs;
            CalcSizingState(x, y, st, idx, pos, ofs, d);
            // Over a column line the horizontal split cursor shows, over a row line the vertical
            // one.
            SetCursor(st == gsColSizing ? crHSplit : crVSplit);
        }
        break;
    }
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGridState st = FGridState;
    // The state is normal before any handler below runs; each case sets it back while it finishes
    // its own drag.
    FGridState = gsNormal;
    switch (st) {
    case gsSelecting:
        FGridState = gsSelecting;
        // The release point counts as a last move, so the selection ends where the button came up.
        MouseMove(shift, x, y);
        FGridState = gsNormal;
        StopTimer();
        UpdateEdit();
        // The end of a mouse selection counts as a click.
        Click();
        break;
    case gsColSizing:
    case gsRowSizing: {
        FGridState = st;
        ShowSizingLine(false);
        FGridState = gsNormal;
        TGridDrawInfo d;
        CalcDrawInfo(d);
        const TGridAxisDrawInfo& a = st == gsColSizing ? d.Horz : d.Vert;
        int s, e;
        if (AxisCell(a, FSizingIndex, s, e)) {
            // The new size is the line's position less the cell's start: a cell starting at 65
            // released at 120 becomes 55; a cell no longer shown keeps its size.
            int size = std::max(0, FSizingPos - s);
            if (st == gsColSizing) SetColWidths(FSizingIndex, size);
            else SetRowHeights(FSizingIndex, size);
        }
        break;
    }
    case gsColMoving:
    case gsRowMoving:
        FGridState = st;
        ShowMoveMark(false);
        FGridState = gsNormal;
        // A move applies only when the drag passed the threshold and the target differs.
        if (FMoveStarted && FMovePos != FMoveIndex) {
            if (st == gsColMoving) MoveColumn(FMoveIndex, FMovePos);
            else MoveRow(FMoveIndex, FMovePos);
        }
        break;
    default: break;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::WMCancelMode(TMessage& m)
{
    // Losing the capture ends any drag without applying it: no size changes and nothing moves.
    StopTimer();
    ShowSizingLine(false);
    ShowMoveMark(false);
    FGridState = gsNormal;
    inherited::Dispatch(m);
}

void TCustomGrid::WMSetCursor(TMessage& m) { inherited::Dispatch(m); }

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    // A handler for the wheel takes it first; otherwise the current row moves by one.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    if (FCurrent.Y < FRowCount - 1) FocusCell(FCurrent.X, FCurrent.Y + 1, true);
    // The wheel is consumed even at the last row.
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    if (FCurrent.Y > FFixedRows) FocusCell(FCurrent.X, FCurrent.Y - 1, true);
    return true;
}

// Selecting beyond the edges scrolls on a timer.
void TCustomGrid::StartTimer()
{
    // Restarting drops any earlier timer.
    StopTimer();
    // Every 60 milliseconds while selecting, a pointer left or above the scrolling cells or past
    // the fully visible ones moves the current cell one step that way, and ClampInView then
    // scrolls.
    FTimer = Timers::Start(60, [this] {
        if (FGridState != gsSelecting) return;
        TGridDrawInfo d;
        CalcDrawInfo(d);
        TGridScrollDirections dirs;
        // FLastMouse is the position from the latest press or move, so the scrolling goes on while
        // the mouse stands still.
        if (FLastMouse.X < d.Horz.FixedBoundary) dirs.Include(sdLeft);
        else if (FLastMouse.X >= d.Horz.FullVisBoundary) dirs.Include(sdRight);
        if (FLastMouse.Y < d.Vert.FixedBoundary) dirs.Include(sdUp);
        else if (FLastMouse.Y >= d.Vert.FullVisBoundary) dirs.Include(sdDown);
        if (!dirs.Empty()) TimedScroll(dirs);
    });
}

void TCustomGrid::StopTimer()
{
    if (FTimer) Timers::Stop(FTimer);
    FTimer = 0;
}

void TCustomGrid::TimedScroll(TGridScrollDirections dirs)
{
    TGridCoord c = FCurrent;
    // One cell per tick on each axis asked for, held to the scrolling cells.
    if (dirs.Contains(sdLeft)) c.X = std::max(FFixedCols, c.X - 1);
    if (dirs.Contains(sdRight)) c.X = std::min(FColCount - 1, c.X + 1);
    if (dirs.Contains(sdUp)) c.Y = std::max(FFixedRows, c.Y - 1);
    if (dirs.Contains(sdDown)) c.Y = std::min(FRowCount - 1, c.Y + 1);
    if (!(c == FCurrent)) MoveAnchor(c);
}

// ---- focus ------------------------------------------------------------------------------------

void TCustomGrid::WMSetFocus(TMessage& m)
{
    inherited::Dispatch(m);
    // The focus frame depends on the focus, so the current cell (or row) repaints.
    InvalidateCell(FCurrent.X, FCurrent.Y);
    if (FOptions.Contains(goRowSelect)) InvalidateRow(FCurrent.Y);
    // An always-open editor opens again when the grid gets the focus.
    if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing)) ShowEditor();
}

void TCustomGrid::WMKillFocus(TMessage& m)
{
    inherited::Dispatch(m);
    // Selected and focused cells paint differently without the focus, so the whole grid repaints.
    Invalidate();
}

void TCustomGrid::DoEnter() { TCustomControl::DoEnter(); }

void TCustomGrid::DoExit()
{
    TCustomControl::DoExit();
    // Leaving the grid closes the editor, writing its text, unless it is always open.
    if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
}

void TCustomGrid::WMCommand(TMessage& m) { inherited::Dispatch(m); }

// ---- moving rows and columns ---------------------------------------------------------------

namespace {
// Where an index ends up when the entry at `from` moves to `to`.
int Shifted(int i, int from, int to)
{
    // From 2 to 5, entries 3, 4 and 5 become 2, 3 and 4; from 5 to 2, entries 2, 3 and 4 become 3,
    // 4 and 5.
    if (i == from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (from > to && i >= to && i < from) return i + 1;
    return i;
}
template <class V> void MoveEntry(V& v, int from, int to)
{
    // The entry is copied out before erasing; inserting at `to` in the shortened vector puts it
    // where Shifted says.
    auto item = v[size_t(from)];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, item);
}
}

void TCustomGrid::MoveColumn(int from, int to)
{
    // Any index in the grid is accepted, fixed ones included; the mouse only starts moves on
    // scrolling columns.
    if (from < 0 || to < 0 || from >= FColCount || to >= FColCount) throw EInvalidGridOperation("网格索引超出范围");
    if (from == to) return;
    // The editor closes, writing its text to the cell, before the cells change places.
    HideEditor();
    MoveEntry(FColWidths, from, to);
    // The tab stop moves with its column, like the width.
    bool stop = FTabStops[size_t(from)];
    FTabStops.erase(FTabStops.begin() + from);
    FTabStops.insert(FTabStops.begin() + to, stop);
    // The current cell and the anchor keep pointing at the same cells; the view does not change.
    FCurrent.X = Shifted(FCurrent.X, from, to);
    FAnchor.X = Shifted(FAnchor.X, from, to);
    // The hook lets descendants move their own per-column data; TStringGrid moves its cells here.
    ColumnMoved(from, to);
    Invalidate();
}

void TCustomGrid::MoveRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= FRowCount || to >= FRowCount) throw EInvalidGridOperation("网格索引超出范围");
    if (from == to) return;
    HideEditor();
    MoveEntry(FRowHeights, from, to);
    // The current cell and the anchor follow their rows.
    FCurrent.Y = Shifted(FCurrent.Y, from, to);
    FAnchor.Y = Shifted(FAnchor.Y, from, to);
    RowMoved(from, to);
    Invalidate();
}

void TCustomGrid::DeleteColumn(int col)
{
    // The column goes to the end and the count shrinks, so every per-column list drops it; with a
    // single column the shrink throws.
    MoveColumn(col, FColCount - 1);
    SetColCount(FColCount - 1);
}

void TCustomGrid::DeleteRow(int row)
{
    // The row goes to the end and the count shrinks, so the table drops it; a single row cannot be
    // deleted.
    MoveRow(row, FRowCount - 1);
    SetRowCount(FRowCount - 1);
}

// ---- the in-place editor --------------------------------------------------------------------

bool TCustomGrid::CanEditShow()
{
    // The editor may show when the grid or the editor has the focus, or when it is always shown.
    bool active = Focused() || (FInplaceEdit && FInplaceEdit->Focused()) || FOptions.Contains(goAlwaysShowEditor);
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FCurrent.X >= FFixedCols &&
           FCurrent.Y >= FFixedRows && HandleAllocated() && active;
}

// Descendants may return their own editor; a null result leaves the editor closed.
TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

void TCustomGrid::SetEditorMode(bool v)
{
    if (v) ShowEditor();
    else HideEditor();
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow()) return;
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        if (!FInplaceEdit) return;
        // Parented once made, so that its window comes from the most derived
        // CreateParams (a descendant's editor may wrap its words).
        FInplaceEdit->SetParent(this);
    }
    FEditorMode = true;
    // Clearing the edit cell makes UpdateEdit load the current cell's text afresh.
    FEditCell = {-1, -1};
    UpdateEdit();
}

void TCustomGrid::HideEditor()
{
    if (!FEditorMode) return;
    // The pending text is written before the editor is marked closed, since UpdateText needs it
    // open.
    UpdateText();
    FEditorMode = false;
    FEditCell = {-1, -1};
    if (FInplaceEdit) {
        bool hadFocus = FInplaceEdit->Focused();
        FInplaceEdit->Hide();
        // The focus goes back to the grid only when the editor had it.
        if (hadFocus && CanFocus()) SetFocus();
    }
    // The current cell repaints to get its focus frame back.
    InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TCustomGrid::InvalidateEditor()
{
    // Forgets which cell the editor loaded, so it reloads the current cell's text.
    FEditCell = {-1, -1};
    UpdateEdit();
}

// The editor follows the current cell: loaded when it comes to a new cell,
// placed again when the cell moves, hidden while the cell does not show.
void TCustomGrid::UpdateEdit()
{
    if (!FEditorMode || !FInplaceEdit) return;
    TRect r = CellRect(FCurrent.X, FCurrent.Y);
    // A cell scrolled out of view hides the editor but leaves editor mode on, so it comes back
    // when the cell shows again.
    if (IsRectEmpty(r)) {
        FInplaceEdit->Hide();
        return;
    }
    // The editor runs the grid's way, as a control inside it would.
    FInplaceEdit->SetBiDiMode(BiDiMode());
    // Contents load only when the editor comes to another cell; a scroll just moves it.
    bool fresh = !(FEditCell == FCurrent);
    if (fresh) {
        FEditCell = FCurrent;
        FInplaceEdit->UpdateContents();
    }
    // The editor takes the focus only from the grid or itself, never from another control.
    bool grab = Focused() || FInplaceEdit->Focused();
    FInplaceEdit->Move(ShownRect(r));
    if (grab && FInplaceEdit->CanFocus()) FInplaceEdit->SetFocus();
    // Fresh text is selected whole, so typing replaces it.
    if (fresh) FInplaceEdit->SelectAll();
}

// The text goes to the cell once it was changed there.
void TCustomGrid::UpdateText()
{
    // Text is handed over only when the editor holds a loaded cell and was changed.
    if (!FEditorMode || !FInplaceEdit || FEditCell.X < 0 || !FInplaceEdit->Modified()) return;
    // A masked cell left half filled keeps its editor: the error says why.
    FInplaceEdit->ValidateEdit();
    std::string text = FInplaceEdit->Text();
    // The flag is cleared before the grid gets the text, so the same text is not written twice.
    FInplaceEdit->SetModified(false);
    SetEditText(FEditCell.X, FEditCell.Y, text);
}

// A character typed on the grid opens the editor, which takes it.
void TCustomGrid::WMChar(TMessage& m)
{
    // Characters that reach the grid while its editor is open (the rest of
    // what an input method composed) belong to the editor.
    if (FEditorMode && FInplaceEdit && FInplaceEdit->Visible() && m.WParam >= 32) {
        FInplaceEdit->Perform(m.Msg, m.WParam, m.LParam);
        m.Result = 0;
        return;
    }
    // Control characters and DEL never open the editor.
    bool opens = FOptions.Contains(goEditing) && !FEditorMode && m.WParam >= 32 && m.WParam != 127;
    if (!opens) {
        inherited::Dispatch(m);
        return;
    }
    // CanEditAcceptKey takes a char, so every character beyond ASCII is checked as 0x80.
    char probe = m.WParam < 0x80 ? char(m.WParam) : char(0x80);
    if (!CanEditAcceptKey(probe) || !CanEditShow()) {
        inherited::Dispatch(m);
        return;
    }
    // The grid's own key handlers see the character first and may take it.
    if (m.Msg == WM_CHAR && DoKeyPress(m)) return;
    ShowEditor();
    // ShowEditor may refuse to open, and then the character goes nowhere.
    if (FEditorMode && FInplaceEdit && FInplaceEdit->Visible()) {
        FInplaceEdit->Perform(m.Msg, m.WParam, m.LParam);
        m.Result = 0;
    }
}

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner)
{
    // FGrid is null when the owner is not a grid; every method checks it.
    FGrid = DynamicCast<TCustomGrid>(owner);
    SetBorderStyle(bsNone);
    SetTabStop(false);
    SetParentCtl3D(false);
    SetCtl3D(false);
    // The editor stays hidden until Move places it on a cell.
    SetVisible(false);
}

void TInplaceEdit::CreateParams(TCreateParams& p)
{
    TCustomEdit::CreateParams(p);
    // The text scrolls sideways when it is wider than the cell.
    p.Style |= ES_AUTOHSCROLL;
}

void TInplaceEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
        // The grid readies the cell for the change (a data-aware grid puts
        // its record into edit), or refuses it.
        if (FGrid && !FGrid->CanEditModify()) return;
        break;
    case WM_GETDLGCODE:
        TCustomMaskEdit::WndProc(m);
        // The editor takes Tab when the grid does, so Tab moves between cells while editing.
        if (FGrid && FGrid->Options().Contains(goTabs) && GetKeyState(VK_CONTROL) >= 0) m.Result |= DLGC_WANTTAB;
        return;
    default: break;
    }
    TCustomMaskEdit::WndProc(m);
}

void TInplaceEdit::UpdateContents()
{
    if (!FGrid) return;
    int col = FGrid->Col(), row = FGrid->Row();
    // The length limit is set before any text.
    SetMaxLength(FGrid->GetEditLimit());
    // The old text goes before the new mask is set, so it is not checked against it.
    SetText("");
    SetEditMask(FGrid->GetEditMask(col, row));
    FEditStyle = FGrid->GetEditStyle(col, row);
    SetReadOnly(!FGrid->CanEditModify());
    // The cell's text is loaded after the mask, so the mask applies to it.
    SetText(FGrid->GetEditText(col, row));
    // Loading is not a change, so UpdateText writes nothing unless the user edits.
    SetModified(false);
}

void TInplaceEdit::Move(const TRect& r)
{
    UpdateLoc(r);
    // The editor shows only once it has its place.
    if (!Visible()) Show();
}

void TInplaceEdit::UpdateLoc(const TRect& r)
{
    // An unchanged place leaves the window alone.
    if (PosEqual(r)) return;
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    BoundsChanged();
}

void TInplaceEdit::Hide()
{
    SetVisible(false);
}

void TInplaceEdit::SendToGrid(WORD& key, TShiftState shift)
{
    if (!FGrid) return;
    WORD k = key;
    // The grid handles a copy of the key, and the editor's key is cleared so it does not act on it
    // too.
    FGrid->KeyDown(k, shift);
    key = 0;
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift)
{
    // The base handler runs first and may clear the key.
    TCustomEdit::KeyDown(key, shift);
    if (!key || !FGrid) return;
    bool ctrl = shift.Contains(ssCtrl);
    int len = GetTextLen();
    bool noSel = SelLength() == 0;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        SendToGrid(key, shift);
        break;
    case VK_TAB:
        if (FGrid->Options().Contains(goTabs) && !ctrl) SendToGrid(key, shift);
        break;
    case VK_LEFT:
        // Left and Right leave the editor only at the text's edges, with nothing selected and no
        // Shift.
        if (noSel && CaretIndex() == 0 && !shift.Contains(ssShift)) SendToGrid(key, shift);
        break;
    case VK_RIGHT:
        if (noSel && CaretIndex() == len && !shift.Contains(ssShift)) SendToGrid(key, shift);
        break;
    case VK_HOME:
    case VK_END:
        // Home and End stay in the text; with Ctrl they move in the grid.
        if (ctrl) SendToGrid(key, shift);
        break;
    case VK_F2:
        // The caret to the end, as editing goes on.
        SetSelStart(len);
        SetSelLength(0);
        key = 0;
        break;
    case VK_DELETE:
    case VK_BACK:
        // Delete and Backspace are swallowed when the cell cannot change.
        if (!FGrid->CanEditModify()) key = 0;
        break;
    default: break;
    }
}

void TInplaceEdit::KeyPress(char& key)
{
    TCustomEdit::KeyPress(key);
    if (!key || !FGrid) return;
    if (key == 13) {
        // Enter hands the text to the grid and keeps editing.
        FGrid->UpdateText();
        // The text stays selected so typing replaces it.
        SelectAll();
        key = 0;
    } else if (key == 27) {
        // Esc gives back what the cell holds.
        SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
        SetModified(false);
        key = 0;
        if (FGrid->Options().Contains(goAlwaysShowEditor)) SelectAll();
        else FGrid->HideEditor();
    } else if (uint8_t(key) >= 32 && (!FGrid->CanEditModify() || !FGrid->CanEditAcceptKey(key))) {
        key = 0;
    }
}

// ---- TDrawGrid -----------------------------------------------------------------------------------

void TDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    // Without a handler the cell keeps whatever Paint filled in.
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(int col, int row)
{
    bool can = true;
    // A handler may set `can` to false to veto the move.
    if (OnSelectCell) OnSelectCell(this, col, row, can);
    return can;
}

void TDrawGrid::ColumnMoved(int from, int to)
{
    if (OnColumnMoved) OnColumnMoved(this, from, to);
}

void TDrawGrid::RowMoved(int from, int to)
{
    if (OnRowMoved) OnRowMoved(this, from, to);
}

void TDrawGrid::TopLeftChanged()
{
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

std::string TDrawGrid::GetEditText(int col, int row)
{
    std::string v;
    // Without a handler the editor starts empty.
    if (OnGetEditText) OnGetEditText(this, col, row, v);
    return v;
}

void TDrawGrid::SetEditText(int col, int row, const std::string& value)
{
    if (OnSetEditText) OnSetEditText(this, col, row, value);
}

std::string TDrawGrid::GetEditMask(int col, int row)
{
    std::string v;
    // Without a handler the editor has no mask.
    if (OnGetEditMask) OnGetEditMask(this, col, row, v);
    return v;
}

// ---- TStringGrid ---------------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner)
{
    // The base constructor sized the axes, so the table is built here for those counts.
    SizeChanged(0, 0);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SizeChanged(int, int)
{
    // Texts within the new bounds stay where they are and new cells start empty; the table is
    // indexed by row, then column.
    FData.resize(size_t(RowCount()));
    for (auto& row : FData) row.resize(size_t(ColCount()));
}

std::string TStringGrid::Cells(int col, int row) const
{
    // Reading outside the table gives an empty text rather than throwing.
    if (row < 0 || col < 0 || row >= int(FData.size()) || col >= int(FData[size_t(row)].size())) return {};
    return FData[size_t(row)][size_t(col)].Text;
}

void TStringGrid::SetCells(int col, int row, const std::string& value)
{
    // Writing outside the grid throws.
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount()) throw EInvalidGridOperation("网格索引超出范围");
    std::string& t = FData[size_t(row)][size_t(col)].Text;
    if (t == value) return;
    t = value;
    // An unchanged text returns before this, so only real changes repaint.
    InvalidateCell(col, row);
    // A change made from outside to the cell being edited reloads the editor; FEditUpdate keeps
    // the editor's own write from reloading it.
    if (!FEditUpdate && FEditorMode && col == Col() && row == Row()) InvalidateEditor();
}

TObject* TStringGrid::Objects(int col, int row) const
{
    // Reading outside the table gives null.
    if (row < 0 || col < 0 || row >= int(FData.size()) || col >= int(FData[size_t(row)].size())) return nullptr;
    return FData[size_t(row)][size_t(col)].Object;
}

void TStringGrid::SetObjects(int col, int row, TObject* obj)
{
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount()) throw EInvalidGridOperation("网格索引超出范围");
    FData[size_t(row)][size_t(col)].Object = obj;
}

std::vector<std::string> TStringGrid::Rows(int row) const
{
    std::vector<std::string> out;
    // One entry for each column.
    for (int c = 0; c < ColCount(); ++c) out.push_back(Cells(c, row));
    return out;
}

void TStringGrid::SetRows(int row, const std::vector<std::string>& texts)
{
    // Extra texts are ignored and missing ones leave the rest of the row as it was.
    for (int c = 0; c < ColCount() && c < int(texts.size()); ++c) SetCells(c, row, texts[size_t(c)]);
}

std::vector<std::string> TStringGrid::Cols(int col) const
{
    std::vector<std::string> out;
    for (int r = 0; r < RowCount(); ++r) out.push_back(Cells(col, r));
    return out;
}

void TStringGrid::SetCols(int col, const std::vector<std::string>& texts)
{
    // Extra texts are ignored and missing ones leave the rest of the column as it was.
    for (int r = 0; r < RowCount() && r < int(texts.size()); ++r) SetCells(col, r, texts[size_t(r)]);
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    if (DefaultDrawing()) {
        TRect r = rect;
        // The text is drawn on the background Paint filled, clipped to the cell and inset two
        // pixels.
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->TextRect(r, r.Left + 2, r.Top + 2, Cells(col, row));
        Canvas()->Brush()->SetStyle(bsSolid);
    }
    // OnDrawCell runs after the text and may draw over it.
    TDrawGrid::DrawCell(col, row, rect, state);
}

std::string TStringGrid::GetEditText(int col, int row)
{
    std::string v = Cells(col, row);
    // The handler starts from the cell's text and may change what the editor shows.
    if (OnGetEditText) OnGetEditText(this, col, row, v);
    return v;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value)
{
    // FEditUpdate is set only around this write, so SetCells does not reload the editor while its
    // text is being handed over.
    FEditUpdate = true;
    SetCells(col, row, value);
    FEditUpdate = false;
    // OnSetEditText runs after the cell already holds the text.
    TDrawGrid::SetEditText(col, row, value);
}

void TStringGrid::ColumnMoved(int from, int to)
{
    // Each row moves its cell, so texts and objects follow the column.
    for (auto& row : FData) MoveEntry(row, from, to);
    TDrawGrid::ColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to)
{
    // The whole row of cells moves as one entry.
    MoveEntry(FData, from, to);
    TDrawGrid::RowMoved(from, to);
}
