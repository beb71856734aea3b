/*
 * Drives a grid table view's interaction: horizontal scrolling, header clicks that sort, the
 * customization form, the new-item row during keyboard navigation, scroll bar setup and paging,
 * and scrolling while dragging. FLeftPos is the one horizontal offset; changes go through
 * SetLeftPos, which clamps it and mirrors it into the view info's HorzOffset. The pressed header
 * is stored on the view and is released on mouse up, cancel and drag end. Key handling runs
 * BeforeBaseKeyDown, then the base handler, then AfterBaseKeyDown. Calls that may destroy the view
 * are wrapped in TcxGridViewGuard, and the code stops once the view is gone. Initialize registers
 * this controller for table views, and the namespace setters supply the moving-object class and
 * the form factory.
 */
#include "cxGridTableController.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "cxControls.h"
#include "cxGrid.h"
#include "cxGridEditingController.h"
#include "cxGridGuardPrivate.h"
#include "cxGridTableHitTests.h"
#include "cxGridTableLayout.h"
#include "cxGridTableMoving.h"

#include <algorithm>

QZ_CLASS_IMPL(TcxGridTableController, TcxCustomGridTableController)

namespace {
// Shared slot read by GetColumnHeaderMovingObjectClass; it holds null until
// SetColumnHeaderMovingObjectClass stores a class.
TClass& MovingObjectClassSlot()
{
    static TClass cls = nullptr;
    return cls;
}
// Shared factory that SetCustomization calls to build the form; while it tests false, no form is
// created.
TcxGridCustomizationFormFactory& CustomizationFormFactorySlot()
{
    static TcxGridCustomizationFormFactory factory;
    return factory;
}

bool HasCtrl(TShiftState AShift) { return AShift.Contains(ssCtrl); }
}  // namespace

namespace cxGridTableController {
void Initialize()
{
    cxGridTableView::SetControllerClass(TcxGridViewHandlerClass<TcxCustomGridController>::Of<TcxGridTableController>());
}
void SetColumnHeaderMovingObjectClass(TClass AClass) { MovingObjectClassSlot() = AClass; }
void SetCustomizationFormFactory(const TcxGridCustomizationFormFactory& AFactory)
{
    CustomizationFormFactorySlot() = AFactory;
}
}  // namespace cxGridTableController

using namespace cxGridTableController;

TcxGridTableController::TcxGridTableController(TcxCustomGridView* AGridView) : TcxCustomGridTableController(AGridView)
{
}

TcxGridTableController::~TcxGridTableController() = default;

// The drag-scroll timer is dropped first so no tick runs during teardown. The form pointer is
// cleared before the delete, so CustomizationFormDestroying no longer matches this form. A form
// whose state already has csDestroying is not deleted a second time.
void TcxGridTableController::BeforeDestruction()
{
    FTableDragScrollTimer.reset();
    if (FCustomizationForm) {
        TForm* form = FCustomizationForm;
        FCustomizationForm = nullptr;
        if (!form->ComponentState().Contains(csDestroying)) delete form;
    }
    TcxCustomGridTableController::BeforeDestruction();
}

TcxGridTableView* TcxGridTableController::GridView() const
{
    // Uses static_cast, which relies on the view being a table view; ViewInfo and FocusedColumn
    // use DynamicCast and may return null.
    return static_cast<TcxGridTableView*>(TcxCustomGridTableController::GridView());
}

TcxGridTableViewInfo* TcxGridTableController::ViewInfo() const
{
    return DynamicCast<TcxGridTableViewInfo>(TcxCustomGridTableController::ViewInfo());
}

TcxGridColumn* TcxGridTableController::FocusedColumn() const { return DynamicCast<TcxGridColumn>(FocusedItem()); }

// ---- LeftPos ------------------------------------------------------------------------------------------

int TcxGridTableController::GetMaxLeftPos()
{
    // The largest offset is the data width minus the visible client width, floored at 0. Example:
    // with data 1200 and client 800 it is 400; with data 600 it is 0, so no scrolling is possible.
    TcxGridTableViewInfo* viewInfo = ViewInfo();
    if (!viewInfo) return 0;
    return std::max(0, viewInfo->DataWidth() - viewInfo->ClientBounds.Width());
}

