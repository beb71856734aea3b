/*
 * Implements a grid control that owns its views, a root level and three handlers (a controller for
 * input, a painter and a view info for layout and hit tests), and routes mouse, key, drag, paint
 * and focus events through them. Layout, size, repaint and focus updates are change objects. While
 * the update lock is held they are queued, and EndUpdate merges and prunes them before running
 * them in order. During a queue run, a whole-grid layout that a size change asks for is held back
 * and run once, before the next change that may read layout. SetFocusedView moves focus between
 * views, activates the focused view's top level and sends keyboard focus to its site. The
 * navigator queries forward to the focused view when it implements IcxNavigator.
 */
#include "cxGrid.h"

#include "Forms.h"
#include "cxGridCustomTableView.h"
#include "cxGridGuardPrivate.h"

#include <algorithm>

QZ_CLASS_IMPL(TcxCustomGridChange, TObject)
QZ_CLASS_IMPL(TcxCustomGridViewChange, TcxCustomGridChange)
QZ_CLASS_IMPL(TcxGridLayoutChange, TcxCustomGridViewChange)
QZ_CLASS_IMPL(TcxGridSizeChange, TcxCustomGridViewChange)
QZ_CLASS_IMPL(TcxGridViewChange, TcxCustomGridViewChange)
QZ_CLASS_IMPL(TcxGridControlFocusChange, TcxCustomGridViewChange)
QZ_CLASS_IMPL(TcxCustomGridDragOpenInfo, TObject)
QZ_CLASS_IMPL(TcxGridDragOpenInfoTab, TcxCustomGridDragOpenInfo)
QZ_CLASS_IMPL(TcxCustomGridHandler, TObject)
QZ_CLASS_IMPL(TcxGridController, TcxCustomGridHandler)
QZ_CLASS_IMPL(TcxGridPainter, TcxCustomGridHandler)
QZ_CLASS_IMPL(TcxGridTopDetailsSiteViewInfo, TcxCustomGridDetailsSiteViewInfo)
QZ_CLASS_IMPL(TcxGridViewInfo, TcxCustomGridHandler)
QZ_CLASS_IMPL(TcxCustomGridNotification, TObject)
QZ_CLASS_IMPL(TcxCustomGrid, TcxControl)
QZ_CLASS_IMPL(TcxGrid, TcxCustomGrid)

namespace cxGrid {
// Registers the level class by its class reference at startup.
void Initialize() { RegisterClass(TcxGridLevel::StaticClass()); }
}  // namespace cxGrid

// ---- changes -------------------------------------------------------------------------------------------

TcxCustomGrid* TcxCustomGridViewChange::Grid() const { return DynamicCast<TcxCustomGrid>(Control); }

// Two view changes count as the same only when the base comparison passes and both target the same
// GridView, a null view included.
bool TcxCustomGridViewChange::IsSameAs(TcxCustomGridChange* AChange)
{
    return TcxCustomGridChange::IsSameAs(AChange) &&
           static_cast<TcxCustomGridViewChange*>(AChange)->GridView == GridView;
}

// A null GridView means the whole grid. It recalculates the grid's view info and invalidates the
// grid including its sites. With a view, only that view is recalculated within its site's bounds,
// and an empty site rectangle skips the work. DoLayoutChanged fires in every case where the grid
// is known, even when the view was unavailable.
void TcxGridLayoutChange::Execute()
{
    TcxCustomGrid* grid = Grid();
    if (!GridView) {
        if (grid) {
            grid->ViewInfo()->Calculate();
            grid->Painter()->Invalidate(true);
        }
    } else if (GridView->IsAvailable()) {
        TRect R = GridView->Site()->BoundsRect();
        if (!IsRectEmpty(R)) {
            GridView->ViewInfo()->Calculate(R);
            GridView->Site()->Invalidate();
        }
    }
    if (grid) grid->DoLayoutChanged(GridView);
}

// A later layout change covers this one when it targets the whole grid, or a master of this
// change's view. A later size change covers it in the same way, but only when this change has a
// view, so a whole-grid layout is never dropped for a size change. Example: layout(D) followed by
// size(M), where M is D's master, drops layout(D).
bool TcxGridLayoutChange::IsCoveredBy(TcxCustomGridChange* AChange)
{
    if (AChange->InheritsFrom(TcxGridLayoutChange::StaticClass())) {
        TcxCustomGridView* other = static_cast<TcxGridLayoutChange*>(AChange)->GridView;
        return !other || (GridView && GridView->HasAsMaster(other));
    }
    if (AChange->InheritsFrom(TcxGridSizeChange::StaticClass()) && GridView) {
        TcxCustomGridView* other = static_cast<TcxGridSizeChange*>(AChange)->GridView;
        return !other || GridView->HasAsMaster(other);
    }
    return false;
}

// For the whole grid it resizes the active view, or asks for a grid layout when there is none. For
// a view it first forgets that view's cached sizes. A view-only change that preserves the master
// cache then relayouts just this view. Otherwise the master is asked to resize, with a fallback to
// the view's own layout if the master reports false. A view with no master goes through the grid's
// layout, or through its own layout when it has no grid.
void TcxGridSizeChange::Execute()
{
    TcxCustomGrid* grid = Grid();
    if (!GridView) {
        if (!grid) return;
        if (TcxCustomGridView* active = grid->ActiveView())
            active->SizeChanged(false, PreserveMasterCache);
        else
            grid->LayoutChanged();
        return;
    }
    if (!GridView->IsAvailable()) return;
    GridView->ViewInfoCache()->UnassignValues(PreserveMasterCache);
    if (ViewOnly && PreserveMasterCache) {
        GridView->LayoutChanged(true);
    } else if (TcxCustomGridView* master = GridView->MasterGridView()) {
        if (!master->SizeChanged(false, PreserveMasterCache)) GridView->LayoutChanged(true);
    } else if (GridView->Grid()) {
        GridView->Grid()->LayoutChanged();
    } else {
        GridView->LayoutChanged(true);
    }
}

