#include "cxGridTableLayout.h"

#include "cxGridTableHitTests.h"

#include "cxClasses.h"
#include "cxGridStrs.h"

#include <algorithm>
#include <climits>

// One entry per class implemented below, each paired with the class it derives from in these
// definitions.
QZ_CLASS_IMPL(TcxCustomGridPartViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxGridColumnContainerZone, TObject)
QZ_CLASS_IMPL(TcxGridColumnContainerViewInfo, TcxCustomGridPartViewInfo)
QZ_CLASS_IMPL(TcxGridHeaderViewInfoSpecific, TObject)
QZ_CLASS_IMPL(TcxGridHeaderViewInfo, TcxGridColumnContainerViewInfo)
QZ_CLASS_IMPL(TcxGridColumnHeaderViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxGridColumnHeaderAreaViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxGridColumnHeaderHorzSizingEdgeViewInfo, TcxGridColumnHeaderAreaViewInfo)
QZ_CLASS_IMPL(TcxGridColumnHeaderFilterButtonViewInfo, TcxGridColumnHeaderAreaViewInfo)
QZ_CLASS_IMPL(TcxGridColumnHeaderSortingMarkViewInfo, TcxGridColumnHeaderAreaViewInfo)
QZ_CLASS_IMPL(TcxGridColumnHeaderGlyphViewInfo, TcxGridColumnHeaderAreaViewInfo)
QZ_CLASS_IMPL(TcxGridGroupByBoxViewInfo, TcxGridColumnContainerViewInfo)
QZ_CLASS_IMPL(TcxGridGroupByBoxColumnHeaderViewInfo, TcxGridColumnHeaderViewInfo)
QZ_CLASS_IMPL(TcxGridFooterViewInfo, TcxGridHeaderViewInfo)
QZ_CLASS_IMPL(TcxGridFooterCellViewInfo, TcxGridColumnHeaderViewInfo)
QZ_CLASS_IMPL(TcxCustomGridFilterButtonViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxGridFilterCloseButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
QZ_CLASS_IMPL(TcxGridFilterActivateButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
QZ_CLASS_IMPL(TcxGridFilterCustomizeButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
QZ_CLASS_IMPL(TcxGridFilterButtonsViewInfo, TObject)
QZ_CLASS_IMPL(TcxGridFilterViewInfo, TcxCustomGridPartViewInfo)
QZ_CLASS_IMPL(TcxGridIndicatorViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxCustomGridIndicatorItemViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxGridIndicatorHeaderItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
QZ_CLASS_IMPL(TcxGridIndicatorRowItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
QZ_CLASS_IMPL(TcxGridIndicatorFooterItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
QZ_CLASS_IMPL(TcxGridRowFootersViewInfo, TObject)
QZ_CLASS_IMPL(TcxGridRowFooterViewInfo, TcxGridFooterViewInfo)
QZ_CLASS_IMPL(TcxGridRowFooterCellViewInfo, TcxGridFooterCellViewInfo)
QZ_CLASS_IMPL(TcxCustomGridRowViewInfo, TcxCustomGridRecordViewInfo)
QZ_CLASS_IMPL(TcxGridCellViewInfo, TcxGridTableCellViewInfo)
QZ_CLASS_IMPL(TcxGridDataRowCellsAreaViewInfo, TcxGridCellViewInfo)
QZ_CLASS_IMPL(TcxGridDataCellViewInfo, TcxGridTableDataCellViewInfo)
QZ_CLASS_IMPL(TcxGridPreviewCellViewInfo, TcxGridDataCellViewInfo)
QZ_CLASS_IMPL(TcxGridPreviewHitTest, TcxGridRecordCellHitTest)
QZ_CLASS_IMPL(TcxGridDataRowViewInfo, TcxCustomGridRowViewInfo)
QZ_CLASS_IMPL(TcxGridNewItemRowViewInfo, TcxGridDataRowViewInfo)
QZ_CLASS_IMPL(TcxGridRowsViewInfo, TcxCustomGridRecordsViewInfo)
QZ_CLASS_IMPL(TcxGridTableViewInfo, TcxCustomGridTableViewInfo)
QZ_CLASS_IMPL(TcxGridTableViewInfoCacheItem, TcxCustomGridTableViewInfoCacheItem)
QZ_CLASS_IMPL(TcxGridMasterTableViewInfoCacheItem, TcxGridTableViewInfoCacheItem)
QZ_CLASS_IMPL(TcxGridTableViewInfoCache, TcxCustomGridTableViewInfoCache)

namespace {
// The slot is a function-local static, so it exists on first use whatever the order of static
// initialisation. It stays empty until SetShowFilterPopup assigns it, and every caller tests it
// before calling.
std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)>& ShowFilterPopupSlot()
{
    static std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)> slot;
    return slot;
}

// Same pattern as the show slot; it is called from the filter button's destructor, so a popup tied
// to that button can be closed before the button is freed.
std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)>& HideFilterPopupSlot()
{
    static std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)> slot;
    return slot;
}

// True for glBoth and glHorizontal. Row heights, focus rectangles and level-indent lines all
// reserve one grid-line width for the horizontal line only when this holds.
bool HasHorzGridLines(TcxGridTableView* AView)
{
    TcxGridLines lines = AView->OptionsView()->GridLines();
    return lines == glBoth || lines == glHorizontal;
}

// A rectangle with zero or negative width or height counts as empty. GetHeight uses this to tell a
// part whose Bounds have not been laid out yet.
bool IsRectEmptyArea(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }
}  // namespace

namespace cxGridTableLayout {
// Replaces the callback that StateChanged calls when a header filter button becomes pressed.
// Assigning an empty function turns popup opening off, because StateChanged tests the slot first.
void SetShowFilterPopup(const std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)>& AProc)
{
    ShowFilterPopupSlot() = AProc;
}
// Replaces the callback a header filter button's destructor calls; an empty function makes the
// destructor do nothing extra.
void SetHideFilterPopup(const std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)>& AProc)
{
    HideFilterPopupSlot() = AProc;
}
}  // namespace cxGridTableLayout

// ---- parts ---------------------------------------------------------------------------------------------

TcxCustomGridPartViewInfo::TcxCustomGridPartViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo)
{
}

// Only a part that AfterConstruction registered is removed again, so a part whose IsInPartList was
// false never touches the list.
TcxCustomGridPartViewInfo::~TcxCustomGridPartViewInfo()
{
    if (FInPartList) TableViewInfo()->RemovePart(this);
}

// Registration happens here rather than in the constructor, so the derived class's IsInPartList
// decides. FParts keeps the registration order, and that order sets how parts stack in
// GetPartBounds and the order DoCalculate lays them out and GetHitTest asks them.
void TcxCustomGridPartViewInfo::AfterConstruction()
{
    TcxCustomGridViewCellViewInfo::AfterConstruction();
    if (IsInPartList()) {
        TableViewInfo()->AddPart(this);
        FInPartList = true;
    }
}

// The cast holds because the constructor accepts only a TcxGridTableViewInfo.
TcxGridTableViewInfo* TcxCustomGridPartViewInfo::TableViewInfo() const
{
    return static_cast<TcxGridTableViewInfo*>(GridViewInfo());
}

TcxGridTableView* TcxCustomGridPartViewInfo::TableView() const { return TableViewInfo()->TableView(); }

TRect TcxCustomGridPartViewInfo::GetPartBounds() { return TableViewInfo()->GetPartBounds(this); }

// A hidden part gets height 0 and an empty rectangle at the origin, so GetHeight returns 0 and the
// part takes no space in GetClientBounds or GetPartBounds.
void TcxCustomGridPartViewInfo::CalculateInvisible()
{
    CalculatedHeight = 0;
    TcxCustomGridViewCellViewInfo::Calculate(0, 0, 0, 0);
}

// CalculatedHeight is set before GetPartBounds is asked, because GetPartBounds reads GetHeight of
// this and the other parts, and while Bounds is still empty GetHeight answers with
// CalculatedHeight.
void TcxCustomGridPartViewInfo::CalculateVisible()
{
    CalculatedHeight = CalculateHeight();
    Calculate(GetPartBounds());
}

// The per-pass entry point that TcxGridTableViewInfo::DoCalculate calls for each registered part.
void TcxCustomGridPartViewInfo::MainCalculate()
{
    if (GetVisible())
        CalculateVisible();
    else
        CalculateInvisible();
}

// By default a part is as wide as the whole view; parts that are not full width give their own
// width to GetPartBounds through this.
int TcxCustomGridPartViewInfo::CalculateWidth() { return TableViewInfo()->ViewBounds.Width(); }

// Before layout (empty Bounds) the measured height is reported; afterwards the laid-out height. A
// header measured at 20 reports 20 while its Bounds are still all zero, so parts below it can
// already be placed.
int TcxCustomGridPartViewInfo::GetHeight() { return IsRectEmptyArea(Bounds) ? CalculatedHeight : Bounds.Height(); }

bool TcxCustomGridPartViewInfo::HasCustomDrawBackground() { return TableView()->HasCustomDrawPartBackground(); }

// Returns the flag the view's handler set; false means the handler did not report the background
// as painted.
bool TcxCustomGridPartViewInfo::CustomDrawBackground(TcxCanvas* ACanvas)
{
    bool done = false;
    TableView()->DoCustomDrawPartBackground(ACanvas, this, done);
    return done;
}

// ---- column containers ------------------------------------------------------------------------------------

TcxGridColumnContainerViewInfo::~TcxGridColumnContainerViewInfo() = default;

// The item list is sized once, to the column count clamped at zero, and its slots start empty;
// Items fills them on demand. Nothing shown clears FItemsMade, so the count stays as first read
// for the life of this container.
int TcxGridColumnContainerViewInfo::Count()
{
    if (!FItemsMade) {
        FItemsMade = true;
        FItems.resize(size_t(std::max(GetColumnCount(), 0)));
    }
    return int(FItems.size());
}

// Out-of-range indexes give nullptr. A cell is built through GetItemClass, so the header, the
// group-by box, the footer and group footers each get their own cell type, and FItems owns it.
TcxGridColumnHeaderViewInfo* TcxGridColumnContainerViewInfo::Items(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count()) return nullptr;
    auto& slot = FItems[size_t(AIndex)];
    if (!slot) slot.reset(GetItemClass().Create(this, GetColumn(AIndex)));
    return slot.get();
}

// Params are filled lazily, so they are made sure of before the font is read.
TFont* TcxGridColumnContainerViewInfo::GetFont()
{
    CheckValuesCalculated();
    return Params.Font;
}

// One text line plus 4 pixels of padding plus the header frame at top and bottom. With a 13-pixel
// font and a frame of 2 this gives 13 + 4 + 4 = 21.
int TcxGridColumnContainerViewInfo::CalculateItemHeight()
{
    int textHeight = GridViewInfo()->GetFontHeight(GetFont());
    int border = TableView()->LookAndFeelPainter()->HeaderFrameWidth();
    return textHeight + 4 + 2 * border;
}

// Cached with -1 as the not-yet-measured mark; nothing shown resets it, so it is measured once per
// container object.
int TcxGridColumnContainerViewInfo::ItemHeight()
{
    if (FItemHeight == -1) FItemHeight = CalculateItemHeight();
    return FItemHeight;
}

// The first visible column also carries the indent strips of grouping and master levels, so its
// header spans the indent area of the rows below. A column 100 wide with two indents of 16 gets
// 132.
int TcxGridColumnContainerViewInfo::GetColumnWidth(TcxGridColumn* AColumn)
{
    int width = AColumn->Width();
    if (AColumn->VisibleIndex() == 0) width += TableViewInfo()->GetLevelIndentsWidth();
    return width;
}

// Same indent rule as the width, so the first column's minimum keeps room for the indents.
int TcxGridColumnContainerViewInfo::GetColumnMinWidth(TcxGridColumn* AColumn)
{
    int width = AColumn->MinWidth();
    if (AColumn->VisibleIndex() == 0) width += TableViewInfo()->GetLevelIndentsWidth();
    return width;
}

TcxGridColumnHeaderViewInfoClass TcxGridColumnContainerViewInfo::GetItemClass()
{
    return TcxGridColumnHeaderViewInfoClass::Of<TcxGridColumnHeaderViewInfo>();
}

// The drop-zone area reaches from the container's own left edge to the right edge of the client
// area, beyond the last cell.
TRect TcxGridColumnContainerViewInfo::GetZonesAreaBounds()
{
    TRect r = Bounds;
    r.Right = TableViewInfo()->ClientBounds.Right;
    return r;
}

// Splits the area at each cell's horizontal midpoint: zone i means before cell i and Count() means
// after the last. With cells at 0..100 and 100..160 the splits are at 50 and 130, so x = 70 gives
// zone 1 and x = 140 gives zone 2. A hidden container or a point outside the area gives nullptr;
// with no cells the whole area is zone 0.
std::unique_ptr<TcxGridColumnContainerZone> TcxGridColumnContainerViewInfo::GetZone(const TPoint& P)
{
    TRect area = GetZonesAreaBounds();
    if (!GetVisible() || !PtInRect(area, P)) return nullptr;
    int left = area.Left;
    for (int i = 0; i < Count(); ++i) {
        TcxGridColumnHeaderViewInfo* cell = Items(i);
        int right = (cell->Bounds.Left + cell->Bounds.Right) / 2;
        if (P.X >= left && P.X < right) return std::make_unique<TcxGridColumnContainerZone>(i);
        left = right;
    }
    if (P.X >= left && P.X < area.Right) return std::make_unique<TcxGridColumnContainerZone>(Count());
    return nullptr;
}

// Reads FItems directly rather than through Items, so hit testing never creates cells; only cells
// already made and laid out are asked, and otherwise the part itself answers.
TcxCustomGridHitTest* TcxGridColumnContainerViewInfo::GetHitTest(const TPoint& P)
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)] && FItems[size_t(i)]->Calculated)
            if (TcxCustomGridHitTest* hit = FItems[size_t(i)]->GetHitTest(P)) return hit;
    return TcxCustomGridPartViewInfo::GetHitTest(P);
}

// Cells not created yet have no position, so only existing ones move.
void TcxGridColumnContainerViewInfo::DoOffset(int DX, int DY)
{
    TcxCustomGridPartViewInfo::DoOffset(DX, DY);
    for (auto& item : FItems)
        if (item) item->Offset(DX, DY);
}

// ---- header -------------------------------------------------------------------------------------------------

int TcxGridHeaderViewInfoSpecific::GetItemHeight() { return FHeader->ItemHeight(); }

TcxGridHeaderViewInfo::~TcxGridHeaderViewInfo() = default;

// The specific object is made after registration; CalculateHeight delegates to it, so it has to
// exist before the first MainCalculate.
void TcxGridHeaderViewInfo::AfterConstruction()
{
    TcxGridColumnContainerViewInfo::AfterConstruction();
    FSpecific.reset(TableViewInfo()->GetHeaderViewInfoSpecificClass().Create(this));
}

bool TcxGridHeaderViewInfo::IsAutoWidth() { return TableView()->OptionsView()->ColumnAutoWidth(); }
TBitmap* TcxGridHeaderViewInfo::GetItemsBackgroundBitmap() { return TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader); }
// A HeaderHeight of 0 means the height is measured from the cells rather than fixed.
bool TcxGridHeaderViewInfo::IsHeightAssigned() { return TableView()->OptionsView()->HeaderHeight() != 0; }
bool TcxGridHeaderViewInfo::IsItemAutoHeight() { return TableView()->OptionsView()->HeaderAutoHeight(); }
// A fixed header height turns multi-line painting on even when auto height is off, so captions can
// wrap inside the fixed height.
bool TcxGridHeaderViewInfo::IsItemMultiLinePainting() { return IsHeightAssigned(); }
// Header items follow the view's visible columns in visible order, and the footer, rows and
// new-item row index their cells the same way.
TcxGridColumn* TcxGridHeaderViewInfo::GetColumn(int AIndex) { return TableView()->VisibleColumns(AIndex); }
int TcxGridHeaderViewInfo::GetColumnCount() { return TableView()->VisibleColumnCount(); }
bool TcxGridHeaderViewInfo::GetVisible() { return TableView()->OptionsView()->Header(); }

// Left when the column is not the first visible one, right when it is not the last. The painter
// turns these into the sides drawn in GetBorders, which Calculate then uses to decide on overlaps.
TcxNeighbors TcxGridHeaderViewInfo::GetColumnNeighbors(TcxGridColumn* AColumn)
{
    TcxNeighbors result;
    if (AColumn->VisibleIndex() > 0) result.Include(nLeft);
    if (AColumn->VisibleIndex() < TableView()->VisibleColumnCount() - 1) result.Include(nRight);
    return result;
}

void TcxGridHeaderViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TableView()->Styles()->GetViewParams(TcxGridTableViewStyles::vsHeader, nullptr, nullptr, AParams);
}

// The zones reach 15 pixels above and below the header, so a column dragged just past its edge
// still lands in a drop zone.
TRect TcxGridHeaderViewInfo::GetZonesAreaBounds()
{
    TRect r = TcxGridColumnContainerViewInfo::GetZonesAreaBounds();
    InflateRect(r, 0, 15);
    return r;
}

// A fixed header height wins; otherwise the tallest cell's own measurement is used, and with no
// cells (or all measuring 0) the font-based default of the base class.
int TcxGridHeaderViewInfo::CalculateItemHeight()
{
    if (IsHeightAssigned()) return TableView()->OptionsView()->HeaderHeight();
    int height = 0;
    for (int i = 0; i < Count(); ++i) height = std::max(height, Items(i)->CalculateHeight());
    return height > 0 ? height : TcxGridColumnContainerViewInfo::CalculateItemHeight();
}

// The specific object decides the header's height; its GetItemHeight reads ItemHeight back from
// this header.
int TcxGridHeaderViewInfo::CalculateHeight() { return FSpecific->GetHeight(); }