void TcxGridTableController::SetLeftPos(int AValue)
{
    // Clamps to [0, GetMaxLeftPos()]. delta is old minus new, so scrolling right shifts content
    // negatively: going from 100 to 140 gives a delta of -40.
    AValue = std::max(0, std::min(AValue, GetMaxLeftPos()));
    if (AValue == FLeftPos) return;
    int delta = FLeftPos - AValue;
    FLeftPos = AValue;
    TcxGridTableView* view = GridView();
    if (TcxGridTableViewInfo* viewInfo = ViewInfo()) {
        // HorzOffset is set before moving content. When the view cannot shift its pixels, a full
        // relayout at the new offset is done instead.
        viewInfo->HorzOffset = AValue;
        if (view->CanOffsetHorz())
            view->Offset(0, delta, 0);
        else
            LeftPosChanged();
    }
    // The change is reported even when there is no view info.
    view->DoLeftPosChanged();
}

void TcxGridTableController::LeftPosChanged() { GridView()->LayoutChanged(true); }

// ---- the pressed header ------------------------------------------------------------------------------

TcxGridColumn* TcxGridTableController::PressedColumn() const { return GridView()->PressedColumn; }

// A column's header can appear in two places: the group-by box at its group index and the header
// row at its visible index. Both are repainted, and indexes out of range (such as -1) are skipped.
void TcxGridTableController::InvalidateColumnHeaders(TcxGridColumn* AColumn)
{
    TcxGridTableViewInfo* viewInfo = ViewInfo();
    if (!AColumn || !viewInfo) return;
    if (TcxGridGroupByBoxViewInfo* box = viewInfo->GroupByBoxViewInfo()) {
        int index = AColumn->GroupIndex();
        if (index >= 0 && index < box->Count()) box->Items(index)->Invalidate();
    }
    if (TcxGridHeaderViewInfo* header = viewInfo->HeaderViewInfo()) {
        int index = AColumn->VisibleIndex();
        if (index >= 0 && index < header->Count()) header->Items(index)->Invalidate();
    }
}

void TcxGridTableController::SetPressedColumn(TcxGridColumn* AValue)
{
    TcxGridColumn* prev = GridView()->PressedColumn;
    // Setting the same column again does nothing. Otherwise both the old and the new header are
    // repainted so the pressed look moves.
    if (prev == AValue) return;
    GridView()->PressedColumn = AValue;
    InvalidateColumnHeaders(prev);
    InvalidateColumnHeaders(AValue);
}

// ---- sorting by a header click ------------------------------------------------------------------------

void TcxGridTableController::DoColumnHeaderSorting(TcxGridColumn* AColumn, TShiftState AShift)
{
    // Ctrl-click removes this column's sort. Otherwise the order toggles: ascending becomes
    // descending, and descending or none becomes ascending.
    if (!AColumn || !AColumn->CanSort()) return;
    TcxGridTableView* view = GridView();
    // Every EndUpdate and the final scroll are skipped once the guard reports the view destroyed.
    TcxGridViewGuard guard(view);
    TcxCustomGrid* grid = view->Grid();
    // Grid and view updates are batched so sorting relays out once. The catch block mirrors the
    // normal exit, so the cursor and update counts are restored before rethrowing.
    if (grid) grid->BeginUpdate();
    view->BeginUpdate();
    cxControls::ShowHourglassCursor();
    try {
        if (HasCtrl(AShift)) {
            AColumn->SetSortOrder(soNone);
        } else {
            // Captured before any clearing, so the toggle starts from the order the user saw.
            TcxDataSortOrder prev = AColumn->SortOrder();
            // Without Shift, on an ungrouped column, all other sorting is dropped so this column
            // becomes the only key. With Shift, the column joins the existing sort.
            if (!AShift.Contains(ssShift) && AColumn->GroupIndex() < 0) DataController()->ClearSorting(true);
            AColumn->SetSortOrder(prev == soAscending ? soDescending : soAscending);
        }
    } catch (...) {
        cxControls::HideHourglassCursor();
        if (guard.Alive()) view->EndUpdate();
        if (grid && guard.Alive()) grid->EndUpdate();
        throw;
    }
    cxControls::HideHourglassCursor();
    if (guard.Alive()) view->EndUpdate();
    if (grid && guard.Alive()) grid->EndUpdate();
    if (guard.Alive()) MakeFocusedRecordVisible();
}

