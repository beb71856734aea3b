/*
 * Keeps the layout model of a banded table view: bands, the rows each band splits into, where each
 * column sits, and the view's band options, styles and bitmaps. A column's position points at its
 * band; the band lists its columns and owns a row list; each row lists its columns and keeps a
 * visible subset. A change at any level rebuilds the visible lists upward and then asks the view
 * to resize or re-lay out. While the view loads or updates, a column only records its band, row
 * and column indexes; ReadingComplete then puts each column in its band, and ApplySavedPositions
 * puts it in its row and column.
 */
#include "cxGridBandedTableView.h"

#include "StringLists.h"
#include "cxGrid.h"
#include "cxGridBandedController.h"
#include "cxGridBandedLayout.h"
#include "cxGridBandedPainters.h"
#include "cxLookAndFeelPainters.h"

#include <algorithm>
#include <tuple>

QZ_CLASS_IMPL(TcxGridBandOptions, TPersistent)
QZ_CLASS_IMPL(TcxGridBandRow, TObject)
QZ_CLASS_IMPL(TcxGridBandRows, TObject)
QZ_CLASS_IMPL(TcxGridBandStyles, TcxCustomGridStyles)
QZ_CLASS_IMPL(TcxGridBand, TCollectionItem)
QZ_CLASS_IMPL(TcxGridBands, TOwnedCollection)
QZ_CLASS_IMPL(TcxGridBandedColumnPosition, TcxCustomGridTableItemCustomOptions)
QZ_CLASS_IMPL(TcxGridBandedColumnOptions, TcxGridColumnOptions)
QZ_CLASS_IMPL(TcxGridBandedColumnStyles, TcxGridColumnStyles)
QZ_CLASS_IMPL(TcxGridBandedColumn, TcxGridColumn)
QZ_CLASS_IMPL(TcxGridBandedTableOptionsCustomize, TcxGridTableOptionsCustomize)
QZ_CLASS_IMPL(TcxGridBandedTableOptionsView, TcxGridTableOptionsView)
QZ_CLASS_IMPL(TcxGridBandedTableViewStyles, TcxGridTableViewStyles)
QZ_CLASS_IMPL(TcxGridBandedTableViewStyleSheet, TcxCustomStyleSheet)
QZ_CLASS_IMPL(TcxGridBandedTableBackgroundBitmaps, TcxGridTableBackgroundBitmaps)
QZ_CLASS_IMPL(TcxGridBandedTableView, TcxGridTableView)

namespace {

// Linear search that gives the item's position in the list, or -1 when the item is absent; used
// for the visible lists, which hold raw pointers.
template <class T> int IndexIn(const std::vector<T*>& AList, const T* AItem)
{
    auto it = std::find(AList.begin(), AList.end(), AItem);
    return it == AList.end() ? -1 : int(it - AList.begin());
}

using cxGridBandedTableView::InViewUpdate;

}  // namespace

// ---- options -----------------------------------------------------------------------------------------

void TcxGridBandOptions::Assign(TPersistent* Source)
{
    // Only another band options object is copied field by field; any other source goes to
    // TPersistent::Assign.
    auto* src = DynamicCast<TcxGridBandOptions>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    HoldOwnColumnsOnly = src->HoldOwnColumnsOnly;
    Moving = src->Moving;
    Sizing = src->Sizing;
}

// ---- band rows ---------------------------------------------------------------------------------------

TcxGridBandRow::~TcxGridBandRow() = default;

int TcxGridBandRow::IndexOf(TcxGridBandedColumn* AColumn) const { return IndexIn(FColumns, AColumn); }
int TcxGridBandRow::VisibleIndexOf(TcxGridBandedColumn* AColumn) const { return IndexIn(FVisibleColumns, AColumn); }
int TcxGridBandRow::Index() const { return FOwner ? FOwner->IndexOfRow(this) : -1; }
int TcxGridBandRow::VisibleIndex() const { return FOwner ? FOwner->VisibleIndexOfRow(this) : -1; }
// Compares visible indexes, so a row counts as last among the visible rows only.
bool TcxGridBandRow::IsLast() const { return FOwner && VisibleIndex() + 1 == FOwner->VisibleCount(); }

// The tallest visible column decides; an empty row still spans one line. Example: visible columns
// spanning 1, 3 and 2 lines give 3.
int TcxGridBandRow::LineCount() const
{
    int result = 1;
    for (TcxGridBandedColumn* c : FVisibleColumns) result = std::max(result, c->Position()->LineCount());
    return result;
}

// Adds up the line counts of the visible rows above this one. Example: rows of 2 and 1 lines above
// give a first line of 3. A row that has no owner, or is hidden, has visible index -1, so the loop
// does not run.
int TcxGridBandRow::FirstLine() const
{
    int line = 0;
    const int visibleIndex = VisibleIndex();
    for (int i = 0; i < visibleIndex; ++i) line += FOwner->VisibleItems(i)->LineCount();
    return line;
}

// Insert may add at Count(), one past the end; a move takes the column out first, so its last
// valid slot is Count() - 1. Example: with 4 columns, inserting at 9 gives 4 and moving to 9 gives
// 3.
int TcxGridBandRow::ClampIndex(int AIndex, bool AMoving) const
{
    const int limit = Count() - (AMoving ? 1 : 0);
    return std::max(0, std::min(AIndex, limit));
}

void TcxGridBandRow::Insert(int AIndex, TcxGridBandedColumn* AColumn)
{
    FColumns.insert(FColumns.begin() + ClampIndex(AIndex, false), AColumn);
    RebuildVisibleList();
}

void TcxGridBandRow::Move(int ACurIndex, int ANewIndex)
{
    // The new index is a slot counted before the column is taken out, so a move forward lands one
    // place lower. Example: A B C D, moving A to slot 3 (before D) leaves B C D, then inserts at
    // 2, giving B C A D.
    if (ACurIndex < ANewIndex) --ANewIndex;
    ANewIndex = ClampIndex(ANewIndex, true);
    // ACurIndex must already be a valid index into FColumns.
    TcxGridBandedColumn* column = FColumns[size_t(ACurIndex)];
    FColumns.erase(FColumns.begin() + ACurIndex);
    FColumns.insert(FColumns.begin() + ANewIndex, column);
    RebuildVisibleList();
}

// A row emptied this way is removed from its owner, which destroys this object; nothing of the row
// may be used after this call.
void TcxGridBandRow::Delete(int AIndex)
{
    FColumns.erase(FColumns.begin() + AIndex);
    if (!FColumns.empty())
        RebuildVisibleList();
    else if (FOwner)
        FOwner->RemoveRow(this);   // frees this row
}

// The filter keeps FColumns' order; the owner then rebuilds its visible rows, so row visibility
// follows too.
void TcxGridBandRow::RebuildVisibleList()
{
    FVisibleColumns.clear();
    for (TcxGridBandedColumn* c : FColumns)
        if (c->Visible()) FVisibleColumns.push_back(c);
    if (FOwner) FOwner->RebuildVisibleList();
}

TcxGridBandRows::~TcxGridBandRows()
{
    // The visible list only borrows pointers, so it is emptied before the owning list destroys the
    // rows.
    FVisibleRows.clear();
    FRows.clear();
}

// Negative counts act as 0; growing appends empty rows, and shrinking destroys rows from the end.
void TcxGridBandRows::SetCount(int AValue)
{
    AValue = std::max(AValue, 0);
    while (Count() < AValue) FRows.push_back(std::make_unique<TcxGridBandRow>(this));
    if (Count() > AValue) FRows.resize(size_t(AValue));
    RebuildVisibleList();
}

