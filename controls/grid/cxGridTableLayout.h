// The layout of a table view: its parts (group-by box, header, filter box,
// footer), the column header cells with their areas, the indicator column,
// the rows with their cells, preview and group footers, the new-item row,
// and the per-record layout cache. A layout pass builds the whole tree from
// nothing; painters and hit tests only read it.
#pragma once

#include "ExtCtrls.h"
#include "cxGridTableView.h"

#include <memory>
#include <string>
#include <vector>

// Declares the view-info tree that lays out a table view: parts around the rows, column containers
// with their header cells and the small areas inside those cells, the filter box buttons, the
// indicator column, the rows area with its data, new-item and group-footer rows, and the
// per-record cache items. Ownership runs downward through unique_ptr members: the table view info
// owns the group-by box, header, filter box, footer and indicator; a container owns its header
// cells; a cell owns its areas; a data row owns its cells, cells area, preview and footers.
// Pointers back up the tree (container, column, row, owning view info) are plain pointers to
// objects owned elsewhere. The indicator's item list holds plain pointers too, and a row lets go
// of its indicator cell through IndicatorItemGone. The class-reference typedefs let each level
// pick the concrete class of what it creates, so a subclass swaps a header, footer, cell, cells
// area, button set or footer list by overriding one Get...Class method.
class TcxGridTableViewInfo;
class TcxGridColumnContainerViewInfo;
class TcxGridColumnHeaderViewInfo;
class TcxGridHeaderViewInfo;
class TcxGridFooterViewInfo;
class TcxGridIndicatorViewInfo;
class TcxGridRowsViewInfo;
class TcxCustomGridRowViewInfo;
class TcxGridDataRowViewInfo;
class TcxGridRowFootersViewInfo;

// ---- parts ---------------------------------------------------------------------------------------------

// A part of the view stacked above (position 0) or below (1) the rows.
class TcxCustomGridPartViewInfo : public TcxCustomGridViewCellViewInfo {
    QZ_CLASS(TcxCustomGridPartViewInfo, TcxCustomGridViewCellViewInfo)
public:
    // Membership in the part list starts false; the constructor alone never adds the part.
    explicit TcxCustomGridPartViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    ~TcxCustomGridPartViewInfo() override;
    // Joins the view info's part list once the part knows whether it belongs there.
    void AfterConstruction() override;

    // The room the part is given; a group footer, which is kept out of the part list, overrides
    // this to answer its own Bounds.
    virtual TRect GetPartBounds();
    virtual void CalculateInvisible();
    virtual void CalculateVisible();
    // The header and group-by box answer 0; the footer and filter box answer 1.
    virtual int GetPosition() = 0;
    // True for the group-by box and filter box, false for the header and (by inheritance) the
    // footers, whose width follows the columns.
    virtual bool IsFullWidth() = 0;
    // Group footers answer false, since they belong to a row rather than to the view's stack of
    // parts.
    virtual bool IsInPartList() { return true; }
    // True for the header and for the footers that inherit from it, so they move with the columns;
    // false for the group-by box and filter box.
    virtual bool IsHorzScrollable() = 0;
    // Visible parts are placed, the others emptied.
    virtual void MainCalculate();

    int GetHeight() override;
    // A full-width part is as wide as the view.
    int CalculateWidth() override;
    TClass GetHitTestClass() override;
    TcxGridTableViewInfo* TableViewInfo() const;
    TcxGridTableView* TableView() const;
    bool CustomDrawBackground(TcxCanvas* ACanvas) override;
    bool HasCustomDrawBackground() override;
    // The height found by the last calculation.
    int CalculatedHeight = 0;

private:
    // Records whether AfterConstruction actually put the part into the list; IsInPartList decides
    // that once, after construction.
    bool FInPartList = false;
};

// Where a dragged column would be dropped: before the header cell at Index
// (the cell count for "at the end").
class TcxGridColumnContainerZone : public TObject {
    QZ_CLASS(TcxGridColumnContainerZone, TObject)
public:
    // ItemIndex defaults to -1 when no slot is given.
    explicit TcxGridColumnContainerZone(int AItemIndex = -1) : ItemIndex(AItemIndex) {}
    // Null on either side never matches, so comparing two nulls gives false; zones at slots 2 and
    // 2 match, zones at 2 and 3 do not.
    static bool IsEqual(const TcxGridColumnContainerZone* A, const TcxGridColumnContainerZone* B)
    {
        return A && B && A->ItemIndex == B->ItemIndex;
    }
    // The header cell slot the drop lands before; it equals the cell count when the drop goes
    // after the last cell.
    int ItemIndex;
};

using TcxGridColumnHeaderViewInfoClass =
    TcxGridClassRef<TcxGridColumnHeaderViewInfo, TcxGridColumnContainerViewInfo*, TcxGridColumn*>;

// Container kinds stored into column hit tests.
constexpr int ckHeader = 1, ckGroupByBox = 2, ckFooter = 4;

// A part that holds one header cell per column.
class TcxGridColumnContainerViewInfo : public TcxCustomGridPartViewInfo {
    QZ_CLASS(TcxGridColumnContainerViewInfo, TcxCustomGridPartViewInfo)
public:
    using TcxCustomGridPartViewInfo::TcxCustomGridPartViewInfo;
    // The container owns its header cells through FItems, so they go with it.
    ~TcxGridColumnContainerViewInfo() override;

    // Header, group-by box and footer each override this with their own measure of one cell's
    // height.
    virtual int CalculateItemHeight();
    virtual bool IsItemAutoHeight() { return false; }
    // Slot AIndex of Items maps to the column this returns; the header, group-by box and footer
    // each choose which columns fill their slots.
    virtual TcxGridColumn* GetColumn(int AIndex) = 0;
    virtual int GetColumnCount() = 0;
    virtual int GetColumnMinWidth(TcxGridColumn* AColumn);
    // The default has no neighbours; the header overrides it to report the columns beside AColumn.
    virtual TcxNeighbors GetColumnNeighbors(TcxGridColumn* AColumn) { return {}; }
    virtual int GetColumnWidth(TcxGridColumn* AColumn);
    // Picks the concrete cell class Items creates; the group-by box, the footer and the row footer
    // override it to get their own cells.
    virtual TcxGridColumnHeaderViewInfoClass GetItemClass();
    virtual bool IsItemMultiLinePainting() { return false; }
    // Defaults to the whole part; the footer narrows it to its visible items.
    virtual TRect GetItemsAreaBounds() { return Bounds; }
    // The header answers ckHeader, the group-by box ckGroupByBox and every footer ckFooter; the
    // values are distinct bits (1, 2, 4).
    virtual int GetKind() = 0;
    // The header overrides this to give the area in which GetZone finds drop slots.
    virtual TRect GetZonesAreaBounds();
    // Null outside the zones area or while the container is hidden.
    std::unique_ptr<TcxGridColumnContainerZone> GetZone(const TPoint& P);

    // The cell of column slot AIndex, made on first use.
    TcxGridColumnHeaderViewInfo* Items(int AIndex);
    int Count();
    int ItemHeight();
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    void DoOffset(int DX, int DY) override;
    // The font its texts are measured in.
    TFont* GetFont();

private:
    // One slot per column of GetColumn/GetColumnCount; slots stay empty until Items builds them.
    std::vector<std::unique_ptr<TcxGridColumnHeaderViewInfo>> FItems;
    bool FItemsMade = false;
    int FItemHeight = -1;
};