bool TcxGridSizeChange::IsCoveredBy(TcxCustomGridChange* AChange)
{
    // The data change of the same view recalculates the sizes anyway.
    return AChange->InheritsFrom(TcxGridDataChange::StaticClass()) &&
           static_cast<TcxCustomGridViewChange*>(AChange)->GridView == GridView;
}

// ViewOnly is part of the identity, so a view-only and a full size change of the same view both
// survive merging. PreserveMasterCache is not compared: the first kept change's value is the one
// that runs.
bool TcxGridSizeChange::IsSameAs(TcxCustomGridChange* AChange)
{
    return TcxCustomGridViewChange::IsSameAs(AChange) && static_cast<TcxGridSizeChange*>(AChange)->ViewOnly == ViewOnly;
}

// An empty UpdateBounds means the whole site is repainted. Otherwise only that rectangle is
// invalidated, without erasing.
void TcxGridViewChange::Execute()
{
    if (!GridView || !GridView->Site()) return;
    if (IsRectEmpty(UpdateBounds))
        GridView->Site()->Invalidate();
    else
        GridView->Site()->InvalidateRect(UpdateBounds, false);
}

// Does nothing for a missing or unavailable view.
void TcxGridControlFocusChange::Execute()
{
    if (GridView && GridView->IsAvailable()) GridView->Controller()->ControlFocusChanged();
}

// ---- drag-opening ---------------------------------------------------------------------------------------

bool TcxGridDragOpenInfoTab::Equals(TcxCustomGridDragOpenInfo* AInfo)
{
    // Two tab records are equal when they name the same level. SetDragOpenInfo uses this to leave
    // the wait running while the drag stays over one tab.
    return TcxCustomGridDragOpenInfo::Equals(AInfo) && static_cast<TcxGridDragOpenInfoTab*>(AInfo)->Level == Level;
}

// Opening a tab means making its level active.
void TcxGridDragOpenInfoTab::Run() { Level->SetActive(true); }

// ---- controller -------------------------------------------------------------------------------------------

TcxGridController::~TcxGridController() { CancelDragOpen(); }

// Passes the notice as a change of the active view, so it goes through AddChange and may be
// queued. With no active view nothing happens.
void TcxGridController::ControlFocusChanged()
{
    if (TcxCustomGridView* view = Control()->ActiveView()) view->Changed(new TcxGridControlFocusChange(view));
}

void TcxGridController::CancelMouseOperations()
{
    if (TcxCustomGridView* view = Control()->ActiveView()) view->Controller()->CancelMouseOperations();
}

// Only a hit on a details-site tab yields a record. The new object belongs to the caller, and any
// other hit returns null.
TcxCustomGridDragOpenInfo* TcxGridController::GetDragOpenInfo(TcxCustomGridHitTest* AHitTest)
{
    if (auto* tab = DynamicCast<TcxGridDetailsSiteTabHitTest>(AHitTest)) return new TcxGridDragOpenInfoTab(tab->Level);
    return nullptr;
}

// Has no effect unless drag opening is enabled. Leaving the control, or hovering anything but a
// tab, cancels a pending open.
void TcxGridController::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    if (!Control()->DragOpening()) return;
    TcxCustomGridDragOpenInfo* info = nullptr;
    if (State != dsDragLeave) info = GetDragOpenInfo(Control()->ViewInfo()->GetHitTest(X, Y));
    if (info)
        SetDragOpenInfo(info);
    else
        CancelDragOpen();
}

// Always takes ownership of AInfo. If the same target is already pending, the new record is freed
// and the timer keeps counting, so hovering never restarts the wait. A new target replaces the
// record and restarts the timer by disabling and re-enabling it. The interval is read only when
// the timer is created, so a changed wait time applies after the next cancel.
void TcxGridController::SetDragOpenInfo(TcxCustomGridDragOpenInfo* AInfo)
{
    std::unique_ptr<TcxCustomGridDragOpenInfo> info(AInfo);
    if (FDragOpenInfo && FDragOpenInfo->Equals(info.get())) return;
    FDragOpenInfo = std::move(info);
    if (FDragOpenTimer) {
        FDragOpenTimer->SetEnabled(false);
        FDragOpenTimer->SetEnabled(true);
    } else {
        FDragOpenTimer = std::make_unique<TTimer>(nullptr);
        FDragOpenTimer->SetInterval(UINT(Control()->DragOpeningWaitTime()));
        FDragOpenTimer->OnTimer = [this](TObject* Sender) { DragOpenTimerFired(Sender); };
    }
}

// Dropping both means the next tab hovered creates a fresh timer with the current wait time.
void TcxGridController::CancelDragOpen()
{
    FDragOpenTimer.reset();
    FDragOpenInfo.reset();
}

void TcxGridController::DragOpenTimerFired(TObject*)
{
    // The timer goes with the record, also when running it raises.
    std::unique_ptr<TcxCustomGridDragOpenInfo> info = std::move(FDragOpenInfo);
    std::unique_ptr<TTimer> timer = std::move(FDragOpenTimer);
    // Disabled first so the timer does not fire again while the level is being activated.
    if (timer) timer->SetEnabled(false);
    if (info) info->Run();
}

// The context-menu key notifies subscribers with data 1. The right-button path in MouseUp passes
// null, which lets subscribers tell the two apart.
void TcxGridController::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_APPS) Control()->NotifySubscribers(gnkContextMenu, (void*)1);
}

void TcxGridController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The fallback none hit test has a null ViewInfo, so a press outside the details site
    // dispatches nothing.
    TcxCustomGridHitTest* h = Control()->ViewInfo()->GetHitTest(X, Y);
    if (h->ViewInfo) h->ViewInfo->MouseDown(h, Button, Shift);
}