// ---- customization form -------------------------------------------------------------------------------

TRect TcxGridTableController::GetCustomizationFormBounds()
{
    // A stored non-empty rectangle wins. Otherwise a 180x300 rectangle is anchored at the site's
    // bottom-right corner in screen coordinates and pushed down so its top is not above the
    // header's bottom. Example: a corner at (1000,700) gives (820,400)-(1000,700); a header bottom
    // at y 450 moves it to (820,450)-(1000,750).
    if (!IsRectEmpty(CustomizationFormBounds)) return CustomizationFormBounds;
    TcxGridSite* site = Site();
    // Without a site, the empty rectangle is returned.
    if (!site) return TRect{};
    TRect client = site->ClientRect();
    TPoint bottomRight = site->ClientToScreen(TPoint{client.Right, client.Bottom});
    TRect r{bottomRight.X - 180, bottomRight.Y - 300, bottomRight.X, bottomRight.Y};
    TcxGridTableViewInfo* viewInfo = ViewInfo();
    if (viewInfo && viewInfo->HeaderViewInfo() && viewInfo->HeaderViewInfo()->GetVisible()) {
        int headerBottom = site->ClientToScreen(TPoint{0, viewInfo->HeaderViewInfo()->Bounds.Bottom}).Y;
        if (r.Top < headerBottom) OffsetRect(r, 0, headerBottom - r.Top);
    }
    return r;
}

void TcxGridTableController::SetCustomization(bool AValue)
{
    if (FCustomization == AValue) return;
    // Stored before the form is built or deleted, so a re-entrant call with the same value returns
    // at once.
    FCustomization = AValue;
    if (AValue) {
        // With no factory, or a factory returning null, the flag stays on with no form shown.
        if (const TcxGridCustomizationFormFactory& factory = CustomizationFormFactorySlot()) {
            FCustomizationForm = factory(this);
            if (FCustomizationForm) {
                TRect r = GetCustomizationFormBounds();
                FCustomizationForm->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                FCustomizationForm->Show();
            }
        }
    } else if (FCustomizationForm) {
        TForm* form = FCustomizationForm;
        FCustomizationForm = nullptr;
        if (!form->ComponentState().Contains(csDestroying)) delete form;
    }
    // Both directions relayout the grid and fire DoCustomization.
    if (TcxCustomGrid* grid = GridView()->Grid()) grid->LayoutChanged();
    GridView()->DoCustomization();
}

void TcxGridTableController::CustomizationFormDestroying(TForm* AForm)
{
    // Only the controller's own form turns customization off. SetCustomization then skips deleting
    // it if its state has csDestroying.
    if (AForm != FCustomizationForm) return;
    SetCustomization(false);
}

// ---- classes and the sizing rule ------------------------------------------------------------------------

TClass TcxGridTableController::GetColumnHeaderMovingObjectClass() { return MovingObjectClassSlot(); }

bool TcxGridTableController::IsColumnFixedDuringHorzSizing(TcxGridColumn* AColumn)
{
    // The column being sized is fixed. When its IsRight is false, every column at a lower visible
    // index is fixed too. Example: sizing visible index 3 fixes columns 0 to 3, or only 3 if
    // IsRight.
    auto* sized = DynamicCast<TcxGridColumn>(ItemBeingSized);
    if (!sized || !AColumn) return false;
    if (AColumn == sized) return true;
    return !sized->IsRight() && AColumn->VisibleIndex() < sized->VisibleIndex();
}

// ---- the new-item row -----------------------------------------------------------------------------------

bool TcxGridTableController::HasNewItemRow() { return ViewData()->NewItemRecord() != nullptr; }

bool TcxGridTableController::IsNewItemRowFocused()
{
    // The new-item row counts as focused only when such a row exists.
    return HasNewItemRow() && DataController()->IsNewItemRowFocused();
}

void TcxGridTableController::FocusNewItemRow()
{
    if (TcxCustomGridRecord* record = ViewData()->NewItemRecord()) SetFocusedRecord(record);
}