// The sum of the cells' widths. TcxGridTableViewInfo::CalculateDataWidth takes the view's data
// width from this, so rows and group footers follow the header.
int TcxGridHeaderViewInfo::CalculateWidth()
{
    int width = 0;
    for (int i = 0; i < Count(); ++i) width += Items(i)->GetWidth();
    return width;
}

// Each cell hands its minimum, current width and fixed flag to the distributor, which shares out
// the client width; results come back through SetWidth, which outside a calculation only stores
// the width and clears DataWidth. It has to run before CalculateItems, which lays cells out at
// these widths.
void TcxGridHeaderViewInfo::CalculateColumnAutoWidths()
{
    TcxAutoWidthObject distributor(Count());
    for (int i = 0; i < Count(); ++i) {
        TcxGridColumnHeaderViewInfo* cell = Items(i);
        TcxAutoWidthItem* item = distributor.NewItem();
        item->MinimumWidth = cell->GetMinWidth();
        item->Width = cell->GetWidth();
        item->IsFixed = cell->Column()->IsWidthFixed();
    }
    distributor.AvailableSpace = TableViewInfo()->ClientBounds.Width();
    distributor.Calculate();
    for (int i = 0; i < Count(); ++i) Items(i)->SetWidth(distributor.ItemAt(i)->ResultWidth);
}

void TcxGridHeaderViewInfo::CheckColumnAutoWidths()
{
    if (IsAutoWidth()) CalculateColumnAutoWidths();
}

// Cells go left to right from the items area's left edge at their own widths, all ItemHeight tall.
// Widths 132 and 80 from a left of 20 put the cells at 20 and 152.
void TcxGridHeaderViewInfo::CalculateItems()
{
    TRect area = GetItemsAreaBounds();
    int left = area.Left;
    for (int i = 0; i < Count(); ++i) {
        TcxGridColumnHeaderViewInfo* cell = Items(i);
        int width = cell->GetWidth();
        cell->Calculate(left, area.Top, width, ItemHeight());
        left += width;
    }
}

void TcxGridHeaderViewInfo::MainCalculate()
{
    // Auto widths are settled first, because CalculateVisible lays the cells out at whatever
    // widths they hold.
    CheckColumnAutoWidths();
    // Hidden, the header is still laid out: the rows take their columns from it.
    CalculateVisible();
    // After layout a hidden header shrinks to zero height, so it takes no space above the rows
    // while its cells keep the positions the rows read.
    if (!GetVisible()) {
        CalculatedHeight = 0;
        Bounds = TRect{Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Top};
    }
}

void TcxGridHeaderViewInfo::CalculateVisible()
{
    // A hidden header reports 0 so GetPartBounds, which asks GetHeight, gives it no room; the
    // bottom is then set to the measured height so the cells still get a real height.
    CalculatedHeight = GetVisible() ? CalculateHeight() : 0;
    TRect r = GetPartBounds();
    if (!GetVisible()) r.Bottom = r.Top + CalculateHeight();
    Calculate(r.Left, r.Top, r.Width(), r.Height());
}

// Own bounds first, since CalculateItems places the cells from the items area of these bounds.
void TcxGridHeaderViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TcxGridColumnContainerViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    CalculateItems();
}

// Writes each cell's DataWidth, its width without level indents, back to its column between
// BeginUpdate and EndUpdate; EndUpdate runs on both the normal and the throwing path, so a failing
// SetWidth does not leave the view inside an update. A first cell of 132 with 32 of indents gives
// the column 100.
void TcxGridHeaderViewInfo::AssignColumnWidths()
{
    TcxGridTableView* view = TableView();
    view->BeginUpdate();
    try {
        for (int i = 0; i < Count(); ++i) Items(i)->Column()->SetWidth(Items(i)->DataWidth());
    } catch (...) {
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
}

// ---- header cells ---------------------------------------------------------------------------------------------------

TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo(TcxGridColumnContainerViewInfo* AContainer,
                                                         TcxGridColumn* AColumn)
    : TcxCustomGridViewCellViewInfo(AContainer->GridViewInfo()), FContainer(AContainer), FColumn(AColumn)
{
}

TcxGridColumnHeaderViewInfo::~TcxGridColumnHeaderViewInfo() = default;

// Areas are created in the order GetAreaClasses lists them; TextAreaOf places them and GetHitTest
// asks them in that same order.
void TcxGridColumnHeaderViewInfo::AfterConstruction()
{
    TcxCustomGridViewCellViewInfo::AfterConstruction();
    std::vector<TcxGridColumnHeaderAreaViewInfoClass> classes;
    GetAreaClasses(classes);
    for (auto& cls : classes) FAreas.emplace_back(cls.Create(this));
}

TcxGridTableView* TcxGridColumnHeaderViewInfo::TableView() const { return FContainer->TableView(); }

// Order matters: the sizing edge comes first, so it takes both its place and hits ahead of the
// filter button, sorting mark and glyph.
void TcxGridColumnHeaderViewInfo::GetAreaClasses(std::vector<TcxGridColumnHeaderAreaViewInfoClass>& AClasses)
{
    if (HasHorzSizingEdge())
        AClasses.push_back(TcxGridColumnHeaderAreaViewInfoClass::Of<TcxGridColumnHeaderHorzSizingEdgeViewInfo>());
    if (HasFilterButton())
        AClasses.push_back(TcxGridColumnHeaderAreaViewInfoClass::Of<TcxGridColumnHeaderFilterButtonViewInfo>());
    if (HasSortingMark())
        AClasses.push_back(TcxGridColumnHeaderAreaViewInfoClass::Of<TcxGridColumnHeaderSortingMarkViewInfo>());
    if (HasGlyph()) AClasses.push_back(TcxGridColumnHeaderAreaViewInfoClass::Of<TcxGridColumnHeaderGlyphViewInfo>());
}

// Only cells of the column header itself can be resized; group-by box and footer cells never get a
// sizing edge.
bool TcxGridColumnHeaderViewInfo::HasHorzSizingEdge()
{
    return FContainer->GetKind() == ckHeader && FColumn->CanHorzSize();
}

bool TcxGridColumnHeaderViewInfo::HasFilterButton()
{
    TcxCustomEditProperties* p = FColumn->GetProperties();
    // The editor's operations name filtering with bit 2 (bit 1 is automatic
    // height, which an image combo box or a check box does not offer).
    constexpr uint16_t esoFiltering = 0x04;
    // A column with no edit properties is treated as filterable; otherwise the editor must report
    // the filtering bit.
    return FColumn->CanFilterFromHeader() && (!p || (p->GetSupportedOperations() & esoFiltering));
}

bool TcxGridColumnHeaderViewInfo::HasSortingMark() { return FColumn->SortOrder() != soNone; }

// A glyph object that exists but holds no image gets no area.
bool TcxGridColumnHeaderViewInfo::HasGlyph() { return FColumn->HeaderGlyph() && !FColumn->HeaderGlyph()->Empty(); }

// Only areas that take space from the text and sit at the left count; TextAreaOf and
// GetNeededWidth add a 2-pixel gap on such a side.
bool TcxGridColumnHeaderViewInfo::HasLeftAreas()
{
    for (auto& area : FAreas)
        if (area->OccupiesSpace() && area->GetAlignmentHorz() == taLeftJustify) return true;
    return false;
}

// The right-side twin of HasLeftAreas, used for the same 2-pixel gap.
bool TcxGridColumnHeaderViewInfo::HasRightAreas()
{
    for (auto& area : FAreas)
        if (area->OccupiesSpace() && area->GetAlignmentHorz() == taRightJustify) return true;
    return false;
}

int TcxGridColumnHeaderViewInfo::GetHeaderBorderSize() { return TableView()->LookAndFeelPainter()->HeaderFrameWidth(); }

std::string TcxGridColumnHeaderViewInfo::GetText() { return FColumn->Caption(); }
TAlignment TcxGridColumnHeaderViewInfo::GetAlignmentHorz() { return FColumn->HeaderAlignmentHorz(); }
TcxAlignmentVert TcxGridColumnHeaderViewInfo::GetAlignmentVert() { return FColumn->HeaderAlignmentVert(); }
bool TcxGridColumnHeaderViewInfo::GetShowEndEllipsis() { return TableView()->OptionsView()->HeaderEndEllipsis(); }
// Captions wrap only when the container's items use auto height; CalculateHeight then measures the
// wrapped text.
bool TcxGridColumnHeaderViewInfo::GetMultiLine() { return FContainer->IsItemAutoHeight(); }

// Painting can wrap without measuring: a fixed header height allows it through
// IsItemMultiLinePainting.
bool TcxGridColumnHeaderViewInfo::GetMultiLinePainting()
{
    return GetMultiLine() || FContainer->IsItemMultiLinePainting();
}

bool TcxGridColumnHeaderViewInfo::GetHotTrack() { return TableView()->LookAndFeelPainter()->HeaderHotTrack(); }

void TcxGridColumnHeaderViewInfo::GetViewParams(TcxViewParams& AParams) { FColumn->Styles()->GetHeaderParams(AParams); }

TBitmap* TcxGridColumnHeaderViewInfo::GetBackgroundBitmap() { return FContainer->GetBackgroundBitmap(); }

// The painter chooses the sides from the Neighbors that Calculate sets just before the values are
// read; Calculate then widens the cell over any side left out.
TcxBorders TcxGridColumnHeaderViewInfo::GetBorders()
{
    return TableView()->LookAndFeelPainter()->HeaderSides(Neighbors);
}

int TcxGridColumnHeaderViewInfo::GetBorderWidth(TcxBorder) { return GetHeaderBorderSize(); }

// The hit-test class comes from the shared helper for this cell, asked with an empty point.
TClass TcxGridColumnHeaderViewInfo::GetHitTestClass() { return cxGridTableHitTests::HitTestClassFor(this, TPoint{}); }

void TcxGridColumnHeaderViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest)
{
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    cxGridTableHitTests::InitHitTest(this, AHitTest);
}

bool TcxGridColumnHeaderViewInfo::HasCustomDraw()
{
    return FColumn->HasCustomDrawHeader() || TableView()->HasCustomDrawColumnHeader();
}

// The column's handler goes first; the view-wide handler runs only when the column's did not set
// done.
bool TcxGridColumnHeaderViewInfo::CustomDraw(TcxCanvas* ACanvas)
{
    bool done = false;
    FColumn->DoCustomDrawHeader(ACanvas, this, done);
    if (!done) TableView()->DoCustomDrawColumnHeader(ACanvas, this, done);
    return done;
}

int TcxGridColumnHeaderViewInfo::CalculateHeight()
{
    // Params must be current, since both branches read the font.
    CheckValuesCalculated();
    int textHeight;
    if (GetMultiLine()) {
        // The height is asked before the header is laid out; until then the
        // caption wraps within the column's own width, not within no width.
        const TRect laidOut = Bounds;
        // Only while the cell has never been laid out are Bounds swapped for a rectangle the width
        // of the column; a laid-out cell measures inside its real bounds, and either way Bounds
        // are restored afterwards.
        const bool measuring = !Calculated;
        if (measuring) Bounds = TRect{0, 0, GetWidth(), 0};
        TRect content;
        CalculateContentBounds(content);
        Bounds = laidOut;
        TRect r = TextAreaOf(content);
        // The text rectangle starts with no height; the height read back after CalculateTextRect
        // is taken as the height of the wrapped caption.
        r.Bottom = r.Top;
        TcxCanvas* c = GetCanvas();
        if (Params.Font) c->SetFont(Params.Font);
        c->CalculateTextRect(Text, r, GetDrawTextFlags(false));
        textHeight = r.Height();
    } else {
        textHeight = GridViewInfo()->GetFontHeight(Params.Font);
    }
    // Padding of 4 and the frame on both sides, as in the container's default item height.
    return textHeight + 4 + 2 * GetHeaderBorderSize();
}

// Includes the level indents for the first visible column, through the container.
int TcxGridColumnHeaderViewInfo::GetMinWidth() { return FContainer->GetColumnMinWidth(FColumn); }

// Only an auto-width header limits a cell; any other container gives INT_MAX. The limit is the
// client width less the other cells: those before this one at their current width, those after it
// at their minimum, and for the last cell all others at their minimum. Never below the cell's own
// minimum.
int TcxGridColumnHeaderViewInfo::GetMaxWidth()
{
    auto* header = DynamicCast<TcxGridHeaderViewInfo>(FContainer);
    if (!header || !header->IsAutoWidth()) return INT_MAX;
    int result = FContainer->TableViewInfo()->ClientBounds.Width();
    int index = -1;
    // Found by identity; if this cell is not among the items, index stays -1, every other cell
    // counts at its minimum, and none is skipped.
    for (int i = 0; i < FContainer->Count(); ++i)
        if (FContainer->Items(i) == this) index = i;
    bool last = index == FContainer->Count() - 1;
    for (int i = 0; i < FContainer->Count(); ++i) {
        if (i == index) continue;
        TcxGridColumnHeaderViewInfo* other = FContainer->Items(i);
        // Example: client 500, widths 100, 150, 200 and minimums of 20, asked for the middle cell:
        // 500 - 100 - 20 = 380.
        if (last || i > index)
            result -= other->GetMinWidth();
        else
            result -= other->GetWidth();
    }
    return std::max(result, GetMinWidth());
}

void TcxGridColumnHeaderViewInfo::CheckWidth(int& AWidth)
{
    // The minimum is applied first and the maximum second; since GetMaxWidth never returns less
    // than the minimum, the result lies between the two.
    AWidth = std::max(AWidth, GetMinWidth());
    AWidth = std::min(AWidth, GetMaxWidth());
}

int TcxGridColumnHeaderViewInfo::CalculateWidth()
{
    // Cached with -1 as the mark; Calculate and SetWidth overwrite it, and only a fresh cell reads
    // the column width through the container.
    if (FWidth == -1) FWidth = FContainer->GetColumnWidth(FColumn);
    return FWidth;
}

int TcxGridColumnHeaderViewInfo::GetWidth()
{
    // The cell was widened over its neighbour's border; its own width is without that.
    if (Calculated) return Bounds.Width() - LeftOverlap;
    // Before the cell is laid out, the width it was given or the column's width with indents.
    return CalculateWidth();
}

void TcxGridColumnHeaderViewInfo::SetWidth(int AWidth)
{
    // While Calculate is reading params the base cell's own SetWidth applies; any other call just
    // records a pending width and drops the cached data width so it is measured again from it.
    if (FCalculatingParams) {
        TcxCustomGridViewCellViewInfo::SetWidth(AWidth);
        return;
    }
    FWidth = AWidth;
    FDataWidth = 0;
}

int TcxGridColumnHeaderViewInfo::DataWidth()
{
    // 0 marks it as not measured. For the first visible column the level indents are taken off,
    // except in the group-by box, whose cell widths never included them. A header cell of 132 with
    // 32 of indents gives 100.
    if (FDataWidth == 0) {
        FDataWidth = CalculateWidth();
        if (FColumn->VisibleIndex() == 0 && FContainer->GetKind() != ckGroupByBox)
            FDataWidth -= FContainer->TableViewInfo()->GetLevelIndentsWidth();
    }
    return FDataWidth;
}

// Where the data cells begin: the header cell's right edge less the data width, past the indents.
// A cell from 20 to 152 with a data width of 100 gives 52.
int TcxGridColumnHeaderViewInfo::GetDataLeft() { return Bounds.Right - DataWidth(); }

// The bounds without the strip the cell was widened by over its left neighbour's border.
TRect TcxGridColumnHeaderViewInfo::RealBounds() const
{
    TRect r = Bounds;
    r.Left += LeftOverlap;
    return r;
}

bool TcxGridColumnHeaderViewInfo::IsPressed()
{
    // The view's PressedColumn, set by MouseDown, keeps the header pressed even when this cell's
    // own state says otherwise.
    return State() == gcsPressed || TableView()->PressedColumn == FColumn;
}

void TcxGridColumnHeaderViewInfo::CalculateVisibility(int ALeft, int AWidth)
{
    TRect client = FContainer->TableViewInfo()->ClientBounds;
    // Visible when the horizontal span meets the client area. With the client at 20..500, a cell
    // at 480 that is 50 wide is visible, one starting at 500 is not.
    Visible = ALeft < client.Right && client.Left < ALeft + AWidth;
}

void TcxGridColumnHeaderViewInfo::CalculateTextAreaBounds()
{
    TextAreaBounds = TextAreaOf(ContentBounds());
}

TRect TcxGridColumnHeaderViewInfo::TextAreaOf(TRect AContent)
{
    // The content is first shrunk by 2 on every side; each area then places itself and, if it
    // takes space, cuts its width off the text area from its side.
    InflateRect(AContent, -2, -2);
    for (auto& area : FAreas) area->CalculateArea(Bounds, AContent);
    // The extra 2-pixel gaps use the flags set in Calculate.
    if (FHasLeftAreas) AContent.Left += 2;
    if (FHasRightAreas) AContent.Right -= 2;
    return AContent;
}

void TcxGridColumnHeaderViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // -1 for width or height means the cell measures itself.
    if (AWidth == -1) AWidth = GetWidth();
    if (AHeight == -1) AHeight = CalculateHeight();
    // Visibility and neighbours are set before the params, because the borders read during
    // CheckValuesCalculated depend on the neighbours.
    CalculateVisibility(ALeft, AWidth);
    Neighbors = FContainer->GetColumnNeighbors(FColumn);
    FHasLeftAreas = HasLeftAreas();
    FHasRightAreas = HasRightAreas();
    // The flag routes SetWidth calls made while params are read to the base class; it is cleared
    // on both the normal and the throwing path.
    FCalculatingParams = true;
    try {
        BeforeRecalculation();
        CheckValuesCalculated();
    } catch (...) {
        FCalculatingParams = false;
        throw;
    }
    FCalculatingParams = false;
    // The width given wins from now on, and the data width is measured again from it.
    FWidth = AWidth;
    FDataWidth = 0;
    LeftOverlap = 0;
    TcxBorders all = cxBordersAll;
    // When the painter leaves a side out, the cell is widened over the neighbour's border instead:
    // 1 pixel of frame with the left side missing turns a cell at 152 that is 80 wide into
    // 151..232, with LeftOverlap 1 so GetWidth still answers 80.
    if (!(Borders == all)) {
        if (!Borders.Contains(bLeft)) {
            LeftOverlap = GetHeaderBorderSize();
            ALeft -= LeftOverlap;
            AWidth += LeftOverlap;
        }
        if (!Borders.Contains(bTop)) {
            ATop -= GetHeaderBorderSize();
            AHeight += GetHeaderBorderSize();
        }
        // With the missing sides covered by the widening, the full frame is drawn.
        Borders = all;
    }
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // The text area depends on the final bounds and on the area flags set above.
    CalculateTextAreaBounds();
}