// The header's height; the banded view adds its band rows.
class TcxGridHeaderViewInfoSpecific : public TObject {
    QZ_CLASS(TcxGridHeaderViewInfoSpecific, TObject)
public:
    // Keeps the header without taking ownership; the header owns this object through FSpecific.
    explicit TcxGridHeaderViewInfoSpecific(TcxGridHeaderViewInfo* AHeader) : FHeader(AHeader) {}
    virtual int GetItemHeight();
    // By default the header is exactly one line of cells tall; a subclass overrides this to add
    // more.
    virtual int GetHeight() { return GetItemHeight(); }
    TcxGridHeaderViewInfo* Header() const { return FHeader; }

private:
    // Not owned: the header holds the owning pointer.
    TcxGridHeaderViewInfo* FHeader;
};
using TcxGridHeaderViewInfoSpecificClass = TcxGridClassRef<TcxGridHeaderViewInfoSpecific, TcxGridHeaderViewInfo*>;

// The column header part: above the rows, as wide as the columns, scrolled sideways with them, and
// always calculated.
class TcxGridHeaderViewInfo : public TcxGridColumnContainerViewInfo {
    QZ_CLASS(TcxGridHeaderViewInfo, TcxGridColumnContainerViewInfo)
public:
    using TcxGridColumnContainerViewInfo::TcxGridColumnContainerViewInfo;
    ~TcxGridHeaderViewInfo() override;
    void AfterConstruction() override;

    virtual void CalculateColumnAutoWidths();
    virtual void CheckColumnAutoWidths();
    virtual void CalculateItems();
    virtual bool IsAutoWidth();
    virtual TBitmap* GetItemsBackgroundBitmap();
    // The header answers true; nothing in this class family overrides it.
    virtual bool IsAlwaysCalculated() { return true; }
    // The footer answers false, so an assigned header height never carries over to footers.
    virtual bool IsHeightAssigned();
    // Every column takes the width its cell shows, less the level indents.
    void AssignColumnWidths();

    int CalculateItemHeight() override;
    bool IsItemAutoHeight() override;
    bool IsItemMultiLinePainting() override;
    TcxGridColumn* GetColumn(int AIndex) override;
    int GetColumnCount() override;
    TcxNeighbors GetColumnNeighbors(TcxGridColumn* AColumn) override;
    // Stored into column hit tests so a hit can be told apart from one in the group-by box or
    // footer.
    int GetKind() override { return ckHeader; }
    TRect GetZonesAreaBounds() override;
    int GetPosition() override { return 0; }
    bool IsFullWidth() override { return false; }
    bool IsHorzScrollable() override { return true; }
    void MainCalculate() override;
    void CalculateVisible() override;
    int CalculateHeight() override;
    int CalculateWidth() override;
    bool GetVisible() override;
    void GetViewParams(TcxViewParams& AParams) override;
    // Delegates to GetItemsBackgroundBitmap, so the footer's override of that method changes the
    // footer's background too.
    TBitmap* GetBackgroundBitmap() override { return GetItemsBackgroundBitmap(); }
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    // Owned by the header through FSpecific; the pointer stays valid only while the header lives.
    TcxGridHeaderViewInfoSpecific* Specific() const { return FSpecific.get(); }

private:
    std::unique_ptr<TcxGridHeaderViewInfoSpecific> FSpecific;
};

// ---- header cells and their areas ---------------------------------------------------------------------------

class TcxGridColumnHeaderAreaViewInfo;
using TcxGridColumnHeaderAreaViewInfoClass =
    TcxGridClassRef<TcxGridColumnHeaderAreaViewInfo, TcxGridColumnHeaderViewInfo*>;

// One column's cell inside a container (header, group-by box or footer); it owns its areas and
// refers to its column and container without owning them.
class TcxGridColumnHeaderViewInfo : public TcxCustomGridViewCellViewInfo {
    QZ_CLASS(TcxGridColumnHeaderViewInfo, TcxCustomGridViewCellViewInfo)
public:
    TcxGridColumnHeaderViewInfo(TcxGridColumnContainerViewInfo* AContainer, TcxGridColumn* AColumn);
    ~TcxGridColumnHeaderViewInfo() override;
    void AfterConstruction() override;

    // Paired with FHasLeftAreas and FHasRightAreas, which keep what the cell found for each side.
    virtual bool HasLeftAreas();
    virtual bool HasRightAreas();
    virtual void CalculateTextAreaBounds();
    // The caption's room within the content bounds: the margins and the
    // areas (sort mark, filter button) taken off.
    TRect TextAreaOf(TRect AContent);
    virtual void CalculateVisibility(int ALeft, int AWidth);
    // Footer cells answer false here and for the sizing edge, sorting mark and glyph, so none of
    // those areas applies to them.
    virtual bool HasFilterButton();
    virtual bool HasHorzSizingEdge();
    // Footer cells answer false, so a click on a summary cell is not treated as a header click.
    virtual bool CanClick() { return true; }
    virtual bool HasSortingMark();
    // Takes the proposed width by reference and may change it in place.
    virtual void CheckWidth(int& AWidth);
    // Fills AClasses with the area kinds this cell is to have; each entry is a class reference
    // that builds an area for this cell.
    virtual void GetAreaClasses(std::vector<TcxGridColumnHeaderAreaViewInfoClass>& AClasses);
    virtual int GetHeaderBorderSize();
    virtual int GetDataLeft();
    virtual bool IsPressed();
    virtual int GetMaxWidth();
    virtual int GetMinWidth();
    virtual bool HasGlyph();
    // Footer cells override this to measure their summary text instead of the caption.
    virtual int GetNeededWidth();

    int CalculateHeight() override;
    int CalculateWidth() override;
    int GetWidth() override;
    void SetWidth(int AWidth) override;
    std::string GetText() override;
    TAlignment GetAlignmentHorz() override;
    TcxAlignmentVert GetAlignmentVert() override;
    TcxBorders GetBorders() override;
    int GetBorderWidth(TcxBorder ABorder) override;
    TBitmap* GetBackgroundBitmap() override;
    bool GetHotTrack() override;
    bool GetMultiLine() override;
    bool GetMultiLinePainting() override;
    bool GetShowEndEllipsis() override;
    void GetViewParams(TcxViewParams& AParams) override;
    TClass GetHitTestClass() override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    bool HasCustomDraw() override;
    bool CustomDraw(TcxCanvas* ACanvas) override;
    // Hands back the stored TextAreaBounds, so it reflects only what was last written into that
    // field.
    void GetTextAreaBounds(TRect& R) override { R = TextAreaBounds; }
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    void DoOffset(int DX, int DY) override;

    TcxGridColumnContainerViewInfo* Container() const { return FContainer; }
    TcxGridColumn* Column() const { return FColumn; }
    TcxGridTableView* TableView() const;
    // Areas accepts indexes 0 to AreaCount() - 1; vector indexing does no bounds check.
    int AreaCount() const { return int(FAreas.size()); }
    TcxGridColumnHeaderAreaViewInfo* Areas(int AIndex) const { return FAreas[size_t(AIndex)].get(); }
    // The width less the level indents the first column carries.
    int DataWidth();
    // The left edge as drawn (the left overlap taken off).
    int VisibleLeft() const { return Bounds.Left + LeftOverlap; }
    // The cell's real bounds without the border overlap.
    TRect RealBounds() const;