void TcxGridController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Only a right-button release raises the context-menu notification, and it carries null data.
    if (Button == mbRight) Control()->NotifySubscribers(gnkContextMenu, nullptr);
}

// ---- painter -------------------------------------------------------------------------------------------------

void TcxGridPainter::DrawDetailsSite(TcxCanvas* ACanvas)
{
    // Nothing is drawn when the view info has not built a site yet.
    if (auto* site = Control()->ViewInfo()->DetailsSiteViewInfo()) site->Paint(ACanvas);
}

void TcxGridPainter::DrawBackground(TcxCanvas* ACanvas)
{
    ACanvas->FillRect(Control()->GetClientBounds(), Control()->Color());
}

// InvalidateViews(false) repaints the grid and every view under the active level. With
// AIncludingSites, each child control that is a grid site is also invalidated.
void TcxGridPainter::Invalidate(bool AIncludingSites)
{
    TcxCustomGrid* grid = Control();
    grid->InvalidateViews(false);
    if (!AIncludingSites) return;
    for (int i = 0; i < grid->ControlCount(); ++i)
        if (auto* site = DynamicCast<TcxGridSite>(grid->Controls(i))) site->Invalidate();
}

void TcxGridPainter::InvalidateRect(const TRect& ARect) { Control()->InvalidateRect(ARect, false); }

void TcxGridPainter::Paint(TcxCanvas* ACanvas)
{
    DrawDetailsSite(ACanvas);
    DrawBackground(ACanvas);
}

// ---- top details site and view info ---------------------------------------------------------------------------

TcxCustomGrid* TcxGridTopDetailsSiteViewInfo::Control() const { return Level()->Control(); }
// The base calculation still runs, but its result is discarded: the top site always takes the
// grid's full client height.
int TcxGridTopDetailsSiteViewInfo::CalculateHeight()
{
    TcxCustomGridDetailsSiteViewInfo::CalculateHeight();
    return Control()->GetClientBounds().Height();
}
// The top site's width, height and their maxima all equal the grid's client bounds, so the top
// site never scrolls or shrinks within the grid.
int TcxGridTopDetailsSiteViewInfo::CalculateWidth() { return Control()->GetClientBounds().Width(); }
TcxCanvas* TcxGridTopDetailsSiteViewInfo::GetCanvas() { return Control()->Canvas(); }
TcxCustomLookAndFeelPainterClass TcxGridTopDetailsSiteViewInfo::GetLookAndFeelPainter()
{
    return Control()->LookAndFeelPainter();
}
int TcxGridTopDetailsSiteViewInfo::GetMaxHeight() { return Control()->GetClientBounds().Height(); }
int TcxGridTopDetailsSiteViewInfo::GetMaxWidth() { return Control()->GetClientBounds().Width(); }
TcxCustomGridView* TcxGridTopDetailsSiteViewInfo::GetActiveGridViewValue() { return Control()->ActiveView(); }
TcxGridLevel* TcxGridTopDetailsSiteViewInfo::GetActiveLevel() { return Control()->ActiveLevel(); }
// Tab hit tests from the top site report the grid itself as their owner.
void TcxGridTopDetailsSiteViewInfo::InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) { AHitTest->Owner = Control(); }
void TcxGridTopDetailsSiteViewInfo::SetActiveLevel(TcxGridLevel* ALevel) { Control()->SetActiveLevel(ALevel); }
// Visibility handling is skipped while the grid is being destroyed, because the levels and views
// are being torn down then.
void TcxGridTopDetailsSiteViewInfo::VisibilityChanged(bool AVisible)
{
    if (!Control()->IsGridDestroying()) TcxCustomGridDetailsSiteViewInfo::VisibilityChanged(AVisible);
}

TcxGridViewInfo::TcxGridViewInfo(TcxCustomGrid* AControl) : TcxCustomGridHandler(AControl) {}

TcxGridViewInfo::~TcxGridViewInfo() { DestroyDetailsSite(); }

// The factory can be overridden so a descendant view info builds its own site class. It is always
// created for the root level.
TcxGridClassRef<TcxGridTopDetailsSiteViewInfo, TcxGridLevel*> TcxGridViewInfo::GetDetailsSiteClass()
{
    return TcxGridClassRef<TcxGridTopDetailsSiteViewInfo, TcxGridLevel*>::Of<TcxGridTopDetailsSiteViewInfo>();
}

void TcxGridViewInfo::CreateDetailsSite()
{
    // Precondition: the root level exists. AfterConstruction creates it before the handlers.
    FDetailsSiteViewInfo = GetDetailsSiteClass().Create(Control()->RootLevel());
}

void TcxGridViewInfo::DestroyDetailsSite()
{
    // The field is cleared before the object is freed, so anything reached during FreeObject finds
    // no site instead of one half freed.
    TcxGridTopDetailsSiteViewInfo* site = FDetailsSiteViewInfo;
    FDetailsSiteViewInfo = nullptr;
    FreeObject(site);
}

void TcxGridViewInfo::Calculate()
{
    // Made again so that a changed tab position or tab list takes effect.
    DestroyDetailsSite();
    CreateDetailsSite();
    TRect client = Control()->GetClientBounds();
    // The site is laid out from the client area's top-left corner.
    FDetailsSiteViewInfo->Calculate(client.Left, client.Top);
}

// The details site answers first. Otherwise a none hit test at the point is returned with ViewInfo
// cleared, so callers such as MouseDown dispatch nothing.
TcxCustomGridHitTest* TcxGridViewInfo::GetHitTest(int X, int Y)
{
    if (FDetailsSiteViewInfo)
        if (TcxCustomGridHitTest* h = FDetailsSiteViewInfo->GetHitTest({X, Y})) return h;
    auto* h = TcxCustomGridHitTest::Instance<TcxGridNoneHitTest>({X, Y});
    h->ViewInfo = nullptr;
    return h;
}

// ---- the grid ------------------------------------------------------------------------------------------------