// Appending is refused whenever a new-item row exists, and deleting is refused while that row
// holds focus; otherwise the base rules decide.
bool TcxGridTableController::CanAppend() { return !HasNewItemRow() && TcxCustomGridTableController::CanAppend(); }

bool TcxGridTableController::CanDelete(bool ACheckOptions)
{
    return !IsNewItemRowFocused() && TcxCustomGridTableController::CanDelete(ACheckOptions);
}

void TcxGridTableController::DoExit()
{
    // Leaving the control takes focus off the new-item row before the base exit runs.
    if (IsNewItemRowFocused()) DataController()->SetNewItemRowFocused(false);
    TcxCustomGridTableController::DoExit();
}

// ---- keys -----------------------------------------------------------------------------------------------------

// True when the key is handled (and consumed) before the base handler.
bool TcxGridTableController::BeforeBaseKeyDown(WORD& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_PRIOR:
        // PageUp on the new-item row is swallowed; PageUp on the first record moves into that row.
        if (IsNewItemRowFocused()) return true;
        if (HasNewItemRow() && IsFocusedRecordFirst()) {
            FocusNewItemRow();
            return true;
        }
        break;
    case VK_NEXT:
        // PageDown from the new-item row goes to the top record. The key is consumed only if focus
        // really left the row; otherwise the base handler gets it.
        if (IsNewItemRowFocused() && ViewData()->RecordCount() > 0) {
            FocusRecord(TopRecordIndex(), false);
            if (!IsNewItemRowFocused()) return true;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        TcxCustomGridRecord* record = GetFocusedRecord();
        // Left and Right first move between cells. Only when no cell is reached does the key go on
        // to the base handler and then to horizontal scrolling.
        if (record && record->HasCells() && FocusNextCell(Key == VK_RIGHT, true)) return true;
        break;
    }
    default: break;
    }
    return false;
}

void TcxGridTableController::AfterBaseKeyDown(WORD& Key, TShiftState Shift)
{
    TcxCustomGridRecord* record = GetFocusedRecord();
    // Home and End work on cells only when the focused record has cells and cell selection is on.
    bool cellKeys = record && record->HasCells() && GridView()->OptionsSelection()->CellSelect();
    switch (Key) {
    case VK_END:
    case VK_HOME: {
        bool end = Key == VK_END;
        // Without Ctrl in cell mode, the first or last visible item is focused. Otherwise records
        // move: grid mode jumps through the data controller, and the rest go to the first or last
        // record.
        if (!HasCtrl(Shift) && cellKeys) {
            FocusNextItem(end ? GridView()->VisibleItemCount() : -1, !end, false, false);
        } else if (DataController()->IsGridMode()) {
            if (end)
                DataController()->GotoLast();
            else
                DataController()->GotoFirst();
        } else {
            // With Shift the anchor stays where it is: the multi-selection
            // step after the key selects from it to the row reached.
            FocusNextRecord(-1, !end, false, end, !Shift.Contains(ssShift));
        }
        break;
    }
    // Reached only when no cell move took the key, so Left and Right scroll by HorzScrollStep and
    // SetLeftPos clamps at the edges.
    case VK_LEFT: SetLeftPos(FLeftPos - HorzScrollStep); break;
    case VK_RIGHT: SetLeftPos(FLeftPos + HorzScrollStep); break;
    // Up and Down go through an expanded row's details: Down from the master
    // row to its first detail record, Up from the row below to the last one.
    // With Shift they select master rows and pass the details by.
    case VK_UP:
        // Up from the first record enters the new-item row above it; Down from that row goes to
        // the top record when any records exist.
        if (HasNewItemRow() && !IsNewItemRowFocused() && IsFocusedRecordFirst())
            FocusNewItemRow();
        else
            GoToPrev(!Shift.Contains(ssShift), false);
        break;
    case VK_DOWN:
        if (IsNewItemRowFocused() && ViewData()->RecordCount() > 0)
            FocusRecord(TopRecordIndex(), false);
        else
            GoToNext(!Shift.Contains(ssShift), false);
        break;
    default: break;
    }
}