    TRect TextAreaBounds;
    // Which columns lie beside this one.
    TcxNeighbors Neighbors;
    // Pixels at the left edge covered by the neighbour's border; with Bounds.Left 100 and
    // LeftOverlap 1, VisibleLeft answers 101.
    int LeftOverlap = 0;

private:
    // Not owned; the container owns this cell through its FItems.
    TcxGridColumnContainerViewInfo* FContainer;
    TcxGridColumn* FColumn;
    // The cell owns its areas; Areas hands out plain pointers that die with the cell.
    std::vector<std::unique_ptr<TcxGridColumnHeaderAreaViewInfo>> FAreas;
    // Starts at -1, before any width has been set.
    int FWidth = -1;
    int FDataWidth = 0;
    bool FHasLeftAreas = false;
    bool FHasRightAreas = false;
    bool FCalculatingParams = false;
};

// A small area inside a header cell, aligned right by default and centred vertically.
class TcxGridColumnHeaderAreaViewInfo : public TcxCustomGridViewCellViewInfo {
    QZ_CLASS(TcxGridColumnHeaderAreaViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxGridColumnHeaderAreaViewInfo(TcxGridColumnHeaderViewInfo* AColumnHeaderViewInfo);
    // Only the sizing edge answers false, so it alone lies over the text area without narrowing
    // it.
    virtual bool OccupiesSpace() { return true; }
    // Places the area in the cell's bounds or its text area; a space-taking
    // area narrows the text area by itself.
    virtual void CalculateArea(const TRect& AHeaderBounds, TRect& ATextAreaBounds);
    TAlignment GetAlignmentHorz() override { return taRightJustify; }
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TcxCanvas* GetCanvas() override;
    TClass GetHitTestClass() override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    TcxGridColumnHeaderViewInfo* ColumnHeaderViewInfo() const { return FColumnHeaderViewInfo; }
    // Forwards to the owning header cell, so the area always reports the same column as its cell.
    TcxGridColumn* Column() const { return FColumnHeaderViewInfo->Column(); }

private:
    TcxGridColumnHeaderViewInfo* FColumnHeaderViewInfo;
};

// The strip over a header cell's right edge that sizes the column.
class TcxGridColumnHeaderHorzSizingEdgeViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    QZ_CLASS(TcxGridColumnHeaderHorzSizingEdgeViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    static constexpr int Width = 8;
    bool OccupiesSpace() override { return false; }
    int CalculateWidth() override { return Width; }
    int CalculateHeight() override { return 0; }
    void CalculateArea(const TRect& AHeaderBounds, TRect& ATextAreaBounds) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
};

// The drop-down button in a header cell; it tracks the mouse and is hot-tracked when calculated.
class TcxGridColumnHeaderFilterButtonViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    QZ_CLASS(TcxGridColumnHeaderFilterButtonViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    ~TcxGridColumnHeaderFilterButtonViewInfo() override;
    int CalculateWidth() override;
    int CalculateHeight() override;
    bool GetHotTrack() override { return true; }
    bool IsHotTrackOnCalculate() override { return true; }
    // A press while hot presses it (and opens the drop-down), a press while pressed makes it hot.
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    // Always answers false: the release does nothing here, the press alone changes the button's
    // state.
    bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override { return false; }
    void StateChanged() override;
    // Its column has conditions in the view's filter.
    bool Active();
};

// The area that shows a column's sort order.
class TcxGridColumnHeaderSortingMarkViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    QZ_CLASS(TcxGridColumnHeaderSortingMarkViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    int CalculateWidth() override;
    int CalculateHeight() override;
    // Only soAscending gives true, so every other sort order reads as false.
    bool SortOrderAscending() { return Column()->SortOrder() == soAscending; }
};

// Unlike the other areas, its alignment comes from the column's header glyph settings rather than
// right and centre.
class TcxGridColumnHeaderGlyphViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    QZ_CLASS(TcxGridColumnHeaderGlyphViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    int CalculateWidth() override;
    int CalculateHeight() override;
    TAlignment GetAlignmentHorz() override { return Column()->HeaderGlyphAlignmentHorz(); }
    TcxAlignmentVert GetAlignmentVert() override { return Column()->HeaderGlyphAlignmentVert(); }
    // The column's own bitmap; the area does not own it.
    TBitmap* Glyph() { return Column()->HeaderGlyph(); }
};

// ---- group-by box, footer, filter box ------------------------------------------------------------------------

class TcxGridGroupByBoxViewInfo : public TcxGridColumnContainerViewInfo {
    // The box above the header that holds one cell per grouped column; it spans the view and does
    // not scroll sideways.
    QZ_CLASS(TcxGridGroupByBoxViewInfo, TcxGridColumnContainerViewInfo)
public:
    using TcxGridColumnContainerViewInfo::TcxGridColumnContainerViewInfo;
    // Pixel spacings used to lay out the cells and text inside the box.
    static constexpr int CellLeftOffset = 6, CellTopOffset = 8, CellSpace = 4, BottomSpace = 8, TextOffset = 6;
    TcxGridColumn* GetColumn(int AIndex) override;
    int GetColumnCount() override;
    int GetColumnWidth(TcxGridColumn* AColumn) override;
    TcxGridColumnHeaderViewInfoClass GetItemClass() override;
    int GetKind() override { return ckGroupByBox; }
    int GetPosition() override { return 0; }
    bool IsFullWidth() override { return true; }
    bool IsHorzScrollable() override { return false; }
    int CalculateItemHeight() override;
    int CalculateHeight() override;
    bool GetVisible() override;
    std::string GetText() override;
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TcxViewParams& AParams) override;
    TBitmap* GetBackgroundBitmap() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    // The two pieces that join cell AIndex to the next.
    void GetConnectorBounds(int AIndex, TRect& AVert, TRect& AHorz);
};

// A header cell shown in the group-by box; it changes only how its height is found.
class TcxGridGroupByBoxColumnHeaderViewInfo : public TcxGridColumnHeaderViewInfo {
    QZ_CLASS(TcxGridGroupByBoxColumnHeaderViewInfo, TcxGridColumnHeaderViewInfo)
public:
    using TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo;
    int CalculateHeight() override;
};

// The view's footer: it reuses the header's column handling but sits below the rows, with no auto
// width, no auto item height, no multi-line painting and no assigned height.
class TcxGridFooterViewInfo : public TcxGridHeaderViewInfo {
    QZ_CLASS(TcxGridFooterViewInfo, TcxGridHeaderViewInfo)
public:
    using TcxGridHeaderViewInfo::TcxGridHeaderViewInfo;
    // Places the summary cell of slot AIndex; the row footer overrides it.
    virtual void CalculateItem(int AIndex);
    virtual TRect GetItemsVisibleBounds();
    virtual int GetItemHeightAt(int AIndex);
    virtual int GetItemLeftBound(int AIndex);
    virtual int GetItemTopBound(int AIndex);
    virtual TRect GetFooterSeparatorBounds();
    virtual TColor GetFooterSeparatorColor();
    // One pixel thick, drawn only while HasFooterSeparator answers true; row footers turn it off.
    virtual int GetFooterSeparatorWidth() { return 1; }
    virtual bool HasFooterSeparator() { return true; }
    virtual bool IsItemVisible(int AIndex);

    // The view's column header, whose column widths the footer follows.
    TcxGridHeaderViewInfo* HeaderViewInfo();
    TcxGridColumnHeaderViewInfoClass GetItemClass() override;
    int GetKind() override { return ckFooter; }
    int GetPosition() override { return 1; }
    bool IsAutoWidth() override { return false; }
    bool IsHeightAssigned() override { return false; }
    bool IsItemAutoHeight() override { return false; }
    bool IsItemMultiLinePainting() override { return false; }
    TBitmap* GetItemsBackgroundBitmap() override;
    int CalculateItemHeight() override;
    int CalculateHeight() override;
    TcxBorders GetBorders() override;
    int GetBorderWidth(TcxBorder ABorder) override;
    // The footer's items area is its visible items area rather than its whole bounds.
    TRect GetItemsAreaBounds() override { return GetItemsVisibleBounds(); }
    bool GetVisible() override;
    void GetViewParams(TcxViewParams& AParams) override;
    void CalculateItems() override;
    void CalculateVisible() override;
    void DoOffset(int DX, int DY) override;
};