TcxCustomGrid::TcxCustomGrid(TComponent* AOwner) : TcxControl(AOwner) {}

// BeforeDestruction normally tears down already. This covers destruction that bypasses it, and the
// flag keeps the teardown from running twice.
TcxCustomGrid::~TcxCustomGrid()
{
    if (!FTornDown) TearDown();
}

// The root level is created without an owner, with no detail frame and no tabs, and is bound to
// this grid before CreateHandlers runs, because the view info builds its site from the root level.
// The default size is 250 by 200, and the current position is kept.
void TcxCustomGrid::AfterConstruction()
{
    TcxControl::AfterConstruction();
    SetBorderStyle(cxcbsDefault);
    FRootLevel = static_cast<TcxGridLevel*>(GetLevelClass()->Create(nullptr));
    FRootLevel->Options()->SetDetailFrameWidth(0);
    FRootLevel->Options()->SetDetailTabsPosition(dtpNone);
    FRootLevel->SetControl(this);
    CreateHandlers();
    SetBounds(Left(), Top(), 250, 200);
}

void TcxCustomGrid::BeforeDestruction()
{
    // The destroying flag is set before teardown, so focus and change handling reached during it
    // can see that the grid is going away.
    FDestroying = true;
    TearDown();
    TcxControl::BeforeDestruction();
}

// Order matters. Visible top views hide their sites while the levels still exist. The handlers go
// next, and the null FViewInfo makes RunChange drop any change raised afterwards. Then the root
// level and the views go, last to first. Each view is popped before it is freed, so a RemoveView
// reached from its destructor finds nothing to erase. Queued changes are freed without running.
void TcxCustomGrid::TearDown()
{
    FTornDown = true;
    FDestroying = true;
    for (int i = 0; FRootLevel && i < FRootLevel->VisibleCount(); ++i)
        if (TcxCustomGridView* v = FRootLevel->VisibleItems(i)->GridView()) v->ViewInfo()->UpdateSiteVisibility(false);
    DestroyHandlers();
    FreeAndNil(FRootLevel);
    while (!FViews.empty()) {
        TcxCustomGridView* v = FViews.back();
        FViews.pop_back();
        FreeObject(v);
    }
    for (TcxCustomGridChange* c : FChanges) FreeObject(c);
    FChanges.clear();
}

void TcxCustomGrid::CreateHandlers()
{
    // Each handler comes from an overridable class reference: the controller first, then the
    // painter, then the view info.
    FController = GetControllerClass().Create(this);
    FPainter = GetPainterClass().Create(this);
    FViewInfo = GetViewInfoClass().Create(this);
    FNavigatorNotifier = std::make_unique<TcxNavigatorControlNotifier>();
}

void TcxCustomGrid::DestroyHandlers()
{
    // Freed in reverse creation order. FreeAndNil leaves FViewInfo null, and RunChange treats that
    // as "drop everything".
    FNavigatorNotifier.reset();
    FreeAndNil(FViewInfo);
    FreeAndNil(FPainter);
    FreeAndNil(FController);
}

TcxGridHandlerClass<TcxGridController> TcxCustomGrid::GetControllerClass()
{
    return TcxGridHandlerClass<TcxGridController>::Of<TcxGridController>();
}
TClass TcxCustomGrid::GetLevelClass() { return TcxGridLevel::StaticClass(); }
TcxGridHandlerClass<TcxGridPainter> TcxCustomGrid::GetPainterClass()
{
    return TcxGridHandlerClass<TcxGridPainter>::Of<TcxGridPainter>();
}
TcxGridHandlerClass<TcxGridViewInfo> TcxCustomGrid::GetViewInfoClass()
{
    return TcxGridHandlerClass<TcxGridViewInfo>::Of<TcxGridViewInfo>();
}

// Both accessors need the root level. They must not be called after TearDown has freed it.
TcxGridLevelOptions* TcxCustomGrid::RootLevelOptions() const { return FRootLevel->Options(); }
TcxGridLevelStyles* TcxCustomGrid::RootLevelStyles() const { return FRootLevel->Styles(); }

// ---- the change queue

namespace {
// True only for a layout change with no view, which relayouts the whole grid.
bool IsWholeGridLayout(TcxCustomGridChange* AChange)
{
    auto* layout = DynamicCast<TcxGridLayoutChange>(AChange);
    return layout && !layout->GridView;
}
}  // namespace

// The change always belongs to this method: the unique_ptr frees it on every return and on a
// throw, whether it ran or was dropped. Changes raised while the grid is destroying, or after the
// handlers are gone, are dropped. Outside a queue run there is no deferral, and the change runs at
// once.
void TcxCustomGrid::RunChange(TcxCustomGridChange* AChange)
{
    std::unique_ptr<TcxCustomGridChange, void (*)(TcxCustomGridChange*)> owned(
        AChange, [](TcxCustomGridChange* c) { FreeObject(c); });
    if (IsGridDestroying() || !FViewInfo) return;
    if (!FRunningQueue) {
        AChange->Control = this;
        AChange->Execute();
        return;
    }
    // A size change only forgets the sizes it knew and asks for the grid to
    // be laid out: that layout waits. The shown view's layout asked for
    // meanwhile is part of it. Every other change may read the layout, so
    // the waiting one runs before it (a whole-grid layout is that layout
    // itself).
    if (FInSizeChange && IsWholeGridLayout(AChange)) {
        // Only the fact of the request is kept. The layout runs later, from RunPendingLayout.
        FLayoutPending = true;
        return;
    }
    // A layout of the active view asked for while a whole-grid layout is pending is dropped,
    // because the pending layout recalculates that view anyway.
    if (FLayoutPending) {
        auto* layout = DynamicCast<TcxGridLayoutChange>(AChange);
        if (layout && layout->GridView && layout->GridView == ActiveView()) return;
    }
    // FInSizeChange stays set for the whole Execute of a size change. The guard restores the
    // earlier value, so a nested non-size change clears it only while it runs.
    const bool isSize = AChange->InheritsFrom(TcxGridSizeChange::StaticClass());
    TcxGridFlagGuard inSize(FInSizeChange, isSize);
    // Example: the queue holds size(null) and then view(V). The size change asks for a grid
    // layout, which becomes pending. view(V) then runs RunPendingLayout first, so the layout
    // happens before V repaints. A whole-grid layout arriving instead simply clears the flag,
    // since it is that layout.
    if (!isSize) {
        if (IsWholeGridLayout(AChange))
            FLayoutPending = false;
        else
            RunPendingLayout();
    }
    AChange->Control = this;
    AChange->Execute();
}

