/*
 * Gives the test views their behaviour. A process-wide log records layouts and focus changes, and
 * static row sets decide which table rows expand. The plain view's controller throws on focus loss
 * when told to, and otherwise logs before deferring to the base. Its view info counts and logs
 * layouts without running the base layout. The table view lays records out as fixed-height rows,
 * stacked down or up the records area, each filled with one data cell per visible item. Nothing
 * here empties the log or the row sets, so tests clear them themselves.
 */
#include "GridTesting.h"

#include "GuiTesting.h"
#include "cxLookAndFeelPainters.h"
#include "cxLookAndFeels.h"

#include <algorithm>
#include <cstdio>
#include <set>

QZ_CLASS_IMPL(TcxGridTestDataController, TcxCustomDataController)
QZ_CLASS_IMPL(TcxGridTestController, TcxCustomGridController)
QZ_CLASS_IMPL(TcxGridTestViewInfo, TcxCustomGridViewInfo)
QZ_CLASS_IMPL(TcxGridTestView, TcxCustomGridView)
QZ_CLASS_IMPL(TcxGridTestTableView, TcxCustomGridTableView)
QZ_CLASS_IMPL(TcxGridTestRecord, TcxCustomGridRecord)
QZ_CLASS_IMPL(TcxGridTestViewData, TcxCustomGridTableViewData)
QZ_CLASS_IMPL(TcxGridTestRecordViewInfo, TcxCustomGridRecordViewInfo)
QZ_CLASS_IMPL(TcxGridTestRecordsViewInfo, TcxCustomGridRecordsViewInfo)
QZ_CLASS_IMPL(TcxGridTestTableViewInfo, TcxCustomGridTableViewInfo)


// The plain handlers both test views make.
namespace {
// TcxGridTestView hands these handler classes to the grid. Only the controller and the view info
// are test classes; the painter and the view data are the base classes.
TcxGridViewHandlerClass<TcxCustomGridController> TestControllerClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridController>::Of<TcxGridTestController>();
}
TcxGridViewHandlerClass<TcxCustomGridPainter> TestPainterClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridPainter>::Of<TcxCustomGridPainter>();
}
TcxGridViewHandlerClass<TcxCustomGridViewData> TestViewDataClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridViewData>::Of<TcxCustomGridViewData>();
}
TcxGridViewHandlerClass<TcxCustomGridViewInfo> TestViewInfoClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridViewInfo>::Of<TcxGridTestViewInfo>();
}
}  // namespace

namespace GridTesting {
// One log for the whole process, created on first use; every test view appends to it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Starts GUI test support first, then the look-and-feel units and their painters, then the grid
// units.
void Init()
{
    GuiTest::Init();
    cxLookAndFeels::Initialize();
    cxLookAndFeelPainters::Initialize();
    cxGrid::Initialize();
    cxGridCustomTableView::Initialize();
}

// The static cast relies on CreateView returning an object of the class it was given. An empty
// name keeps the name the grid assigned.
TcxGridTestView* MakeView(TcxCustomGrid* AGrid, const std::string& AName)
{
    auto* view = static_cast<TcxGridTestView*>(AGrid->CreateView(TcxGridTestView::StaticClass()));
    if (!AName.empty()) view->SetName(AName);
    return view;
}
}  // namespace GridTesting

// A refusal throws before logging and before the base runs, so the log gets no "focus-" entry and
// the base's focus-loss work is skipped.
void TcxGridTestController::ViewFocusLost()
{
    if (FailFocusLoss) throw Exception("focus loss refused");
    GridTesting::Log().push_back("focus-:" + GridView()->Name());
    TcxCustomGridController::ViewFocusLost();
}

void TcxGridTestController::ViewFocusGained()
{
    GridTesting::Log().push_back("focus+:" + GridView()->Name());
    TcxCustomGridController::ViewFocusGained();
}

// Replaces the base layout with a count, a log entry and the optional OnCalculate hook. The base
// DoCalculate is never called here.
void TcxGridTestViewInfo::DoCalculate()
{
    ++CalculateCount;
    GridTesting::Log().push_back("calc:" + GridView()->Name());
    if (OnCalculate) OnCalculate();
}

TcxGridViewHandlerClass<TcxCustomGridController> TcxGridTestView::GetControllerClass() { return TestControllerClass(); }
TcxGridClassRef<TcxCustomDataController, TComponent*> TcxGridTestView::GetDataControllerClass()
{
    return TcxGridClassRef<TcxCustomDataController, TComponent*>::Of<TcxGridTestDataController>();
}
TcxGridViewHandlerClass<TcxCustomGridPainter> TcxGridTestView::GetPainterClass() { return TestPainterClass(); }
TcxGridViewHandlerClass<TcxCustomGridViewData> TcxGridTestView::GetViewDataClass() { return TestViewDataClass(); }
TcxGridViewHandlerClass<TcxCustomGridViewInfo> TcxGridTestView::GetViewInfoClass() { return TestViewInfoClass(); }