// A summary cell in a footer; it turns off every area, clicking and the pressed state of a header
// cell.
class TcxGridFooterCellViewInfo : public TcxGridColumnHeaderViewInfo {
    QZ_CLASS(TcxGridFooterCellViewInfo, TcxGridColumnHeaderViewInfo)
public:
    using TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo;
    // Picks which summary item the cell shows; the row footer cell overrides it.
    virtual int GetSummaryItemIndex();
    TcxDataSummaryItem* SummaryItem();
    bool CanClick() override { return false; }
    bool HasFilterButton() override { return false; }
    bool HasHorzSizingEdge() override { return false; }
    bool HasSortingMark() override { return false; }
    bool HasGlyph() override { return false; }
    bool IsPressed() override { return false; }
    int CalculateHeight() override;
    int GetNeededWidth() override;
    std::string GetText() override;
    TAlignment GetAlignmentHorz() override;
    // Every side has a border.
    TcxBorders GetBorders() override { return cxBordersAll; }
    int GetBorderWidth(TcxBorder ABorder) override;
    bool GetVisible() override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool HasCustomDraw() override;
    bool CustomDraw(TcxCanvas* ACanvas) override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    // The record whose group the cell sums (null in the view's footer).
    virtual TcxCustomGridRecord* GridRecord() { return nullptr; }
};

class TcxGridFilterViewInfo;
class TcxGridFilterButtonsViewInfo;

// The base of the filter box buttons; each keeps a plain pointer to the buttons object that owns
// it.
class TcxCustomGridFilterButtonViewInfo : public TcxCustomGridViewCellViewInfo {
    QZ_CLASS(TcxCustomGridFilterButtonViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxCustomGridFilterButtonViewInfo(TcxGridFilterButtonsViewInfo* AButtonsViewInfo);
    // The customize button answers true; the others stay on the left.
    virtual bool IsRightAligned() { return false; }
    // Does nothing by default; the close, activate and customize buttons each override it.
    virtual void DoClick() {}
    TcxCanvas* GetCanvas() override;
    bool GetHotTrack() override { return true; }
    bool IsHotTrackOnCalculate() override { return true; }
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    TClass GetHitTestClass() override;
    TcxGridFilterButtonsViewInfo* ButtonsViewInfo() const { return FButtonsViewInfo; }
    TcxGridTableView* TableView() const;

private:
    TcxGridFilterButtonsViewInfo* FButtonsViewInfo;
};

class TcxGridFilterCloseButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
    QZ_CLASS(TcxGridFilterCloseButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
public:
    using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
    int CalculateWidth() override;
    int CalculateHeight() override;
    bool GetVisible() override;
    void DoClick() override;
};

// The check button that turns the view's filter on and off; Checked reports its state.
class TcxGridFilterActivateButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
    QZ_CLASS(TcxGridFilterActivateButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
public:
    using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
    int CalculateWidth() override;
    int CalculateHeight() override;
    bool GetVisible() override;
    void DoClick() override;
    bool Checked();
};

// The right-aligned, captioned button with a border on every side and centred text.
class TcxGridFilterCustomizeButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
    QZ_CLASS(TcxGridFilterCustomizeButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
public:
    using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
    bool IsRightAligned() override { return true; }
    int CalculateWidth() override;
    int CalculateHeight() override;
    bool GetVisible() override;
    std::string GetText() override;
    TAlignment GetAlignmentHorz() override { return taCenter; }
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TcxBorders GetBorders() override { return cxBordersAll; }
    int GetBorderWidth(TcxBorder ABorder) override;
    void GetViewParams(TcxViewParams& AParams) override;
    void GetTextAreaBounds(TRect& R) override;
    void DoClick() override;
};

// Owns the filter box's buttons, places them in the bounds it is given and finds the one under a
// point.
class TcxGridFilterButtonsViewInfo : public TObject {
    QZ_CLASS(TcxGridFilterButtonsViewInfo, TObject)
public:
    explicit TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* AFilterViewInfo);
    ~TcxGridFilterButtonsViewInfo() override;
    virtual void CreateButtons();
    virtual void Calculate(const TRect& ABounds);
    virtual TcxCustomGridHitTest* GetHitTest(const TPoint& P);
    // The height of the tallest visible button + 8; 0 without one.
    int GetHeight();
    // What one side's visible buttons take from the text.
    int GetSideWidth(bool ARight);
    int Count() const { return int(FItems.size()); }
    TcxCustomGridFilterButtonViewInfo* Items(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    TcxGridFilterViewInfo* FilterViewInfo() const { return FFilterViewInfo; }

protected:
    // Owned here; protected so a subclass can add buttons of its own.
    std::vector<std::unique_ptr<TcxCustomGridFilterButtonViewInfo>> FItems;

private:
    // Not owned: the filter view info owns this object through FButtons.
    TcxGridFilterViewInfo* FFilterViewInfo;
};
using TcxGridFilterButtonsViewInfoClass = TcxGridClassRef<TcxGridFilterButtonsViewInfo, TcxGridFilterViewInfo*>;

// The filter box below the rows: it spans the view, does not scroll sideways, and owns a buttons
// object of the class GetButtonsViewInfoClass gives.
class TcxGridFilterViewInfo : public TcxCustomGridPartViewInfo {
    QZ_CLASS(TcxGridFilterViewInfo, TcxCustomGridPartViewInfo)
public:
    using TcxCustomGridPartViewInfo::TcxCustomGridPartViewInfo;
    ~TcxGridFilterViewInfo() override;
    void AfterConstruction() override;
    // The buttons are placed in the whole box by default.
    virtual TRect GetButtonsAreaBounds() { return Bounds; }
    virtual TcxGridFilterButtonsViewInfoClass GetButtonsViewInfoClass();
    int GetPosition() override { return 1; }
    bool IsFullWidth() override { return true; }
    bool IsHorzScrollable() override { return false; }
    int CalculateHeight() override;
    int CalculateWidth() override;
    bool GetVisible() override;
    std::string GetText() override;
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TcxViewParams& AParams) override;
    TBitmap* GetBackgroundBitmap() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    // Owned by the filter box; null until the buttons object is made.
    TcxGridFilterButtonsViewInfo* ButtonsViewInfo() const { return FButtons.get(); }

private:
    std::unique_ptr<TcxGridFilterButtonsViewInfo> FButtons;
};

// ---- indicator ---------------------------------------------------------------------------------------------------

class TcxCustomGridIndicatorItemViewInfo;
using TcxGridIndicatorItemViewInfoClass = TcxGridClassRef<TcxCustomGridIndicatorItemViewInfo, TcxGridIndicatorViewInfo*>;