// The index is clamped to [0, Count()]; the returned row stays owned by FRows.
TcxGridBandRow* TcxGridBandRows::Insert(int AIndex)
{
    AIndex = std::max(0, std::min(AIndex, Count()));
    auto row = std::make_unique<TcxGridBandRow>(this);
    TcxGridBandRow* result = row.get();
    FRows.insert(FRows.begin() + AIndex, std::move(row));
    RebuildVisibleList();
    return result;
}

// Searches hidden rows as well and gives an index into all rows, or -1 when no row holds the
// column.
int TcxGridBandRows::IndexOf(TcxGridBandedColumn* AColumn) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRows[size_t(i)]->IndexOf(AColumn) >= 0) return i;
    return -1;
}

int TcxGridBandRows::IndexOfRow(const TcxGridBandRow* ARow) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRows[size_t(i)].get() == ARow) return i;
    return -1;
}

int TcxGridBandRows::VisibleIndexOfRow(const TcxGridBandRow* ARow) const { return IndexIn(FVisibleRows, ARow); }

int TcxGridBandRows::RowAtLine(int ALine) const
{
    int first = 0;
    for (int i = 0; i < VisibleCount(); ++i) {
        const int lines = FVisibleRows[size_t(i)]->LineCount();
        if (ALine >= first && ALine < first + lines) return i;
        first += lines;
    }
    return -1;
}

int TcxGridBandRows::LineCount() const
{
    int lines = 0;
    for (TcxGridBandRow* r : FVisibleRows) lines += r->LineCount();
    return lines;
}

// The row is taken out of the visible list before its owning pointer is erased, so the visible
// list never holds a freed row.
void TcxGridBandRows::RemoveRow(TcxGridBandRow* ARow)
{
    const int index = IndexOfRow(ARow);
    if (index < 0) return;
    FVisibleRows.erase(std::remove(FVisibleRows.begin(), FVisibleRows.end(), ARow), FVisibleRows.end());
    FRows.erase(FRows.begin() + index);
    RebuildVisibleList();
}

void TcxGridBandRows::RebuildVisibleList()
{
    FVisibleRows.clear();
    for (auto& r : FRows)
        if (r->Visible()) FVisibleRows.push_back(r.get());
}

// Puts a column at a row and column: row -1 removes it, column -1 appends it to a new row or
// removes it within its current row. Example: the column is alone in row 0 of three rows and goes
// to row 2. Deleting it removes row 0, the count falls from 3 to 2, and the target becomes 1, the
// same row as before.
void TcxGridBandRows::PlaceColumn(TcxGridBandedColumn* AColumn, int ARowIndex, int AColIndex)
{
    const int r = IndexOf(AColumn);
    const int c = r >= 0 ? Items(r)->IndexOf(AColumn) : -1;
    if (ARowIndex != r) {
        if (r != -1) {
            const int count = Count();
            Items(r)->Delete(c);
            // The target shifts only when the old row sat above the target and vanished; a row
            // that survives the deletion leaves indexes as they were.
            if (r < ARowIndex && Count() != count) --ARowIndex;
        }
        if (ARowIndex == -1) return;
        // A target past the end becomes one new last row. Example: with 2 rows, row 5 becomes 2
        // and SetCount(3) creates it.
        if (ARowIndex > Count()) ARowIndex = Count();
        if (ARowIndex == Count()) SetCount(Count() + 1);
        if (AColIndex == -1) AColIndex = Items(ARowIndex)->Count();
        Items(ARowIndex)->Insert(AColIndex, AColumn);
        return;
    }
    // Inside the same row: a column in no row, or one already at that column index, needs nothing.
    if (r == -1 || AColIndex == c) return;
    if (AColIndex == -1) {
        Items(r)->Delete(c);
        return;
    }
    // Move reads AColIndex as a slot counted before the column is taken out.
    Items(r)->Move(c, AColIndex);
}

void TcxGridBandRows::ColumnShownChanged(TcxGridBandedColumn* AColumn)
{
    // Only the row holding the column is rebuilt; its rebuild also refreshes the visible rows.
    const int r = IndexOf(AColumn);
    if (r >= 0) Items(r)->RebuildVisibleList();
}

void TcxGridBandRows::FitToContent()
{
    // Walks a copy of the visible rows, so a rebuild of FVisibleRows during best fit leaves the
    // loop's list intact.
    for (TcxGridBandRow* row : std::vector<TcxGridBandRow*>(FVisibleRows))
        for (int i = 0; i < row->VisibleCount(); ++i) row->VisibleItems(i)->ApplyBestFit();
}

// ---- band styles ---------------------------------------------------------------------------------------

TcxGridBand* TcxGridBandStyles::Band() const { return DynamicCast<TcxGridBand>(GetOwner()); }

// Null when the styles belong to no band or the band is in no view.
TcxCustomGridView* TcxGridBandStyles::GetGridView() const
{
    TcxGridBand* band = Band();
    return band ? band->GridView() : nullptr;
}

void TcxGridBandStyles::Assign(TPersistent* Source)
{
    TcxCustomGridStyles::Assign(Source);
    if (auto* src = DynamicCast<TcxGridBandStyles>(Source)) {
        SetBackground(src->Background());
        SetContent(src->Content());
        SetHeader(src->Header());
        OnGetHeaderStyle = src->OnGetHeaderStyle;
    }
}

// Without a view, the base defaults apply. Background comes from the view's band background style,
// content from the view's content params for the record in AData (a null record when AData is not
// one), and the header from the view's band header params.
void TcxGridBandStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    TcxGridBand* band = Band();
    TcxGridBandedTableView* view = band ? band->GridView() : nullptr;
    if (!view) {
        TcxCustomGridStyles::GetDefaultViewParams(Index, AData, AParams);
        return;
    }
    switch (Index) {
    // Band backgrounds default to the view-wide band background style, so setting that style
    // changes every band without its own.
    case bsBackground: view->Styles()->GetViewParams(TcxGridBandedTableViewStyles::vsBandBackground, AData, nullptr, AParams); break;
    case bsContent: view->Styles()->GetContentParams(DynamicCast<TcxCustomGridRecord>(AData), nullptr, AParams); break;
    case bsHeader: view->Styles()->GetBandHeaderParams(band, AParams); break;
    default: TcxCustomGridStyles::GetDefaultViewParams(Index, AData, AParams);
    }
}

void TcxGridBandStyles::GetHeaderParams(TcxViewParams& AParams)
{
    TcxStyle* style = nullptr;
    TcxGridBand* band = Band();
    // The view's handler may set a style for this band; with no handler, or none set, style stays
    // null and only the band's own and default styles apply.
    if (OnGetHeaderStyle && band) OnGetHeaderStyle(band->GridView(), band, style);
    GetViewParams(bsHeader, nullptr, style, AParams);
}

// ---- bands ----------------------------------------------------------------------------------------------

TcxGridBand::TcxGridBand(TCollection* ACollection) : TCollectionItem(nullptr)
{
    // The parts are built before SetCollection, because joining the collection rebuilds the
    // visible band list and resizes the view, which may reach them.
    FOptions = std::make_unique<TcxGridBandOptions>(this);
    FStyles = std::make_unique<TcxGridBandStyles>(this);
    FRows = std::make_unique<TcxGridBandRows>(this);
    if (ACollection) SetCollection(ACollection);
}