void TcxGridTableController::DoKeyDown(WORD& Key, TShiftState Shift)
{
    // A key taken here is zeroed so no later handler sees it. AfterBaseKeyDown runs only if the
    // view survived and the base handler left the key non-zero.
    if (BeforeBaseKeyDown(Key, Shift)) {
        Key = 0;
        return;
    }
    TcxGridViewGuard guard(GridView());
    TcxCustomGridTableController::DoKeyDown(Key, Shift);
    if (!guard.Alive() || Key == 0) return;
    AfterBaseKeyDown(Key, Shift);
}

bool TcxGridTableController::IsKeyForMultiSelect(WORD AKey, TShiftState AShift, bool AFocusedRecordChanged)
{
    if (TcxCustomGridTableController::IsKeyForMultiSelect(AKey, AShift, AFocusedRecordChanged)) return true;
    // Up and Down always count for multi-selection. Home and End count only when they move between
    // records rather than cells, the same test as cellKeys in AfterBaseKeyDown.
    if (AKey == VK_UP || AKey == VK_DOWN) return true;
    if (AKey == VK_HOME || AKey == VK_END) {
        TcxCustomGridRecord* record = GetFocusedRecord();
        return !(record && record->HasCells() && GridView()->OptionsSelection()->CellSelect());
    }
    return false;
}

// ---- mouse ----------------------------------------------------------------------------------------------------

void TcxGridTableController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxGridViewGuard guard(GridView());
    TcxCustomGridTableController::MouseUp(Button, Shift, X, Y);
    // The base handler may destroy the view, so nothing else runs if it has.
    if (!guard.Alive()) return;
    TcxGridColumn* pressed = PressedColumn();
    // A header press is a click only if released within the drag threshold. The pressed state is
    // cleared before sorting so the header repaints unpressed.
    bool click = pressed && Site() && Site()->IsWithinDragThreshold(X, Y);
    SetPressedColumn(nullptr);
    if (click) DoColumnHeaderSorting(pressed, Shift);
}

void TcxGridTableController::CancelMouseOperations()
{
    TcxCustomGridTableController::CancelMouseOperations();
    // Also releases a pressed header so it is not left drawn as pressed.
    SetPressedColumn(nullptr);
}

// ---- scroll bars and paging ------------------------------------------------------------------------------------

void TcxGridTableController::InitScrollBarsParameters()
{
    TcxGridSite* site = Site();
    TcxGridTableViewInfo* viewInfo = ViewInfo();
    if (!site || !viewInfo) return;
    // The horizontal bar is in pixels: range 0 to DataWidth-1, page equal to the client width,
    // position FLeftPos. The vertical bar counts records, with the visible record count as its
    // page.
    site->SetScrollBarInfo(sbHorizontal, 0, viewInfo->DataWidth() - 1, HorzScrollStep, viewInfo->ClientBounds.Width(),
                           FLeftPos, true, CanHScrollBarHide());
    site->SetScrollBarInfo(sbVertical, 0, GetScrollBarRecordCount() - 1, 1, VisibleRecordCount(), GetScrollBarPos(),
                           true, true);
}

void TcxGridTableController::Scroll(TScrollBarKind AKind, TScrollCode ACode, int& APosition)
{
    // Horizontal codes all go through SetLeftPos, which clamps. Example: with FLeftPos 390, a
    // maximum of 400 and a step of 20, line down asks for 410 and lands at 400, which is written
    // back to APosition.
    if (AKind == sbHorizontal) {
        TcxGridTableViewInfo* viewInfo = ViewInfo();
        int page = viewInfo ? viewInfo->ClientBounds.Width() : 0;
        switch (ACode) {
        case scLineUp: SetLeftPos(FLeftPos - HorzScrollStep); break;
        case scLineDown: SetLeftPos(FLeftPos + HorzScrollStep); break;
        case scPageUp: SetLeftPos(FLeftPos - page); break;
        case scPageDown: SetLeftPos(FLeftPos + page); break;
        case scTrack: SetLeftPos(APosition); break;
        default: break;
        }
        APosition = FLeftPos;
        return;
    }
    switch (ACode) {
    case scLineUp: ScrollRecords(false, 1); break;
    case scLineDown: ScrollRecords(true, 1); break;
    case scPageUp: ScrollPage(false); break;
    case scPageDown: ScrollPage(true); break;
    // Dragging the thumb scrolls live except in grid mode, where the position is applied only on
    // release through scPosition.
    case scTrack:
        if (!DataController()->IsGridMode()) SetScrollBarPos(APosition);
        break;
    case scPosition:
        if (DataController()->IsGridMode()) SetScrollBarPos(APosition);
        break;
    default: break;
    }
    // Writes back the actual position so the bar reflects any clamping.
    APosition = GetScrollBarPos();
}