void TcxCustomGrid::RunPendingLayout()
{
    // The flag is cleared before the layout runs. With FInSizeChange forced false, the layout
    // cannot be deferred again, even when this is reached from inside a size change.
    if (!FLayoutPending) return;
    FLayoutPending = false;
    TcxGridFlagGuard inSize(FInSizeChange, false);
    RunChange(new TcxGridLayoutChange(nullptr));
}

void TcxCustomGrid::AddChange(TcxCustomGridChange* AChange)
{
    // Changes are queued only when they say they are deferrable and the update lock is held. The
    // queue keeps arrival order, which ProcessChanges relies on.
    if (AChange->IsDeferrable() && IsUpdateLocked())
        FChanges.push_back(AChange);
    else
        RunChange(AChange);
}

void TcxCustomGrid::EndUpdate()
{
    // An unmatched EndUpdate is ignored. Only the call that brings the count to zero processes the
    // queue.
    if (FUpdateLockCount == 0) return;
    if (--FUpdateLockCount == 0) ProcessChanges();
}

// Same counting as EndUpdate, but reaching zero frees the queued changes without running them.
void TcxCustomGrid::CancelUpdate()
{
    if (FUpdateLockCount == 0) return;
    if (--FUpdateLockCount == 0) {
        // The queue is swapped out first, so freeing the changes never walks or alters FChanges
        // itself.
        std::vector<TcxCustomGridChange*> dropped;
        dropped.swap(FChanges);
        for (TcxCustomGridChange* c : dropped) FreeObject(c);
    }
}

void TcxCustomGrid::ProcessChanges()
{
    // Swapping empties FChanges before anything runs. Changes raised during the run go straight to
    // RunChange while the lock count is zero, or into a fresh queue if a new lock is taken.
    std::vector<TcxCustomGridChange*> queue;
    queue.swap(FChanges);
    // Merge: a change like one already kept goes.
    std::vector<TcxCustomGridChange*> list;
    for (TcxCustomGridChange* c : queue) {
        bool merged = false;
        // Only mergeable changes are compared, and the earlier kept change survives in its
        // position. Example: size(A), layout(B), size(A) becomes size(A), layout(B).
        if (c->IsMergeable())
            for (TcxCustomGridChange* kept : list)
                if (kept->IsSameAs(c)) {
                    merged = true;
                    break;
                }
        if (merged)
            FreeObject(c);
        else
            list.push_back(c);
    }
    // Cover: a change a later one makes needless goes.
    for (size_t i = 0; i < list.size();) {
        bool covered = false;
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[i]->IsCoveredBy(list[j])) {
                covered = true;
                break;
            }
        if (covered) {
            FreeObject(list[i]);
            list.erase(list.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    // Run, in order; what remains after a failure is freed without running.
    TcxGridFlagGuard running(FRunningQueue, true);
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            RunChange(list[i]);
        } catch (...) {
            for (size_t k = i + 1; k < list.size(); ++k) FreeObject(list[k]);
            FLayoutPending = false;
            throw;
        }
    }
    // A layout requested by the final size change in the list has no later change to trigger it,
    // so it runs here.
    RunPendingLayout();
}

void TcxCustomGrid::RemoveViewChanges(TcxCustomGridView* AView)
{
    // Walks backwards so an erase never skips the next element. Only queued view changes that
    // target AView are removed.
    for (size_t i = FChanges.size(); i-- > 0;) {
        auto* vc = DynamicCast<TcxCustomGridViewChange>(FChanges[i]);
        if (vc && vc->GridView == AView) {
            FreeObject(vc);
            FChanges.erase(FChanges.begin() + std::ptrdiff_t(i));
        }
    }
}

void TcxCustomGrid::LayoutChanged()
{
    // Skipped while the component is loading. Loaded issues one layout afterwards.
    if (cxControls::IsComponentLoading(this)) return;
    AddChange(new TcxGridLayoutChange(nullptr));
}

void TcxCustomGrid::SizeChanged()
{
    if (cxControls::IsComponentLoading(this)) return;
    AddChange(new TcxGridSizeChange(nullptr));
}

// ---- levels, views, focus

TcxCustomGridView* TcxCustomGrid::ActiveView() const { return FActiveLevel ? FActiveLevel->GridView() : nullptr; }

void TcxCustomGrid::SetActiveLevel(TcxGridLevel* ALevel)
{
    // A null request means the first visible child of the root level, or nothing while the grid is
    // destroying or has no root. The second check catches a null request that resolves to the
    // current level. The steps then run in order: store the level, queue a size change, raise the
    // tab event (not while loading and not for null), and focus the level's view.
    if (ALevel && ALevel == FActiveLevel) return;
    if (!ALevel) ALevel = IsGridDestroying() || !FRootLevel ? nullptr : FRootLevel->GetFirstVisibleChild();
    if (ALevel == FActiveLevel) return;
    FActiveLevel = ALevel;
    SizeChanged();
    if (!cxControls::IsComponentLoading(this) && ALevel) DoActiveTabChanged(ALevel);
    SetFocusedView(ALevel ? ALevel->GridView() : nullptr);
}