TcxCustomGridHitTest* TcxGridColumnHeaderViewInfo::GetHitTest(const TPoint& P)
{
    // Areas lie inside the cell, so they are asked first.
    for (auto& area : FAreas)
        if (TcxCustomGridHitTest* hit = area->GetHitTest(P)) return hit;
    return TcxCustomGridViewCellViewInfo::GetHitTest(P);
}

bool TcxGridColumnHeaderViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    bool result = TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    // A single left click on a header that can be clicked marks its column pressed on the view and
    // fires the column's header click; double clicks are left to the base class and to the sizing
    // edge.
    if (AButton == mbLeft && !AShift.Contains(ssDouble) && CanClick()) {
        TableView()->PressedColumn = FColumn;
        FColumn->DoHeaderClick();
        result = true;
    }
    return result;
}

// The text area and areas move with the cell; visibility is worked out again from the new left, so
// a header scrolled out of the client turns invisible, and footers and rows read that through
// IsItemVisible and IsCellVisible.
void TcxGridColumnHeaderViewInfo::DoOffset(int DX, int DY)
{
    TcxCustomGridViewCellViewInfo::DoOffset(DX, DY);
    OffsetRect(TextAreaBounds, DX, DY);
    for (auto& area : FAreas) area->Offset(DX, DY);
    CalculateVisibility(VisibleLeft(), GetWidth());
}

// The width that shows the whole caption and every area: both borders, text, 4 of padding, each
// space-taking area, 2 per side that has areas, less the overlap strip. Borders of 1, text of 60
// and no areas give 66.
int TcxGridColumnHeaderViewInfo::GetNeededWidth()
{
    CheckValuesCalculated();
    int width = GetBorderWidth(bLeft) + GetTextWidth() + 4 + GetBorderWidth(bRight) - LeftOverlap;
    if (HasLeftAreas()) width += 2;
    if (HasRightAreas()) width += 2;
    for (auto& area : FAreas)
        if (area->OccupiesSpace()) width += area->CalculateWidth();
    return width;
}

// ---- header cell areas --------------------------------------------------------------------------------------------

TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo(TcxGridColumnHeaderViewInfo* AColumnHeaderViewInfo)
    : TcxCustomGridViewCellViewInfo(AColumnHeaderViewInfo->GridViewInfo()), FColumnHeaderViewInfo(AColumnHeaderViewInfo)
{
}

// Areas draw on their header cell's canvas.
TcxCanvas* TcxGridColumnHeaderAreaViewInfo::GetCanvas() { return FColumnHeaderViewInfo->GetCanvas(); }

void TcxGridColumnHeaderAreaViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest)
{
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    cxGridTableHitTests::InitHitTest(this, AHitTest);
}

TClass TcxGridColumnHeaderAreaViewInfo::GetHitTestClass() { return cxGridTableHitTests::HitTestClassFor(this, TPoint{}); }

TClass TcxCustomGridPartViewInfo::GetHitTestClass() { return cxGridTableHitTests::HitTestClassFor(this, TPoint{}); }

// An area that takes space is placed inside what is left of the text area and cuts its width from
// it; any other area is placed over the whole header and cuts nothing. A width or height of 0
// leaves that dimension unaligned.
void TcxGridColumnHeaderAreaViewInfo::CalculateArea(const TRect& AHeaderBounds, TRect& ATextAreaBounds)
{
    TRect r = OccupiesSpace() ? ATextAreaBounds : AHeaderBounds;
    int width = CalculateWidth();
    int height = CalculateHeight();
    if (width != 0) {
        switch (GetAlignmentHorz()) {
        case taLeftJustify:
            r.Right = r.Left + width;
            // Text area 22..148 with a 16-wide area at the right gives the area 132..148 and
            // leaves the text 22..132.
            if (OccupiesSpace()) ATextAreaBounds.Left = r.Right;
            break;
        case taRightJustify:
            r.Left = r.Right - width;
            if (OccupiesSpace()) ATextAreaBounds.Right = r.Left;
            break;
        // A centred area never takes space from the text area.
        case taCenter:
            r.Left += (r.Width() - width) / 2;
            r.Right = r.Left + width;
            break;
        }
    }
    if (height != 0) {
        switch (GetAlignmentVert()) {
        case vaTop: r.Bottom = r.Top + height; break;
        case vaBottom: r.Top = r.Bottom - height; break;
        case vaCenter:
            r.Top += (r.Height() - height) / 2;
            r.Bottom = r.Top + height;
            break;
        }
    }
    Calculate(r.Left, r.Top, r.Width(), r.Height());
}

void TcxGridColumnHeaderHorzSizingEdgeViewInfo::CalculateArea(const TRect& AHeaderBounds, TRect& ATextAreaBounds)
{
    TcxGridColumnHeaderAreaViewInfo::CalculateArea(AHeaderBounds, ATextAreaBounds);
    // After normal placement the edge is moved right by half its own width.
    DoOffset(Width / 2, 0);
}

bool TcxGridColumnHeaderHorzSizingEdgeViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                           TShiftState AShift)
{
    // A left double click on the sizing edge fits the column to its content instead of starting a
    // plain press.
    if (AButton == mbLeft && AShift.Contains(ssDouble)) {
        Column()->ApplyBestFit();
        return true;
    }
    return TcxGridColumnHeaderAreaViewInfo::MouseDown(AHitTest, AButton, AShift);
}

TcxGridColumnHeaderFilterButtonViewInfo::~TcxGridColumnHeaderFilterButtonViewInfo()
{
    // Tells whoever shows the popup that this button is going away.
    if (HideFilterPopupSlot()) HideFilterPopupSlot()(this);
}

// The painter gives the button's size as a point: X is the width, Y the height.
int TcxGridColumnHeaderFilterButtonViewInfo::CalculateWidth()
{
    return ColumnHeaderViewInfo()->TableView()->LookAndFeelPainter()->FilterDropDownButtonWidth().X;
}

int TcxGridColumnHeaderFilterButtonViewInfo::CalculateHeight()
{
    return ColumnHeaderViewInfo()->TableView()->LookAndFeelPainter()->FilterDropDownButtonWidth().Y;
}

bool TcxGridColumnHeaderFilterButtonViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                        TShiftState AShift)
{
    // Any other button is left unhandled. A left press toggles between pressed and hot, and
    // StateChanged opens the popup on pressed.
    if (AButton != mbLeft) return false;
    if (State() == gcsPressed)
        SetState(gcsHot);
    else
        SetState(gcsPressed);
    return true;
}

void TcxGridColumnHeaderFilterButtonViewInfo::StateChanged()
{
    TcxGridColumnHeaderAreaViewInfo::StateChanged();
    // The popup opens only on the change to pressed, and only when a show callback is set.
    if (State() == gcsPressed && ShowFilterPopupSlot()) ShowFilterPopupSlot()(this);
}

// Active follows the column's filtered state.
bool TcxGridColumnHeaderFilterButtonViewInfo::Active() { return Column()->Filtered(); }

int TcxGridColumnHeaderSortingMarkViewInfo::CalculateWidth()
{
    return ColumnHeaderViewInfo()->TableView()->LookAndFeelPainter()->SortMarkAreaSize().X;
}

int TcxGridColumnHeaderSortingMarkViewInfo::CalculateHeight()
{
    return ColumnHeaderViewInfo()->TableView()->LookAndFeelPainter()->SortMarkSize().Y;
}

// No glyph gives 0, which CalculateArea reads as leaving that dimension unaligned.
int TcxGridColumnHeaderGlyphViewInfo::CalculateWidth() { return Glyph() ? Glyph()->Width() : 0; }
int TcxGridColumnHeaderGlyphViewInfo::CalculateHeight() { return Glyph() ? Glyph()->Height() : 0; }

// ---- group-by box ---------------------------------------------------------------------------------------------------

TcxGridColumn* TcxGridGroupByBoxViewInfo::GetColumn(int AIndex) { return TableView()->GroupedColumns(AIndex); }
// Group-by box items are the grouped columns in group order, not the visible columns.
int TcxGridGroupByBoxViewInfo::GetColumnCount() { return TableView()->GroupedColumnCount(); }
bool TcxGridGroupByBoxViewInfo::GetVisible() { return TableView()->OptionsView()->GroupByBox(); }

// A grouped column's cell is as wide as its caption and areas need, looked up by the column's
// group index.
int TcxGridGroupByBoxViewInfo::GetColumnWidth(TcxGridColumn* AColumn)
{
    TcxGridColumnHeaderViewInfo* cell = Items(AColumn->GroupIndex());
    return cell ? cell->GetNeededWidth() : 0;
}

TcxGridColumnHeaderViewInfoClass TcxGridGroupByBoxViewInfo::GetItemClass()
{
    return TcxGridColumnHeaderViewInfoClass::Of<TcxGridGroupByBoxColumnHeaderViewInfo>();
}

int TcxGridGroupByBoxViewInfo::CalculateItemHeight()
{
    int height = 0;
    // The header cell's measurement is called by name: the group-by cell's own CalculateHeight
    // returns ItemHeight, which would come straight back here.
    for (int i = 0; i < Count(); ++i) height = std::max(height, Items(i)->TcxGridColumnHeaderViewInfo::CalculateHeight());
    return height > 0 ? height : TcxGridColumnContainerViewInfo::CalculateItemHeight();
}

int TcxGridGroupByBoxViewInfo::CalculateHeight()
{
    int n = Count();
    // With no grouped columns there is room for one line of the caption text plus TextOffset and
    // BottomSpace above and below.
    if (n == 0) return GridViewInfo()->GetFontHeight(GetFont()) + TextOffset + 2 * BottomSpace;
    int h = ItemHeight();
    // Cells stair-step down by half an item height each. Three cells 20 high give 2 * 10 + 20 + 2
    // * BottomSpace.
    return (n - 1) * (h / 2) + h + 2 * BottomSpace;
}

std::string TcxGridGroupByBoxViewInfo::GetText()
{
    // The caption shows only while nothing is grouped.
    return GetColumnCount() > 0 ? std::string() : cxClasses::GetResourceString(&cxSGridGroupByBoxCaption);
}

void TcxGridGroupByBoxViewInfo::GetTextAreaBounds(TRect& R)
{
    TcxGridColumnContainerViewInfo::GetTextAreaBounds(R);
    OffsetRect(R, TextOffset, 0);
}

void TcxGridGroupByBoxViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TableView()->Styles()->GetViewParams(TcxGridTableViewStyles::vsGroupByBox, nullptr, nullptr, AParams);
}

TBitmap* TcxGridGroupByBoxViewInfo::GetBackgroundBitmap()
{
    return TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbGroupByBox);
}

void TcxGridGroupByBoxViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TcxGridColumnContainerViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // Cells run left to right with CellSpace between them, each at its needed width, each half an
    // item height below the one before.
    int left = Bounds.Left + CellLeftOffset;
    int top = Bounds.Top + CellTopOffset;
    int h = ItemHeight();
    for (int i = 0; i < Count(); ++i) {
        TcxGridColumnHeaderViewInfo* cell = Items(i);
        int width = cell->GetNeededWidth();
        cell->Calculate(left, top, width, h);
        left = cell->Bounds.Right + CellSpace;
        top += h / 2;
    }
}

void TcxGridGroupByBoxViewInfo::GetConnectorBounds(int AIndex, TRect& AVert, TRect& AHorz)
{
    TRect b = Items(AIndex)->Bounds;
    AVert = {b.Right - 8, b.Bottom, b.Right - 7, b.Bottom + 4};
    AHorz = {b.Right - 8, b.Bottom + 3, b.Right + 4, b.Bottom + 4};
}

// Every cell in the group-by box takes the container's shared item height.
int TcxGridGroupByBoxColumnHeaderViewInfo::CalculateHeight() { return Container()->ItemHeight(); }

// ---- footer ----------------------------------------------------------------------------------------------------------

TcxGridHeaderViewInfo* TcxGridFooterViewInfo::HeaderViewInfo() { return TableViewInfo()->HeaderViewInfo(); }

// Footers reuse the header's item machinery and column list but build footer cells.
TcxGridColumnHeaderViewInfoClass TcxGridFooterViewInfo::GetItemClass()
{
    return TcxGridColumnHeaderViewInfoClass::Of<TcxGridFooterCellViewInfo>();
}

bool TcxGridFooterViewInfo::GetVisible() { return TableView()->OptionsView()->Footer(); }

TBitmap* TcxGridFooterViewInfo::GetItemsBackgroundBitmap()
{
    return TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbFooter);
}

void TcxGridFooterViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TableView()->Styles()->GetFooterParams(nullptr, nullptr, AParams);
}

TcxBorders TcxGridFooterViewInfo::GetBorders() { return TableView()->LookAndFeelPainter()->FooterSides(); }
int TcxGridFooterViewInfo::GetBorderWidth(TcxBorder) { return TableView()->LookAndFeelPainter()->FooterFrameWidth(); }

// The tallest visible cell, or the font default when none is visible, plus the cell offset above
// and below.
int TcxGridFooterViewInfo::CalculateItemHeight()
{
    int height = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GetVisible()) height = std::max(height, Items(i)->CalculateHeight());
    if (height == 0) height = TcxGridColumnContainerViewInfo::CalculateItemHeight();
    return height + 2 * TableView()->LookAndFeelPainter()->FooterCellOffset();
}

// Item height plus whichever top and bottom borders are drawn plus the separator.
int TcxGridFooterViewInfo::CalculateHeight()
{
    CheckValuesCalculated();
    int height = ItemHeight();
    if (Borders.Contains(bTop)) height += GetBorderWidth(bTop);
    if (Borders.Contains(bBottom)) height += GetBorderWidth(bBottom);
    if (HasFooterSeparator()) height += GetFooterSeparatorWidth();
    return height;
}

TRect TcxGridFooterViewInfo::GetFooterSeparatorBounds()
{
    TRect r = Bounds;
    // The separator lies along the top of the footer and has no height when there is none.
    r.Bottom = r.Top + (HasFooterSeparator() ? GetFooterSeparatorWidth() : 0);
    return r;
}

TColor TcxGridFooterViewInfo::GetFooterSeparatorColor() { return TableViewInfo()->GetGridLineColor(); }

TRect TcxGridFooterViewInfo::GetItemsVisibleBounds()
{
    TRect r = Bounds;
    if (HasFooterSeparator()) r.Top += GetFooterSeparatorWidth();
    // Params are made sure of before Borders is read.
    CheckValuesCalculated();
    if (Borders.Contains(bLeft)) r.Left += GetBorderWidth(bLeft);
    if (Borders.Contains(bTop)) r.Top += GetBorderWidth(bTop);
    if (Borders.Contains(bRight)) r.Right -= GetBorderWidth(bRight);
    if (Borders.Contains(bBottom)) r.Bottom -= GetBorderWidth(bBottom);
    return r;
}

bool TcxGridFooterViewInfo::IsItemVisible(int AIndex)
{
    // Footer cell i belongs to header cell i, since both walk the same visible columns.
    TcxGridColumnHeaderViewInfo* header = HeaderViewInfo()->Items(AIndex);
    return header && header->Visible;
}

int TcxGridFooterViewInfo::GetItemHeightAt(int AIndex)
{
    // The shared helper gets the item height without the two offsets.
    return TableViewInfo()->GetCellHeight(AIndex, ItemHeight() - 2 * TableView()->LookAndFeelPainter()->FooterCellOffset());
}

int TcxGridFooterViewInfo::GetItemTopBound(int AIndex)
{
    return GetItemsVisibleBounds().Top +
           TableViewInfo()->GetCellTopOffset(AIndex, ItemHeight() - 2 * TableView()->LookAndFeelPainter()->FooterCellOffset());
}

int TcxGridFooterViewInfo::GetItemLeftBound(int AIndex)
{
    // The first cell starts inside the footer's border; every other one at its header cell's
    // visible left.
    if (AIndex == 0) return GetItemsVisibleBounds().Left;
    return HeaderViewInfo()->Items(AIndex)->VisibleLeft();
}

void TcxGridFooterViewInfo::CalculateItem(int AIndex)
{
    TcxGridColumnHeaderViewInfo* header = HeaderViewInfo()->Items(AIndex);
    int left = GetItemLeftBound(AIndex);
    // Each cell reaches its header cell's right edge, and the last one stops short by the footer's
    // right border.
    int width = header->Bounds.Right - left;
    if (AIndex == Count() - 1 && Borders.Contains(bRight)) width -= GetBorderWidth(bRight);
    int offset = TableView()->LookAndFeelPainter()->FooterCellOffset();
    // The offsets are added back to the height here; TcxGridFooterCellViewInfo::Calculate shrinks
    // the bounds by them again.
    Items(AIndex)->Calculate(left, GetItemTopBound(AIndex), width, GetItemHeightAt(AIndex) + 2 * offset);
}

void TcxGridFooterViewInfo::CalculateItems()
{
    // Cells whose header cell is scrolled out of view are not laid out.
    for (int i = 0; i < Count(); ++i)
        if (IsItemVisible(i)) CalculateItem(i);
}

void TcxGridFooterViewInfo::CalculateVisible()
{
    // CalculatedHeight is set before GetPartBounds, for the reason given in the part's
    // CalculateVisible.
    CalculatedHeight = CalculateHeight();
    TRect r = GetPartBounds();
    // The footer lines up with the header.
    TRect header = HeaderViewInfo()->Bounds;
    // The header's bounds are read here, so the header has to be laid out earlier in the same
    // pass.
    r.Left = header.Left;
    r.Right = header.Right;
    Calculate(r.Left, r.Top, r.Width(), r.Height());
}