TcxGridBand::~TcxGridBand()
{
    // Columns are taken out properly unless the whole view is going, in which case only the links
    // below are cut.
    TcxGridBandedTableView* view = GridView();
    if (view && !view->ComponentState().Contains(csDestroying) && !FColumns.empty())
        InViewUpdate(view, [this] {
            // Walks backwards because each SetBandIndex(-1) takes that column out of this band's
            // column list through DetachColumn.
            for (int i = ColumnCount() - 1; i >= 0; --i) Columns(i)->Position()->SetBandIndex(-1);
        });
    // Any column still listed loses its pointer to this band before the band is freed.
    for (TcxGridBandedColumn* c : FColumns) c->Position()->FBand = nullptr;
    FStyles.reset();
    FRows.reset();
    FOptions.reset();
    FColumns.clear();
    // Read before SetCollection(nullptr), after which Bands() can no longer reach the collection.
    TcxGridBands* bands = Bands();
    SetCollection(nullptr);
    if (bands) bands->RebuildVisibleList();
}

TcxGridBands* TcxGridBand::Bands() const { return static_cast<TcxGridBands*>(Collection()); }
TcxGridBandedTableView* TcxGridBand::GridView() const { return Bands() ? Bands()->GridView() : nullptr; }
int TcxGridBand::VisibleIndex() const { return Bands() ? Bands()->VisibleIndexOf(this) : -1; }
// A hidden band has visible index -1 and is never last.
bool TcxGridBand::IsLast() const { return Bands() && VisibleIndex() >= 0 && VisibleIndex() + 1 == Bands()->VisibleCount(); }
bool TcxGridBand::IsFirstWithRows() const { return Bands() && Bands()->FirstBandWithRows() == this; }
bool TcxGridBand::IsLastWithRows() const { return Bands() && Bands()->LastBandWithRows() == this; }

// Copies through the setters, so each changed value sends the same notifications as an edit; the
// header click handler is copied as it is.
void TcxGridBand::Assign(TPersistent* Source)
{
    auto* src = DynamicCast<TcxGridBand>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetHeaderAlignmentHorz(src->HeaderAlignmentHorz());
    SetHeaderAlignmentVert(src->HeaderAlignmentVert());
    SetCaption(src->Caption());
    SetFixedKind(src->FixedKind());
    FOptions->Assign(src->Options());
    FStyles->Assign(src->Styles());
    SetVisible(src->Visible());
    SetWidth(src->Width());
    OnHeaderClick = src->OnHeaderClick;
}

// Size changes resize the view; other changes only re-lay it out.
void TcxGridBand::Changed(bool ASize)
{
    if (TcxGridBandedTableView* view = GridView()) {
        if (ASize)
            view->SizeChanged();
        else
            view->LayoutChanged();
    }
}

void TcxGridBand::SetCaption(const std::string& AValue)
{
    if (FCaption == AValue) return;
    FCaption = AValue;
    Changed(false);
}

// The view's column order depends on the fixed kind, so its visible items are refreshed, then the
// bands regroup into left-fixed, scrolling and right-fixed.
void TcxGridBand::SetFixedKind(TcxGridBandFixedKind AValue)
{
    if (FFixedKind == AValue) return;
    FFixedKind = AValue;
    if (TcxGridBandedTableView* view = GridView()) view->RefreshVisibleItemsList();
    if (Bands()) Bands()->RebuildVisibleList();
}

void TcxGridBand::SetHeaderAlignmentHorz(TAlignment AValue)
{
    if (FHeaderAlignmentHorz == AValue) return;
    FHeaderAlignmentHorz = AValue;
    Changed(false);
}

void TcxGridBand::SetHeaderAlignmentVert(TcxAlignmentVert AValue)
{
    if (FHeaderAlignmentVert == AValue) return;
    FHeaderAlignmentVert = AValue;
    Changed(false);
}

void TcxGridBand::SetHidden(bool AValue)
{
    if (FHidden == AValue) return;
    FHidden = AValue;
    RefreshCustomization();
}

// Whether each column is shown depends on its band's visibility, so every column's state is
// recorded first, and afterwards the view hears only about columns whose state flipped.
void TcxGridBand::SetVisible(bool AValue)
{
    if (FVisible == AValue) return;
    TcxGridBandedTableView* view = GridView();
    std::vector<bool> shown;
    for (TcxGridBandedColumn* c : FColumns) shown.push_back(c->GetActuallyVisible());
    FVisible = AValue;
    if (view) view->RefreshVisibleItemsList();
    if (Bands()) Bands()->RebuildVisibleList();
    if (view) {
        const std::vector<TcxGridBandedColumn*> columns = FColumns;
        // Index i matches the order in which the states were recorded into shown.
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i]->GetActuallyVisible() != shown[i])
                view->ItemVisibilityChanged(columns[i], columns[i]->GetActuallyVisible());
    }
    RefreshCustomization();
}

void TcxGridBand::SetWidth(int AValue)
{
    // Example: -5 becomes 0, and any width above cxGridMaxItemWidth becomes that maximum.
    AValue = std::clamp(AValue, 0, cxGridMaxItemWidth);
    if (FWidth == AValue) return;
    FWidth = AValue;
    Changed(true);
}

void TcxGridBand::SetIndex(int AValue)
{
    const int before = Index();
    TCollectionItem::SetIndex(AValue);
    // Visible order follows collection order, so the list is rebuilt only when a visible band
    // really moved.
    if (FVisible && Index() != before && Bands()) Bands()->RebuildVisibleList();
}

// Cuts the links both ways without notifying the view, and destroys all rows.
void TcxGridBand::ReleaseColumns()
{
    for (TcxGridBandedColumn* c : FColumns) c->Position()->FBand = nullptr;
    FColumns.clear();
    FRows->SetCount(0);
}

// SetRowIndex(0) appends the column to row 0, creating that row if the band has none. While
// loading, it only records 0 as the saved row.
void TcxGridBand::AttachColumn(TcxGridBandedColumn* AColumn)
{
    FColumns.push_back(AColumn);
    AColumn->Position()->FBand = this;
    AColumn->Position()->SetRowIndex(0);
}

// The column leaves its row first, possibly deleting an emptied row, while its band link is still
// set.
void TcxGridBand::DetachColumn(TcxGridBandedColumn* AColumn)
{
    FRows->PlaceColumn(AColumn, -1, -1);
    AColumn->Position()->FBand = nullptr;
    FColumns.erase(std::remove(FColumns.begin(), FColumns.end(), AColumn), FColumns.end());
}

// SetBandIndex does nothing when the column is already here; otherwise it moves the column in and
// appends it to row 0 before the requested place is applied.
void TcxGridBand::PlaceColumn(TcxGridBandedColumn* AColumn, int ARowIndex, int AColIndex)
{
    AColumn->Position()->SetBandIndex(Index());
    FRows->PlaceColumn(AColumn, ARowIndex, AColIndex);
}

// The index counts hidden columns of the row too; -1 when the column is in no row.
int TcxGridBand::ColIndexOfColumn(TcxGridBandedColumn* AColumn) const
{
    const int r = RowIndexOfColumn(AColumn);
    return r < 0 ? -1 : FRows->Items(r)->IndexOf(AColumn);
}

// The last visible band cannot be hidden.
bool TcxGridBand::IsHidable() { return Bands() && Bands()->VisibleCount() > 1; }

// Needs both the view-wide switch and this band's own option.
bool TcxGridBand::IsMovable()
{
    TcxGridBandedTableView* view = GridView();
    return view && view->OptionsCustomize()->BandMoving && FOptions->Moving;
}

bool TcxGridBand::IsSizable()
{
    TcxGridBandedTableView* view = GridView();
    return view && view->OptionsCustomize()->BandSizing && FOptions->Sizing;
}