void TcxGridTableController::ScrollPageDown()
{
    // Advances one record less than a page so the last visible record stays in view, and always by
    // at least one. Example: top 30 with 10 visible moves to 39.
    int count = VisibleRecordCount();
    SetTopRecordIndex(TopRecordIndex() + (count <= 1 ? 1 : count - 1));
}

void TcxGridTableController::ScrollPageUp()
{
    int top = TopRecordIndex();
    // -1 means no record is shown, so there is nothing to scroll.
    if (top == -1) return;
    bool gridMode = DataController()->IsGridMode();
    int visible = VisibleRecordCount();
    int above;
    // At index 0 a normal view has nothing above. Grid mode still scrolls a full page backward
    // through ScrollRecords.
    if (top == 0) {
        if (!gridMode) return;
        above = visible;
    } else {
        // above counts the records that fit on a page ending at top. In grid mode, when that
        // reaches index 0 but is short of a page, it is raised to a page.
        above = GetVisibleRecordCount(top, false);
        if (gridMode && above == top + 1 && above < visible) above = visible;
    }
    // The old top becomes the last visible row. Example: top 20 with above 8 gives a new top of
    // 13; an above of 1 or less moves by one.
    int newTop = above <= 1 ? top - 1 : top - above + 1;
    if (gridMode)
        ScrollRecords(false, top - newTop);
    else
        SetTopRecordIndex(newTop);
}

// ---- making a column visible -----------------------------------------------------------------------------

void TcxGridTableController::MakeItemVisible(TcxCustomGridTableItem* AItem)
{
    // Scrolls horizontally to bring the column's header into the client area. A right edge
    // sticking out is aligned first, but only for headers narrower than the area; then a left edge
    // before the area is aligned. Example: area 0-800 and header 700-900 shift FLeftPos by 100.
    auto* column = DynamicCast<TcxGridColumn>(AItem);
    TcxGridTableViewInfo* viewInfo = ViewInfo();
    if (!column || !viewInfo || !viewInfo->HeaderViewInfo()) return;
    TcxGridHeaderViewInfo* header = viewInfo->HeaderViewInfo();
    int index = column->VisibleIndex();
    if (index < 0 || index >= header->Count()) return;
    TRect area = viewInfo->ClientBounds;
    TcxGridColumnHeaderViewInfo* cell = header->Items(index);
    if (!cell) return;
    TRect r = cell->Bounds;
    if (r.Width() < area.Width() && r.Right > area.Right) {
        SetLeftPos(FLeftPos + r.Right - area.Right);
        // Scrolling lays the view out again: the header measured before is gone.
        viewInfo = ViewInfo();
        header = viewInfo ? viewInfo->HeaderViewInfo() : nullptr;
        cell = header && index < header->Count() ? header->Items(index) : nullptr;
        if (!cell) return;
        r = cell->Bounds;
    }
    if (r.Left < area.Left) SetLeftPos(FLeftPos - (area.Left - r.Left));
}

// ---- drag scrolling --------------------------------------------------------------------------------------

TcxGridDragScrollDirection TcxGridTableController::GetDragScrollDirectionAt(int X, int Y)
{
    TcxGridTableViewInfo* viewInfo = ViewInfo();
    if (!viewInfo) return dsdNone;
    // Vertical zones take precedence (-1 up, 1 down). Otherwise a point inside the horizontal
    // scroll area within DragScrollZoneWidth of an edge scrolls toward that edge. Example: area
    // 0-600 with zone 20 gives left at X 10, right at X 585, and none at X 300.
    switch (GetDragScrollDirection(X, Y)) {
    case -1: return dsdUp;
    case 1: return dsdDown;
    default: break;
    }
    TRect area = viewInfo->GetHorzScrollArea();
    if (!PtInRect(area, TPoint{X, Y})) return dsdNone;
    if (X < area.Left + DragScrollZoneWidth) return dsdLeft;
    if (X >= area.Right - DragScrollZoneWidth) return dsdRight;
    return dsdNone;
}