// The table view swaps only its view data and view info. Records come from TcxGridTestViewData as
// TcxGridTestRecord, and the records area comes from TcxGridTestTableViewInfo.
TcxGridViewHandlerClass<TcxCustomGridViewData> TcxGridTestTableView::GetViewDataClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridViewData>::Of<TcxGridTestViewData>();
}
TcxGridViewHandlerClass<TcxCustomGridViewInfo> TcxGridTestTableView::GetViewInfoClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridViewInfo>::Of<TcxGridTestTableViewInfo>();
}

// ---- rows of the test table view

namespace GridTesting {
// The row sets are keyed by record index and shared by every test record in every view.
std::set<int>& ExpandableRows()
{
    static std::set<int> rows;
    return rows;
}
std::set<int>& ExpandedRows()
{
    static std::set<int> rows;
    return rows;
}
std::vector<int>& CalculatedRows()
{
    static std::vector<int> rows;
    return rows;
}
// Maps AControl's origin into AShotOf's client coordinates, where the shot's pixels are read. It
// then reads AWidth lines inward from the left edge and from the top edge.
std::string FrameLines(TBitmap* AShot, TWinControl* AShotOf, TWinControl* AControl, int AWidth)
{
    // TColor keeps red in its low byte, so the bytes print low to high: 0x00FF8040 gives "4080FF".
    auto hex = [](TColor c) {
        char text[8];
        std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                      unsigned((c >> 16) & 0xFF));
        return std::string(text);
    };
    TPoint o = AShotOf->ScreenToClient(AControl->ClientToScreen(TPoint{0, 0}));
    const int w = AControl->Width(), h = AControl->Height();
    // The colours along one line, each once, in the order met.
    auto line = [&](bool ALeft, int AIndex) {
        std::vector<TColor> seen;
        // Skips AWidth pixels at each end to leave out the corners. With h = 100 and AWidth = 2, a
        // left line reads k = 2 to 97.
        const int from = AWidth, to = (ALeft ? h : w) - AWidth;
        for (int k = from; k < to; ++k) {
            // A left line runs down column o.X + AIndex; a top line runs along row o.Y + AIndex.
            int x = ALeft ? o.X + AIndex : o.X + k, y = ALeft ? o.Y + k : o.Y + AIndex;
            // Points that fall off the grab are skipped rather than read.
            if (x < 0 || y < 0 || x >= AShot->Width() || y >= AShot->Height()) continue;
            TColor c = AShot->Canvas()->Pixels(x, y);
            // Keeps colours in first-met order and drops repeats, so a line that goes grey, white,
            // grey lists two colours.
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
        std::string out;
        for (TColor c : seen) out += (out.empty() ? "" : "/") + hex(c);
        return out;
    };
    std::string left, top;
    // Line i lies i pixels in from the outer edge, so the comma-joined list runs outermost first.
    for (int i = 0; i < AWidth; ++i) {
        left += (i ? "," : "") + line(true, i);
        top += (i ? "," : "") + line(false, i);
    }
    return "left " + left + " top " + top;
}
}  // namespace GridTesting

// Expansion state lives in the shared sets, keyed by Index(). ARecursive is ignored.
bool TcxGridTestRecord::GetExpandable() { return GridTesting::ExpandableRows().count(Index()) > 0; }
bool TcxGridTestRecord::GetExpanded() { return GridTesting::ExpandedRows().count(Index()) > 0; }
void TcxGridTestRecord::Expand(bool) { GridTesting::ExpandedRows().insert(Index()); }
void TcxGridTestRecord::Collapse(bool) { GridTesting::ExpandedRows().erase(Index()); }
TcxCustomGridRecordViewInfoClass TcxGridTestRecord::GetViewInfoClass()
{
    return TcxCustomGridRecordViewInfoClass::Of<TcxGridTestRecordViewInfo>();
}

// Every row is RowHeight (20) pixels high.
int TcxGridTestRecordViewInfo::CalculateHeight() { return GridTesting::RowHeight; }
int TcxGridTestRecordViewInfo::CalculateWidth() { return RecordsViewInfo()->Bounds.Width(); }

void TcxGridTestRecordViewInfo::GetExpandButtonAreaBounds(TRect& R)
{
    R = Bounds;
    R.Right = R.Left + RecordsViewInfo()->GridViewInfo()->ExpandButtonAreaWidth();
}

void TcxGridTestRecordViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Trial layouts that count rows are not what a test watches.
    if (!GridViewInfo()->IsDetached()) GridTesting::CalculatedRows().push_back(RecordIndex());
    // The base call sets Bounds first. The cells are then rebuilt from nothing on each call, left
    // to right after the expand area. With Bounds.Left 0, an area 16 wide and items 50 and 70
    // wide, the cells span 16–66 and 66–136.
    TcxCustomGridRecordViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    Cells.clear();
    TcxCustomGridTableView* view = GridView();
    int left = Bounds.Left + RecordsViewInfo()->GridViewInfo()->ExpandButtonAreaWidth();
    for (int i = 0; i < view->VisibleItemCount(); ++i) {
        TcxCustomGridTableItem* item = view->GetVisibleItem(i);
        auto cell = std::make_unique<TcxGridTableDataCellViewInfo>(this, item);
        // Each cell gets AfterConstruction before its first Calculate.
        cell->AfterConstruction();
        cell->Calculate(left, Bounds.Top, item->Width(), Bounds.Height());
        left += item->Width();
        Cells.push_back(std::move(cell));
    }
}