// Under auto width, shown widths differ from stored ones. Each pass sets every visible band to the
// width of its widest visible row as shown. Example: rows showing 120 + 80 and 150 give 200.
void TcxGridBand::ImposeWidth(int AValue)
{
    TcxGridBandedTableView* view = GridView();
    // Under auto width every band first keeps the width it shows, so that
    // only this one changes.
    auto keepShownWidths = [&] {
        // Nothing to pin without auto width, or before any view info holds shown widths.
        if (!view || !view->OptionsView()->ColumnAutoWidth() || !view->ViewInfo()) return;
        InViewUpdate(view, [&] {
            for (int i = 0; i < Bands()->VisibleCount(); ++i) {
                TcxGridBand* band = Bands()->VisibleItems(i);
                int width = 0;
                for (int r = 0; r < band->Rows()->VisibleCount(); ++r) {
                    int rowWidth = 0;
                    TcxGridBandRow* row = band->Rows()->VisibleItems(r);
                    for (int c = 0; c < row->VisibleCount(); ++c)
                        rowWidth += view->GetShownColumnWidth(row->VisibleItems(c));
                    width = std::max(width, rowWidth);
                }
                // A band with no visible columns keeps its stored width.
                if (width > 0) band->SetWidth(width);
            }
        });
    };
    keepShownWidths();
    SetWidth(AValue);
    // Runs again after the change, because the new width alters what the other bands show.
    keepShownWidths();
}

void TcxGridBand::RefreshCustomization()
{
    if (TcxGridBandedTableView* view = GridView()) view->RefreshCustomizationForm();
}

void TcxGridBand::FireHeaderClick()
{
    if (OnHeaderClick) OnHeaderClick(this);
}

// Clears the stored width, then best-fits each visible column in each visible row.
void TcxGridBand::FitToContent()
{
    SetWidth(0);
    FRows->FitToContent();
}

// Example: the band at collection index 2 is stored as Band2.
std::string TcxGridBand::GetStoredObjectName() { return "Band" + std::to_string(Index()); }

bool TcxGridBand::GetStoredProperties(TStrings* AProperties)
{
    // The names listed here match those read and written by the two methods below.
    for (const char* name : {"Caption", "Width", "Visible", "Hidden", "Index"}) AProperties->Add(name);
    return true;
}

Variant TcxGridBand::GetStoredPropertyValue(const std::string& AName)
{
    if (AName == "Caption") return Variant(FCaption);
    if (AName == "Width") return Variant(FWidth);
    if (AName == "Visible") return Variant(FVisible);
    if (AName == "Hidden") return Variant(FHidden);
    if (AName == "Index") return Variant(Index());
    return Null();
}

// Visible goes through SetVisible, so the view hears about columns that appear or vanish.
void TcxGridBand::SetStoredPropertyValue(const std::string& AName, const Variant& AValue)
{
    if (AName == "Width")
        SetWidth(AValue.AsInteger());
    else if (AName == "Visible")
        SetVisible(AValue.AsBoolean());
    else if (AName == "Hidden")
        SetHidden(AValue.AsBoolean());
    else if (AName == "Index") {
        const int index = AValue.AsInteger();
        // A stored index outside the current collection is ignored, so a layout saved with more
        // bands cannot move a band out of range.
        if (Bands() && index >= 0 && index < Bands()->Count()) SetIndex(index);
    } else if (AName == "Caption")
        SetCaption(VarToStr(AValue));
}

// FConstructed gates RebuildVisibleList, so the list is built only while the collection is fully
// alive.
TcxGridBands::TcxGridBands(TcxGridBandedTableView* AGridView)
    : TOwnedCollection(AGridView, TcxGridBand::StaticClass()), FGridView(AGridView)
{
    FConstructed = true;
}

TcxGridBands::~TcxGridBands()
{
    // Cleared before Clear(), so each dying band's call to RebuildVisibleList returns at once
    // instead of resizing a view that is going.
    FConstructed = false;
    FVisibleItems.clear();
    Clear();
}