// The indicator column left of the rows, with one item for the header, one per row and one for the
// footer.
class TcxGridIndicatorViewInfo : public TcxCustomGridViewCellViewInfo {
    QZ_CLASS(TcxGridIndicatorViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxGridIndicatorViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    ~TcxGridIndicatorViewInfo() override;
    // Builds an item of the given class and adds it to the list; the list keeps plain pointers.
    TcxCustomGridIndicatorItemViewInfo* AddItem(const TcxGridIndicatorItemViewInfoClass& AClass);
    void RemoveItem(TcxCustomGridIndicatorItemViewInfo* AItem);
    // The cell of a row, placed with the row.
    void CalculateRowItem(TcxCustomGridRowViewInfo* ARowViewInfo, TcxCustomGridIndicatorItemViewInfo* AItem);
    // Where the indicator cell for ARecord lies.
    TRect GetRowItemBounds(TcxCustomGridRecord* ARecord);
    int Count() const { return int(FItems.size()); }
    // Accepts 0 to Count() - 1 with no bounds check.
    TcxCustomGridIndicatorItemViewInfo* Items(int AIndex) const { return FItems[size_t(AIndex)]; }

    int CalculateWidth() override;
    int CalculateHeight() override;
    bool GetVisible() override;
    void GetViewParams(TcxViewParams& AParams) override;
    TBitmap* GetBackgroundBitmap() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    TClass GetHitTestClass() override;
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    void DoOffset(int DX, int DY) override;
    TcxGridTableViewInfo* TableViewInfo() const;

private:
    std::vector<TcxCustomGridIndicatorItemViewInfo*> FItems;
    bool FDestroyingItems = false;
};

class TcxCustomGridIndicatorItemViewInfo : public TcxCustomGridViewCellViewInfo {
    QZ_CLASS(TcxCustomGridIndicatorItemViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxCustomGridIndicatorItemViewInfo(TcxGridIndicatorViewInfo* AIndicatorViewInfo);
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    ~TcxCustomGridIndicatorItemViewInfo() override;
    TcxGridIndicatorViewInfo* IndicatorViewInfo() const { return FIndicatorViewInfo; }
    TcxGridTableView* TableView() const;
    int CalculateWidth() override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool HasCustomDraw() override;
    bool CustomDraw(TcxCanvas* ACanvas) override;

private:
    TcxGridIndicatorViewInfo* FIndicatorViewInfo;
};

// The indicator cell beside the column header; it adds nothing to the base.
class TcxGridIndicatorHeaderItemViewInfo : public TcxCustomGridIndicatorItemViewInfo {
    QZ_CLASS(TcxGridIndicatorHeaderItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
public:
    using TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo;
};

// The indicator cell of one row.
class TcxGridIndicatorRowItemViewInfo : public TcxCustomGridIndicatorItemViewInfo {
    QZ_CLASS(TcxGridIndicatorRowItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
public:
    using TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo;
    ~TcxGridIndicatorRowItemViewInfo() override;
    // 0 none, 1 focused, 2 editing, 3 inserting or the new-item row, 4 selected, 5 focused and selected.
    virtual int GetIndicatorKind();
    virtual TRect GetSizingEdgeBounds();
    TBitmap* GetBackgroundBitmap() override;
    // Null until the cell is attached to a row; not owned.
    TcxCustomGridRowViewInfo* RowViewInfo = nullptr;
};

// The indicator cell beside the footer, with its own borders and separator.
class TcxGridIndicatorFooterItemViewInfo : public TcxCustomGridIndicatorItemViewInfo {
    QZ_CLASS(TcxGridIndicatorFooterItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
public:
    using TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo;
    virtual TRect GetFooterContentBounds();
    virtual TRect GetFooterSeparatorBounds();
    TcxBorders GetBorders() override;
    int GetBorderWidth(TcxBorder ABorder) override;
    TBitmap* GetBackgroundBitmap() override;
};

// ---- group footers -------------------------------------------------------------------------------------------------

class TcxGridRowFooterViewInfo;
using TcxGridRowFooterViewInfoClass = TcxGridClassRef<TcxGridRowFooterViewInfo, TcxGridRowFootersViewInfo*, int>;

// The group footers shown under a row, owned here in FItems.
class TcxGridRowFootersViewInfo : public TObject {
    QZ_CLASS(TcxGridRowFootersViewInfo, TObject)
public:
    explicit TcxGridRowFootersViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo);
    ~TcxGridRowFootersViewInfo() override;
    void AfterConstruction() override;
    // Puts the height back to -1, the value it starts with.
    virtual void ResetCalculated() { FHeight = -1; }
    virtual void Calculate(int ALeft, int ATop);
    virtual int CalculateHeight();
    virtual TcxGridRowFooterViewInfoClass GetFooterViewInfoClass();
    virtual TcxCustomGridHitTest* GetHitTest(const TPoint& P);
    virtual void Offset(int DX, int DY);
    int Height();
    int Count() const { return int(FItems.size()); }
    // Accepts 0 to Count() - 1 with no bounds check; FindFooter is the checked lookup.
    TcxGridRowFooterViewInfo* Items(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    // The footer with index AIndex (0: the innermost group), or null.
    TcxGridRowFooterViewInfo* FindFooter(int AIndex) const;
    TcxCustomGridRowViewInfo* RowViewInfo() const { return FRowViewInfo; }
    void Paint(TcxCanvas* ACanvas);

private:
    // Not owned: the row owns this object through its footers pointer.
    TcxCustomGridRowViewInfo* FRowViewInfo;
    std::vector<std::unique_ptr<TcxGridRowFooterViewInfo>> FItems;
    int FHeight = -1;
};

// One group footer inside a row: it is kept out of the part list, is always visible, has no
// separator and uses its own Bounds as its part bounds.
class TcxGridRowFooterViewInfo : public TcxGridFooterViewInfo {
    QZ_CLASS(TcxGridRowFooterViewInfo, TcxGridFooterViewInfo)
public:
    // AIndex is the footer's place among the row's footers.
    TcxGridRowFooterViewInfo(TcxGridRowFootersViewInfo* AContainer, int AIndex);
    TcxGridRowFootersViewInfo* Footers() const { return FContainer; }
    int Index() const { return FIndex; }
    int Indent();
    // The summaries' group level.
    int GroupLevel();
    // Reached through the footers object, so the footer and its container always report the same
    // row.
    TcxCustomGridRowViewInfo* RowViewInfo() const { return FContainer->RowViewInfo(); }
    bool IsInPartList() override { return false; }
    bool GetVisible() override { return true; }
    bool HasFooterSeparator() override { return false; }
    TRect GetPartBounds() override { return Bounds; }
    int CalculateWidth() override;
    int GetItemLeftBound(int AIndex) override;
    TcxGridColumnHeaderViewInfoClass GetItemClass() override;
    void GetViewParams(TcxViewParams& AParams) override;
    void CalculateItem(int AIndex) override;

private:
    TcxGridRowFootersViewInfo* FContainer;
    int FIndex;
};

class TcxGridRowFooterCellViewInfo : public TcxGridFooterCellViewInfo {
    QZ_CLASS(TcxGridRowFooterCellViewInfo, TcxGridFooterCellViewInfo)
public:
    using TcxGridFooterCellViewInfo::TcxGridFooterCellViewInfo;
    // The static_cast makes no check; it holds only while the cell's container is a row footer.
    TcxGridRowFooterViewInfo* FooterViewInfo() const { return static_cast<TcxGridRowFooterViewInfo*>(Container()); }
    int GetSummaryItemIndex() override;
    std::string GetText() override;
    void GetViewParams(TcxViewParams& AParams) override;
    // Overrides the null of the view's footer cells, so a row footer cell sums a group record.
    TcxCustomGridRecord* GridRecord() override;
};

// ---- rows ----------------------------------------------------------------------------------------------------------

using TcxGridRowFootersViewInfoClassRef = TcxGridClassRef<TcxGridRowFootersViewInfo, TcxCustomGridRowViewInfo*>;

// What every row of the table has: level indents, its indicator cell,
// group footers, the separator and the closing grid line.
class TcxCustomGridRowViewInfo : public TcxCustomGridRecordViewInfo {
    QZ_CLASS(TcxCustomGridRowViewInfo, TcxCustomGridRecordViewInfo)
public:
    TcxCustomGridRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo, TcxCustomGridRecord* ARecord);
    ~TcxCustomGridRowViewInfo() override;
    void AfterConstruction() override;