void TcxGridFooterViewInfo::DoOffset(int DX, int DY)
{
    TcxGridHeaderViewInfo::DoOffset(DX, DY);
    // Only a horizontal scroll changes which columns show.
    if (DX == 0) return;
    for (int i = 0; i < Count(); ++i) {
        TcxGridColumnHeaderViewInfo* cell = Items(i);
        // Cells scrolled out are marked not laid out, so they are neither painted nor hit; cells
        // scrolled in that were never laid out are laid out now.
        if (!IsItemVisible(i))
            cell->Calculated = false;
        else if (!cell->Calculated)
            CalculateItem(i);
    }
}

int TcxGridFooterCellViewInfo::GetSummaryItemIndex()
{
    TcxDataSummaryItems* items = TableView()->DataController()->Summary()->FooterSummaryItems();
    // The first footer summary linked to this column; -1 when there is none.
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->ItemLink() == Column()) return i;
    return -1;
}

TcxDataSummaryItem* TcxGridFooterCellViewInfo::SummaryItem()
{
    int index = GetSummaryItemIndex();
    return index < 0 ? nullptr : TableView()->DataController()->Summary()->FooterSummaryItems()->Items(index);
}

// Shown only while the cell is on screen and its column has a footer summary.
bool TcxGridFooterCellViewInfo::GetVisible() { return Visible && GetSummaryItemIndex() != -1; }

std::string TcxGridFooterCellViewInfo::GetText()
{
    int index = GetSummaryItemIndex();
    return index < 0 ? std::string() : TableView()->DataController()->Summary()->GetFooterSummaryText(index);
}

TAlignment TcxGridFooterCellViewInfo::GetAlignmentHorz() { return Column()->FooterAlignmentHorz(); }

int TcxGridFooterCellViewInfo::GetBorderWidth(TcxBorder)
{
    return TableView()->LookAndFeelPainter()->FooterCellFrameWidth();
}

void TcxGridFooterCellViewInfo::GetViewParams(TcxViewParams& AParams)
{
    Column()->Styles()->GetFooterParams(GridRecord(), AParams);
}

int TcxGridFooterCellViewInfo::CalculateHeight()
{
    CheckValuesCalculated();
    // One text line, padding of 4 and the cell frame above and below.
    return GridViewInfo()->GetFontHeight(Params.Font) + 4 + 2 * GetBorderWidth(bTop);
}

int TcxGridFooterCellViewInfo::GetNeededWidth()
{
    // The cell offsets on both sides come on top of what a header cell would need.
    return TcxGridColumnHeaderViewInfo::GetNeededWidth() + 2 * TableView()->LookAndFeelPainter()->FooterCellOffset();
}

bool TcxGridFooterCellViewInfo::HasCustomDraw()
{
    return Column()->HasCustomDrawFooterCell() || TableView()->HasCustomDrawFooterCell();
}

bool TcxGridFooterCellViewInfo::CustomDraw(TcxCanvas* ACanvas)
{
    bool done = false;
    Column()->DoCustomDrawFooterCell(ACanvas, this, done);
    if (!done) TableView()->DoCustomDrawFooterCell(ACanvas, this, done);
    return done;
}

void TcxGridFooterCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TcxGridColumnHeaderViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    int offset = TableView()->LookAndFeelPainter()->FooterCellOffset();
    // The cell is shrunk by the offset on every side, and the text area is worked out again for
    // the smaller bounds.
    InflateRect(Bounds, -offset, -offset);
    CalculateTextAreaBounds();
}

// ---- filter box ------------------------------------------------------------------------------------------------------

TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo(TcxGridFilterButtonsViewInfo* AButtonsViewInfo)
    : TcxCustomGridViewCellViewInfo(AButtonsViewInfo->FilterViewInfo()->GridViewInfo()), FButtonsViewInfo(AButtonsViewInfo)
{
}

TcxGridTableView* TcxCustomGridFilterButtonViewInfo::TableView() const
{
    return FButtonsViewInfo->FilterViewInfo()->TableView();
}

TcxCanvas* TcxCustomGridFilterButtonViewInfo::GetCanvas() { return FButtonsViewInfo->FilterViewInfo()->GetCanvas(); }

bool TcxCustomGridFilterButtonViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                  TShiftState AShift)
{
    bool result = TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    // The mouse is captured while pressed, so the release arrives here even outside the button.
    if (State() == gcsPressed) SetMouseCapture(true);
    return result;
}

bool TcxCustomGridFilterButtonViewInfo::MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                TShiftState AShift)
{
    // Whether it counts as a click is read before the base class changes the state; capture is
    // always released, and DoClick runs only after a left press and release.
    bool click = State() == gcsPressed && AButton == mbLeft;
    bool result = TcxCustomGridViewCellViewInfo::MouseUp(AHitTest, AButton, AShift);
    SetMouseCapture(false);
    if (click) DoClick();
    return result;
}

namespace {
bool FilterIsEmpty(TcxGridTableView* AView) { return AView->DataController()->Filter()->IsEmpty(); }
}  // namespace

int TcxGridFilterCloseButtonViewInfo::CalculateWidth() { return TableView()->LookAndFeelPainter()->FilterCloseButtonSize().X; }
int TcxGridFilterCloseButtonViewInfo::CalculateHeight() { return TableView()->LookAndFeelPainter()->FilterCloseButtonSize().Y; }
// The close button shows only while a filter exists; clicking it clears the whole filter.
bool TcxGridFilterCloseButtonViewInfo::GetVisible() { return !FilterIsEmpty(TableView()); }
void TcxGridFilterCloseButtonViewInfo::DoClick() { TableView()->DataController()->Filter()->Clear(); }

int TcxGridFilterActivateButtonViewInfo::CalculateWidth() { return TableView()->LookAndFeelPainter()->FilterActivateButtonSize().X; }
int TcxGridFilterActivateButtonViewInfo::CalculateHeight() { return TableView()->LookAndFeelPainter()->FilterActivateButtonSize().Y; }
bool TcxGridFilterActivateButtonViewInfo::GetVisible() { return !FilterIsEmpty(TableView()); }
// Checked follows whether the filter is active; a click flips that without changing the filter
// itself.
bool TcxGridFilterActivateButtonViewInfo::Checked() { return TableView()->DataController()->Filter()->Active(); }

void TcxGridFilterActivateButtonViewInfo::DoClick()
{
    TcxDataFilterCriteria* filter = TableView()->DataController()->Filter();
    filter->SetActive(!filter->Active());
}

std::string TcxGridFilterCustomizeButtonViewInfo::GetText()
{
    return cxClasses::GetResourceString(&cxSGridFilterCustomizeButtonCaption);
}

// Shown only when filtering allows the customize dialog.
bool TcxGridFilterCustomizeButtonViewInfo::GetVisible() { return TableView()->Filtering()->CustomizeDialog(); }

int TcxGridFilterCustomizeButtonViewInfo::GetBorderWidth(TcxBorder)
{
    // Every side uses the frame width of a pressed button, the same in every state.
    return TableView()->LookAndFeelPainter()->ButtonFrameWidth(cxbsPressed);
}

int TcxGridFilterCustomizeButtonViewInfo::CalculateHeight()
{
    CheckValuesCalculated();
    int offset = TableView()->LookAndFeelPainter()->ButtonCaptionOffset();
    // Frame, text line, padding of 4 and the caption offset, each above and below: frame 2, font
    // 13 and offset 3 give 4 + 13 + 4 + 6 = 27.
    return 2 * GetBorderWidth(bTop) + GridViewInfo()->GetFontHeight(Params.Font) + 4 + 2 * offset;
}

int TcxGridFilterCustomizeButtonViewInfo::CalculateWidth()
{
    CheckValuesCalculated();
    int offset = TableView()->LookAndFeelPainter()->ButtonCaptionOffset();
    return 2 * GetBorderWidth(bLeft) + GetTextWidth() + 4 + 2 * offset;
}

void TcxGridFilterCustomizeButtonViewInfo::GetViewParams(TcxViewParams& AParams)
{
    // The filter box's params first, then face and text colours for the current press state.
    ButtonsViewInfo()->FilterViewInfo()->GetViewParams(AParams);
    TcxButtonState state = cxGridCommon::GridCellStateToButtonState(State());
    AParams.Color = TableView()->LookAndFeelPainter()->ButtonFaceColor(state);
    AParams.TextColor = TableView()->LookAndFeelPainter()->ButtonGlyphColor(state);
}

void TcxGridFilterCustomizeButtonViewInfo::GetTextAreaBounds(TRect& R)
{
    TcxCustomGridFilterButtonViewInfo::GetTextAreaBounds(R);
    // While pressed, the caption moves by 1,1 when the painter shifts pressed buttons.
    if (State() == gcsPressed && TableView()->LookAndFeelPainter()->ButtonPressedShift() != 0) OffsetRect(R, 1, 1);
}

void TcxGridFilterCustomizeButtonViewInfo::DoClick() { TableView()->Filtering()->RunCustomizeDialog(); }

TcxGridFilterButtonsViewInfo::TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* AFilterViewInfo)
    : FFilterViewInfo(AFilterViewInfo)
{
}

TcxGridFilterButtonsViewInfo::~TcxGridFilterButtonsViewInfo() = default;

void TcxGridFilterButtonsViewInfo::CreateButtons()
{
    // The buttons' AfterConstruction is called here; list order (close, activate, customize) sets
    // placement order on each side and hit-test order.
    auto add = [this](TcxCustomGridFilterButtonViewInfo* AButton) {
        AButton->AfterConstruction();
        FItems.emplace_back(AButton);
    };
    add(new TcxGridFilterCloseButtonViewInfo(this));
    add(new TcxGridFilterActivateButtonViewInfo(this));
    add(new TcxGridFilterCustomizeButtonViewInfo(this));
}

int TcxGridFilterButtonsViewInfo::GetHeight()
{
    int height = 0;
    for (auto& b : FItems)
        if (b->GetVisible()) height = std::max(height, b->CalculateHeight());
    // The tallest visible button plus 8, or 0 when none is visible: a 16-high button gives 24.
    return height > 0 ? height + 8 : 0;
}

int TcxGridFilterButtonsViewInfo::GetSideWidth(bool ARight)
{
    int width = 0;
    for (auto& b : FItems)
        if (b->GetVisible() && b->IsRightAligned() == ARight) width += b->CalculateWidth() + 4;
    return width ? width + 4 : 0;
}

void TcxGridFilterButtonsViewInfo::Calculate(const TRect& ABounds)
{
    // Left-aligned buttons go rightwards from 4 inside the left edge, right-aligned ones leftwards
    // from 4 inside the right edge, with 4 pixels between.
    int left = ABounds.Left + 4, right = ABounds.Right - 4;
    for (auto& b : FItems) {
        if (!b->GetVisible()) continue;
        int width = b->CalculateWidth(), height = b->CalculateHeight();
        // Centred vertically: bounds 100..124 and a 16-high button give (224 - 16) / 2 = 104.
        int top = MulDiv(ABounds.Top + ABounds.Bottom - height, 1, 2);
        if (b->IsRightAligned()) {
            b->Calculate(right - width, top, width, height);
            right = b->Bounds.Left - 4;
        } else {
            b->Calculate(left, top, width, height);
            left = b->Bounds.Right + 4;
        }
    }
}

TcxCustomGridHitTest* TcxGridFilterButtonsViewInfo::GetHitTest(const TPoint& P)
{
    // Hidden or unplaced buttons are skipped.
    for (auto& b : FItems)
        if (b->GetVisible() && b->Calculated)
            if (TcxCustomGridHitTest* hit = b->GetHitTest(P)) return hit;
    return nullptr;
}

TcxGridFilterViewInfo::~TcxGridFilterViewInfo() = default;

void TcxGridFilterViewInfo::AfterConstruction()
{
    TcxCustomGridPartViewInfo::AfterConstruction();
    // The buttons exist before the first layout, because CalculateHeight and Calculate read them.
    FButtons.reset(GetButtonsViewInfoClass().Create(this));
    FButtons->CreateButtons();
}

TcxGridFilterButtonsViewInfoClass TcxGridFilterViewInfo::GetButtonsViewInfoClass()
{
    return TcxGridFilterButtonsViewInfoClass::Of<TcxGridFilterButtonsViewInfo>();
}

bool TcxGridFilterViewInfo::GetVisible()
{
    // fvAlways always shows the box, fvNonEmpty only while a filter exists, any other setting
    // never.
    switch (TableView()->Filtering()->Visible()) {
    case fvAlways: return true;
    case fvNonEmpty: return !FilterIsEmpty(TableView());
    default: return false;
    }
}

std::string TcxGridFilterViewInfo::GetText()
{
    std::string text = TableView()->DataController()->Filter()->GetFilterCaption();
    // An empty caption is replaced by the resource text for an empty filter.
    return text.empty() ? cxClasses::GetResourceString(&cxSGridFilterIsEmpty) : text;
}

int TcxGridFilterViewInfo::CalculateHeight()
{
    CheckValuesCalculated();
    // A text line with 4 of padding and 6 more, or the buttons' height if taller: font 13 gives
    // 23, and 16-high buttons give 24, so 24.
    return std::max(GridViewInfo()->GetFontHeight(Params.Font) + 4 + 6, FButtons->GetHeight());
}

int TcxGridFilterViewInfo::CalculateWidth() { return TableViewInfo()->ClientBounds.Width(); }

void TcxGridFilterViewInfo::GetTextAreaBounds(TRect& R)
{
    TcxCustomGridPartViewInfo::GetTextAreaBounds(R);
    // The text stays clear of the buttons on each side by 3 more pixels.
    R.Left += FButtons->GetSideWidth(false) + 3;
    R.Right -= FButtons->GetSideWidth(true) + 3;
}

void TcxGridFilterViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TableView()->Styles()->GetViewParams(TcxGridTableViewStyles::vsFilterBox, nullptr, nullptr, AParams);
}

TBitmap* TcxGridFilterViewInfo::GetBackgroundBitmap()
{
    return TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbFilterBox);
}

void TcxGridFilterViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TcxCustomGridPartViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // Buttons are placed inside the box after its own bounds are known.
    FButtons->Calculate(GetButtonsAreaBounds());
}

TcxCustomGridHitTest* TcxGridFilterViewInfo::GetHitTest(const TPoint& P)
{
    // Buttons lie inside the box, so they are asked first.
    if (TcxCustomGridHitTest* hit = FButtons->GetHitTest(P)) return hit;
    return TcxCustomGridPartViewInfo::GetHitTest(P);
}

// ---- indicator ---------------------------------------------------------------------------------------------------------

TcxGridIndicatorViewInfo::TcxGridIndicatorViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo)
{
}

TcxGridIndicatorViewInfo::~TcxGridIndicatorViewInfo()
{
    // Each item's destructor calls RemoveItem; the flag makes that a no-op while this loop walks
    // the list.
    FDestroyingItems = true;
    for (TcxCustomGridIndicatorItemViewInfo* item : FItems) delete item;
    FItems.clear();
}

TcxGridTableViewInfo* TcxGridIndicatorViewInfo::TableViewInfo() const
{
    return static_cast<TcxGridTableViewInfo*>(GridViewInfo());
}

TcxCustomGridIndicatorItemViewInfo* TcxGridIndicatorViewInfo::AddItem(const TcxGridIndicatorItemViewInfoClass& AClass)
{
    // The indicator owns the item through FItems; it is deleted either here in the destructor or
    // by its row.
    TcxCustomGridIndicatorItemViewInfo* item = AClass.Create(this);
    FItems.push_back(item);
    return item;
}

void TcxGridIndicatorViewInfo::RemoveItem(TcxCustomGridIndicatorItemViewInfo* AItem)
{
    // Every copy of the pointer is erased, so the indicator never keeps a freed item.
    if (FDestroyingItems) return;
    FItems.erase(std::remove(FItems.begin(), FItems.end(), AItem), FItems.end());
}

bool TcxGridIndicatorViewInfo::GetVisible() { return TableViewInfo()->TableView()->OptionsView()->Indicator(); }

int TcxGridIndicatorViewInfo::CalculateWidth()
{
    // A hidden indicator takes no width, so the client area starts at the view's left.
    return GetVisible() ? TableViewInfo()->TableView()->OptionsView()->IndicatorWidth() : 0;
}

int TcxGridIndicatorViewInfo::CalculateHeight()
{
    TcxGridTableViewInfo* vi = TableViewInfo();
    int header = vi->HeaderViewInfo()->GetVisible() ? vi->HeaderViewInfo()->GetHeight() : 0;
    int footer = vi->FooterViewInfo()->GetVisible() ? vi->FooterViewInfo()->GetHeight() : 0;
    // The indicator spans the header, the client area and the footer.
    return header + vi->ClientBounds.Height() + footer;
}

void TcxGridIndicatorViewInfo::GetViewParams(TcxViewParams& AParams)
{
    AParams.Color = GridViewInfo()->GetBackgroundColor();
}

TBitmap* TcxGridIndicatorViewInfo::GetBackgroundBitmap()
{
    return TableViewInfo()->TableView()->BackgroundBitmaps()->GetBitmap(0);
}

void TcxGridIndicatorViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // Header and footer items are added only when the indicator shows; row items come from the
    // rows.
    if (!GetVisible()) return;
    TcxGridTableViewInfo* vi = TableViewInfo();
    if (vi->HeaderViewInfo()->GetVisible()) {
        TcxCustomGridIndicatorItemViewInfo* item =
            AddItem(TcxGridIndicatorItemViewInfoClass::Of<TcxGridIndicatorHeaderItemViewInfo>());
        // The header item sits at the top, as tall as the header.
        item->Calculate(Bounds.Left, Bounds.Top, Bounds.Width(), vi->HeaderViewInfo()->GetHeight());
    }
    if (vi->FooterViewInfo()->GetVisible()) {
        TcxCustomGridIndicatorItemViewInfo* item =
            AddItem(TcxGridIndicatorItemViewInfoClass::Of<TcxGridIndicatorFooterItemViewInfo>());
        int height = vi->FooterViewInfo()->GetHeight();
        // The footer item sits at the bottom, as tall as the footer.
        item->Calculate(Bounds.Left, Bounds.Bottom - height, Bounds.Width(), height);
    }
}