void TcxGridTableController::SetDragScrollDirection(TcxGridDragScrollDirection AValue)
{
    // Returns early when the direction is unchanged and the timer already matches it, so repeated
    // moves in one zone do not restart the tick. Otherwise the old timer is destroyed and, unless
    // the direction is dsdNone, a fresh one is started.
    if (AValue == FDragScrollDirection && (AValue == dsdNone) == !FTableDragScrollTimer) return;
    FTableDragScrollTimer.reset();
    FDragScrollDirection = AValue;
    if (AValue == dsdNone) return;
    FTableDragScrollTimer = std::make_unique<TTimer>();
    FTableDragScrollTimer->SetInterval(DragScrollInterval);
    // The handler captures this; the timer is owned here and reset in BeforeDestruction before the
    // base teardown.
    FTableDragScrollTimer->OnTimer = [this](TObject*) { DragScrollTimerTick(); };
    FTableDragScrollTimer->SetEnabled(true);
}

bool TcxGridTableController::CanScrollInDirection(TcxGridDragScrollDirection ADirection)
{
    switch (ADirection) {
    case dsdLeft: return FLeftPos != 0;
    // Each case asks whether one step would change anything. Right compares the clamped next
    // offset with the current one, so at the maximum it is false; down does the same with the top
    // record index.
    case dsdRight: return std::min(FLeftPos + HorzScrollStep, GetMaxLeftPos()) != FLeftPos;
    case dsdUp: return TopRecordIndex() != 0;
    case dsdDown: return std::min(TopRecordIndex() + 1, GetMaxTopRecordIndex()) != TopRecordIndex();
    default: return false;
    }
}

void TcxGridTableController::DragScrollTimerTick()
{
    TcxGridDragScrollDirection direction = FDragScrollDirection;
    // Does nothing at an edge. Otherwise it marks the drag object dirty, lets a table drag object
    // prepare, scrolls one step, repaints the site, and replays a drag move.
    if (!CanScrollInDirection(direction)) return;
    TcxGridSite* site = Site();
    auto* dragObject = site ? DynamicCast<TcxCustomGridDragAndDropObject>(site->DragAndDropObject()) : nullptr;
    TcxGridViewGuard guard(GridView());
    auto* tableDragObject = DynamicCast<TcxGridDragAndDropObject>(dragObject);
    if (dragObject) dragObject->SetDirty(true);
    if (tableDragObject) tableDragObject->BeforeScrolling();
    switch (direction) {
    case dsdLeft: SetLeftPos(FLeftPos - HorzScrollStep); break;
    case dsdRight: SetLeftPos(FLeftPos + HorzScrollStep); break;
    case dsdUp: ScrollRecords(false, 1); break;
    case dsdDown: ScrollRecords(true, 1); break;
    default: break;
    }
    // Scrolling may destroy the view; then nothing after it runs.
    if (!guard.Alive()) return;
    if (site) site->Update();
    if (tableDragObject) tableDragObject->AfterScrolling();
    if (dragObject) {
        dragObject->SetDirty(false);
        // Replays a move at the current cursor in site coordinates so the drop target matches the
        // scrolled content. The replay's Accepted result is discarded.
        TPoint p = site->ScreenToClient(Mouse->CursorPos());
        bool accepted = false;
        dragObject->Move(p, accepted);
    }
}

void TcxGridTableController::DragAndDrop(const TPoint& P, bool& Accepted)
{
    TcxCustomGridTableController::DragAndDrop(P, Accepted);
    // Every drag move re-evaluates the zone, which starts, changes or stops the scroll timer.
    SetDragScrollDirection(GetDragScrollDirectionAt(P.X, P.Y));
}

void TcxGridTableController::EndDragAndDrop(bool Accepted)
{
    // The timer is stopped before the base ends the drag, so no tick replays a move on a finished
    // drag. The pressed header is released afterwards.
    SetDragScrollDirection(dsdNone);
    TcxCustomGridTableController::EndDragAndDrop(Accepted);
    SetPressedColumn(nullptr);
}