    // Only the data row overrides this; other rows cannot be sized.
    virtual bool CanSize() { return false; }
    // Does nothing by default, leaving the height unchanged.
    virtual void CheckHeight(int& AHeight) {}
    virtual int GetCellsHeight() { return GetDataHeight(); }
    virtual int GetBottomPartHeight();
    virtual int GetContentLeft();
    // With Bounds 40 high and a bottom part of 21, the data part is 19.
    virtual int GetDataHeight() { return Bounds.Height() - GetBottomPartHeight(); }
    virtual int GetCellsAreaLeft() { return GetContentLeft(); }
    virtual int GetCellsAreaWidth() { return GetContentWidth(); }
    virtual TcxGridRowFootersViewInfoClassRef GetFootersViewInfoClass();
    virtual TRect GetLastHorzGridLineBounds();
    virtual int GetFullHeight() { return GetHeight(); }
    // What is left of the row once the cells' height is taken from its bounds.
    virtual int GetNonCellsHeight() { return Bounds.Height() - GetCellsHeight(); }
    virtual int GetHeightForSizing() { return GetHeight(); }
    virtual TRect GetSeparatorBounds();
    virtual TColor GetSeparatorColor();
    // The new-item row turns this off.
    virtual bool HasSeparator() { return true; }
    virtual bool HasFooter(int ALevel);
    virtual bool HasLastHorzGridLine();
    // Ignored by default; the data row overrides it to keep a sized height.
    virtual void SetSizedHeight(int AHeight) {}

    int CalculateWidth() override;
    int GetContentWidth() override;
    void GetFocusRectBounds(TRect& R) override;
    void GetExpandButtonAreaBounds(TRect& R) override;
    // A change of the whole row repaints its indicator cell too (it shows
    // the row's focus and selection).
    void GetBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R) override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    void DoOffset(int DX, int DY) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;

    // Indent column k (k = -1: the whole indent area).
    TRect GetLevelIndentBounds(int AIndex);
    // The row is the last of its level-k group.
    bool IsLastOfGroup(int ALevel);
    void GetLevelIndentLines(int AIndex, TRect& AInner, TRect& AHorzLine, TRect& AVertLine);
    int LevelIndent();
    TcxGridRowsViewInfo* RowsViewInfo() const;
    TcxGridTableViewInfo* TableViewInfo() const;
    TcxGridTableView* TableView() const;
    TcxGridIndicatorRowItemViewInfo* IndicatorItem() const { return FIndicatorItem; }
    // Clears the row's pointer to its indicator cell, so the row stops using a cell that is gone.
    void IndicatorItemGone() { FIndicatorItem = nullptr; }
    TcxGridRowFootersViewInfo* FootersViewInfo() const { return FFooters.get(); }

private:
    TcxGridIndicatorRowItemViewInfo* FIndicatorItem = nullptr;
    // Owned by the row; made from the class GetFootersViewInfoClass gives.
    std::unique_ptr<TcxGridRowFootersViewInfo> FFooters;
};

class TcxGridCellViewInfo : public TcxGridTableCellViewInfo {
    QZ_CLASS(TcxGridCellViewInfo, TcxGridTableCellViewInfo)
public:
    using TcxGridTableCellViewInfo::TcxGridTableCellViewInfo;
    TColor GetBorderColor(TcxBorder ABorder) override;
    int GetBorderWidth(TcxBorder ABorder) override;
    void GetViewParams(TcxViewParams& AParams) override;
    // The static_cast makes no check; it holds only while the cell belongs to a row of this
    // family.
    TcxCustomGridRowViewInfo* RowViewInfo() const
    {
        return static_cast<TcxCustomGridRowViewInfo*>(RecordViewInfo());
    }
};

// The area behind a data row's cells; it takes no size of its own.
class TcxGridDataRowCellsAreaViewInfo : public TcxGridCellViewInfo {
    QZ_CLASS(TcxGridDataRowCellsAreaViewInfo, TcxGridCellViewInfo)
public:
    using TcxGridCellViewInfo::TcxGridCellViewInfo;
    virtual bool CalculateVisible();
    virtual bool HasBottomBorder();
    int CalculateHeight() override { return 0; }
    int CalculateWidth() override { return 0; }
    TcxBorders GetBorders() override;
    // Answers the stored flag, so visibility stays as it was last calculated.
    bool GetVisible() override { return FVisibleCalculated; }
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;

private:
    bool FVisibleCalculated = false;
};

class TcxGridDataCellViewInfo : public TcxGridTableDataCellViewInfo {
    QZ_CLASS(TcxGridDataCellViewInfo, TcxGridTableDataCellViewInfo)
public:
    using TcxGridTableDataCellViewInfo::TcxGridTableDataCellViewInfo;
    TcxGridDataRowViewInfo* RowViewInfo() const;
    int CalculateWidth() override;
    TcxBorders GetBorders() override;
    TColor GetBorderColor(TcxBorder ABorder) override;
    int GetBorderWidth(TcxBorder ABorder) override;
    bool GetMultiLine() override;
    void BeforeRecalculation() override;
};

// The preview cell under a row's data cells; it is always multi-line.
class TcxGridPreviewCellViewInfo : public TcxGridDataCellViewInfo {
    QZ_CLASS(TcxGridPreviewCellViewInfo, TcxGridDataCellViewInfo)
public:
    using TcxGridDataCellViewInfo::TcxGridDataCellViewInfo;
    int CalculateHeight() override;
    int CalculateWidth() override;
    TcxBorders GetBorders() override;
    bool GetMultiLine() override { return true; }
    int GetMaxLineCount() override;
    bool GetAutoHeight() override;
    void GetTextAreaBounds(TRect& R) override;
    void GetEditViewDataContentOffsets(TRect& R) override;
    TBitmap* GetBackgroundBitmap() override;
    TClass GetHitTestClass() override;
};

// A preview cell under the point.
class TcxGridPreviewHitTest : public TcxGridRecordCellHitTest {
    QZ_CLASS(TcxGridPreviewHitTest, TcxGridRecordCellHitTest)
public:
    // A code of its own sets preview hits apart from other record-cell hits.
    int HitTestCode() const override { return 231; }
};

// A data row: it owns one cell per visible column, the cells area and an optional preview.
class TcxGridDataRowViewInfo : public TcxCustomGridRowViewInfo {
    QZ_CLASS(TcxGridDataRowViewInfo, TcxCustomGridRowViewInfo)
public:
    TcxGridDataRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo, TcxCustomGridRecord* ARecord);
    ~TcxGridDataRowViewInfo() override;
    void AfterConstruction() override;

    // Places cell AIndex, creating it through InternalGetCell if needed.
    virtual void CalculateCell(int AIndex);
    virtual int GetCellViewInfoHeight(int AIndex);
    virtual int CalculateCellsHeight();
    virtual int GetCellLeftBound(int AIndex);
    virtual int GetCellTopBound(int AIndex);
    virtual TRect GetCellsAreaBounds();
    virtual int GetCellWidth(int AIndex);
    virtual bool HasPreview();
    virtual bool IsCellVisible(int AIndex);
    // Does nothing by default.
    virtual void CellReset(TcxGridDataCellViewInfo* ACell) {}
    // The borders of one cell, chosen by whether it is in the last column and whether it has a
    // bottom border.
    virtual TcxBorders GetCellBorders(bool AIsLastColumn, bool AHasBottomBorder);