void TcxGridIndicatorViewInfo::CalculateRowItem(TcxCustomGridRowViewInfo* ARowViewInfo,
                                                TcxCustomGridIndicatorItemViewInfo* AItem)
{
    // Indicator width, row height and row top.
    AItem->Calculate(Bounds.Left, ARowViewInfo->Bounds.Top, Bounds.Width(), ARowViewInfo->Bounds.Height());
}

TRect TcxGridIndicatorViewInfo::GetRowItemBounds(TcxCustomGridRecord* ARecord)
{
    // Looks for the row item whose row shows the record; an empty rectangle when none does.
    for (TcxCustomGridIndicatorItemViewInfo* item : FItems)
        if (auto* row = DynamicCast<TcxGridIndicatorRowItemViewInfo>(item))
            if (row->RowViewInfo && row->RowViewInfo->GridRecord() == ARecord) return row->Bounds;
    return TRect{};
}

TcxCustomGridHitTest* TcxGridIndicatorViewInfo::GetHitTest(const TPoint& P)
{
    if (!GetVisible()) return nullptr;
    // Items that were never laid out are skipped.
    for (TcxCustomGridIndicatorItemViewInfo* item : FItems)
        if (item->Calculated)
            if (TcxCustomGridHitTest* hit = item->GetHitTest(P)) return hit;
    return TcxCustomGridViewCellViewInfo::GetHitTest(P);
}

void TcxGridIndicatorViewInfo::DoOffset(int DX, int DY)
{
    // Items are not moved here: each row moves its own item vertically in its DoOffset.
    TcxCustomGridViewCellViewInfo::DoOffset(DX, DY);
}

TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo(TcxGridIndicatorViewInfo* AIndicatorViewInfo)
    : TcxCustomGridViewCellViewInfo(AIndicatorViewInfo->GridViewInfo()), FIndicatorViewInfo(AIndicatorViewInfo)
{
}

// Every item unregisters itself from the indicator list.
TcxCustomGridIndicatorItemViewInfo::~TcxCustomGridIndicatorItemViewInfo() { FIndicatorViewInfo->RemoveItem(this); }

TcxGridTableView* TcxCustomGridIndicatorItemViewInfo::TableView() const
{
    return FIndicatorViewInfo->TableViewInfo()->TableView();
}

int TcxCustomGridIndicatorItemViewInfo::CalculateWidth() { return FIndicatorViewInfo->Bounds.Width(); }

void TcxCustomGridIndicatorItemViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TableView()->Styles()->GetViewParams(TcxGridTableViewStyles::vsIndicator, nullptr, nullptr, AParams);
}

bool TcxCustomGridIndicatorItemViewInfo::HasCustomDraw() { return TableView()->HasCustomDrawIndicatorCell(); }

bool TcxCustomGridIndicatorItemViewInfo::CustomDraw(TcxCanvas* ACanvas)
{
    bool done = false;
    TableView()->DoCustomDrawIndicatorCell(ACanvas, this, done);
    return done;
}

TcxGridIndicatorRowItemViewInfo::~TcxGridIndicatorRowItemViewInfo()
{
    // The row is told its item is going, unless the row cleared the link first.
    if (RowViewInfo) RowViewInfo->IndicatorItemGone();
}

int TcxGridIndicatorRowItemViewInfo::GetIndicatorKind()
{
    // Numbers returned per case: no record 0; the new-item record 3; a record not being edited
    // here gives 1 focused or 0 not, raised to 5 or 4 when selected under multi-select; the record
    // being edited gives 3 while inserting, else 2.
    TcxCustomGridRecord* record = RowViewInfo ? RowViewInfo->GridRecord() : nullptr;
    if (!record) return 0;
    if (record->IsNewItemRecord()) return 3;
    TcxGridTableView* view = TableView();
    bool multi = view->OptionsSelection()->MultiSelect();
    if (!record->IsEditing() || view->ViewData()->EditingRecord() != record) {
        bool focused = view->Controller()->GetFocusedRecord() == record;
        bool selected = multi && record->GetSelected();
        if (focused) return selected ? 5 : 1;
        return selected ? 4 : 0;
    }
    return (view->DataController()->GetEditState() & cesInserting) ? 3 : 2;
}

TRect TcxGridIndicatorRowItemViewInfo::GetSizingEdgeBounds()
{
    // An 8-pixel strip straddling the row's bottom edge, 4 above and 4 below.
    return TRect{Bounds.Left, Bounds.Bottom - 4, Bounds.Right, Bounds.Bottom + 4};
}

TBitmap* TcxGridIndicatorRowItemViewInfo::GetBackgroundBitmap()
{
    return TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbIndicator);
}

TcxBorders TcxGridIndicatorFooterItemViewInfo::GetBorders() { return TableView()->LookAndFeelPainter()->FooterSides(); }

int TcxGridIndicatorFooterItemViewInfo::GetBorderWidth(TcxBorder ABorder)
{
    int width = TableView()->LookAndFeelPainter()->FooterFrameWidth();
    // The top border is one pixel wider, as is the one-pixel separator strip of
    // GetFooterSeparatorBounds.
    if (ABorder == bTop) width += 1;
    return width;
}

TRect TcxGridIndicatorFooterItemViewInfo::GetFooterSeparatorBounds()
{
    return TRect{Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Top + 1};
}

TRect TcxGridIndicatorFooterItemViewInfo::GetFooterContentBounds()
{
    TRect r = Bounds;
    // The footer content starts below that one-pixel separator.
    r.Top += 1;
    return r;
}

TBitmap* TcxGridIndicatorFooterItemViewInfo::GetBackgroundBitmap()
{
    return TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbFooter);
}

// ---- group footers ------------------------------------------------------------------------------------------------------

TcxGridRowFootersViewInfo::TcxGridRowFootersViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo) : FRowViewInfo(ARowViewInfo) {}

TcxGridRowFootersViewInfo::~TcxGridRowFootersViewInfo() = default;

void TcxGridRowFootersViewInfo::AfterConstruction()
{
    TObject::AfterConstruction();
    // Footers are checked from level 0 down to the record's level, and each one made keeps its
    // level as its index.
    int level = FRowViewInfo->GridRecord() ? FRowViewInfo->GridRecord()->Level() : 0;
    for (int i = 0; i <= level; ++i)
        if (FRowViewInfo->HasFooter(i)) FItems.emplace_back(GetFooterViewInfoClass().Create(this, i));
}

TcxGridRowFooterViewInfoClass TcxGridRowFootersViewInfo::GetFooterViewInfoClass()
{
    return TcxGridRowFooterViewInfoClass::Of<TcxGridRowFooterViewInfo>();
}

int TcxGridRowFootersViewInfo::CalculateHeight()
{
    int height = 0;
    for (auto& f : FItems) height += f->CalculateHeight();
    return height;
}

int TcxGridRowFootersViewInfo::Height()
{
    // Cached with -1 as the mark; a new footers object is made for each row layout, so each layout
    // measures again.
    if (FHeight == -1) FHeight = CalculateHeight();
    return FHeight;
}

void TcxGridRowFootersViewInfo::Calculate(int ALeft, int ATop)
{
    // Footers stack downward; each moves left by its index times the indent. Left 64, indent 16
    // and index 1 give 48.
    int indent = FRowViewInfo->LevelIndent();
    for (auto& f : FItems) {
        int height = f->CalculateHeight();
        // CalculatedHeight is set before Calculate, so GetHeight already answers while the footer
        // is placed.
        f->CalculatedHeight = height;
        f->Calculate(ALeft - f->Index() * indent, ATop, -1, height);
        ATop += height;
    }
}

TcxGridRowFooterViewInfo* TcxGridRowFootersViewInfo::FindFooter(int AIndex) const
{
    for (auto& f : FItems)
        if (f->Index() == AIndex) return f.get();
    return nullptr;
}

TcxCustomGridHitTest* TcxGridRowFootersViewInfo::GetHitTest(const TPoint& P)
{
    for (auto& f : FItems)
        if (TcxCustomGridHitTest* hit = f->GetHitTest(P)) return hit;
    return nullptr;
}

void TcxGridRowFootersViewInfo::Offset(int DX, int DY)
{
    for (auto& f : FItems) f->Offset(DX, DY);
}

void TcxGridRowFootersViewInfo::Paint(TcxCanvas* ACanvas)
{
    for (auto& f : FItems) f->Paint(ACanvas);
}

TcxGridRowFooterViewInfo::TcxGridRowFooterViewInfo(TcxGridRowFootersViewInfo* AContainer, int AIndex)
    : TcxGridFooterViewInfo(AContainer->RowViewInfo()->TableViewInfo()), FContainer(AContainer), FIndex(AIndex)
{
}

int TcxGridRowFooterViewInfo::Indent()
{
    TcxCustomGridRecord* record = RowViewInfo()->GridRecord();
    int level = record ? record->Level() : 0;
    // The strip left of the footer: (level - index) indents. Level 2, index 0 and indent 16 give
    // 32.
    return (level - FIndex) * RowViewInfo()->LevelIndent();
}

int TcxGridRowFooterViewInfo::GroupLevel()
{
    TcxCustomGridRecord* record = RowViewInfo()->GridRecord();
    int level = (record ? record->Level() : 0) - FIndex;
    // The record's level less the index, one less with gfVisibleWhenExpanded: level 2 and index 0
    // give 2, or 1 in that mode.
    if (TableView()->OptionsView()->GroupFooters() == gfVisibleWhenExpanded) --level;
    return level;
}

// Group footers are narrower than the data by their indent.
int TcxGridRowFooterViewInfo::CalculateWidth() { return TableViewInfo()->DataWidth() - Indent(); }

int TcxGridRowFooterViewInfo::GetItemLeftBound(int AIndex)
{
    if (AIndex == 0) return GetItemsVisibleBounds().Left;
    return TcxGridFooterViewInfo::GetItemLeftBound(AIndex);
}

void TcxGridRowFooterViewInfo::CalculateItem(int AIndex)
{
    TcxGridFooterViewInfo::CalculateItem(AIndex);
}

TcxGridColumnHeaderViewInfoClass TcxGridRowFooterViewInfo::GetItemClass()
{
    return TcxGridColumnHeaderViewInfoClass::Of<TcxGridRowFooterCellViewInfo>();
}

void TcxGridRowFooterViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TableView()->Styles()->GetFooterParams(RowViewInfo()->GridRecord(), nullptr, AParams);
}

int TcxGridRowFooterCellViewInfo::GetSummaryItemIndex()
{
    TcxDataSummary* summary = TableView()->DataController()->Summary();
    int level = FooterViewInfo()->GroupLevel();
    // The summary items of this footer's group level; none gives -1.
    TcxDataSummaryItems* items = summary->GetGroupSummaryItems(level);
    if (!items) return -1;
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->ItemLink() == Column() && items->Items(i)->Position() == spFooter) return i;
    return -1;
}

std::string TcxGridRowFooterCellViewInfo::GetText()
{
    int index = GetSummaryItemIndex();
    TcxCustomGridRecord* record = GridRecord();
    // No summary or no record gives empty text.
    if (index < 0 || !record) return std::string();
    return TableView()->DataController()->Summary()->GetGroupFooterSummaryText(record->Index(),
                                                                              FooterViewInfo()->GroupLevel(), index);
}

void TcxGridRowFooterCellViewInfo::GetViewParams(TcxViewParams& AParams)
{
    Column()->Styles()->GetFooterParams(GridRecord(), AParams);
}

TcxCustomGridRecord* TcxGridRowFooterCellViewInfo::GridRecord() { return FooterViewInfo()->RowViewInfo()->GridRecord(); }

// ---- rows -----------------------------------------------------------------------------------------------------------------

TcxCustomGridRowViewInfo::TcxCustomGridRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                                   TcxCustomGridRecord* ARecord)
    : TcxCustomGridRecordViewInfo(ARecordsViewInfo, ARecord)
{
}

TcxCustomGridRowViewInfo::~TcxCustomGridRowViewInfo()
{
    // Footers go first. The indicator item's back link is cleared before it is deleted, so its
    // destructor does not call back into this row; deleting it also drops it from the indicator's
    // list.
    FFooters.reset();
    if (FIndicatorItem) {
        FIndicatorItem->RowViewInfo = nullptr;
        delete FIndicatorItem;
    }
}

void TcxCustomGridRowViewInfo::AfterConstruction()
{
    TcxCustomGridRecordViewInfo::AfterConstruction();
    // Each row gets its own indicator item when there is an indicator, then its group footers.
    if (TcxGridIndicatorViewInfo* indicator = TableViewInfo()->IndicatorViewInfo()) {
        FIndicatorItem = static_cast<TcxGridIndicatorRowItemViewInfo*>(
            indicator->AddItem(TcxGridIndicatorItemViewInfoClass::Of<TcxGridIndicatorRowItemViewInfo>()));
        FIndicatorItem->RowViewInfo = this;
    }
    FFooters.reset(GetFootersViewInfoClass().Create(this));
}

TcxGridRowFootersViewInfoClassRef TcxCustomGridRowViewInfo::GetFootersViewInfoClass()
{
    return TcxGridRowFootersViewInfoClassRef::Of<TcxGridRowFootersViewInfo>();
}

TcxGridRowsViewInfo* TcxCustomGridRowViewInfo::RowsViewInfo() const
{
    return static_cast<TcxGridRowsViewInfo*>(RecordsViewInfo());
}

TcxGridTableViewInfo* TcxCustomGridRowViewInfo::TableViewInfo() const
{
    return static_cast<TcxGridTableViewInfo*>(RecordsViewInfo()->GridViewInfo());
}

TcxGridTableView* TcxCustomGridRowViewInfo::TableView() const { return TableViewInfo()->TableView(); }

int TcxCustomGridRowViewInfo::LevelIndent() { return TableViewInfo()->LevelIndent(); }

int TcxCustomGridRowViewInfo::CalculateWidth() { return TableViewInfo()->DataWidth(); }

int TcxCustomGridRowViewInfo::GetContentLeft()
{
    TcxCustomGridRecord* record = GridRecord();
    // The content begins after one indent per level: level 2 with indent 16 starts 32 in.
    return Bounds.Left + (record ? record->Level() : 0) * LevelIndent();
}

int TcxCustomGridRowViewInfo::GetContentWidth()
{
    TcxCustomGridRecord* record = GridRecord();
    return Bounds.Width() - (record ? record->Level() : 0) * LevelIndent();
}

int TcxCustomGridRowViewInfo::GetBottomPartHeight()
{
    // Below the data come the group footers, the row separator and, where one is drawn, the last
    // horizontal grid line.
    int height = FFooters ? FFooters->Height() : 0;
    if (HasSeparator()) height += TableView()->OptionsView()->RowSeparatorWidth();
    if (HasLastHorzGridLine()) height += TableViewInfo()->GetGridLineWidth();
    return height;
}

bool TcxCustomGridRowViewInfo::HasLastHorzGridLine()
{
    TcxCustomGridRecord* record = GridRecord();
    // Only the last record gets the extra line, and only when the rows area asks for it.
    return RowsViewInfo()->HasLastHorzGridLine(this) && record && record->IsLast();
}

TRect TcxCustomGridRowViewInfo::GetLastHorzGridLineBounds()
{
    TRect r = Bounds;
    r.Top = r.Bottom - TableViewInfo()->GetGridLineWidth();
    return r;
}

bool TcxCustomGridRowViewInfo::IsLastOfGroup(int ALevel)
{
    TcxCustomGridRecord* record = GridRecord();
    // No record counts as last. Otherwise it is last when nothing follows or the next record is at
    // ALevel or shallower: with levels 0, 1, 2, 2, 1, the fourth record ends level-1 groups but
    // not level-0 ones.
    if (!record) return true;
    TcxCustomGridTableViewData* data = record->ViewData();
    int next = record->Index() + 1;
    if (next >= data->RecordCount()) return true;
    return data->GetRecord(next)->Level() <= ALevel;
}

bool TcxCustomGridRowViewInfo::HasFooter(int ALevel)
{
    TcxGridGroupFootersMode mode = TableView()->OptionsView()->GroupFooters();
    if (mode == gfInvisible) return false;
    TcxCustomGridRecord* record = GridRecord();
    int level = record ? record->Level() : 0;
    // In always-visible mode index 0 is skipped, so a level-2 record can have footers 1 and 2; in
    // other modes 0 and 1.
    if (mode == gfAlwaysVisible) --ALevel;
    // Footer ALevel closes the group at level - ALevel - 1, and exists only if the record is that
    // group's last.
    return ALevel >= 0 && ALevel < level && IsLastOfGroup(level - ALevel - 1);
}

TRect TcxCustomGridRowViewInfo::GetSeparatorBounds()
{
    int width = TableView()->OptionsView()->RowSeparatorWidth();
    TcxCustomGridRecord* record = GridRecord();
    int left = GetContentLeft();
    int level = record ? record->Level() : 0;
    // The separator runs one indent further left for each enclosing group this row ends.
    for (int k = level - 1; k >= 0 && IsLastOfGroup(k); --k) left -= LevelIndent();
    // It sits above the last grid line and the footers.
    int bottom = Bounds.Bottom - (HasLastHorzGridLine() ? TableViewInfo()->GetGridLineWidth() : 0) -
                 (FFooters ? FFooters->Height() : 0);
    return TRect{left, bottom - width, GetContentLeft() + GetContentWidth(), bottom};
}

TColor TcxCustomGridRowViewInfo::GetSeparatorColor() { return TableView()->OptionsView()->GetRowSeparatorColor(); }