TcxCustomGridView* TcxCustomGrid::FindFocusableView(TcxCustomGridView* AOldView)
{
    // Prefers the nearest master of the old view that is not being destroyed. Failing that, it
    // takes the first root child, visible or not, whose view is not being destroyed.
    if (AOldView)
        for (TcxCustomGridView* m = AOldView->MasterGridView(); m; m = m->MasterGridView())
            if (!m->IsDestroying()) return m;
    for (int i = 0; FRootLevel && i < FRootLevel->Count(); ++i) {
        TcxCustomGridView* v = FRootLevel->Items(i)->GridView();
        if (v && !v->IsDestroying()) return v;
    }
    return nullptr;
}

void TcxCustomGrid::SetFocusedView(TcxCustomGridView* AView)
{
    // A view that cannot take focus is refused unless it is being destroyed. A destroying view is
    // let through only so that it gets replaced below.
    if (AView && !AView->CanFocus() && !AView->IsDestroying()) return;
    if (AView == FFocusedView) return;
    if (!IsGridDestroying()) {
        // While the grid is alive, a null request with an active view, or a request for a
        // destroying view, is replaced with a focusable neighbour of the current view. During grid
        // destruction a destroying view simply becomes null.
        bool needReplacement = (!AView && ActiveView()) || (AView && AView->IsDestroying());
        if (needReplacement) AView = FindFocusableView(FFocusedView);
        if (AView == FFocusedView) return;
    } else if (AView && AView->IsDestroying()) {
        AView = nullptr;
    }
    TcxCustomGridView* old = FFocusedView;
    FFocusedView = AView;
    // FFocusedView is already updated before the old view is told it lost focus. If that throws,
    // the call puts the old view back and rethrows. If the old view's handling took keyboard focus
    // out of the grid, the grid takes it back.
    if (old) {
        bool wasFocused = IsFocused();
        try {
            old->FocusChanged(false);
        } catch (...) {
            SetFocusedView(old);
            throw;
        }
        if (wasFocused && !IsFocused() && CanFocus() && !IsGridDestroying()) SetFocus();
    }
    if (FFocusedView) {
        // The focused view is checked again after FocusChanged(true), which may change focus
        // itself. The level walk stops at the first top level and activates it, so the view's tab
        // is shown.
        FFocusedView->FocusChanged(true);
        if (FFocusedView && FFocusedView->Level()) {
            TcxGridLevel* top = FFocusedView->Level();
            while (top->Parent() && !top->IsTop()) top = top->Parent();
            if (top->IsTop()) top->SetActive(true);
        }
        // The site only shows once its level is active: the keyboard focus
        // follows it there rather than staying in the old view's parked site.
        if (FFocusedView && IsFocused()) {
            TcxGridSite* site = FFocusedView->Site();
            if (site && site->Parent() && !site->IsParked() && site->CanFocus() && !site->Focused()) site->SetFocus();
        }
    } else if (IsFocused() && CanFocus() && !IsGridDestroying()) {
        SetFocus();
    }
    DoFocusedViewChanged(old, FFocusedView);
}

void TcxCustomGrid::CheckFocusedView()
{
    // A focused view that can no longer take focus falls back to the active view, or to null. A
    // null request may still be replaced by FindFocusableView while an active view exists.
    if (!FFocusedView || FFocusedView->CanFocus()) return;
    TcxCustomGridView* active = ActiveView();
    if (active && active->CanFocus())
        SetFocusedView(active);
    else
        SetFocusedView(nullptr);
}

void TcxCustomGrid::AddView(TcxCustomGridView* AView)
{
    // Adding a view twice has no effect.
    if (std::find(FViews.begin(), FViews.end(), AView) != FViews.end()) return;
    FViews.push_back(AView);
    // A view no level shows yet is a pattern: nothing shows it.
    if (AView->DataController() && !AView->Level()) AView->DataController()->SetMasterMode(nullptr, true);
}

void TcxCustomGrid::RemoveView(TcxCustomGridView* AView)
{
    // Queued changes for the view are discarded with it, so none of them runs later against a
    // removed view.
    FViews.erase(std::remove(FViews.begin(), FViews.end(), AView), FViews.end());
    RemoveViewChanges(AView);
}

TcxCustomGridView* TcxCustomGrid::CreateView(TClass AViewClass)
{
    // The view is owned by the grid's owner and joins the grid through AddChildComponent, which
    // calls AddView. A class that is not a grid view raises EConvertError.
    auto* view = DynamicCast<TcxCustomGridView>(AViewClass->Create(Owner()));
    if (!view) throw EConvertError("无效的表格视图类");
    AddChildComponent(view);
    return view;
}

void TcxCustomGrid::AddChildComponent(TcxControlChildComponent* AComponent)
{
    TcxControl::AddChildComponent(AComponent);
    if (auto* view = DynamicCast<TcxCustomGridView>(AComponent)) AddView(view);
}

void TcxCustomGrid::RemoveChildComponent(TcxControlChildComponent* AComponent)
{
    TcxControl::RemoveChildComponent(AComponent);
    if (auto* view = DynamicCast<TcxCustomGridView>(AComponent)) RemoveView(view);
}

void TcxCustomGrid::UpdateFocusState(bool AFocused)
{
    if (IsGridDestroying()) return;
    bool changed = false;
    // Gaining focus is recorded at once. A loss is recorded only when IsFocused is also false, so
    // focus moving into a view's site does not count as losing it. Any change is then posted to
    // the active view through the controller.
    if (AFocused && !FFocused) {
        FFocused = true;
        changed = true;
    } else if (!AFocused && FFocused && !IsFocused()) {
        FFocused = false;
        changed = true;
    }
    if (changed) FController->ControlFocusChanged();
}

void TcxCustomGrid::SetGridTabStop(bool AValue)
{
    FTabStop = AValue;
    // The focused view refreshes its site's tab stop so that the site picks up the grid's new
    // setting.
    if (FFocusedView) FFocusedView->UpdateSiteTabStop(true);
}