    bool CanSize() override;
    void CheckHeight(int& AHeight) override;
    int GetCellsHeight() override;
    void SetSizedHeight(int AHeight) override;
    bool GetAutoHeight() override;
    int CalculateHeight() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    // The row's cells (and its preview) take their values anew as well.
    void BeforeRecalculation() override;
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    void DoOffset(int DX, int DY) override;
    TcxCustomGridViewCellViewInfo* GetCellViewInfoByItem(TcxCustomGridTableItem* AItem) override;
    void GetItemBounds(TcxCustomGridTableItem* AItem, TRect& R) override;
    void Paint(TcxCanvas* ACanvas = nullptr) override;

    int CellCount() const { return int(FCells.size()); }
    // The cell of visible column AIndex as it stands (null when not made).
    TcxGridDataCellViewInfo* Cells(int AIndex) const { return FCells[size_t(AIndex)].get(); }
    TcxGridDataRowCellsAreaViewInfo* CellsAreaViewInfo() const { return FCellsArea.get(); }
    TcxGridPreviewCellViewInfo* PreviewViewInfo() const { return FPreview.get(); }
    TRect CellsAreaBounds;
    // The cells' height found by the last calculation.
    int CellsHeight = 0;

protected:
    // Cell AIndex, made on first use.
    TcxGridDataCellViewInfo* InternalGetCell(int AIndex);
    // Slots may be null until InternalGetCell fills them; Cells returns whatever a slot holds.
    std::vector<std::unique_ptr<TcxGridDataCellViewInfo>> FCells;
    std::unique_ptr<TcxGridDataRowCellsAreaViewInfo> FCellsArea;
    // Null when no preview was made.
    std::unique_ptr<TcxGridPreviewCellViewInfo> FPreview;
};

// The new-item row: it has no preview, separator, closing grid line or auto height, places its
// cells by its own left and width, and centres its info text.
class TcxGridNewItemRowViewInfo : public TcxGridDataRowViewInfo {
    QZ_CLASS(TcxGridNewItemRowViewInfo, TcxGridDataRowViewInfo)
public:
    using TcxGridDataRowViewInfo::TcxGridDataRowViewInfo;
    virtual TRect GetNewItemRowSeparatorBounds();
    virtual bool ShowInfoText();
    // Not one of the records area's rows: shown whenever the area shows it.
    bool GetVisible() override;
    int GetHeight() override;
    int CalculateHeight() override;
    bool GetAutoHeight() override { return false; }
    bool HasPreview() override { return false; }
    bool HasSeparator() override { return false; }
    bool HasLastHorzGridLine() override { return false; }
    int GetBottomPartHeight() override;
    int GetCellLeftBound(int AIndex) override;
    int GetCellWidth(int AIndex) override;
    bool CalculateSelected() override;
    std::string GetText() override;
    void GetTextAreaBounds(TRect& R) override;
    TAlignment GetAlignmentHorz() override { return taCenter; }
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    void GetViewParams(TcxViewParams& AParams) override;

private:
    // Starts at -1, before any height has been found.
    int FHeight = -1;
};

using TcxGridDataRowCellsAreaViewInfoClass = TcxGridClassRef<TcxGridDataRowCellsAreaViewInfo, TcxCustomGridRecordViewInfo*>;

// The rows area: the visible rows, their heights and the new-item row.
class TcxGridRowsViewInfo : public TcxCustomGridRecordsViewInfo {
    QZ_CLASS(TcxGridRowsViewInfo, TcxCustomGridRecordsViewInfo)
public:
    explicit TcxGridRowsViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo);
    ~TcxGridRowsViewInfo() override;

    virtual void CalculateConstantHeights();
    virtual TRect GetRowsAreaBounds();
    // Answers the stored data row height, which CalculateConstantHeights fills in.
    virtual int GetDataRowHeight() { return FDataRowHeight; }
    virtual int CalculateGroupRowHeight();
    // With RowsAreaBounds.Bottom 400 and ATop 350 it answers 50; a top below the bottom gives a
    // negative value.
    virtual int GetAvailableHeight(int ATop) { return RowsAreaBounds.Bottom - ATop; }
    virtual int CalculateDataRowHeight();
    virtual int GetRowStep();
    virtual TBitmap* GetGroupBackgroundBitmap();
    virtual bool IsHeaderScrollable() { return true; }
    virtual int GetDataWidth();
    virtual int GetRowSeparatorWidth();
    virtual bool IsNewItemRowVisible();
    virtual bool HasLastHorzGridLine(TcxCustomGridRowViewInfo* ARow);
    virtual int GetTextRowHeight(const TcxViewParams& AParams);
    virtual bool CanSizeDataRows();
    // Picks the class of the area behind each data row's cells.
    virtual TcxGridDataRowCellsAreaViewInfoClass GetCellsAreaViewInfoClass();
    virtual int GetLastRowAvailableHeight(int ATop);
    virtual bool IsDataRowHeightAssigned();
    // +1 with horizontal grid lines.
    int AdjustHeight(int AHeight);

    void BeforeCalculate() override;
    void Calculate() override;
    void CalculateVisibleCount() override;
    bool GetAutoCellHeight() override;
    int GetItemLeftBound(int AIndex) override;
    int GetItemTopBound(int AIndex) override;
    int GetPixelScrollSize(int ARecordCountDelta) override;
    void OffsetItem(int AIndex, int AOffset) override;
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    TcxCustomGridRecordViewInfo* GetRealItem(int ARecordIndex) override;

    TcxGridTableViewInfo* TableViewInfo() const;
    TcxGridTableView* TableView() const;
    TcxGridNewItemRowViewInfo* NewItemRowViewInfo() const { return FNewItemRow.get(); }
    // The group row height stored by the last constant-heights calculation.
    int GroupRowHeight() const { return FGroupRowHeight; }
    // Rows laid out in this pass, partly visible ones included.
    int PartVisibleCount() const { return FPartVisibleCount; }
    // The index of the row view info among the laid-out ones, or -1.
    int IndexOfRow(const TcxCustomGridRowViewInfo* ARow) const;
    // The room the rows are laid out in.
    TRect RowsAreaBounds;

private:
    int FDataRowHeight = 0;
    int FGroupRowHeight = 0;
    int FPartVisibleCount = 0;
    // Room left for rows, kept during the layout pass.
    std::vector<int> FAvailableHeights;
    bool FCounting = false;
    int FCountingIndex = -1;
    // The rows area owns the new-item row; null when it has not been made.
    std::unique_ptr<TcxGridNewItemRowViewInfo> FNewItemRow;
};

// ---- the view's layout ---------------------------------------------------------------------------------------------

using TcxGridHeaderViewInfoClass = TcxGridClassRef<TcxGridHeaderViewInfo, TcxGridTableViewInfo*>;
using TcxGridFooterViewInfoClass = TcxGridClassRef<TcxGridFooterViewInfo, TcxGridTableViewInfo*>;

// The layout of the whole table view: it owns the parts and the indicator, keeps the ordered list
// of parts, and gives each part its bounds.
class TcxGridTableViewInfo : public TcxCustomGridTableViewInfo {
    QZ_CLASS(TcxGridTableViewInfo, TcxCustomGridTableViewInfo)
public:
    explicit TcxGridTableViewInfo(TcxCustomGridView* AGridView) : TcxCustomGridTableViewInfo(AGridView) {}
    ~TcxGridTableViewInfo() override;