TRect TcxCustomGridRowViewInfo::GetLevelIndentBounds(int AIndex)
{
    // -1 gives the whole indent area; index k gives the k-th indent strip.
    if (AIndex < 0) return TRect{Bounds.Left, Bounds.Top, GetContentLeft(), Bounds.Bottom};
    int indent = LevelIndent();
    TRect r{Bounds.Left + AIndex * indent, Bounds.Top, Bounds.Left + (AIndex + 1) * indent, Bounds.Bottom};
    TcxCustomGridRecord* record = GridRecord();
    int level = record ? record->Level() : 0;
    if (FFooters)
        if (TcxGridRowFooterViewInfo* footer = FFooters->FindFooter(level - AIndex)) r.Bottom = footer->Bounds.Top;
    return r;
}

void TcxCustomGridRowViewInfo::GetLevelIndentLines(int AIndex, TRect& AInner, TRect& AHorzLine, TRect& AVertLine)
{
    TRect column = GetLevelIndentBounds(AIndex);
    AInner = column;
    int line = TableViewInfo()->GetGridLineWidth();
    bool horz = HasHorzGridLines(TableView());
    if (horz) AInner.Right -= line;
    // A strip whose group ends at this row gives room for a horizontal line at its foot, and for
    // the separator unless a footer ends it.
    if (IsLastOfGroup(AIndex)) {
        if (horz) AInner.Bottom -= line;
        TcxCustomGridRecord* record = GridRecord();
        int level = record ? record->Level() : 0;
        if (!(FFooters && FFooters->FindFooter(level - AIndex))) AInner.Bottom -= TableView()->OptionsView()->RowSeparatorWidth();
    }
    // The horizontal line is clipped to the strip's bottom.
    AHorzLine = TRect{column.Left, AInner.Bottom, column.Right, std::min(AInner.Bottom + line, column.Bottom)};
    AVertLine = TRect{AInner.Right, column.Top, AInner.Right + line, AInner.Bottom};
}

void TcxCustomGridRowViewInfo::GetFocusRectBounds(TRect& R)
{
    int line = TableViewInfo()->GetGridLineWidth();
    // From the cells area's left over the data height, less the grid lines on the right and at the
    // bottom.
    R = TRect{GetCellsAreaLeft(), Bounds.Top, Bounds.Right, Bounds.Top + GetDataHeight()};
    if (TableView()->OptionsView()->GridLines() != glNone) R.Right -= line;
    if (HasHorzGridLines(TableView())) R.Bottom -= line;
}

void TcxCustomGridRowViewInfo::GetExpandButtonAreaBounds(TRect& R)
{
    R = TRect{};
}

void TcxCustomGridRowViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Footers are made again on every layout, so they follow the current records around this one.
    FFooters.reset(GetFootersViewInfoClass().Create(this));
    TcxCustomGridRecordViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    if (FIndicatorItem && TableViewInfo()->IndicatorViewInfo()->GetVisible())
        TableViewInfo()->IndicatorViewInfo()->CalculateRowItem(this, FIndicatorItem);
    // Footers sit at the top of the bottom part, below data and preview.
    if (FFooters) FFooters->Calculate(GetContentLeft(), Bounds.Top + Bounds.Height() - GetBottomPartHeight());
}

TcxCustomGridHitTest* TcxCustomGridRowViewInfo::GetHitTest(const TPoint& P)
{
    if (FFooters)
        if (TcxCustomGridHitTest* hit = FFooters->GetHitTest(P)) return hit;
    // The level-indent helper gets the record's own hit test to check or replace.
    return cxGridTableHitTests::CheckLevelIndentHitTest(this, TcxCustomGridRecordViewInfo::GetHitTest(P));
}

TcxCustomGridHitTest* TcxCustomGridIndicatorItemViewInfo::GetHitTest(const TPoint& P)
{
    return cxGridTableHitTests::GetHitTest(this, P);
}

TClass TcxGridIndicatorViewInfo::GetHitTestClass() { return cxGridTableHitTests::HitTestClassFor(this, TPoint{}); }

TClass TcxCustomGridFilterButtonViewInfo::GetHitTestClass()
{
    return cxGridTableHitTests::HitTestClassFor(this, TPoint{});
}

void TcxCustomGridRowViewInfo::DoOffset(int DX, int DY)
{
    TcxCustomGridRecordViewInfo::DoOffset(DX, DY);
    // The indicator does not scroll sideways, so its item follows only vertical moves.
    if (FIndicatorItem && DY != 0) FIndicatorItem->Offset(0, DY);
    if (FFooters) FFooters->Offset(DX, DY);
}

bool TcxCustomGridRowViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    TcxCustomGridRecord* record = GridRecord();
    bool result = TcxCustomGridRecordViewInfo::MouseDown(AHitTest, AButton, AShift);
    // A double click the base class handled toggles expansion when the record is a row that
    // expands on double click.
    if (result && AShift.Contains(ssDouble)) {
        auto* row = DynamicCast<TcxCustomGridRow>(record);
        if (row && row->ExpandOnDblClick()) row->SetExpanded(!row->GetExpanded());
    }
    return result;
}

// ---- cells of rows ---------------------------------------------------------------------------------------------------------

TColor TcxGridCellViewInfo::GetBorderColor(TcxBorder) { return RowViewInfo()->TableViewInfo()->GetGridLineColor(); }
int TcxGridCellViewInfo::GetBorderWidth(TcxBorder) { return RowViewInfo()->TableViewInfo()->GetGridLineWidth(); }

void TcxGridCellViewInfo::GetViewParams(TcxViewParams& AParams)
{
    RowViewInfo()->TableView()->Styles()->GetContentParams(GridRecord(), nullptr, AParams);
}

bool TcxGridDataRowCellsAreaViewInfo::CalculateVisible()
{
    // Visible only when the header has no columns, and Calculate stores it in FVisibleCalculated.
    return RowViewInfo()->TableViewInfo()->HeaderViewInfo()->Count() == 0;
}

bool TcxGridDataRowCellsAreaViewInfo::HasBottomBorder()
{
    auto* row = static_cast<TcxGridDataRowViewInfo*>(RecordViewInfo());
    TcxGridTableView* view = row->TableView();
    TcxGridPreviewCellViewInfo* preview = row->PreviewViewInfo();
    // No bottom border when a preview with height sits below the cells.
    return !(preview && view->Preview()->Place() == ppBottom && preview->Bounds.Height() > 0);
}

TcxBorders TcxGridDataRowCellsAreaViewInfo::GetBorders() { return RowViewInfo()->TableViewInfo()->GetCellBorders(true); }

void TcxGridDataRowCellsAreaViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    FVisibleCalculated = CalculateVisible();
    TcxGridCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
}

TcxGridDataRowViewInfo* TcxGridDataCellViewInfo::RowViewInfo() const
{
    return static_cast<TcxGridDataRowViewInfo*>(RecordViewInfo());
}

namespace {
int CellIndexOf(TcxGridDataCellViewInfo* ACell) { return ACell->Item() ? ACell->Item()->VisibleIndex() : -1; }
}  // namespace

int TcxGridDataCellViewInfo::CalculateWidth()
{
    int index = CellIndexOf(this);
    // A cell without an item, or with no visible index, is 0 wide.
    return index < 0 ? 0 : RowViewInfo()->GetCellWidth(index);
}

TcxBorders TcxGridDataCellViewInfo::GetBorders()
{
    TcxGridDataRowViewInfo* row = RowViewInfo();
    bool last = Item() && Item()->IsLast();
    // Without a cells area object, the bottom border is kept.
    bool bottom = row->CellsAreaViewInfo() ? row->CellsAreaViewInfo()->HasBottomBorder() : true;
    return row->GetCellBorders(last, bottom);
}

TColor TcxGridDataCellViewInfo::GetBorderColor(TcxBorder) { return RowViewInfo()->TableViewInfo()->GetGridLineColor(); }
int TcxGridDataCellViewInfo::GetBorderWidth(TcxBorder) { return RowViewInfo()->TableViewInfo()->GetGridLineWidth(); }
bool TcxGridDataCellViewInfo::GetMultiLine() { return RowViewInfo()->GetAutoHeight(); }

void TcxGridDataCellViewInfo::BeforeRecalculation()
{
    TcxGridTableDataCellViewInfo::BeforeRecalculation();
    // The row is told through CellReset as well.
    RowViewInfo()->CellReset(this);
}

int TcxGridPreviewCellViewInfo::CalculateHeight()
{
    TcxGridDataRowViewInfo* row = RowViewInfo();
    TcxGridTableView* view = row->TableView();
    auto* cacheItem = DynamicCast<TcxGridTableViewInfoCacheItem>(
        row->IsNewItemRecord() ? nullptr : view->ViewInfoCache()->Items(row->RecordIndex()));
    if (cacheItem && cacheItem->IsPreviewHeightAssigned) return cacheItem->PreviewHeight;
    int height;
    if (view->Preview()->AutoHeight()) {
        height = TcxGridDataCellViewInfo::CalculateHeight();
    } else {
        CheckValuesCalculated();
        // A fixed height of MaxLineCount lines: font 13 and 3 lines give 43, or 44 with horizontal
        // grid lines.
        height = GridViewInfo()->GetFontHeight(Params.Font) * view->Preview()->MaxLineCount() + 4;
    }
    if (height != 0) height = row->RowsViewInfo()->AdjustHeight(height);
    if (cacheItem) {
        cacheItem->PreviewHeight = height;
        cacheItem->IsPreviewHeightAssigned = true;
    }
    return height;
}

int TcxGridPreviewCellViewInfo::CalculateWidth() { return RowViewInfo()->GetCellsAreaWidth(); }
TcxBorders TcxGridPreviewCellViewInfo::GetBorders() { return RowViewInfo()->TableViewInfo()->GetCellBorders(true); }
int TcxGridPreviewCellViewInfo::GetMaxLineCount() { return RowViewInfo()->TableView()->Preview()->MaxLineCount(); }
bool TcxGridPreviewCellViewInfo::GetAutoHeight() { return RowViewInfo()->TableView()->Preview()->AutoHeight(); }

void TcxGridPreviewCellViewInfo::GetTextAreaBounds(TRect& R)
{
    R = ContentBounds();
    // Text sits 2 pixels in from top and bottom and the preview indents in from the sides.
    R.Top += 2;
    R.Bottom -= 2;
    R.Left += RowViewInfo()->TableView()->Preview()->LeftIndent();
    R.Right -= RowViewInfo()->TableView()->Preview()->RightIndent();
}

void TcxGridPreviewCellViewInfo::GetEditViewDataContentOffsets(TRect& R)
{
    TcxGridPreview* preview = RowViewInfo()->TableView()->Preview();
    R = TRect{preview->LeftIndent(), 1, preview->RightIndent(), 1};
}

TBitmap* TcxGridPreviewCellViewInfo::GetBackgroundBitmap()
{
    return RowViewInfo()->TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbPreview);
}

TClass TcxGridPreviewCellViewInfo::GetHitTestClass() { return TcxGridPreviewHitTest::StaticClass(); }

// ---- data rows --------------------------------------------------------------------------------------------------------------

TcxGridDataRowViewInfo::TcxGridDataRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                               TcxCustomGridRecord* ARecord)
    : TcxCustomGridRowViewInfo(ARecordsViewInfo, ARecord)
{
}

TcxGridDataRowViewInfo::~TcxGridDataRowViewInfo()
{
    // Preview, cells area and cells go first.
    FPreview.reset();
    FCellsArea.reset();
    FCells.clear();
}

void TcxGridDataRowViewInfo::AfterConstruction()
{
    TcxCustomGridRowViewInfo::AfterConstruction();
    // One empty slot per header cell; cells are made on demand by InternalGetCell.
    FCells.resize(size_t(TableViewInfo()->HeaderViewInfo()->Count()));
    FCellsArea.reset(RowsViewInfo()->GetCellsAreaViewInfoClass().Create(this));
    if (HasPreview()) {
        FPreview = std::make_unique<TcxGridPreviewCellViewInfo>(this, TableView()->Preview()->Column());
        FPreview->AfterConstruction();
    }
}

bool TcxGridDataRowViewInfo::HasPreview()
{
    TcxGridPreview* preview = TableView()->Preview();
    return preview->Visible() && preview->Column();
}

bool TcxGridDataRowViewInfo::GetAutoHeight() { return RowsViewInfo()->GetAutoCellHeight(); }
bool TcxGridDataRowViewInfo::CanSize() { return RowsViewInfo()->CanSizeDataRows(); }

void TcxGridDataRowViewInfo::CheckHeight(int& AHeight)
{
    int nonCells = GetNonCellsHeight();
    // The cells part never drops below zero: with 10 pixels of non-cells, 4 becomes 10.
    AHeight = std::max(AHeight - nonCells, 0) + nonCells;
}

void TcxGridDataRowViewInfo::SetSizedHeight(int AHeight)
{
    if (AHeight == Bounds.Height()) return;
    // Only the cells part is stored as the view's data row height.
    TableView()->OptionsView()->SetDataRowHeight(AHeight - GetNonCellsHeight());
}

int TcxGridDataRowViewInfo::GetCellsHeight()
{
    return GetDataHeight() - (FPreview ? FPreview->CalculateHeight() : 0);
}

TcxGridDataCellViewInfo* TcxGridDataRowViewInfo::InternalGetCell(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FCells.size())) return nullptr;
    auto& slot = FCells[size_t(AIndex)];
    // A cell is made on first use for the column of the matching header cell.
    if (!slot) {
        slot = std::make_unique<TcxGridDataCellViewInfo>(this, TableViewInfo()->HeaderViewInfo()->Items(AIndex)->Column());
        slot->AfterConstruction();
    }
    return slot.get();
}

int TcxGridDataRowViewInfo::CalculateCellsHeight()
{
    // With auto height the tallest cell, adjusted for grid lines, never less than the default row
    // height.
    if (GetAutoHeight()) {
        int height = 0;
        for (int i = 0; i < int(FCells.size()); ++i) height = std::max(height, InternalGetCell(i)->CalculateHeight());
        height = RowsViewInfo()->AdjustHeight(height);
        return std::max(height, RowsViewInfo()->GetDataRowHeight());
    }
    return RowsViewInfo()->GetDataRowHeight();
}

int TcxGridDataRowViewInfo::CalculateHeight()
{
    int height = CalculateCellsHeight();
    if (FPreview) height += FPreview->CalculateHeight();
    // Cells, preview and bottom part.
    return height + GetBottomPartHeight();
}

int TcxGridDataRowViewInfo::GetCellWidth(int AIndex)
{
    TcxGridColumnHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo()->Items(AIndex);
    // A cell is as wide as its header's data width, so the first cell leaves out the indents.
    return header ? header->DataWidth() : 0;
}

int TcxGridDataRowViewInfo::GetCellLeftBound(int AIndex)
{
    TcxGridColumnHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo()->Items(AIndex);
    // The right edge lines up with the header cell's, so the cell starts at the header's data
    // left.
    return header ? header->Bounds.Right - GetCellWidth(AIndex) : 0;
}

int TcxGridDataRowViewInfo::GetCellTopBound(int AIndex)
{
    return CellsAreaBounds.Top + TableViewInfo()->GetCellTopOffset(AIndex, CellsHeight);
}

int TcxGridDataRowViewInfo::GetCellViewInfoHeight(int AIndex) { return TableViewInfo()->GetCellHeight(AIndex, CellsHeight); }

bool TcxGridDataRowViewInfo::IsCellVisible(int AIndex)
{
    TcxGridColumnHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo()->Items(AIndex);
    return header && header->Visible;
}

TRect TcxGridDataRowViewInfo::GetCellsAreaBounds()
{
    // The data height over the cells area's width, with the preview cut off at its side.
    TRect r{GetCellsAreaLeft(), Bounds.Top, GetCellsAreaLeft() + GetCellsAreaWidth(), Bounds.Top + GetDataHeight()};
    if (FPreview) {
        int preview = FPreview->CalculateHeight();
        if (TableView()->Preview()->Place() == ppTop)
            r.Top += preview;
        else
            r.Bottom -= preview;
    }
    return r;
}

TcxBorders TcxGridDataRowViewInfo::GetCellBorders(bool AIsLastColumn, bool) { return TableViewInfo()->GetCellBorders(AIsLastColumn); }

void TcxGridDataRowViewInfo::CalculateCell(int AIndex)
{
    TcxGridDataCellViewInfo* cell = InternalGetCell(AIndex);
    if (!cell) return;
    cell->Calculate(GetCellLeftBound(AIndex), GetCellTopBound(AIndex), GetCellWidth(AIndex), GetCellViewInfoHeight(AIndex));
}

void TcxGridDataRowViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TcxCustomGridRowViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // The base Calculate places footers and the indicator item; then cells area, preview, cells
    // height, cells and the area follow in that order.
    CellsAreaBounds = GetCellsAreaBounds();
    if (FPreview) {
        int height = FPreview->CalculateHeight();
        int top = TableView()->Preview()->Place() == ppTop ? Bounds.Top : CellsAreaBounds.Bottom;
        FPreview->Calculate(CellsAreaBounds.Left, top, -1, height);
    }
    // With auto height the data height less any preview; otherwise the fixed row height.
    CellsHeight = GetAutoHeight() ? GetDataHeight() - (FPreview ? FPreview->CalculateHeight() : 0)
                                  : RowsViewInfo()->GetDataRowHeight();
    for (int i = 0; i < int(FCells.size()); ++i)
        if (IsCellVisible(i)) CalculateCell(i);
    FCellsArea->Calculate(CellsAreaBounds.Left, CellsAreaBounds.Top, CellsAreaBounds.Width(), CellsAreaBounds.Height());
}

void TcxCustomGridRowViewInfo::GetBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R)
{
    TcxCustomGridRecordViewInfo::GetBoundsForItem(AItem, R);
    // For the whole record (nullptr item) the rectangle is widened over the row's indicator item.
    if (AItem || !FIndicatorItem || IsRectEmpty(FIndicatorItem->Bounds)) return;
    const TRect indicator = FIndicatorItem->Bounds;
    R = TRect{std::min(R.Left, indicator.Left), std::min(R.Top, indicator.Top), std::max(R.Right, indicator.Right),
              std::max(R.Bottom, indicator.Bottom)};
}