void TcxCustomGrid::InvalidateViews(bool ARecalculate)
{
    // With ARecalculate, the grid queues a layout and so does each view. Otherwise the grid and
    // each view only repaint.
    if (ARecalculate)
        LayoutChanged();
    else
        Invalidate();
    std::function<void(TcxCustomGridView*)> walk = [&](TcxCustomGridView* view) {
        if (!view) return;
        // Pattern views are never touched themselves. Their clones are visited instead.
        if (view->IsPattern()) {
            for (int i = 0; i < view->CloneCount(); ++i) walk(view->Clones(i));
            return;
        }
        if (ARecalculate)
            view->LayoutChanged(true);
        else
            view->ViewChanged();
    };
    std::function<void(TcxGridLevel*)> walkLevel = [&](TcxGridLevel* level) {
        walk(level->GridView());
        for (int i = 0; i < level->VisibleCount(); ++i) walkLevel(level->VisibleItems(i));
    };
    // Only the active level and its visible descendants are walked, at every depth.
    if (FActiveLevel) walkLevel(FActiveLevel);
}

void TcxCustomGrid::DoActiveTabChanged(TcxGridLevel* ALevel)
{
    if (OnActiveTabChanged) OnActiveTabChanged(this, ALevel);
}

void TcxCustomGrid::DoLayoutChanged(TcxCustomGridView* AGridView)
{
    if (OnLayoutChanged) OnLayoutChanged(this, AGridView);
}

void TcxCustomGrid::DoFocusedViewChanged(TcxCustomGridView* APrevView, TcxCustomGridView* AView)
{
    // No navigator refresh, notification or event is raised while the grid is destroying.
    // Otherwise they fire in that order.
    if (IsGridDestroying()) return;
    RefreshNavigators();
    NotifySubscribers(gnkFocusedViewChanged, nullptr);
    if (OnFocusedViewChanged) OnFocusedViewChanged(this, APrevView, AView);
}

// ---- notifications

void TcxCustomGrid::AddNotification(TcxCustomGridNotification* ASubscriber)
{
    // A subscriber is added only once.
    if (std::find(FSubscribers.begin(), FSubscribers.end(), ASubscriber) == FSubscribers.end())
        FSubscribers.push_back(ASubscriber);
}

void TcxCustomGrid::RemoveNotification(TcxCustomGridNotification* ASubscriber)
{
    FSubscribers.erase(std::remove(FSubscribers.begin(), FSubscribers.end(), ASubscriber), FSubscribers.end());
}

bool TcxCustomGrid::NotifySubscribers(int AKind, void* AData)
{
    bool handled = false;
    // Kinds outside 0 to 7 reach no subscriber and return false. The loop iterates over a copy, so
    // a subscriber may add or remove subscriptions during Notify. The handled flag is shared:
    // every matching subscriber is called, and each can see or set it.
    if (AKind < 0 || AKind > 7) return false;
    for (TcxCustomGridNotification* s : std::vector<TcxCustomGridNotification*>(FSubscribers))
        if (s->NotificationKinds().Contains(AKind)) s->Notify(AKind, AData, handled);
    return handled;
}

// ---- inherited behaviour

void TcxCustomGrid::Loaded()
{
    TcxControl::Loaded();
    // The layout runs inside an update lock, so it is queued and then processed by EndUpdate. The
    // catch releases the lock before rethrowing, so a failure does not leave the grid locked.
    BeginUpdate();
    try {
        LayoutChanged();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomGrid::SetName(const std::string& ANewName)
{
    std::string oldName = Name();
    TcxControl::SetName(ANewName);
    // Returns early when the name did not actually change.
    if (Name() == oldName) return;
    std::vector<TComponent*> views(FViews.begin(), FViews.end());
    cxGridCommon::RenameComponents(this, Owner(), Name(), [&](int i) { return views[size_t(i)]; }, int(views.size()),
                                   oldName);
    // Only named levels are renamed, but the children of unnamed levels are still visited, at
    // every depth.
    std::vector<TComponent*> levels;
    std::function<void(TcxGridLevel*)> collect = [&](TcxGridLevel* level) {
        for (int i = 0; i < level->Count(); ++i) {
            if (!level->Items(i)->Name().empty()) levels.push_back(level->Items(i));
            collect(level->Items(i));
        }
    };
    if (FRootLevel) collect(FRootLevel);
    cxGridCommon::RenameComponents(this, Owner(), Name(), [&](int i) { return levels[size_t(i)]; },
                                   int(levels.size()), oldName);
}

void TcxCustomGrid::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    TcxControl::GetChildren(Proc, Root);
    // Streams only the views and the root's direct child levels that Root owns.
    for (TcxCustomGridView* v : FViews)
        if (v->Owner() == Root) Proc(v);
    for (int i = 0; FRootLevel && i < FRootLevel->Count(); ++i)
        if (FRootLevel->Items(i)->Owner() == Root) Proc(FRootLevel->Items(i));
}

void TcxCustomGrid::BoundsChanged()
{
    // The size change is issued before the base class handles the new bounds.
    SizeChanged();
    TcxControl::BoundsChanged();
}

void TcxCustomGrid::CancelMouseOperations()
{
    TcxControl::CancelMouseOperations();
    FController->CancelMouseOperations();
}

void TcxCustomGrid::FocusChanged()
{
    TcxControl::FocusChanged();
    if (!IsGridDestroying() && Focused() && FFocusedView) FFocusedView->FocusChanged(true);
}

bool TcxCustomGrid::GetDesignHitTest(int X, int Y, TShiftState Shift) const
{
    // While designing, a left-button press over a tab also counts as a design hit.
    if (TcxControl::GetDesignHitTest(X, Y, Shift)) return true;
    if (IsDesigning() && Shift.Contains(ssLeft)) {
        TcxCustomGridHitTest* h = FViewInfo->GetHitTest(X, Y);
        return h->HitTestCode() == htTab;
    }
    return false;
}

TCursor TcxCustomGrid::GetCurrentCursor(int X, int Y)
{
    TCursor c = FController->GetCursor(X, Y);
    // The controller's cursor wins unless it is crDefault.
    return c == crDefault ? TcxControl::GetCurrentCursor(X, Y) : c;
}

bool TcxCustomGrid::IsFocused() const
{
    // The base check comes first. Otherwise the answer depends on the form's active control.
    if (TcxControl::IsFocused()) return true;
    TCustomForm* form = GetParentForm(const_cast<TcxCustomGrid*>(this));
    TWinControl* active = form ? form->ActiveControl() : nullptr;
    if (!active) return false;
    // The grid hands the focus it takes on to its focused view's site, and
    // stays the form's active control meanwhile.
    if (active == this) {
        // Focused only when the window that has the system focus lies inside the grid.
        TWinControl* now = FindControl(::GetFocus());
        return now && ContainsControl(now);
    }
    bool inside = false;
    // Any other active control must be a descendant of the grid and hold focus. A cx control is
    // then asked for its own answer.
    for (TWinControl* p = active->Parent(); p; p = p->Parent())
        if (p == this) {
            inside = true;
            break;
        }
    if (!inside || !active->Focused()) return false;
    if (auto* cx = DynamicCast<TcxControl>(active)) return cx->IsFocused();
    return true;
}

void TcxCustomGrid::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues)
{
    TcxControl::LookAndFeelChanged(Sender, AChangedValues);
    // The loop walks a copy, so a view that changes FViews during LookAndFeelChanged does not
    // break it. A size change follows for the whole grid.
    for (TcxCustomGridView* v : std::vector<TcxCustomGridView*>(FViews)) v->LookAndFeelChanged();
    SizeChanged();
}