// Copies band by band in one update; EndUpdate runs on the exception path as well, so the update
// count stays balanced.
void TcxGridBands::Assign(TPersistent* Source)
{
    auto* src = DynamicCast<TcxGridBands>(Source);
    if (!src) {
        TOwnedCollection::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < src->Count(); ++i) Add()->Assign(src->Items(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxGridBands::Added(TCollectionItem* AItem)
{
    TOwnedCollection::Added(AItem);
    RebuildVisibleList();
}

// Any notification other than an add drops the band from the visible list; adds are handled by
// Added.
void TcxGridBands::Notify(TCollectionItem* AItem, TCollectionNotification AAction)
{
    TOwnedCollection::Notify(AItem, AAction);
    if (AAction != cnAdded) {
        FVisibleItems.erase(std::remove(FVisibleItems.begin(), FVisibleItems.end(), AItem), FVisibleItems.end());
    }
}

int TcxGridBands::VisibleIndexOf(const TcxGridBand* ABand) const { return IndexIn(FVisibleItems, ABand); }

// Builds visible order from collection order. Example: R1 N1 L1 N2 R2 (R right-fixed, N scrolling,
// L left-fixed) gives [R1], [N1 R1], [L1 N1 R1], [L1 N1 N2 R1], [L1 N1 N2 R1 R2].
void TcxGridBands::RebuildVisibleList()
{
    if (!FConstructed) return;
    FVisibleItems.clear();
    FLeftFixedCount = FRightFixedCount = 0;
    for (int i = 0; i < Count(); ++i) {
        TcxGridBand* band = Items(i);
        if (!band->Visible()) continue;
        switch (band->FixedKind()) {
        case fkLeft: FVisibleItems.insert(FVisibleItems.begin() + FLeftFixedCount++, band); break;
        case fkNone: FVisibleItems.insert(FVisibleItems.end() - FRightFixedCount, band); break;
        case fkRight:
            FVisibleItems.push_back(band);
            ++FRightFixedCount;
            break;
        }
    }
    // Any regrouping changes widths, so the view is resized.
    if (FGridView) FGridView->SizeChanged();
}

// Ranges are contiguous because of the ordering above. Example: 2 left, 3 scrolling and 1 right
// give first indexes 0, 2, 5 and last indexes 1, 4, 5. An empty kind has first above last, such as
// 0 and -1 with no left bands.
int TcxGridBands::FirstVisibleIndexOfKind(TcxGridBandFixedKind AKind) const
{
    switch (AKind) {
    case fkLeft: return 0;
    case fkNone: return FLeftFixedCount;
    default: return VisibleCount() - FRightFixedCount;
    }
}

int TcxGridBands::LastVisibleIndexOfKind(TcxGridBandFixedKind AKind) const
{
    switch (AKind) {
    case fkLeft: return FirstVisibleIndexOfKind(fkNone) - 1;
    case fkNone: return FirstVisibleIndexOfKind(fkRight) - 1;
    default: return VisibleCount() - 1;
    }
}

// Bit 1 marks left-fixed bands and bit 2 right-fixed ones, so 3 means both sides.
int TcxGridBands::FixedSidesPresent() const { return (FLeftFixedCount > 0 ? 1 : 0) | (FRightFixedCount > 0 ? 2 : 0); }

// The deepest visible band's row count, which IsMostBottom compares against.
int TcxGridBands::MaxVisibleRowCount() const
{
    int result = 0;
    for (TcxGridBand* b : FVisibleItems) result = std::max(result, b->Rows()->VisibleCount());
    return result;
}

TcxGridBand* TcxGridBands::FirstBandWithRows() const
{
    for (TcxGridBand* b : FVisibleItems)
        if (b->Rows()->VisibleCount() > 0) return b;
    return nullptr;
}

TcxGridBand* TcxGridBands::LastBandWithRows() const
{
    for (auto it = FVisibleItems.rbegin(); it != FVisibleItems.rend(); ++it)
        if ((*it)->Rows()->VisibleCount() > 0) return *it;
    return nullptr;
}

// Only band classes are accepted; the new band is appended through Add.
TObject* TcxGridBands::CreateStoredChild(const std::string&, const std::string& AClassName)
{
    if (AClassName != "TcxGridBand") return nullptr;
    return Add();
}

// Deleting a band runs its destructor, which takes it out of the collection.
void TcxGridBands::DeleteStoredChild(const std::string&, TObject* AObject) { delete DynamicCast<TcxGridBand>(AObject); }

void TcxGridBands::GetStoredChildren(std::vector<TObject*>& AChildren)
{
    for (int i = 0; i < Count(); ++i) AChildren.push_back(Items(i));
}

// ---- positions -----------------------------------------------------------------------------------------

TcxGridBandedColumnPosition::TcxGridBandedColumnPosition(TcxCustomGridTableItem* AItem)
    : TcxCustomGridTableItemCustomOptions(AItem)
{
}

TcxGridBandedColumn* TcxGridBandedColumnPosition::Column() const { return static_cast<TcxGridBandedColumn*>(Item()); }
int TcxGridBandedColumnPosition::BandIndex() const { return FBand ? FBand->Index() : -1; }
int TcxGridBandedColumnPosition::RowIndex() const { return FBand ? FBand->RowIndexOfColumn(Column()) : -1; }
int TcxGridBandedColumnPosition::ColIndex() const { return FBand ? FBand->ColIndexOfColumn(Column()) : -1; }

// RowIndex is -1 without a band, so FBand is read only when set.
TcxGridBandRow* TcxGridBandedColumnPosition::Row() const
{
    const int r = RowIndex();
    return r < 0 ? nullptr : FBand->Rows()->Items(r);
}

int TcxGridBandedColumnPosition::VisibleBandIndex() const { return FBand ? FBand->VisibleIndex() : -1; }
int TcxGridBandedColumnPosition::VisibleRowIndex() const { return Row() ? Row()->VisibleIndex() : -1; }
int TcxGridBandedColumnPosition::VisibleColIndex() const { return Row() ? Row()->VisibleIndexOf(Column()) : -1; }

void TcxGridBandedColumnPosition::Assign(TPersistent* Source)
{
    // The band is set first, so the row and column apply inside that band.
    if (auto* src = DynamicCast<TcxGridBandedColumnPosition>(Source)) {
        SetBandIndex(src->BandIndex());
        SetRowIndex(src->RowIndex());
        SetColIndex(src->ColIndex());
    }
    TcxCustomGridTableItemCustomOptions::Assign(Source);
}

// Moves the column between bands inside one view update, then tells the view once: a visibility
// change if the move showed or hid the column, otherwise just a new item order.
void TcxGridBandedColumnPosition::SetBandIndex(int AValue)
{
    if (AValue == BandIndex()) return;
    TcxGridBandedColumn* column = Column();
    TcxGridBandedTableView* view = column->BandedView();
    const bool wasShown = column->GetActuallyVisible();
    InViewUpdate(view, [&] {
        if (FBand) FBand->DetachColumn(column);
        // A negative or out-of-range index leaves the column in no band, and so not shown.
        if (view && AValue >= 0 && AValue < view->Bands()->Count()) view->Bands()->Items(AValue)->AttachColumn(column);
        // Records the band actually reached, -1 if none, so ReadingComplete later reapplies it.
        if (column->ComponentState().Contains(csReading) || column->BeingUpdated()) SavedBandIndex = BandIndex();
        if (!view) return;
        if (column->GetActuallyVisible() != wasShown)
            view->ItemVisibilityChanged(column, column->GetActuallyVisible());
        else
            view->RefreshVisibleItemsList();
        view->SizeChanged();
    });
}

// Ignored during an update, without a band, or when unchanged; while loading, the index is only
// saved for ApplySavedPositions.
void TcxGridBandedColumnPosition::SetRowIndex(int AValue)
{
    TcxGridBandedColumn* column = Column();
    if (column->BeingUpdated() || !FBand || AValue == RowIndex()) return;
    if (column->BeingLoaded()) {
        SavedRowIndex = AValue;
        return;
    }
    if (AValue < 0) return;
    // Column -1 appends the column to the end of the target row; a row past the end becomes one
    // new last row.
    FBand->Rows()->PlaceColumn(column, AValue, -1);
    ColumnPlaced();
}

// Stays in the current row and moves within it; a column in no row cannot take a column index.
void TcxGridBandedColumnPosition::SetColIndex(int AValue)
{
    TcxGridBandedColumn* column = Column();
    if (column->BeingUpdated() || !FBand) return;
    if (column->BeingLoaded()) {
        SavedColIndex = AValue;
        return;
    }
    if (AValue < 0) return;
    const int row = RowIndex();
    if (row < 0) return;
    FBand->Rows()->PlaceColumn(column, row, AValue);
    ColumnPlaced();
}

void TcxGridBandedColumnPosition::ColumnPlaced()
{
    // The shown columns follow the new place at once.
    if (TcxGridBandedTableView* view = Column()->BandedView()) {
        view->RefreshVisibleItemsList();
        view->SizeChanged();
    }
}

// A column or a band header spans at most this many lines: its height is
// the lines times a line's height, and a stored layout's count far beyond
// any screen overflowed that product.
static constexpr int kMaxLineCount = 1000;

// Example: 0 becomes 1 and 5000 becomes 1000.
void TcxGridBandedColumnPosition::SetLineCount(int AValue)
{
    AValue = std::clamp(AValue, 1, kMaxLineCount);
    if (FLineCount == AValue) return;
    FLineCount = AValue;
    if (TcxGridBandedTableView* view = Column()->BandedView()) view->SizeChanged();
}

// Snapshot taken when an update starts, so Updated can put every column back through
// ReadingComplete and ApplySavedPositions.
void TcxGridBandedColumnPosition::RememberIndexes()
{
    SavedBandIndex = BandIndex();
    SavedColIndex = ColIndex();
    SavedRowIndex = RowIndex();
}

// ---- columns -------------------------------------------------------------------------------------------

void TcxGridBandedColumnOptions::Assign(TPersistent* Source)
{
    if (auto* src = DynamicCast<TcxGridBandedColumnOptions>(Source)) FVertSizing = src->VertSizing();
    TcxGridColumnOptions::Assign(Source);
}

void TcxGridBandedColumnOptions::SetVertSizing(bool AValue)
{
    if (FVertSizing == AValue) return;
    FVertSizing = AValue;
    Changed();
}

// Column content defaults to its band's content style; every other style, or a column in no band,
// uses the ordinary column defaults.
void TcxGridBandedColumnStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    auto* column = DynamicCast<TcxGridBandedColumn>(Column());
    TcxGridBand* band = column ? column->Position()->Band() : nullptr;
    if (Index == TcxCustomGridTableItemStyles::isContent && band) {
        band->Styles()->GetViewParams(TcxGridBandStyles::bsContent, AData, nullptr, AParams);
        return;
    }
    TcxGridColumnStyles::GetDefaultViewParams(Index, AData, AParams);
}

TcxGridBandedColumn::TcxGridBandedColumn(TComponent* AOwner) : TcxGridColumn(AOwner)
{
    FPosition = std::make_unique<TcxGridBandedColumnPosition>(this);
}

TcxGridBandedColumn::~TcxGridBandedColumn()
{
    // Freed without its last rites: it still leaves its band.
    if (FPosition && FPosition->Band()) FPosition->Band()->DetachColumn(this);
}

void TcxGridBandedColumn::BeforeDestruction()
{
    // The column leaves its band and row before anything of it goes.
    if (FPosition) FPosition->SetBandIndex(-1);
    TcxGridColumn::BeforeDestruction();
}

TcxGridBandedTableView* TcxGridBandedColumn::BandedView() const { return DynamicCast<TcxGridBandedTableView>(GridView()); }

// RestoringPosition makes the setters act for real while ApplySavedPositions runs, instead of
// saving the indexes again.
bool TcxGridBandedColumn::BeingLoaded() const
{
    if (RestoringPosition) return false;
    if (ComponentState().Contains(csLoading)) return true;
    TcxGridBandedTableView* view = BandedView();
    return view && view->IsBandsLoading();
}

bool TcxGridBandedColumn::BeingUpdated() const { return ComponentState().Contains(csUpdating); }

void TcxGridBandedColumn::Assign(TPersistent* Source)
{
    TcxGridColumn::Assign(Source);
    if (auto* src = DynamicCast<TcxGridBandedColumn>(Source)) FPosition->Assign(src->Position());
}

bool TcxGridBandedColumn::IsVertSizable()
{
    TcxGridBandedTableView* view = BandedView();
    return view && view->OptionsCustomize()->ColumnVertSizing() && Options()->VertSizing();
}

// A column in no band is never shown.
bool TcxGridBandedColumn::GetActuallyVisible() const
{
    TcxGridBand* band = FPosition ? FPosition->Band() : nullptr;
    return TcxGridColumn::GetActuallyVisible() && band && band->Visible();
}

// Columns of fixed bands never scroll sideways.
bool TcxGridBandedColumn::CanScroll()
{
    TcxGridBand* band = FPosition->Band();
    return TcxGridColumn::CanScroll() && band && band->FixedKind() == fkNone;
}

bool TcxGridBandedColumn::IsFocusedCellViewInfoPartVisible()
{
    TcxGridBand* band = FPosition->Band();
    if (!band || band->FixedKind() == fkNone) return TcxGridColumn::IsFocusedCellViewInfoPartVisible();
    // The fixed bands stay on screen, and their editor with them, while the
    // scrolling bands have room between them; when the fixed bands take the
    // whole width the editor moves away as the view scrolls.
    auto* vi = DynamicCast<TcxGridBandedTableViewInfo>(GridView() ? GridView()->TableViewInfo() : nullptr);
    return vi && IsRectEmpty(vi->GetScrollableAreaBounds());
}

// Sets each column of this row, hidden ones too, to its shown width in one update, then runs the
// base hook.
void TcxGridBandedColumn::ForceWidthHook()
{
    TcxGridBandedTableView* view = BandedView();
    if (TcxGridBandRow* row = FPosition->Row(); row && view)
        InViewUpdate(view, [&] {
            for (int i = 0; i < row->Count(); ++i) row->Items(i)->SetWidth(view->GetShownColumnWidth(row->Items(i)));
        });
    TcxGridColumn::ForceWidthHook();
}

bool TcxGridBandedColumn::IsBottom()
{
    TcxGridBandRow* row = FPosition->Row();
    return row && row->IsLast();
}

// A hidden column has visible index -1 and is never leftmost.
bool TcxGridBandedColumn::IsLeft() { return FPosition->VisibleColIndex() == 0; }

bool TcxGridBandedColumn::IsRight()
{
    TcxGridBandRow* row = FPosition->Row();
    return row && FPosition->VisibleColIndex() + 1 == row->VisibleCount();
}

// True only for the last visible row of a band as deep as the deepest band. Example: in a two-row
// band beside a three-row band, row 1 is the bottom of its band but not the most bottom.
bool TcxGridBandedColumn::IsMostBottom()
{
    TcxGridBandedTableView* view = BandedView();
    return IsBottom() && view && FPosition->VisibleRowIndex() + 1 == view->Bands()->MaxVisibleRowCount();
}

bool TcxGridBandedColumn::IsMostLeft() { return IsLeft() && FPosition->Band() && FPosition->Band()->IsFirst(); }
bool TcxGridBandedColumn::IsMostRight() { return IsRight() && FPosition->Band() && FPosition->Band()->IsLast(); }

bool TcxGridBandedColumn::GetStoredProperties(TStrings* AProperties)
{
    TcxGridColumn::GetStoredProperties(AProperties);
    for (const char* name : {"BandIndex", "ColIndex", "RowIndex", "LineCount"}) AProperties->Add(name);
    return true;
}

// Indexes are read from the live layout, not from the saved fields.
Variant TcxGridBandedColumn::GetStoredPropertyValue(const std::string& AName)
{
    if (AName == "BandIndex") return Variant(FPosition->BandIndex());
    if (AName == "ColIndex") return Variant(FPosition->ColIndex());
    if (AName == "RowIndex") return Variant(FPosition->RowIndex());
    if (AName == "LineCount") return Variant(FPosition->LineCount());
    return TcxGridColumn::GetStoredPropertyValue(AName);
}

void TcxGridBandedColumn::SetStoredPropertyValue(const std::string& AName, const Variant& AValue)
{
    // Row and column take effect when ApplySavedPositions places the columns.
    if (AName == "BandIndex")
        FPosition->SetBandIndex(AValue.AsInteger());
    else if (AName == "ColIndex")
        FPosition->SavedColIndex = AValue.AsInteger();
    else if (AName == "RowIndex")
        FPosition->SavedRowIndex = AValue.AsInteger();
    else if (AName == "LineCount")
        FPosition->SetLineCount(AValue.AsInteger());
    else
        TcxGridColumn::SetStoredPropertyValue(AName, AValue);
}

// Makes the view create banded column options, which carry vertical sizing.
TcxGridClassRef<TcxCustomGridTableItemOptions, TcxCustomGridTableItem*> TcxGridBandedColumn::GetOptionsClass()
{
    return TcxGridClassRef<TcxCustomGridTableItemOptions, TcxCustomGridTableItem*>::Of<TcxGridBandedColumnOptions>();
}

TcxGridClassRef<TcxCustomGridTableItemStyles, TPersistent*> TcxGridBandedColumn::GetStylesClass()
{
    return TcxGridClassRef<TcxCustomGridTableItemStyles, TPersistent*>::Of<TcxGridBandedColumnStyles>();
}

// ---- view options --------------------------------------------------------------------------------------

void TcxGridBandedTableOptionsCustomize::Assign(TPersistent* Source)
{
    // The three band flags are plain fields; vertical sizing goes through its setter so the view
    // re-lays out.
    if (auto* src = DynamicCast<TcxGridBandedTableOptionsCustomize>(Source)) {
        BandHiding = src->BandHiding;
        BandMoving = src->BandMoving;
        BandSizing = src->BandSizing;
        SetColumnVertSizing(src->ColumnVertSizing());
    }
    TcxGridTableOptionsCustomize::Assign(Source);
}

void TcxGridBandedTableOptionsCustomize::SetColumnVertSizing(bool AValue)
{
    if (FColumnVertSizing == AValue) return;
    FColumnVertSizing = AValue;
    if (GridView()) GridView()->LayoutChanged();
}

void TcxGridBandedTableOptionsView::Assign(TPersistent* Source)
{
    if (auto* src = DynamicCast<TcxGridBandedTableOptionsView>(Source)) {
        SetBandHeaderEndEllipsis(src->BandHeaderEndEllipsis());
        SetBandHeaderHeight(src->BandHeaderHeight());
        SetBandHeaderLineCount(src->BandHeaderLineCount());
        SetBandHeaders(src->BandHeaders());
        SetFixedBandSeparatorColor(src->FixedBandSeparatorColor());
        SetFixedBandSeparatorWidth(src->FixedBandSeparatorWidth());
    }
    TcxGridTableOptionsView::Assign(Source);
}

// Size changes resize the view; other changes only re-lay it out.
void TcxGridBandedTableOptionsView::Changed(bool ASize)
{
    if (!GridView()) return;
    if (ASize)
        GridView()->SizeChanged();
    else
        GridView()->LayoutChanged();
}

void TcxGridBandedTableOptionsView::SetBandHeaderEndEllipsis(bool AValue)
{
    if (FBandHeaderEndEllipsis == AValue) return;
    FBandHeaderEndEllipsis = AValue;
    Changed(false);
}

// A negative height becomes 0.
void TcxGridBandedTableOptionsView::SetBandHeaderHeight(int AValue)
{
    AValue = std::max(AValue, 0);
    if (FBandHeaderHeight == AValue) return;
    FBandHeaderHeight = AValue;
    Changed(true);
}

// Same 1 to kMaxLineCount range as a column's line count.
void TcxGridBandedTableOptionsView::SetBandHeaderLineCount(int AValue)
{
    AValue = std::clamp(AValue, 1, kMaxLineCount);
    if (FBandHeaderLineCount == AValue) return;
    FBandHeaderLineCount = AValue;
    Changed(true);
}

void TcxGridBandedTableOptionsView::SetBandHeaders(bool AValue)
{
    if (FBandHeaders == AValue) return;
    FBandHeaders = AValue;
    Changed(false);
}

void TcxGridBandedTableOptionsView::SetFixedBandSeparatorColor(TColor AValue)
{
    if (FFixedBandSeparatorColor == AValue) return;
    FFixedBandSeparatorColor = AValue;
    Changed(false);
}

void TcxGridBandedTableOptionsView::SetFixedBandSeparatorWidth(int AValue)
{
    // A negative width becomes 0.
    AValue = std::max(AValue, 0);
    if (FFixedBandSeparatorWidth == AValue) return;
    FFixedBandSeparatorWidth = AValue;
    Changed(true);
}

TColor TcxGridBandedTableOptionsView::GetFixedBandSeparatorColor() const
{
    // Every look and feel draws the separators in the button text colour.
    return FFixedBandSeparatorColor == clDefault ? clBtnText : FFixedBandSeparatorColor;
}

// ---- view styles ---------------------------------------------------------------------------------------

void TcxGridBandedTableViewStyles::Assign(TPersistent* Source)
{
    TcxGridTableViewStyles::Assign(Source);
    if (auto* src = DynamicCast<TcxGridBandedTableViewStyles>(Source)) {
        SetBandBackground(src->BandBackground());
        SetBandHeader(src->BandHeader());
        OnGetBandHeaderStyle = src->OnGetBandHeaderStyle;
    }
}

// Base defaults come first; only the two band entries are then overwritten.
void TcxGridBandedTableViewStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    TcxGridTableViewStyles::GetDefaultViewParams(Index, AData, AParams);
    TcxGridTableView* view = TableView();
    if (!view) return;
    TcxCustomLookAndFeelPainterClass painter = view->LookAndFeelPainter();
    switch (Index) {
    case vsBandBackground:
        // The header background of every look and feel.
        AParams.Color = clBtnShadow;
        AParams.TextColor = clBtnFace;
        break;
    // Band headers take the header colours of the current look and feel painter.
    case vsBandHeader:
        AParams.Color = painter->HeaderColor();
        AParams.TextColor = painter->HeaderTextColor();
        break;
    default: break;
    }
}

void TcxGridBandedTableViewStyles::GetBandHeaderParams(TcxGridBand* ABand, TcxViewParams& AParams)
{
    TcxStyle* style = nullptr;
    // The handler may set a style for the band; otherwise style stays null and only the view's own
    // and default styles apply.
    if (OnGetBandHeaderStyle) OnGetBandHeaderStyle(static_cast<TcxGridBandedTableView*>(TableView()), ABand, style);
    GetViewParams(vsBandHeader, ABand, style, AParams);
}

void TcxGridBandedTableBackgroundBitmaps::Assign(TPersistent* Source)
{
    // Copies every bitmap index from bbBandBackground to bbBandHeader, then the base table
    // bitmaps.
    if (auto* src = DynamicCast<TcxGridBandedTableBackgroundBitmaps>(Source))
        for (int i = bbBandBackground; i <= bbBandHeader; ++i) SetBitmaps(i, src->Bitmaps(i));
    TcxGridTableBackgroundBitmaps::Assign(Source);
}

// Each band bitmap draws with the style of the same part.
int TcxGridBandedTableBackgroundBitmaps::GetBitmapStyleIndex(int AIndex)
{
    switch (AIndex) {
    case bbBandBackground: return TcxGridBandedTableViewStyles::vsBandBackground;
    case bbBandHeader: return TcxGridBandedTableViewStyles::vsBandHeader;
    default: return TcxGridTableBackgroundBitmaps::GetBitmapStyleIndex(AIndex);
    }
}

// ---- the view -----------------------------------------------------------------------------------------

TcxGridBandedTableView::TcxGridBandedTableView(TComponent* AOwner) : TcxGridTableView(AOwner)
{
    FBands.reset(CreateBands());
    // At design time the view starts with one band, so AddItem has somewhere to put new columns.
    if (AOwner && AOwner->ComponentState().Contains(csDesigning)) FBands->Add();
}

TcxGridBandedTableView::~TcxGridBandedTableView()
{
    // The bands go first, letting their columns go without telling the view,
    // which is going too.
    if (FBands)
        for (int i = 0; i < FBands->Count(); ++i) FBands->Items(i)->ReleaseColumns();
    FBands.reset();
}

TcxGridBands* TcxGridBandedTableView::CreateBands() { return new TcxGridBands(this); }

void TcxGridBandedTableView::CreateOptions() { TcxGridTableView::CreateOptions(); }
void TcxGridBandedTableView::DestroyOptions() { TcxGridTableView::DestroyOptions(); }

TcxGridOptionsClass<TcxCustomGridTableOptionsCustomize> TcxGridBandedTableView::GetOptionsCustomizeClass()
{
    return TcxGridOptionsClass<TcxCustomGridTableOptionsCustomize>::Of<TcxGridBandedTableOptionsCustomize>();
}

TcxGridOptionsClass<TcxCustomGridOptionsView> TcxGridBandedTableView::GetOptionsViewClass()
{
    return TcxGridOptionsClass<TcxCustomGridOptionsView>::Of<TcxGridBandedTableOptionsView>();
}

TcxGridViewHandlerClass<TcxCustomGridController> TcxGridBandedTableView::GetControllerClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridController>::Of<TcxGridBandedTableController>();
}