void TcxGridDataRowViewInfo::BeforeRecalculation()
{
    TcxCustomGridRowViewInfo::BeforeRecalculation();
    // A row laid out again (its record focused, selected or changed) must
    // not paint its cells with the colours and texts they had before.
    for (auto& cell : FCells)
        if (cell) cell->BeforeRecalculation();
    if (FPreview) FPreview->BeforeRecalculation();
}

TcxCustomGridHitTest* TcxGridDataRowViewInfo::GetHitTest(const TPoint& P)
{
    TcxCustomGridHitTest* hit = TcxCustomGridRowViewInfo::GetHitTest(P);
    // Only a plain record hit is refined to a cell or the preview.
    if (!hit || hit->ClassType() != TcxGridRecordHitTest::StaticClass()) return hit;
    for (auto& cell : FCells)
        if (cell && cell->Calculated)
            if (TcxCustomGridHitTest* cellHit = cell->GetHitTest(P)) return cellHit;
    if (FPreview && FPreview->Calculated)
        if (TcxCustomGridHitTest* previewHit = FPreview->GetHitTest(P)) return previewHit;
    // The cells asked the shared instance for their own class; ask the row again.
    return TcxCustomGridRowViewInfo::GetHitTest(P);
}

void TcxGridDataRowViewInfo::DoOffset(int DX, int DY)
{
    TcxCustomGridRowViewInfo::DoOffset(DX, DY);
    OffsetRect(CellsAreaBounds, DX, DY);
    // Visible cells are moved, or laid out when new; scrolling sideways frees cells that left the
    // view.
    for (int i = 0; i < int(FCells.size()); ++i) {
        auto& cell = FCells[size_t(i)];
        if (IsCellVisible(i)) {
            if (cell && cell->Calculated)
                cell->Offset(DX, DY);
            else
                CalculateCell(i);
        } else if (DX != 0) {
            cell.reset();
        }
    }
    FCellsArea->Offset(DX, DY);
    if (FPreview) FPreview->Offset(DX, DY);
}

TcxCustomGridViewCellViewInfo* TcxGridDataRowViewInfo::GetCellViewInfoByItem(TcxCustomGridTableItem* AItem)
{
    // The preview column maps to the preview cell; any other item by visible index.
    if (FPreview && TableView()->IsPreviewColumn(AItem)) return FPreview.get();
    int index = AItem ? AItem->VisibleIndex() : -1;
    if (index < 0 || index >= int(FCells.size())) return nullptr;
    return FCells[size_t(index)].get();
}

void TcxGridDataRowViewInfo::GetItemBounds(TcxCustomGridTableItem* AItem, TRect& R)
{
    TcxCustomGridViewCellViewInfo* cell = GetCellViewInfoByItem(AItem);
    R = cell ? cell->Bounds : TRect{};
}

void TcxGridDataRowViewInfo::Paint(TcxCanvas* ACanvas)
{
    // Only cells laid out and visible are painted; the preview only when it has height.
    for (auto& cell : FCells)
        if (cell && cell->Calculated && cell->Visible) cell->Paint(ACanvas);
    if (FPreview && FPreview->Bounds.Height() > 0) FPreview->Paint(ACanvas);
    if (FCellsArea->GetVisible()) FCellsArea->Paint(ACanvas);
}

// ---- the new-item row ----------------------------------------------------------------------------------------------------------

int TcxGridNewItemRowViewInfo::GetHeight()
{
    // Cached with -1 as the mark.
    if (FHeight == -1) FHeight = CalculateHeight();
    return FHeight;
}

int TcxGridNewItemRowViewInfo::CalculateHeight()
{
    // The new-item row always uses the fixed data row height.
    return RowsViewInfo()->GetDataRowHeight() + GetBottomPartHeight();
}

int TcxGridNewItemRowViewInfo::GetBottomPartHeight()
{
    // Its own separator comes on top of the normal bottom part.
    return TcxGridDataRowViewInfo::GetBottomPartHeight() + TableView()->OptionsView()->NewItemRowSeparatorWidth();
}

TRect TcxGridNewItemRowViewInfo::GetNewItemRowSeparatorBounds()
{
    TRect r = Bounds;
    r.Top = r.Bottom - TableView()->OptionsView()->NewItemRowSeparatorWidth();
    return r;
}

bool TcxGridNewItemRowViewInfo::GetVisible() { return RowsViewInfo()->IsNewItemRowVisible(); }

bool TcxGridNewItemRowViewInfo::ShowInfoText()
{
    TcxGridTableView* view = TableView();
    TcxCustomGridRecord* record = GridRecord();
    // The info text hides while the new-item record is focused in a focused control.
    return !(record && view->Controller()->GetFocusedRecord() == record && view->IsControlFocused());
}

int TcxGridNewItemRowViewInfo::GetCellLeftBound(int AIndex)
{
    TcxGridColumnHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo()->Items(AIndex);
    // Unlike data rows, cells start at the header's visible left and take its full width, indents
    // included.
    return header ? header->VisibleLeft() : 0;
}

int TcxGridNewItemRowViewInfo::GetCellWidth(int AIndex)
{
    TcxGridColumnHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo()->Items(AIndex);
    return header ? header->GetWidth() : 0;
}

bool TcxGridNewItemRowViewInfo::CalculateSelected()
{
    TcxCustomGridRecord* record = GridRecord();
    return record && record->GetSelected();
}

std::string TcxGridNewItemRowViewInfo::GetText()
{
    return ShowInfoText() ? TableView()->OptionsView()->NewItemRowInfoText() : std::string();
}

void TcxGridNewItemRowViewInfo::GetTextAreaBounds(TRect& R)
{
    R = ContentBounds();
    TRect area = TableViewInfo()->GetHorzScrollArea();
    // The text starts at the scroll area's left and keeps within its right, so it stays in view
    // while scrolled.
    R.Left = area.Left;
    R.Right = std::min(R.Right, area.Right);
}

void TcxGridNewItemRowViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TableView()->Styles()->GetViewParams(TcxGridTableViewStyles::vsNewItemRowInfoText, GridRecord(), nullptr, AParams);
}

// ---- the rows area ----------------------------------------------------------------------------------------------------------------

TcxGridRowsViewInfo::TcxGridRowsViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridRecordsViewInfo(AGridViewInfo)
{
}

TcxGridRowsViewInfo::~TcxGridRowsViewInfo() = default;

TcxGridTableViewInfo* TcxGridRowsViewInfo::TableViewInfo() const
{
    return static_cast<TcxGridTableViewInfo*>(GridViewInfo());
}

TcxGridTableView* TcxGridRowsViewInfo::TableView() const { return TableViewInfo()->TableView(); }

// One pixel more for the horizontal grid line.
int TcxGridRowsViewInfo::AdjustHeight(int AHeight) { return HasHorzGridLines(TableView()) ? AHeight + 1 : AHeight; }

int TcxGridRowsViewInfo::GetTextRowHeight(const TcxViewParams& AParams)
{
    int text = GridViewInfo()->GetFontHeight(AParams.Font);
    // The taller of text and expand button, plus 4, adjusted.
    return AdjustHeight(std::max(text, TableViewInfo()->ExpandButtonSize()) + 4);
}

bool TcxGridRowsViewInfo::IsDataRowHeightAssigned() { return TableView()->OptionsView()->DataRowHeight() != 0; }

int TcxGridRowsViewInfo::CalculateDataRowHeight()
{
    TcxGridTableView* view = TableView();
    // A fixed data row height wins.
    if (IsDataRowHeightAssigned()) return view->OptionsView()->DataRowHeight();
    int height = 0;
    TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
    if (header->Count() > 0) {
        for (int i = 0; i < header->Count(); ++i) {
            TcxGridColumn* column = header->Items(i)->Column();
            TcxViewParams params;
            view->Styles()->GetContentParams(nullptr, column, params);
            // Otherwise the tallest default cell height any column's editor measures for its
            // content font.
            height = std::max(height, column->CalculateDefaultCellHeight(GridViewInfo()->Canvas(), params.Font));
        }
    }
    // Without columns, or with columns no editor measures, one line of the content font.
    if (height == 0) {
        TcxViewParams params;
        view->Styles()->GetViewParams(TcxCustomGridTableViewStyles::vsContent, nullptr, nullptr, params);
        height = GridViewInfo()->GetFontHeight(params.Font) + 4;
    }
    return AdjustHeight(height);
}

int TcxGridRowsViewInfo::CalculateGroupRowHeight()
{
    TcxGridTableView* view = TableView();
    // A fixed group row height wins; otherwise the group font's text row height.
    if (view->OptionsView()->GroupRowHeight() != 0) return view->OptionsView()->GroupRowHeight();
    TcxViewParams params;
    view->Styles()->GetGroupParams(nullptr, 0, params);
    return GetTextRowHeight(params);
}

void TcxGridRowsViewInfo::CalculateConstantHeights()
{
    // Both heights are worked out once per pass, before the rows.
    FDataRowHeight = CalculateDataRowHeight();
    FGroupRowHeight = CalculateGroupRowHeight();
}

// One row with its separator.
int TcxGridRowsViewInfo::GetRowStep() { return FDataRowHeight + TableView()->OptionsView()->RowSeparatorWidth(); }

TBitmap* TcxGridRowsViewInfo::GetGroupBackgroundBitmap()
{
    return TableView()->BackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbGroup);
}

int TcxGridRowsViewInfo::GetDataWidth() { return TableViewInfo()->DataWidth(); }
int TcxGridRowsViewInfo::GetRowSeparatorWidth() { return TableView()->OptionsView()->RowSeparatorWidth(); }
bool TcxGridRowsViewInfo::IsNewItemRowVisible() { return TableView()->OptionsView()->NewItemRow(); }
bool TcxGridRowsViewInfo::CanSizeDataRows() { return TableView()->OptionsCustomize()->DataRowSizing(); }

bool TcxGridRowsViewInfo::GetAutoCellHeight()
{
    // Auto height needs the base allowing it and no fixed row height.
    return TcxCustomGridRecordsViewInfo::GetAutoCellHeight() && !IsDataRowHeightAssigned();
}

bool TcxGridRowsViewInfo::HasLastHorzGridLine(TcxCustomGridRowViewInfo* ARow)
{
    TcxGridTableView* view = TableView();
    // The extra line is drawn only in vertical-lines mode; without a row, when there is no
    // separator.
    if (view->OptionsView()->GridLines() != glVertical) return false;
    if (!ARow) return view->OptionsView()->RowSeparatorWidth() == 0;
    return !ARow->HasSeparator() || view->OptionsView()->RowSeparatorWidth() == 0;
}

TcxGridDataRowCellsAreaViewInfoClass TcxGridRowsViewInfo::GetCellsAreaViewInfoClass()
{
    return TcxGridDataRowCellsAreaViewInfoClass::Of<TcxGridDataRowCellsAreaViewInfo>();
}

int TcxGridRowsViewInfo::GetLastRowAvailableHeight(int ATop)
{
    // While rows are counted, the height left at that row's top, as recorded.
    if (FCounting && FCountingIndex >= 0 && FCountingIndex < int(FAvailableHeights.size()))
        return FAvailableHeights[size_t(FCountingIndex)];
    return GetAvailableHeight(ATop);
}

TRect TcxGridRowsViewInfo::GetRowsAreaBounds()
{
    TRect r = Bounds;
    // Rows begin below the new-item row.
    if (FNewItemRow) r.Top += FNewItemRow->GetHeight();
    return r;
}

void TcxGridRowsViewInfo::BeforeCalculate()
{
    TcxCustomGridRecordsViewInfo::BeforeCalculate();
    CalculateConstantHeights();
}

void TcxGridRowsViewInfo::Calculate()
{
    TcxGridTableViewInfo* vi = TableViewInfo();
    TRect records = vi->ClientBounds;
    // A scrolling header moves the rows with it.
    if (IsHeaderScrollable()) records.Left -= vi->LeftPos();
    records.Right = records.Left + vi->DataWidth();
    Bounds = records;
    // The new-item row is made again on every pass.
    FNewItemRow.reset();
    TcxCustomGridRecord* newItem = ViewData()->NewItemRecord();
    if (IsNewItemRowVisible() && newItem) {
        FNewItemRow = std::make_unique<TcxGridNewItemRowViewInfo>(this, newItem);
        FNewItemRow->AfterConstruction();
    }
    RowsAreaBounds = GetRowsAreaBounds();
    // Only in a downward pass is it placed at the top.
    if (FNewItemRow && vi->CalculateDown) FNewItemRow->Calculate(Bounds.Left, Bounds.Top);

    // Count the rows from the top record: partly visible ones are laid out, not counted as visible.
    FPartVisibleCount = 0;
    FAvailableHeights.clear();
    int visible = 0;
    int available = VisibleRecordCount();
    if (vi->FirstRecordIndex() != -1) {
        int top = RowsAreaBounds.Top;
        FCounting = true;
        try {
            for (int i = 0; i < available; ++i) {
                FCountingIndex = i;
                // Example: rows area 40..140 and rows 25 high give four rows that fit exactly;
                // rows 30 high give three whole ones and a fourth partly shown.
                FAvailableHeights.push_back(RowsAreaBounds.Bottom - top);
                TcxCustomGridRecordViewInfo* item = Items(i);
                if (!item) break;
                ++FPartVisibleCount;
                auto* row = DynamicCast<TcxCustomGridRowViewInfo>(item);
                // Rows count with their footers and separators.
                top += row ? row->GetFullHeight() : item->GetHeight();
                if (top > RowsAreaBounds.Bottom) break;
                ++visible;
                if (top == RowsAreaBounds.Bottom) break;
            }
        } catch (...) {
            FCounting = false;
            throw;
        }
        FCounting = false;
        FCountingIndex = -1;
    }
    // At least one row counts as visible when any shows.
    if (visible == 0 && FPartVisibleCount > 0) visible = 1;
    SetVisibleCount(visible);
    // Only in a downward pass are the shown rows placed.
    if (vi->CalculateDown && vi->FirstRecordIndex() != -1)
        for (int i = 0; i < FPartVisibleCount; ++i)
            if (TcxCustomGridRecordViewInfo* item = ItemAt(i)) item->Calculate(GetItemLeftBound(i), GetItemTopBound(i));
}

void TcxGridRowsViewInfo::CalculateVisibleCount() {}

int TcxGridRowsViewInfo::GetItemLeftBound(int) { return RowsAreaBounds.Left; }

int TcxGridRowsViewInfo::GetItemTopBound(int AIndex)
{
    // A row starts at the bottom of the one before, or at its computed top plus its height when it
    // is not laid out yet.
    if (AIndex == 0) return RowsAreaBounds.Top;
    TcxCustomGridRecordViewInfo* prev = ItemAt(AIndex - 1);
    if (!prev) return RowsAreaBounds.Top;
    if (prev->Calculated) return prev->Bounds.Bottom;
    return GetItemTopBound(AIndex - 1) + prev->GetHeight();
}

int TcxGridRowsViewInfo::GetPixelScrollSize(int ARecordCountDelta)
{
    // The heights of the first |delta| rows, negative when scrolling forward: two rows of 20 give
    // -40.
    int n = std::abs(ARecordCountDelta);
    int size = 0;
    for (int i = 0; i < n && i < Count(); ++i)
        if (TcxCustomGridRecordViewInfo* item = ItemAt(i)) size += item->Bounds.Height();
    return ARecordCountDelta > 0 ? -size : size;
}

void TcxGridRowsViewInfo::OffsetItem(int AIndex, int AOffset)
{
    if (TcxCustomGridRecordViewInfo* item = ItemAt(AIndex)) item->Offset(0, AOffset);
}

int TcxGridRowsViewInfo::IndexOfRow(const TcxCustomGridRowViewInfo* ARow) const
{
    for (int i = 0; i < Count(); ++i)
        if (ItemAt(i) == ARow) return i;
    return -1;
}

TcxCustomGridHitTest* TcxGridRowsViewInfo::GetHitTest(const TPoint& P)
{
    if (TcxCustomGridHitTest* hit = TcxCustomGridRecordsViewInfo::GetHitTest(P)) return hit;
    // The new-item row is asked last.
    if (FNewItemRow && FNewItemRow->Calculated) return FNewItemRow->GetHitTest(P);
    return nullptr;
}

TcxCustomGridRecordViewInfo* TcxGridRowsViewInfo::GetRealItem(int ARecordIndex)
{
    // Record index -1 stands for the new-item row.
    if (FNewItemRow && ViewData()->NewItemRecord() && ARecordIndex == -1) return FNewItemRow.get();
    return TcxCustomGridRecordsViewInfo::GetRealItem(ARecordIndex);
}

// ---- the view's layout ----------------------------------------------------------------------------------------------------------

TcxGridTableViewInfo::~TcxGridTableViewInfo() = default;

TcxGridTableView* TcxGridTableViewInfo::TableView() const { return static_cast<TcxGridTableView*>(GridView()); }

TcxGridRowsViewInfo* TcxGridTableViewInfo::RowsViewInfo() const
{
    return static_cast<TcxGridRowsViewInfo*>(RecordsViewInfo());
}

TcxCustomGridRecordsViewInfoClass TcxGridTableViewInfo::GetRecordsViewInfoClass()
{
    return TcxCustomGridRecordsViewInfoClass::Of<TcxGridRowsViewInfo>();
}

TcxGridHeaderViewInfoSpecificClass TcxGridTableViewInfo::GetHeaderViewInfoSpecificClass()
{
    return TcxGridHeaderViewInfoSpecificClass::Of<TcxGridHeaderViewInfoSpecific>();
}

TcxGridHeaderViewInfoClass TcxGridTableViewInfo::GetHeaderViewInfoClass()
{
    return TcxGridHeaderViewInfoClass::Of<TcxGridHeaderViewInfo>();
}

TcxGridFooterViewInfoClass TcxGridTableViewInfo::GetFooterViewInfoClass()
{
    return TcxGridFooterViewInfoClass::Of<TcxGridFooterViewInfo>();
}

void TcxGridTableViewInfo::RemovePart(TcxCustomGridPartViewInfo* APart)
{
    FParts.erase(std::remove(FParts.begin(), FParts.end(), APart), FParts.end());
}