TClass TcxCustomGrid::GetDragAndDropObjectClass() const { return FController->GetDragAndDropObjectClass(); }

void TcxCustomGrid::DragAndDrop(const TPoint& P, bool& Accepted) { FController->DragAndDrop(P, Accepted); }

void TcxCustomGrid::EndDragAndDrop(bool Accepted) { FController->EndDragAndDrop(Accepted); }

void TcxCustomGrid::DoStartDrag(TDragObject*& ADragObject)
{
    // On start the base class runs before the controller. On end the controller runs first.
    TcxControl::DoStartDrag(ADragObject);
    FController->StartDrag(ADragObject);
}

void TcxCustomGrid::DoEndDrag(TObject* Target, int X, int Y)
{
    FController->EndDrag(Target, X, Y);
    TcxControl::DoEndDrag(Target, X, Y);
}

void TcxCustomGrid::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TcxControl::DragOver(Source, X, Y, State, Accept);
    FController->DragOver(Source, X, Y, State, Accept);
}

void TcxCustomGrid::KeyDown(WORD& Key, TShiftState Shift)
{
    TcxControl::KeyDown(Key, Shift);
    FController->KeyDown(Key, Shift);
}

void TcxCustomGrid::KeyUp(WORD& Key, TShiftState Shift)
{
    TcxControl::KeyUp(Key, Shift);
    FController->KeyUp(Key, Shift);
}

void TcxCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The controller gets the press only if guard.Alive() still holds after the base handler has
    // run.
    TcxGridControlGuard guard(this);
    TcxControl::MouseDown(Button, Shift, X, Y);
    if (guard.Alive()) FController->MouseDown(Button, Shift, X, Y);
}

void TcxCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxControl::MouseMove(Shift, X, Y);
    FController->MouseMove(Shift, X, Y);
}

void TcxCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The same check as MouseDown: the controller sees the release only if guard.Alive() holds
    // afterwards.
    TcxGridControlGuard guard(this);
    TcxControl::MouseUp(Button, Shift, X, Y);
    if (guard.Alive()) FController->MouseUp(Button, Shift, X, Y);
}

void TcxCustomGrid::Paint()
{
    TcxControl::Paint();
    // The painter draws after the base class's Paint.
    FPainter->Paint(Canvas());
}

// ---- the record set of a navigator

IcxNavigator* TcxCustomGrid::FocusedNavigator() const { return dynamic_cast<IcxNavigator*>(FFocusedView); }

void TcxCustomGrid::RefreshNavigators()
{
    // Does nothing once DestroyHandlers has released the notifier.
    if (FNavigatorNotifier) FNavigatorNotifier->RefreshNavigatorButtons();
}

bool TcxCustomGrid::CanDelete()
{
    IcxNavigator* n = FocusedNavigator();
    return n && n->CanDelete();
}
bool TcxCustomGrid::CanEdit()
{
    IcxNavigator* n = FocusedNavigator();
    return n && n->CanEdit();
}
bool TcxCustomGrid::CanInsert()
{
    IcxNavigator* n = FocusedNavigator();
    return n && n->CanInsert();
}
bool TcxCustomGrid::IsBof()
{
    IcxNavigator* n = FocusedNavigator();
    return n && n->IsBof();
}
bool TcxCustomGrid::IsBookmarkAvailable()
{
    IcxNavigator* n = FocusedNavigator();
    return n && n->IsBookmarkAvailable();
}
bool TcxCustomGrid::IsEditing()
{
    IcxNavigator* n = FocusedNavigator();
    return n && n->IsEditing();
}
bool TcxCustomGrid::IsEof()
{
    IcxNavigator* n = FocusedNavigator();
    return n && n->IsEof();
}
void TcxCustomGrid::ClearBookmark()
{
    if (IcxNavigator* n = FocusedNavigator()) n->ClearBookmark();
}
void TcxCustomGrid::DoAction(int AButtonIndex)
{
    if (IcxNavigator* n = FocusedNavigator()) n->DoAction(AButtonIndex);
}