TcxGridViewHandlerClass<TcxCustomGridPainter> TcxGridBandedTableView::GetPainterClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridPainter>::Of<TcxGridBandedTablePainter>();
}

TcxGridViewHandlerClass<TcxCustomGridViewInfo> TcxGridBandedTableView::GetViewInfoClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridViewInfo>::Of<TcxGridBandedTableViewInfo>();
}

TcxGridClassRef<TcxCustomGridViewStyles, TPersistent*> TcxGridBandedTableView::GetStylesClass()
{
    return TcxGridClassRef<TcxCustomGridViewStyles, TPersistent*>::Of<TcxGridBandedTableViewStyles>();
}

TcxGridOptionsClass<TcxCustomGridBackgroundBitmaps> TcxGridBandedTableView::GetBackgroundBitmapsClass()
{
    return TcxGridOptionsClass<TcxCustomGridBackgroundBitmaps>::Of<TcxGridBandedTableBackgroundBitmaps>();
}

TcxGridBandedTableOptionsCustomize* TcxGridBandedTableView::OptionsCustomize() const
{
    return static_cast<TcxGridBandedTableOptionsCustomize*>(TcxGridTableView::OptionsCustomize());
}

TcxGridBandedTableOptionsView* TcxGridBandedTableView::OptionsView() const
{
    return static_cast<TcxGridBandedTableOptionsView*>(TcxGridTableView::OptionsView());
}