    virtual int CalculateDataWidth();
    virtual TRect GetPartBounds(TcxCustomGridPartViewInfo* APart);
    virtual int GetLevelIndentsWidth();
    // Grid lines are one pixel wide.
    virtual int GetGridLineWidth() { return 1; }
    virtual TColor GetGridLineColor();
    virtual TcxGridHeaderViewInfoSpecificClass GetHeaderViewInfoSpecificClass();
    virtual TcxGridHeaderViewInfoClass GetHeaderViewInfoClass();
    virtual TcxGridFooterViewInfoClass GetFooterViewInfoClass();
    virtual int GetNonRecordsAreaHeight(bool ACheckScrollBar);
    virtual TcxBorders GetCellBorders(bool AAddRight);
    // Defaults for a one-line layout: every cell is one line tall and starts at the line's top.
    virtual int GetCellHeight(int AIndex, int ALineHeight) { return ALineHeight; }
    virtual int GetCellTopOffset(int AIndex, int ALineHeight) { return 0; }
    virtual void CalculateVertScrollRects(int ADelta, TRect& AScrollRect, TRect& AUpdateRect);
    virtual void CalculateHorzScrollRects(int ADelta, TRect& AScrollRect, TRect& AUpdateRect);

    TcxCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() override;
    void CreateViewInfos() override;
    void DestroyViewInfos(bool AIsRecreating) override;
    void DoCalculate() override;
    void BeforeCalculating() override;
    void AfterCalculating() override;
    TRect GetClientBounds() override;
    TcxCustomGridHitTest* GetHitTest(const TPoint& P) override;
    int GetRecordsPerPage() override;
    void GetHeight(const TPoint& AMaxSize, int& AHeight, bool& AFullyVisible) override;
    void GetWidth(const TPoint& AMaxSize, int& AWidth) override;
    void DoOffset(int ARecordCountDelta, int DX, int DY) override;

    // Rows per page: whole rows and the pixels left over.
    void GetRowsPerPage(int& ACount, int& ARemainder);
    int GetRecordBufferEstimate();
    // The height showing whole rows for a wanted height and an allowance of rows.
    int GetNearestPopupHeight(int AHeight, bool AAdditionalRecord) override;
    int GetPopupHeight(int ARecordCount) override;
    // The rectangle scrolled sideways and the one scrolled up and down.
    TRect GetHorzScrollArea();
    TRect GetVertScrollArea();

    int DataWidth();
    // The width of one level indent is the width of the expand button area.
    int LevelIndent() const { return ExpandButtonAreaWidth(); }
    int LeftPos();
    // The view's rectangle in the site.
    TRect ViewBounds;

    int PartCount() const { return int(FParts.size()); }
    // Accepts 0 to PartCount() - 1 with no bounds check; the list holds plain pointers to parts
    // owned elsewhere.
    TcxCustomGridPartViewInfo* Parts(int AIndex) const { return FParts[size_t(AIndex)]; }
    // Appends without checking for duplicates, so a part must be added only once; the order of
    // adding is the order of the list.
    void AddPart(TcxCustomGridPartViewInfo* APart) { FParts.push_back(APart); }
    void RemovePart(TcxCustomGridPartViewInfo* APart);
    TcxGridGroupByBoxViewInfo* GroupByBoxViewInfo() const { return FGroupByBox.get(); }
    TcxGridHeaderViewInfo* HeaderViewInfo() const { return FHeader.get(); }
    TcxGridFilterViewInfo* FilterViewInfo() const { return FFilter.get(); }
    TcxGridFooterViewInfo* FooterViewInfo() const { return FFooter.get(); }
    TcxGridIndicatorViewInfo* IndicatorViewInfo() const { return FIndicator.get(); }
    TcxGridRowsViewInfo* RowsViewInfo() const;
    TcxGridTableView* TableView() const;
    // Set by the controller while it scrolls sideways (LeftPos).
    int HorzOffset = 0;
    // A grid-mode buffer follows a changed row height once, on a 1 ms timer,
    // outside the layout pass that found the change.
    void RequestGridModeBufferRefresh();
    TTimer* GridModeRefreshTimer() const { return FGridModeRefreshTimer.get(); }

private:
    // Owned by the view info, so the timer goes with it.
    std::unique_ptr<TTimer> FGridModeRefreshTimer;
    std::vector<TcxCustomGridPartViewInfo*> FParts;
    // The view info owns each part; FParts only points at them.
    std::unique_ptr<TcxGridGroupByBoxViewInfo> FGroupByBox;
    std::unique_ptr<TcxGridHeaderViewInfo> FHeader;
    std::unique_ptr<TcxGridFilterViewInfo> FFilter;
    std::unique_ptr<TcxGridFooterViewInfo> FFooter;
    std::unique_ptr<TcxGridIndicatorViewInfo> FIndicator;
    int FDataWidth = 0;
    bool FClientBoundsFrozen = false;
    TRect FFrozenClientBounds;
    int FPrevDataRowHeight = 0;
};

// Per record: its height (the base), its preview's height.
class TcxGridTableViewInfoCacheItem : public TcxCustomGridTableViewInfoCacheItem {
    QZ_CLASS(TcxGridTableViewInfoCacheItem, TcxCustomGridTableViewInfoCacheItem)
public:
    using TcxCustomGridTableViewInfoCacheItem::TcxCustomGridTableViewInfoCacheItem;
    void UnassignValues(bool APreserveMasterCache) override;
    // Means something only while IsPreviewHeightAssigned is set; 0 alone does not mark a missing
    // value.
    int PreviewHeight = 0;
    bool IsPreviewHeightAssigned = false;
};

// Per master record also the sizes of its details site.
class TcxGridMasterTableViewInfoCacheItem : public TcxGridTableViewInfoCacheItem {
    QZ_CLASS(TcxGridMasterTableViewInfoCacheItem, TcxGridTableViewInfoCacheItem)
public:
    using TcxGridTableViewInfoCacheItem::TcxGridTableViewInfoCacheItem;
    void UnassignValues(bool APreserveMasterCache) override;
    // Each size means something only while its own Is...Assigned flag is set.
    int DetailsSiteHeight = 0, DetailsSiteNormalHeight = 0, DetailsSiteWidth = 0;
    bool IsDetailsSiteHeightAssigned = false, IsDetailsSiteNormalHeightAssigned = false,
         IsDetailsSiteWidthAssigned = false;
    // Measured with the height: the detail showed whole in the room it had.
    bool DetailsSiteFullyVisible = false;

private:
    bool FUnassigning = false;
};

class TcxGridTableViewInfoCache : public TcxCustomGridTableViewInfoCache {
    QZ_CLASS(TcxGridTableViewInfoCache, TcxCustomGridTableViewInfoCache)
public:
    using TcxCustomGridTableViewInfoCache::TcxCustomGridTableViewInfoCache;
    // Chooses the item class the cache makes for each record.
    TcxCustomGridViewInfoCacheItemClass GetItemClass() override;
};

namespace cxGridTableLayout {
// The column filter drop-down is shown for a pressed filter button by its
// own unit, which sets this at start-up.
void SetShowFilterPopup(const std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)>& AProc);
// The counterpart of SetShowFilterPopup, for closing the drop-down; both take a callback that
// receives the filter button.
void SetHideFilterPopup(const std::function<void(TcxGridColumnHeaderFilterButtonViewInfo*)>& AProc);
}  // namespace cxGridTableLayout