void TcxGridTableViewInfo::CreateViewInfos()
{
    // Each part made here gets its AfterConstruction, which registers it; parts register in this
    // order.
    auto make = [](auto* APart) {
        APart->AfterConstruction();
        return APart;
    };
    FGroupByBox.reset(make(new TcxGridGroupByBoxViewInfo(this)));
    FHeader.reset(GetHeaderViewInfoClass().Create(this));
    FFilter.reset(make(new TcxGridFilterViewInfo(this)));
    FFooter.reset(GetFooterViewInfoClass().Create(this));
    FIndicator.reset(make(new TcxGridIndicatorViewInfo(this)));
    TcxCustomGridTableViewInfo::CreateViewInfos();
}

void TcxGridTableViewInfo::DestroyViewInfos(bool AIsRecreating)
{
    // The base goes first, then the parts.
    TcxCustomGridTableViewInfo::DestroyViewInfos(AIsRecreating);
    FIndicator.reset();
    FFooter.reset();
    FHeader.reset();
    FGroupByBox.reset();
    FFilter.reset();
}

int TcxGridTableViewInfo::LeftPos() { return HorzOffset; }

int TcxGridTableViewInfo::GetLevelIndentsWidth()
{
    // One indent per grouped column, plus one for a master view: 2 groups, master, indent 16 give
    // 48.
    int levels = TableView()->GroupedColumnCount() + (TableView()->IsMaster() ? 1 : 0);
    return levels * LevelIndent();
}

TColor TcxGridTableViewInfo::GetGridLineColor() { return TableView()->OptionsView()->GetGridLineColor(); }

int TcxGridTableViewInfo::CalculateDataWidth()
{
    int width = FHeader ? FHeader->CalculateWidth() : 0;
    // With no columns and auto width, the client width.
    if (width == 0 && TableView()->OptionsView()->ColumnAutoWidth()) width = ClientBounds.Width();
    return width;
}

int TcxGridTableViewInfo::DataWidth()
{
    // 0 is the mark; DoCalculate resets it each pass.
    if (FDataWidth == 0) FDataWidth = CalculateDataWidth();
    return FDataWidth;
}

TcxBorders TcxGridTableViewInfo::GetCellBorders(bool AAddRight)
{
    switch (TableView()->OptionsView()->GridLines()) {
    // Cells draw only right and bottom borders.
    case glBoth: return TcxBorders{bRight, bBottom};
    case glVertical: return TcxBorders{bRight};
    case glHorizontal: return AAddRight ? TcxBorders{bRight, bBottom} : TcxBorders{bBottom};
    default: return TcxBorders{};
    }
}

TRect TcxGridTableViewInfo::GetClientBounds()
{
    // After DoCalculate the bounds are frozen until the next pass.
    if (FClientBoundsFrozen) return FFrozenClientBounds;
    TRect r = ViewBounds;
    if (FIndicator) r.Left += FIndicator->CalculateWidth();
    // Parts at position 0 take from the top, others from the bottom.
    for (TcxCustomGridPartViewInfo* part : FParts) {
        if (part->GetPosition() == 0)
            r.Top += part->GetHeight();
        else
            r.Bottom -= part->GetHeight();
    }
    return r;
}

TRect TcxGridTableViewInfo::GetPartBounds(TcxCustomGridPartViewInfo* APart)
{
    TRect r = GetClientBounds();
    // Scrolling parts move left by the scroll position; full-width ones take the view's width.
    if (APart->IsHorzScrollable())
        r.Left -= LeftPos();
    else if (APart->IsFullWidth()) {
        r.Left = ViewBounds.Left;
        r.Right = ViewBounds.Right;
    }
    if (!APart->IsFullWidth()) r.Right = r.Left + APart->CalculateWidth();
    int index = -1;
    for (int i = 0; i < PartCount(); ++i)
        if (FParts[size_t(i)] == APart) index = i;
    // Heights of this part and all after it are added back, so top parts stack in list order from
    // the top and bottom parts from the bottom. Group-by 30 then header 20: the header lands at
    // 30..50.
    for (int i = PartCount() - 1; i >= index && i >= 0; --i) {
        TcxCustomGridPartViewInfo* part = FParts[size_t(i)];
        if (part->GetPosition() == 0)
            r.Top -= part->GetHeight();
        else
            r.Bottom += part->GetHeight();
    }
    if (APart->GetPosition() == 0)
        r.Bottom = r.Top + APart->GetHeight();
    else
        r.Top = r.Bottom - APart->GetHeight();
    return r;
}

int TcxGridTableViewInfo::GetNonRecordsAreaHeight(bool ACheckScrollBar)
{
    int height = 0;
    for (TcxCustomGridPartViewInfo* part : FParts) height += part->GetHeight();
    // The new-item row is not records either.
    if (RowsViewInfo() && RowsViewInfo()->NewItemRowViewInfo()) height += RowsViewInfo()->NewItemRowViewInfo()->GetHeight();
    if (ACheckScrollBar && Site() && Site()->IsHScrollBarVisible()) height += Site()->GetHScrollBarBounds().Height();
    return height;
}

void TcxGridTableViewInfo::BeforeCalculating()
{
    TcxCustomGridTableViewInfo::BeforeCalculating();
    // The row height before the pass, for AfterCalculating to compare.
    FPrevDataRowHeight = RowsViewInfo() ? RowsViewInfo()->GetDataRowHeight() : 0;
}

void TcxGridTableViewInfo::AfterCalculating()
{
    TcxCustomGridTableViewInfo::AfterCalculating();
    FClientBoundsFrozen = false;
    int now = RowsViewInfo() ? RowsViewInfo()->GetDataRowHeight() : 0;
    // A changed row height asks for a grid-mode buffer refresh.
    if (now != FPrevDataRowHeight && !IsDetached() && !IsMeasuring()) RequestGridModeBufferRefresh();
}

void TcxGridTableViewInfo::RequestGridModeBufferRefresh()
{
    if (!TableView()->DataController()->IsGridMode()) return;
    // A one-shot timer is made once; its handler disables it and asks the data controller to check
    // the buffer count.
    if (!FGridModeRefreshTimer) {
        FGridModeRefreshTimer = std::make_unique<TTimer>();
        FGridModeRefreshTimer->SetInterval(1);
        FGridModeRefreshTimer->OnTimer = [this](TObject*) {
            FGridModeRefreshTimer->SetEnabled(false);
            if (IcxGridDataController* dc = TableView()->GridDataController()) dc->CheckGridModeBufferCount();
        };
    }
    FGridModeRefreshTimer->SetEnabled(true);
}

void TcxGridTableViewInfo::DoCalculate()
{
    // The site's client rectangle; the rows get what the parts leave of it.
    ViewBounds = TcxCustomGridTableViewInfo::GetClientBounds();
    // Live client bounds while parts lay out.
    FClientBoundsFrozen = false;
    try {
        RecreateViewInfos();
        // The parts decide which columns show against the client's width, so
        // they get the new one: the frozen bounds of the last layout are the
        // old width after a resize, and a grid made wider left the columns
        // that now fit without headers or cells. Their heights settle below.
        ClientBounds.Left = ViewBounds.Left + (FIndicator ? FIndicator->CalculateWidth() : 0);
        ClientBounds.Right = ViewBounds.Right;
        FDataWidth = 0;
        // A copy of the list is walked.
        for (TcxCustomGridPartViewInfo* part : std::vector<TcxCustomGridPartViewInfo*>(FParts)) part->MainCalculate();
        // The client bounds left by all parts are frozen for the rest of the pass.
        ClientBounds = GetClientBounds();
        FFrozenClientBounds = ClientBounds;
        FClientBoundsFrozen = true;
        int headerHeight = FHeader->GetVisible() ? FHeader->GetHeight() : 0;
        // The indicator starts at the header's top.
        FIndicator->Calculate(ViewBounds.Left, ClientBounds.Top - headerHeight);
    } catch (...) {
        // The base runs on failure too, then the error goes on.
        TcxCustomGridTableViewInfo::DoCalculate();
        throw;
    }
    TcxCustomGridTableViewInfo::DoCalculate();
}

TcxCustomGridHitTest* TcxGridTableViewInfo::GetHitTest(const TPoint& P)
{
    // Indicator and parts are asked only inside the site's client area.
    if (Site() && PtInRect(Site()->GetClientBounds(), P)) {
        if (FIndicator)
            if (TcxCustomGridHitTest* hit = FIndicator->GetHitTest(P)) return hit;
        for (TcxCustomGridPartViewInfo* part : FParts)
            if (part->GetVisible())
                if (TcxCustomGridHitTest* hit = part->GetHitTest(P)) return hit;
    }
    return TcxCustomGridTableViewInfo::GetHitTest(P);
}

void TcxGridTableViewInfo::GetRowsPerPage(int& ACount, int& ARemainder)
{
    // The whole view less what is not records: the client bounds already
    // leave the parts (group-by box, header, footer) out.
    int available = ViewBounds.Height() - GetNonRecordsAreaHeight(false);
    int step = RowsViewInfo() ? RowsViewInfo()->GetRowStep() : 0;
    if (step <= 0) {
        ACount = 0;
        ARemainder = available;
        return;
    }
    // 300 pixels with a step of 21 give 14 rows and 6 left over.
    ACount = available / step;
    ARemainder = available % step;
}

int TcxGridTableViewInfo::GetRecordsPerPage()
{
    int count = 0, remainder = 0;
    GetRowsPerPage(count, remainder);
    return count;
}

int TcxGridTableViewInfo::GetRecordBufferEstimate()
{
    int rowHeight = RowsViewInfo() ? RowsViewInfo()->GetDataRowHeight() : 0;
    // Without a row height, a refresh is asked and 0 returned.
    if (rowHeight == 0) {
        RequestGridModeBufferRefresh();
        return 0;
    }
    // Screen height in rows plus 2: 1040 over 20 gives 54.
    return cxControls::GetDesktopWorkArea({0, 0}).Height() / rowHeight + 2;
}

int TcxGridTableViewInfo::GetNearestPopupHeight(int AHeight, bool AAdditionalRecord)
{
    int nonRecords = GetNonRecordsAreaHeight(true);
    int rowHeight = std::max(RowsViewInfo() ? RowsViewInfo()->GetDataRowHeight() : 1, 1);
    int n = (AHeight - nonRecords) / rowHeight;
    // Whole rows, at least 1, at most the records plus one more if asked.
    n = std::min(std::max(n, 1), TableView()->ViewData()->RecordCount() + (AAdditionalRecord ? 1 : 0));
    return nonRecords + n * rowHeight;
}

int TcxGridTableViewInfo::GetPopupHeight(int ARecordCount)
{
    int rowHeight = RowsViewInfo() ? RowsViewInfo()->GetDataRowHeight() : 0;
    return GetNonRecordsAreaHeight(true) + ARecordCount * rowHeight;
}

TRect TcxGridTableViewInfo::GetHorzScrollArea()
{
    TRect r = ClientBounds;
    // Header and footer scroll sideways with the rows.
    if (FHeader && FHeader->GetVisible()) r.Top -= FHeader->GetHeight();
    if (FFooter && FFooter->GetVisible()) r.Bottom += FFooter->GetHeight();
    return r;
}

TRect TcxGridTableViewInfo::GetVertScrollArea()
{
    TRect r = ClientBounds;
    r.Left = ViewBounds.Left;
    // Vertical scrolling includes the indicator and starts below the new-item row.
    if (RowsViewInfo()) r.Top = RowsViewInfo()->RowsAreaBounds.Top;
    return r;
}

void TcxGridTableViewInfo::CalculateVertScrollRects(int ADelta, TRect& AScrollRect, TRect& AUpdateRect)
{
    AScrollRect = GetVertScrollArea();
    TcxGridRowsViewInfo* rows = RowsViewInfo();
    if (ADelta < 0) {
        // Scrolling up: the scroll area's top drops by the delta, the bottom stops at the
        // next-to-last shown row, and what is uncovered below is updated.
        AScrollRect.Top -= ADelta;
        if (rows->VisibleCount() > 1 && rows->ItemAt(rows->VisibleCount() - 2))
            AScrollRect.Bottom = rows->ItemAt(rows->VisibleCount() - 2)->Bounds.Bottom;
        AUpdateRect = AScrollRect;
        AUpdateRect.Top = AScrollRect.Bottom + ADelta;
        AUpdateRect.Bottom = GetVertScrollArea().Bottom;
    } else {
        // Scrolling down: the top starts at the second row, and what is uncovered above is
        // updated.
        AScrollRect.Bottom -= ADelta;
        if (rows->PartVisibleCount() > 1 && rows->ItemAt(1)) AScrollRect.Top = rows->ItemAt(1)->Bounds.Top;
        AUpdateRect = AScrollRect;
        AUpdateRect.Bottom = AScrollRect.Top + ADelta;
        AUpdateRect.Top = GetVertScrollArea().Top;
    }
}

void TcxGridTableViewInfo::CalculateHorzScrollRects(int ADelta, TRect& AScrollRect, TRect& AUpdateRect)
{
    AScrollRect = GetHorzScrollArea();
    AUpdateRect = AScrollRect;
    // The uncovered strip is updated on the side the content leaves.
    if (ADelta < 0) {
        AScrollRect.Left -= ADelta;
        AUpdateRect.Left = AScrollRect.Right + ADelta;
    } else {
        AScrollRect.Right -= ADelta;
        AUpdateRect.Right = AScrollRect.Left + ADelta;
    }
}

void TcxGridTableViewInfo::GetHeight(const TPoint& AMaxSize, int& AHeight, bool& AFullyVisible)
{
    TcxCustomGridTableViewInfo::GetHeight(AMaxSize, AHeight, AFullyVisible);
    TcxGridRowsViewInfo* rows = RowsViewInfo();
    int bottomParts = 0;
    for (TcxCustomGridPartViewInfo* part : FParts)
        if (part->GetPosition() == 1) bottomParts += part->GetHeight();
    // With no rows, room for one empty row.
    if (!rows || rows->PartVisibleCount() == 0) {
        AHeight = GetNonRecordsAreaHeight(false) + (rows ? rows->GetDataRowHeight() : 0);
        AFullyVisible = true;
    } else {
        TcxCustomGridRecordViewInfo* last = rows->ItemAt(rows->PartVisibleCount() - 1);
        // Down to the last shown row, plus bottom parts.
        AHeight = (last ? last->Bounds.Bottom : ClientBounds.Bottom) - ViewBounds.Top + bottomParts;
        AFullyVisible = rows->VisibleCount() == rows->PartVisibleCount() &&
                        Controller()->TopRecordIndex() + rows->VisibleCount() >= TableView()->ViewData()->RecordCount() &&
                        Controller()->IsDataFullyVisible();
    }
    if (Site() && Site()->IsHScrollBarVisible()) AHeight += Site()->GetHScrollBarBounds().Height();
    // The site's own frame lies outside what the view measured.
    if (Site()) AHeight += 2 * Site()->GetBorderWidth();
}

void TcxGridTableViewInfo::GetWidth(const TPoint& AMaxSize, int& AWidth)
{
    // Auto width fills the client; otherwise indicator plus data width, capped at the maximum.
    if (TableView()->OptionsView()->ColumnAutoWidth())
        AWidth = ClientBounds.Width();
    else
        AWidth = (FIndicator ? FIndicator->CalculateWidth() : 0) + DataWidth();
    if (Site() && Site()->IsVScrollBarVisible()) AWidth += Site()->GetVScrollBarBounds().Width();
    if (Site()) AWidth += 2 * Site()->GetBorderWidth();
    AWidth = std::min(AWidth, AMaxSize.X);
}

void TcxGridTableViewInfo::DoOffset(int ARecordCountDelta, int DX, int DY)
{
    // Sideways scrolls move scrolling parts and the new-item row.
    if (DX != 0) {
        for (TcxCustomGridPartViewInfo* part : FParts)
            if (part->IsHorzScrollable()) part->Offset(DX, 0);
        // The new item row stands outside the records' list.
        if (TcxGridNewItemRowViewInfo* row = RowsViewInfo() ? RowsViewInfo()->NewItemRowViewInfo() : nullptr)
            row->Offset(DX, 0);
    }
    TcxCustomGridTableViewInfo::DoOffset(ARecordCountDelta, DX, DY);
}

// ---- layout cache ------------------------------------------------------------------------------------------------------------------

void TcxGridTableViewInfoCacheItem::UnassignValues(bool APreserveMasterCache)
{
    TcxCustomGridTableViewInfoCacheItem::UnassignValues(APreserveMasterCache);
    // The preview height is measured again next time.
    IsPreviewHeightAssigned = false;
}

void TcxGridMasterTableViewInfoCacheItem::UnassignValues(bool APreserveMasterCache)
{
    // The guard stops detail caches from calling back into this one.
    if (FUnassigning) return;
    FUnassigning = true;
    try {
        TcxGridTableViewInfoCacheItem::UnassignValues(APreserveMasterCache);
        IsDetailsSiteHeightAssigned = IsDetailsSiteNormalHeightAssigned = IsDetailsSiteWidthAssigned = false;
        auto* row = DynamicCast<TcxGridDataRow>(GridRecord());
        if (row && row->ActiveDetailGridViewExists())
            if (TcxCustomGridView* detail = row->ActiveDetailGridView())
                if (detail->ViewInfoCache()) detail->ViewInfoCache()->UnassignValues(APreserveMasterCache);
    } catch (...) {
        FUnassigning = false;
        throw;
    }
    FUnassigning = false;
}

TcxCustomGridViewInfoCacheItemClass TcxGridTableViewInfoCache::GetItemClass()
{
    TcxCustomGridView* view = GridView();
    // A view whose level has children gets master cache items.
    if (view && view->Level() && view->Level()->Count() > 0)
        return TcxCustomGridViewInfoCacheItemClass::Of<TcxGridMasterTableViewInfoCacheItem>();
    return TcxCustomGridViewInfoCacheItemClass::Of<TcxGridTableViewInfoCacheItem>();
}