TcxGridBandedTableViewStyles* TcxGridBandedTableView::Styles() const
{
    return static_cast<TcxGridBandedTableViewStyles*>(TcxGridTableView::Styles());
}

// Reading counts as loading too, so columns only save their positions while stored data streams
// in.
bool TcxGridBandedTableView::IsBandsLoading() const
{
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
}

// A new column joins the first visible band, which is left-fixed when any is. During loading its
// stored band is used instead; with no visible band it stays bandless and hidden.
void TcxGridBandedTableView::AddItem(TcxCustomGridTableItem* AItem)
{
    TcxGridTableView::AddItem(AItem);
    auto* column = DynamicCast<TcxGridBandedColumn>(AItem);
    if (column && FBands && !IsBandsLoading() && FBands->VisibleCount() > 0)
        column->Position()->SetBandIndex(FBands->VisibleItems(0)->Index());
}

// The column's row rebuilds its visible list before the base view reacts, so the base sees current
// rows.
void TcxGridBandedTableView::ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible)
{
    auto* column = DynamicCast<TcxGridBandedColumn>(AItem);
    if (column && column->Position() && column->Position()->Band())
        column->Position()->Band()->Rows()->ColumnShownChanged(column);
    TcxGridTableView::ItemVisibilityChanged(AItem, AVisible);
}