TcxCustomGridViewCellViewInfo* TcxGridTestRecordViewInfo::GetCellViewInfoByItem(TcxCustomGridTableItem* AItem)
{
    // A linear search over the cells. An item with no cell here gives null, and GetItemBounds then
    // answers an empty rect.
    for (auto& cell : Cells)
        if (cell->Item() == AItem) return cell.get();
    return nullptr;
}

void TcxGridTestRecordViewInfo::GetItemBounds(TcxCustomGridTableItem* AItem, TRect& R)
{
    TcxCustomGridViewCellViewInfo* cell = GetCellViewInfoByItem(AItem);
    R = cell ? cell->Bounds : TRect{};
}

TcxCustomGridHitTest* TcxGridTestRecordViewInfo::GetHitTest(const TPoint& P)
{
    // Cells are asked first, so a point on a cell reports that cell's hit. Only a point on no cell
    // falls back to the record's own hit test.
    for (auto& cell : Cells)
        if (TcxCustomGridHitTest* hit = cell->GetHitTest(P)) return hit;
    return TcxCustomGridRecordViewInfo::GetHitTest(P);
}

void TcxGridTestRecordViewInfo::DoOffset(int DX, int DY)
{
    // Cells hold absolute bounds, so they move by the same amount as the record.
    TcxCustomGridRecordViewInfo::DoOffset(DX, DY);
    for (auto& cell : Cells) cell->Offset(DX, DY);
}

void TcxGridTestRecordViewInfo::Paint(TcxCanvas* ACanvas)
{
    // Only the cells are painted; the record area itself draws nothing here.
    for (auto& cell : Cells) cell->Paint(ACanvas);
}

int TcxGridTestRecordsViewInfo::GetItemTopBound(int AIndex)
{
    // Going forward, rows stack down from Bounds.Top; going backward, row 0 sits at the bottom.
    // With Bounds 0 to 100, forward row 2 starts at 40; backward row 0 starts at 80 and row 5 at
    // -20.
    if (GridViewInfo()->CalculateDown) return Bounds.Top + AIndex * GridTesting::RowHeight;
    return Bounds.Bottom - (AIndex + 1) * GridTesting::RowHeight;
}

void TcxGridTestRecordsViewInfo::Calculate()
{
    TcxCustomGridRecordsViewInfo::Calculate();
    int available = VisibleRecordCount();
    for (int i = 0; i < available; ++i) {
        int top = GetItemTopBound(i);
        // Stops at the first row wholly outside the area: forward, one starting at or below the
        // bottom; backward, one ending at or above the top. A row that is only partly visible is
        // still laid out.
        if (GridViewInfo()->CalculateDown ? top >= Bounds.Bottom : top + GridTesting::RowHeight <= Bounds.Top) break;
        // A record index without view info is skipped.
        if (TcxCustomGridRecordViewInfo* item = Items(i)) item->Calculate(GetItemLeftBound(i), top);
    }
    CalculateVisibleCount();
}

void TcxGridTestRecordsViewInfo::CalculateVisibleCount()
{
    // Counts whole rows from index 0, stopping at the first missing view info or overflow. With a
    // 50-pixel area, rows end at 20, 40 and 60, so two count. Any records at all give a count of
    // at least one.
    int whole = 0;
    for (int i = 0; i < Count(); ++i) {
        TcxCustomGridRecordViewInfo* item = ItemAt(i);
        if (!item) break;
        if (GridViewInfo()->CalculateDown ? item->Bounds.Bottom > Bounds.Bottom : item->Bounds.Top < Bounds.Top) break;
        ++whole;
    }
    SetVisibleCount(Count() > 0 ? std::max(whole, 1) : 0);
}

// Scrolling forward by N records moves content up by N rows: a delta of 3 gives -60 pixels.
int TcxGridTestRecordsViewInfo::GetPixelScrollSize(int ARecordCountDelta) { return -ARecordCountDelta * GridTesting::RowHeight; }

void TcxGridTestRecordsViewInfo::OffsetItem(int AIndex, int AOffset)
{
    // Only the vertical position moves.
    if (TcxCustomGridRecordViewInfo* item = ItemAt(AIndex)) item->Offset(0, AOffset);
}

void TcxGridTestTableViewInfo::DoCalculate()
{
    // Counts every layout, detached trial layouts included, but logs only attached ones, then runs
    // the base layout.
    ++CalculateCount;
    if (!IsDetached()) GridTesting::Log().push_back("calc:" + GridView()->Name());
    TcxCustomGridTableViewInfo::DoCalculate();
}