void TcxGridBandedTableView::OrderVisibleItems(std::vector<TcxCustomGridTableItem*>& AItems)
{
    // Left-fixed columns, then right-fixed ones, then the scrolling ones.
    auto kindRank = [](TcxGridBandFixedKind AKind) { return AKind == fkLeft ? 0 : AKind == fkRight ? 1 : 2; };
    // Every item passed must have a band, since its fixed kind is read. After kind, the order is
    // visible band, row and column, and the view's own visible index breaks ties.
    auto key = [&](TcxCustomGridTableItem* AItem) {
        auto* c = static_cast<TcxGridBandedColumn*>(AItem);
        TcxGridBandedColumnPosition* p = c->Position();
        return std::make_tuple(kindRank(p->Band()->FixedKind()), p->VisibleBandIndex(), p->VisibleRowIndex(),
                               p->VisibleColIndex(), c->VisibleIndex());
    };
    std::sort(AItems.begin(), AItems.end(),
              [&](TcxCustomGridTableItem* A, TcxCustomGridTableItem* B) { return key(A) < key(B); });
}

// Sorting by band, saved row and saved column fills each row from the front, so every column index
// set is already valid. Example: saved columns 2, 0 and 1 in row 0 are placed as 0, 1, 2.
void TcxGridBandedTableView::ApplySavedPositions()
{
    std::vector<TcxGridBandedColumnPosition*> positions;
    for (int i = 0; i < ItemCount(); ++i)
        if (auto* c = DynamicCast<TcxGridBandedColumn>(GetItem(i))) positions.push_back(c->Position());
    // Equal keys keep the columns' order in the view.
    std::stable_sort(positions.begin(), positions.end(),
                     [](TcxGridBandedColumnPosition* A, TcxGridBandedColumnPosition* B) {
                         return std::make_tuple(A->BandIndex(), A->SavedRowIndex, A->SavedColIndex) <
                                std::make_tuple(B->BandIndex(), B->SavedRowIndex, B->SavedColIndex);
                     });
    for (TcxGridBandedColumnPosition* p : positions) {
        TcxGridBandedColumn* column = p->Column();
        // Cleared on the exception path too, so a failed restore leaves the column treating later
        // setters normally.
        column->RestoringPosition = true;
        try {
            // The row is set first, appending the column to that row, and the column then moves to
            // its saved slot within it.
            p->SetRowIndex(p->SavedRowIndex);
            p->SetColIndex(p->SavedColIndex);
        } catch (...) {
            column->RestoringPosition = false;
            throw;
        }
        column->RestoringPosition = false;
    }
    RefreshVisibleItemsList();
}

// Puts every column back in its saved band in one update; a column already there is left as it is.
void TcxGridBandedTableView::ReadingComplete()
{
    InViewUpdate(this, [this] {
        for (int i = 0; i < ItemCount(); ++i)
            if (auto* c = DynamicCast<TcxGridBandedColumn>(GetItem(i)))
                c->Position()->SetBandIndex(c->Position()->SavedBandIndex);
    });
    RefreshVisibleItemsList();
}

// Positions are applied after base loading, once bands are assigned.
void TcxGridBandedTableView::LoadingComplete()
{
    TcxGridTableView::LoadingComplete();
    ApplySavedPositions();
}

// Pairs with Updated: indexes are saved here and reapplied there, band first, then row and column.
void TcxGridBandedTableView::Updating()
{
    for (int i = 0; i < ItemCount(); ++i)
        if (auto* c = DynamicCast<TcxGridBandedColumn>(GetItem(i))) c->Position()->RememberIndexes();
}

void TcxGridBandedTableView::Updated()
{
    ReadingComplete();
    ApplySavedPositions();
}

void TcxGridBandedTableView::AssignLayout(TcxCustomGridView* ASource)
{
    if (auto* src = DynamicCast<TcxGridBandedTableView>(ASource)) {
        // The bands first, so that the columns copied next find theirs.
        FBands->Clear();
        for (int i = 0; i < src->Bands()->Count(); ++i) FBands->Add()->Assign(src->Bands()->Items(i));
        // Band event handlers are copied with the layout.
        OnBandPosChanged = src->OnBandPosChanged;
        OnBandSizeChanged = src->OnBandSizeChanged;
        OnCustomDrawBandHeader = src->OnCustomDrawBandHeader;
    }
    TcxGridTableView::AssignLayout(ASource);
}

void TcxGridBandedTableView::FireBandPosChanged(TcxGridBand* ABand)
{
    if (OnBandPosChanged) OnBandPosChanged(this, ABand);
}

void TcxGridBandedTableView::FireBandSizeChanged(TcxGridBand* ABand)
{
    if (OnBandSizeChanged) OnBandSizeChanged(this, ABand);
}

TObject* TcxGridBandedTableView::CreateStoredChild(const std::string& AObjectName, const std::string& AClassName)
{
    // The stored Bands entry maps to the existing collection, not to a new object.
    if (AObjectName == "Bands") return FBands.get();
    return TcxGridTableView::CreateStoredChild(AObjectName, AClassName);
}

void TcxGridBandedTableView::GetStoredChildren(std::vector<TObject*>& AChildren)
{
    // The band collection is listed ahead of the base view's children.
    AChildren.push_back(FBands.get());
    TcxGridTableView::GetStoredChildren(AChildren);
}

namespace cxGridBandedTableView {

namespace {
// A function-local static flag that makes Initialize and Finalize run once per pairing.
bool& Initialized()
{
    static bool value = false;
    return value;
}
}  // namespace

// Registers the base table view first, then this view under the name "Banded Table", and the
// column and style sheet classes; calls after the first do nothing.
void Initialize()
{
    if (Initialized()) return;
    Initialized() = true;
    cxGridTableView::Initialize();
    cxGridCustomView::cxGridRegisteredViews()->Register(TcxGridBandedTableView::StaticClass(), "Banded Table");
    RegisterClasses({TcxGridBandedColumn::StaticClass(), TcxGridBandedTableViewStyleSheet::StaticClass()});
}

// Only the view is unregistered; the classes stay registered, and a call without Initialize does
// nothing.
void Finalize()
{
    if (!Initialized()) return;
    Initialized() = false;
    cxGridCustomView::cxGridRegisteredViews()->Unregister(TcxGridBandedTableView::StaticClass());
}

}  // namespace cxGridBandedTableView
