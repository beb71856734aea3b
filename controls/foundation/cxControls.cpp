/*
 * Provides a base custom control that draws its own border, scroll bars and size grip, runs an
 * internal drag-and-drop state machine next to the framework's drag, and offers middle-button pan
 * scrolling. It also provides a borderless popup form that places itself against an anchor
 * rectangle, and unit helpers for cursors, mouse-leave tracking and popup menus. TcxControl lays
 * out its bars from GetBounds through GetClientBounds and recomputes them in UpdateScrollBars,
 * which repeats InitScrollBarsParameters and SetScrollBarInfo until they settle. The internal drag
 * moves from ddsStarting to ddsInProcess and back to ddsNone through MouseDown, MouseMove and
 * FinishDragAndDrop, using a TcxDragAndDropObject made on demand. Process-wide state lives in
 * function-local statics (the scroll-bar size watcher, the mouse-tracking timers, the hourglass
 * counter), and handlers that call out register a stack pointer as a destroy guard so they can
 * tell afterwards whether the control was freed.
 */
#include "cxControls.h"

#include "Forms.h"
#include "cxResources.h"

#include <algorithm>
#include <cstdlib>

QZ_CLASS_IMPL(TcxControlScrollBar, TcxScrollBar)
QZ_CLASS_IMPL(TcxSizeGrip, TCustomControl)
QZ_CLASS_IMPL(TcxControlChildComponent, TcxComponent)
QZ_CLASS_IMPL(TcxControl, TCustomControl)
QZ_CLASS_IMPL(TcxDragAndDropObject, TObject)
QZ_CLASS_IMPL(TcxDragControlObject, TDragControlObject)
QZ_CLASS_IMPL(TcxDragImageList, TDragImageList)

namespace {

// The framework drag object last seen over a control.
TDragObject* GCurrentDragObject = nullptr;

// Zero or negative width or height counts as empty, so {10,10,10,50} is empty; GetBounds uses this
// to decide whether ExplicitBounds is in force.
bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// ---- the watcher of the system scroll-bar size ----------------------------------------------------

struct TSettingsController {
    // Controls with scroll bars that get DXM_SCROLLBARSIZECHANGED; Add keeps each pointer at most
    // once.
    std::vector<TcxControl*> Controls;
    // Utility window that receives the broadcast WM_SETTINGCHANGE; it exists only while Controls
    // is non-empty.
    HWND Window = nullptr;

    void Add(TcxControl* c)
    {
        // A second Add of the same control is ignored, so a single Remove undoes it.
        if (std::find(Controls.begin(), Controls.end(), c) != Controls.end()) return;
        Controls.push_back(c);
        // The window is made on the first registration only; the lambda captures this, which stays
        // valid because the controller is a static singleton.
        if (!Window) Window = AllocateHWnd([this](TMessage& m) { WndProc(m); });
    }
    void Remove(TcxControl* c)
    {
        // Erase-remove drops the pointer; removing a control that was never added leaves the list
        // as it was, but still frees the window if the list is empty.
        Controls.erase(std::remove(Controls.begin(), Controls.end(), c), Controls.end());
        if (Controls.empty() && Window) {
            DeallocateHWnd(Window);
            Window = nullptr;
        }
    }
    void WndProc(TMessage& m)
    {
        m.Result = 0;
        // Only a change of the non-client metrics, which include scroll-bar sizes, leads to
        // notifications; every other message is answered with 0.
        if (m.Msg != WM_SETTINGCHANGE || m.WParam != SPI_SETNONCLIENTMETRICS) return;
        try {
            // Iterates over a copy, so a control that unregisters itself while being notified does
            // not break the loop.
            for (TcxControl* c : std::vector<TcxControl*>(Controls))
                if (c->HandleAllocated()) SendNotifyMessage(c->Handle(), DXM_SCROLLBARSIZECHANGED, 0, 0);
        } catch (...) {
            // Exceptions are kept from leaving the window procedure and go to the application's
            // handler when one exists.
            if (Application) Application->HandleException(nullptr);
        }
    }
};

TSettingsController& Settings()
{
    // Function-local static, so the controller is built on first use whatever the order of static
    // initialisation.
    static TSettingsController s;
    return s;
}

// ---- mouse-leave tracking ----------------------------------------------------------------------------

struct TMouseTrackingTimer {
    // Read through Get on every tick; TrackingTick treats the control as absent unless it yields a
    // windowed control with a handle.
    TWeakRef<TControl> Control;
    // Lookup key of the entry; BeginMouseTracking allows at most one entry per caller.
    IcxMouseTrackingCaller* Caller = nullptr;
    // Bounds are fixed when tracking begins and do not follow later moves of the control.
    TRect Bounds;   // screen coordinates (unchanged when made without a control)
    // Id from Timers::Start; EndMouseTracking stops it before the entry is destroyed.
    uintptr_t Timer = 0;
};

std::vector<std::unique_ptr<TMouseTrackingTimer>>& TrackingList()
{
    // Owns every tracking entry; Finalize throws if any is left at shutdown.
    static std::vector<std::unique_ptr<TMouseTrackingTimer>> list;
    return list;
}

// Runs on each 10 ms tick for one caller: checks whether the cursor is still over the tracked area
// and, if not, sends the leave notifications and ends the tracking.
void TrackingTick(IcxMouseTrackingCaller* caller)
{
    auto& list = TrackingList();
    // The timer closure holds only the caller pointer, so the entry is found again here; a tick
    // that arrives after EndMouseTracking finds nothing and returns.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& t) { return t->Caller == caller; });
    if (it == list.end()) return;
    TMouseTrackingTimer* t = it->get();
    const TPoint cursor = cxControls::GetMouseCursorPos();
    TControl* control = t->Control.Get();
    auto* win = DynamicCast<TWinControl>(control);
    bool inside;
    // Callers that implement IcxMouseTrackingCaller2 do their own hit test in client coordinates
    // and count as outside without a live windowed control; other callers use the screen rectangle
    // stored at the start.
    if (auto* c2 = dynamic_cast<IcxMouseTrackingCaller2*>(caller))
        inside = win && win->HandleAllocated() && c2->PtInCaller(control->ScreenToClient(cursor));
    else
        inside = PtInRect(t->Bounds, cursor);
    if (inside) return;
    // CM_MOUSELEAVE goes to the control only when the cursor has also left its whole client rect,
    // so leaving a sub-area inside the control does not fire the control-level leave.
    if (win && win->HandleAllocated() && !PtInRect(control->ClientRect(), control->ScreenToClient(cursor)))
        control->Perform(CM_MOUSELEAVE, 0, LPARAM(control));
    // If the caller ends its own tracking inside MouseLeave, the following EndMouseTracking finds
    // no entry and returns.
    caller->MouseLeave();
    cxControls::EndMouseTracking(caller);
}

struct THourglass {
    // Nesting depth of ShowHourglassCursor calls; Saved is the cursor that was current when the
    // depth went from 0 to 1.
    int Count = 0;
    TCursor Saved = crDefault;
};
THourglass& Hourglass()
{
    static THourglass h;
    return h;
}

}  // namespace

// ---- TcxControlScrollBar and TcxSizeGrip ------------------------------------------------------------

TcxControlScrollBar::TcxControlScrollBar(TComponent* AOwner) : TcxScrollBar(AOwner)
{
    SetColor(clBtnFace);
    TControlStyle style = ControlStyle();
    style.Exclude(csFramed);
    // csNoDesignVisible keeps the bar hidden at design time; it starts hidden and out of the tab
    // order until ApplyData decides.
    style.Include(csNoDesignVisible);
    SetControlStyle(style);
    SetTabStop(false);
    SetVisible(false);
}

// Copies the values computed into Data onto the real bar. Range and steps are copied only for a
// visible bar, so a hidden bar keeps its previous range.
void TcxControlScrollBar::ApplyData()
{
    if (Data.Visible) {
        SetScrollParams(Data.Min, Data.Max, Data.Position, Data.PageSize, true);
        SetSmallChange(Data.SmallChange);
        SetLargeChange(Data.LargeChange);
    }
    SetEnabled(Data.Enabled);
    SetVisible(Data.Visible);
}

void TcxControlScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A left press on a bar moves focus to the parent first: a TcxControl parent decides through
    // CanFocusOnChildClick, any other parent is focused if it can take focus; the bar's own
    // handling runs after that.
    if (Button == mbLeft) {
        if (auto* c = DynamicCast<TcxControl>(Parent())) {
            if (c->CanFocusOnChildClick()) c->SetFocus();
        } else if (Parent() && Parent()->CanFocus()) {
            Parent()->SetFocus();
        }
    }
    TcxScrollBar::MouseDown(Button, Shift, X, Y);
}

TcxSizeGrip::TcxSizeGrip(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    TControlStyle style = ControlStyle();
    style.Include(csNoDesignVisible);
    SetControlStyle(style);
    SetVisible(false);
}

// Plain fill in the control colour; nothing else is drawn in the grip.
void TcxSizeGrip::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ---- TcxControlChildComponent -------------------------------------------------------------------------

TcxControlChildComponent* TcxControlChildComponent::CreateForControl(TClass AClass, TcxControl* AControl,
                                                                     bool AAssignOwner)
{
    // A null class or one outside the TcxControlChildComponent hierarchy raises EConvertError
    // before anything is constructed.
    if (!AClass || !AClass->InheritsFrom(TcxControlChildComponent::StaticClass()))
        throw EConvertError("无效的子组件类");
    // The control's owner owns the new component only when AAssignOwner is set and a control is
    // given; otherwise it is made without an owner.
    auto* c = static_cast<TcxControlChildComponent*>(AClass->Create(AAssignOwner && AControl ? AControl->Owner() : nullptr));
    c->SetControl(AControl);
    return c;
}

TcxControlChildComponent::~TcxControlChildComponent()
{
    // Hands itself to the control's RemoveChildComponent, which calls SetControl(nullptr) on it.
    if (FControl) FControl->RemoveChildComponent(this);
}

TComponent* TcxControlChildComponent::GetParentComponent() const { return FControl; }

void TcxControlChildComponent::SetParentComponent(TComponent* Value)
{
    // Values that are not a TcxControl, null included, are ignored and the current control stays.
    if (auto* c = DynamicCast<TcxControl>(Value)) c->AddChildComponent(this);
}

// ---- TcxDragAndDropObject ------------------------------------------------------------------------------

TcxDragAndDropObject::TcxDragAndDropObject(TcxControl* AControl) : FControl(AControl) {}

TcxDragAndDropObject* TcxDragAndDropObject::CreateFor(TClass AClass, TcxControl* AControl)
{
    // An unknown or unrelated class falls back to the base class instead of throwing, unlike
    // CreateForControl.
    if (!AClass || !AClass->InheritsFrom(TcxDragAndDropObject::StaticClass()))
        AClass = TcxDragAndDropObject::StaticClass();
    auto* o = static_cast<TcxDragAndDropObject*>(AClass->Create(nullptr));
    o->SetControl(AControl);
    return o;
}

void TcxDragAndDropObject::SetRepaintNeeded(bool Value)
{
    // RepaintNeededChanged fires only on a real change of the flag.
    if (FRepaintNeeded == Value) return;
    FRepaintNeeded = Value;
    RepaintNeededChanged();
}

void TcxDragAndDropObject::DragAndDrop(const TPoint& P, bool& Accepted)
{
    // Each step clears the repaint request first and then sets the screen cursor from Accepted;
    // this base never changes Accepted itself.
    SetRepaintNeeded(false);
    if (Screen) Screen->SetCursor(GetDragAndDropCursor(Accepted));
}

void TcxDragAndDropObject::DoBegin()
{
    // Both positions start at the cursor's client position so PrevMousePos holds a real point on
    // the first Move; without a control they are the origin.
    CurMousePos = PrevMousePos = FControl ? FControl->ScreenToClient(cxControls::GetMouseCursorPos()) : TPoint{};
    BeginDragAndDrop();
}

void TcxDragAndDropObject::Move(const TPoint& P, bool& Accepted)
{
    // The old current position becomes the previous one before it is overwritten, so DragAndDrop
    // can read the step from PrevMousePos to CurMousePos.
    PrevMousePos = CurMousePos;
    CurMousePos = P;
    DragAndDrop(P, Accepted);
}

void TcxDragAndDropObject::Finish(bool Accepted)
{
    // Descendants get BeforeEndDragAndDrop ahead of EndDragAndDrop with the same Accepted.
    BeforeEndDragAndDrop(Accepted);
    EndDragAndDrop(Accepted);
}

void TcxDragControlObject::Finished(TObject* Target, int X, int Y, bool Accepted)
{
    TDragControlObject::Finished(Target, X, Y, Accepted);
    // The object frees itself at the end of its drag; the global is cleared first when it refers
    // to this object so it does not point at freed memory.
    if (GCurrentDragObject == this) GCurrentDragObject = nullptr;
    delete this;
}

TCursor TcxDragControlObject::GetDragCursor(bool Accepted, int X, int Y)
{
    // Holding Ctrl over an accepting target shows the copy cursor; otherwise the framework picks
    // the cursor.
    if (Accepted && cxControls::IsCtrlPressed()) return crcxDragCopy;
    return TDragControlObject::GetDragCursor(Accepted, X, Y);
}

// ---- TcxControl: life ---------------------------------------------------------------------------------

TcxControl::TcxControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    // The wrapper draws through the framework canvas of the control; Canvas() hands it out only
    // while a handle exists.
    FCanvas = std::make_unique<TcxCanvas>(TCustomControl::Canvas());
    // Kept so MouseMove can show a cursor per position without losing the control's own cursor.
    FDefaultCursor = Cursor();
    FLookAndFeel = std::make_unique<TcxLookAndFeel>(this);
    FLookAndFeel->AfterConstruction();
    FLookAndFeel->OnChanged = [this](TcxLookAndFeel* s, TcxLookAndFeelValues v) {
        // Bars follow their own (slaved) look-and-feel; the control repaints.
        LookAndFeelChanged(s, v);
        Invalidate();
    };
    // FScrollBars is set before HasScrollBars is asked; when it reports none, no bars, no grip and
    // no settings registration are made, and the bar code below checks HasScrollBars before
    // touching them.
    FScrollBars = ssBoth;
    if (HasScrollBars()) {
        auto makeBar = [this](TScrollBarKind kind) {
            // Each bar is owned by this control, takes the control's look-and-feel as master, and
            // routes its scrolling through ScrollBarScroll to Scroll.
            auto* bar = new TcxControlScrollBar(this);
            bar->SetKind(kind);
            bar->LookAndFeel()->SetMasterLookAndFeel(FLookAndFeel.get());
            bar->OnScroll = [this](TObject* s, TScrollCode code, int& pos) { ScrollBarScroll(s, code, pos); };
            return bar;
        };
        FHScrollBar = makeBar(sbHorizontal);
        FVScrollBar = makeBar(sbVertical);
        // Only the vertical bar gets an initial size from the system metric;
        // DXMScrollBarSizeChanged later sets both.
        FVScrollBar->SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), 100);
        FSizeGrip = new TcxSizeGrip(this);
        // Registers for system scroll-bar size changes; the destructor unregisters under the same
        // HasScrollBars test.
        Settings().Add(this);
    }
    // The tab stop follows MayFocus as it answers at construction.
    SetTabStop(MayFocus());
    // FLastParentBackground matches the value set next, so the WM_PAINT check in WndProc reports
    // only later changes.
    FLastParentBackground = true;
    SetParentBackground(true);
}

void TcxControl::AfterConstruction()
{
    TCustomControl::AfterConstruction();
    // Asked here rather than in the constructor, where a descendant's answer
    // is not yet heard.
    if (HasDragImages()) {
        TControlStyle st = ControlStyle();
        st.Include(csDisplayDragImage);
        SetControlStyle(st);
    }
}

void TcxControl::BeforeDestruction()
{
    // Destroying is skipped when the component state already carries csDestroying.
    if (!ComponentState().Contains(csDestroying)) Destroying();
    TCustomControl::BeforeDestruction();
}

TcxControl::~TcxControl()
{
    // Any internal drag is cancelled before the parts it may use are freed.
    FinishDragAndDrop(false);
    if (HasScrollBars()) Settings().Remove(this);
    // The bars and the grip are owned components; freeing them here keeps
    // their scroll events from reaching a half-destroyed control.
    delete FSizeGrip;
    FSizeGrip = nullptr;
    delete FVScrollBar;
    FVScrollBar = nullptr;
    delete FHScrollBar;
    FHScrollBar = nullptr;
    FFontListeners.clear();
    FScreenCanvas.reset();
    FLookAndFeel.reset();
    // Every stack variable registered through AddDestroyGuard is set to null, telling the code
    // that registered it, still further up the stack, that the control is gone and its members
    // must not be touched.
    for (auto it = FDestroyGuards.rbegin(); it != FDestroyGuards.rend(); ++it) **it = nullptr;
    FDestroyGuards.clear();
}

TcxCanvas* TcxControl::Canvas()
{
    // With a handle the handle-bound canvas is used and any screen canvas is freed, so a pointer
    // obtained before the handle existed is freed by the next call after it; without a handle
    // drawing goes to a screen canvas.
    if (HandleAllocated()) {
        FScreenCanvas.reset();
        return FCanvas.get();
    }
    if (!FScreenCanvas) FScreenCanvas = std::make_unique<TcxScreenCanvas>();
    return FScreenCanvas.get();
}

void TcxControl::SetBorderStyle(TcxControlBorderStyle Value)
{
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // A border change alters GetClientBounds, so layout is redone before the repaint.
    BoundsChanged();
    Invalidate();
}

void TcxControl::SetScrollBars(TScrollStyle Value)
{
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    BoundsChanged();
}

void TcxControl::SetPopupMenu(TComponent* Value)
{
    // Anything that cxControls::IsPopupMenu rejects is stored as null.
    if (!cxControls::IsPopupMenu(Value)) Value = nullptr;
    // Free notification moves from the old menu to the new one, so Notification clears FPopupMenu
    // when the menu is destroyed.
    if (TComponent* old = FPopupMenu.Get()) old->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TcxControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu.Get()) FPopupMenu = nullptr;
}

void TcxControl::SetMouseCaptureObject(TObject* Value)
{
    if (FMouseCaptureObject == Value) return;
    // The old object is told DoCancelMode after the field already holds the new value, so its
    // handler sees the change in place; mouse capture is on exactly while some object is set.
    TObject* old = FMouseCaptureObject;
    FMouseCaptureObject = Value;
    if (auto* o = dynamic_cast<IcxMouseCaptureObject*>(old)) o->DoCancelMode();
    SetMouseCapture(Value != nullptr);
}

// Guards are stack addresses pushed in call order; the destructor nulls every one of them.
void TcxControl::AddDestroyGuard(TcxControl** ARef) { FDestroyGuards.push_back(ARef); }

void TcxControl::RemoveDestroyGuard(TcxControl** ARef)
{
    // Searching from the end removes the most recent registration of that address, matching nested
    // calls that unwind in reverse order; std::next(it).base() gives the forward iterator of the
    // same element.
    auto it = std::find(FDestroyGuards.rbegin(), FDestroyGuards.rend(), ARef);
    if (it != FDestroyGuards.rend()) FDestroyGuards.erase(std::next(it).base());
}

void TcxControl::AddFontListener(IcxFontListener* AListener)
{
    // Null and duplicate listeners are ignored.
    if (AListener && std::find(FFontListeners.begin(), FFontListeners.end(), AListener) == FFontListeners.end())
        FFontListeners.push_back(AListener);
}

void TcxControl::RemoveFontListener(IcxFontListener* AListener)
{
    FFontListeners.erase(std::remove(FFontListeners.begin(), FFontListeners.end(), AListener), FFontListeners.end());
}

void TcxControl::InvalidateRect(const TRect& R, bool AErase)
{
    // Nothing happens without a handle, since there is no window to invalidate.
    if (HandleAllocated()) ::InvalidateRect(Handle(), &R, AErase);
}

bool TcxControl::IsWithinDragThreshold(int X, int Y) const
{
    // FMouseDownPos is the client point recorded in MouseDown.
    return cxControls::IsWithinDragThreshold(FMouseDownPos, X, Y);
}

void TcxControl::AddChildComponent(TcxControlChildComponent* AComponent) { AComponent->SetControl(this); }
void TcxControl::RemoveChildComponent(TcxControlChildComponent* AComponent) { AComponent->SetControl(nullptr); }

// ---- geometry and scroll bars ---------------------------------------------------------------------------

int TcxControl::GetBorderWidth() const
{
    // Zero for cxcbsNone; otherwise the painter's frame width, so the result also changes with the
    // look-and-feel.
    return FBorderStyle == cxcbsNone ? 0 : LookAndFeelPainter()->FrameWidth();
}

TRect TcxControl::GetBounds() const
{
    // A non-empty ExplicitBounds overrides the real size; next comes the client rect when a handle
    // exists, else 0,0,Width,Height.
    if (!IsEmptyRect(ExplicitBounds)) return ExplicitBounds;
    if (const_cast<TcxControl*>(this)->HandleAllocated()) return ClientRect();
    return {0, 0, Width(), Height()};
}

TRect TcxControl::GetClientBounds() const
{
    TRect r = GetBounds();
    const int b = GetBorderWidth();
    // Example: bounds 0,0,200,100, border 1 and both bars 17 pixels give a client area of
    // 1,1,182,82.
    InflateRect(r, -b, -b);
    if (IsHScrollBarVisible()) r.Bottom -= FHScrollBar->Height();
    if (IsVScrollBarVisible()) r.Right -= FVScrollBar->Width();
    return r;
}

TRect TcxControl::GetHScrollBarBounds() const
{
    TRect r = GetClientBounds();
    // The horizontal bar sits right under the client area and spans only its width: 1,82,182,99 in
    // the GetClientBounds example.
    r.Top = r.Bottom;
    r.Bottom = r.Top + FHScrollBar->Height();
    return r;
}

TRect TcxControl::GetVScrollBarBounds() const
{
    TRect r = GetClientBounds();
    // The vertical bar sits right of the client area: 182,1,199,82 in the same example.
    r.Left = r.Right;
    r.Right = r.Left + FVScrollBar->Width();
    return r;
}

TRect TcxControl::GetSizeGripBounds() const
{
    const TRect v = GetVScrollBarBounds(), h = GetHScrollBarBounds();
    // The grip fills the corner where the two bar rectangles meet: 182,82,199,99 in that example.
    return {v.Left, h.Top, v.Right, h.Bottom};
}

bool TcxControl::IsHScrollBarVisible() const
{
    if (!HasScrollBars() || !FHScrollBar) return false;
    // While UpdateScrollBars computes, the pending Data is read so InitScrollBarsParameters sees
    // the layout being tried rather than the one on screen.
    return FComputingScrollBars ? FHScrollBar->Data.Visible : FHScrollBar->Visible();
}

bool TcxControl::IsVScrollBarVisible() const
{
    if (!HasScrollBars() || !FVScrollBar) return false;
    return FComputingScrollBars ? FVScrollBar->Data.Visible : FVScrollBar->Visible();
}

TcxMouseWheelScrollingKind TcxControl::GetMouseWheelScrollingKind() const
{
    // Vertical whenever the vertical bar shows, else none; DoMouseWheel scrolls sideways for any
    // other kind a descendant returns.
    return IsVScrollBarVisible() ? mwskVertical : mwskNone;
}

bool TcxControl::IsInternalControl(TControl* AControl) const
{
    return AControl && (AControl == FHScrollBar || AControl == FVScrollBar || AControl == FSizeGrip);
}

void TcxControl::InitScrollBars()
{
    // Bars and grip are parented once the window exists; CreateWnd calls this.
    if (!HasScrollBars()) return;
    FHScrollBar->SetParent(this);
    FVScrollBar->SetParent(this);
    FSizeGrip->SetParent(this);
}

void TcxControl::SetInternalControlsBounds()
{
    if (!HasScrollBars()) return;
    // Only visible parts are placed; hidden ones keep their old bounds until shown.
    if (FHScrollBar->Visible()) FHScrollBar->SetBoundsRect(GetHScrollBarBounds());
    if (FVScrollBar->Visible()) FVScrollBar->SetBoundsRect(GetVScrollBarBounds());
    if (FSizeGrip->Visible()) FSizeGrip->SetBoundsRect(GetSizeGripBounds());
}

void TcxControl::SetScrollBarInfo(TScrollBarKind AKind, int AMin, int AMax, int AStep, int APage, int APos,
                                  bool AShowAllowed, bool AHideAllowed)
{
    if (!HasScrollBars()) return;
    TcxScrollBarData& d = (AKind == sbHorizontal ? FHScrollBar : FVScrollBar)->Data;
    // A bar that the ScrollBars property excludes can never show, whatever the caller allows.
    const bool styleAllows = AKind == sbHorizontal ? (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
                                                   : (FScrollBars == ssVertical || FScrollBars == ssBoth);
    d.ShowAllowed = AShowAllowed && styleAllows;
    d.HideAllowed = AHideAllowed;
    if (!d.ShowAllowed) {
        d.Visible = false;
    } else if (AMin <= AMax && int64_t(APage) < int64_t(AMax) - AMin + 1 && APos >= AMin) {
        d.PageSize = APage;
        d.Min = AMin;
        d.Max = AMax;
        d.SmallChange = TScrollBarInc(AStep);
        d.LargeChange = TScrollBarInc(APage);
        d.Position = APos;
        d.Enabled = true;
        d.Visible = true;
    } else if (AHideAllowed) {
        d.Visible = false;
    } else {
        d.Enabled = false;
        d.Visible = true;
    }
}

void TcxControl::UpdateScrollBars()
{
    if (!HasScrollBars()) return;
    // Only the outermost call records what was on screen when the update began; nested calls
    // compare against that.
    if (!FUpdatingScrollBars) {
        FSavedHScrollBarVisible = FHScrollBar->Visible();
        FSavedVScrollBarVisible = FVScrollBar->Visible();
    }
    const bool nested = FUpdatingScrollBars;
    FUpdatingScrollBars = true;
    // Restores the nesting flag on every exit, exceptions included, and the outermost exit also
    // unlocks the bars.
    struct TRestore {
        TcxControl* C;
        bool Nested;
        ~TRestore()
        {
            if (!Nested) C->FScrollBarsLocked = false;
            C->FUpdatingScrollBars = Nested;
        }
    } restore{this, nested};

    const bool oldH = FHScrollBar->Visible(), oldV = FVScrollBar->Visible();
    // Once a nested call has locked the bars, further calls skip the recalculation until the
    // outermost call ends.
    if (!FScrollBarsLocked) {
        // A call that arrives while the computation runs, for example from
        // InitScrollBarsParameters, goes straight to the lock test.
        if (!FComputingScrollBars) {
            FComputingScrollBars = true;
            struct TClear {
                bool& Flag;
                ~TClear() { Flag = false; }
            } clear{FComputingScrollBars};
            // Each computation starts from both bars hidden.
            FHScrollBar->Data.Visible = false;
            FVScrollBar->Data.Visible = false;
            // Each bar's need depends on the other's space: repeat until settled.
            for (int guard = 0; guard < 16; ++guard) {
                const bool h = IsHScrollBarVisible(), v = IsVScrollBarVisible();
                InitScrollBarsParameters();
                if (h == IsHScrollBarVisible() && v == IsVScrollBarVisible()) break;
            }
            // Both-bars correction: each bar is needed only because of the other.
            const TcxScrollBarData& hd = FHScrollBar->Data;
            const TcxScrollBarData& vd = FVScrollBar->Data;
            if (hd.Visible && hd.Enabled && hd.HideAllowed && vd.Visible && vd.Enabled && vd.HideAllowed) {
                // fits asks whether the range fits in a page widened by the other bar's thickness.
                // Example: range 0..219, page 200, other bar 17: 217 < 220, no fit; with page 203
                // it is 220 >= 220, a fit.
                auto fits = [](const TcxScrollBarData& d, int other) {
                    return int64_t(other) + d.PageSize >= int64_t(d.Max) - d.Min + 1;
                };
                // Only bars for which IsPixelScrollBar holds are considered, because the page is
                // widened by a pixel thickness.
                const bool hFits = IsPixelScrollBar(sbHorizontal) && fits(hd, FVScrollBar->Width());
                const bool vFits = IsPixelScrollBar(sbVertical) && fits(vd, FHScrollBar->Height());
                if (hFits && vFits) {
                    // Copies are taken because SetScrollBarInfo rewrites the very Data that hd and
                    // vd refer to.
                    const TcxScrollBarData h = hd, v = vd;
                    // Each page grows by the other bar's thickness; with both ranges now covered,
                    // SetScrollBarInfo hides both bars, since hiding is allowed.
                    SetScrollBarInfo(sbHorizontal, h.Min, h.Max, h.SmallChange, h.PageSize + FVScrollBar->Width(),
                                     h.Position, h.ShowAllowed, h.HideAllowed);
                    SetScrollBarInfo(sbVertical, v.Min, v.Max, v.SmallChange, v.PageSize + FHScrollBar->Height(),
                                     v.Position, v.ShowAllowed, v.HideAllowed);
                }
            }
        }
        // Locks only in a nested call whose result equals what was shown when the outer call
        // began, that is, a round trip.
        FScrollBarsLocked = nested && FHScrollBar->Data.Visible == FSavedHScrollBarVisible &&
                            FVScrollBar->Data.Visible == FSavedVScrollBarVisible;
        if (FScrollBarsLocked) {
            // The nested update would restore where the outer one began:
            // keep the bars, greyed, instead of swinging back and forth.
            if (FHScrollBar->Visible() != FSavedHScrollBarVisible) {
                FHScrollBar->SetEnabled(false);
                FHScrollBar->SetVisible(true);
            }
            if (FVScrollBar->Visible() != FSavedVScrollBarVisible) {
                FVScrollBar->SetEnabled(false);
                FVScrollBar->SetVisible(true);
            }
        } else {
            // Otherwise the computed Data is pushed onto the real bars.
            FHScrollBar->ApplyData();
            FVScrollBar->ApplyData();
        }
    }
    // A change of visibility alters the client area, so BoundsChanged redoes the layout; otherwise
    // only the grip and the bar positions are refreshed and the parts are raised above other
    // children.
    if (FHScrollBar->Visible() != oldH || FVScrollBar->Visible() != oldV) {
        BoundsChanged();
    } else {
        FSizeGrip->SetVisible(FHScrollBar->Visible() && FVScrollBar->Visible());
        SetInternalControlsBounds();
        FHScrollBar->BringToFront();
        FVScrollBar->BringToFront();
        FSizeGrip->BringToFront();
    }
}

void TcxControl::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)
{
    // OnScroll is attached only to the bars made in the constructor, hence the unchecked cast.
    auto* bar = static_cast<TcxScrollBar*>(Sender);
    Scroll(bar->Kind(), ScrollCode, ScrollPos);
}

void TcxControl::ScrollContent(TcxDirection ADirection)
{
    if (ADirection == dirNone || !HasScrollBars()) return;
    const bool vert = ADirection == dirUp || ADirection == dirDown;
    // Up and left become scLineUp, down and right scLineDown, and the bar's current position is
    // passed; dirNone does nothing.
    const TScrollCode code = ADirection == dirLeft || ADirection == dirUp ? scLineUp : scLineDown;
    int pos = (vert ? FVScrollBar : FHScrollBar)->Position();
    Scroll(vert ? sbVertical : sbHorizontal, code, pos);
}

// ---- focus, mouse, keys ---------------------------------------------------------------------------------

bool TcxControl::CanFocusOnClick() const
{
    // Design time never takes focus on click.
    return !IsDesigning() && MayFocus() && CanFocus();
}

bool TcxControl::CanFocusEx() const
{
    if (!CanFocus()) return false;
    TCustomForm* form = GetParentForm(const_cast<TcxControl*>(this));
    // Also requires the owning form, when there is one, to be focusable, enabled and visible.
    return !form || (form->CanFocus() && form->Enabled() && form->Visible());
}

bool TcxControl::MayDragAt(int X, int Y) const
{
    // dmManual always allows it; otherwise only while the cursor stays inside the threshold square
    // around the press.
    return DragMode() == dmManual || IsWithinDragThreshold(X, Y);
}

TClass TcxControl::GetDragAndDropObjectClass() const
{
    return DragAndDropObjectClass ? DragAndDropObjectClass : TcxDragAndDropObject::StaticClass();
}

void TcxControl::FocusChanged()
{
    if (OnFocusChanged) OnFocusChanged(this);
}

void TcxControl::FontChanged()
{
    // Listeners are called from a copy, so one that removes itself during its callback does not
    // disturb the loop.
    for (IcxFontListener* l : std::vector<IcxFontListener*>(FFontListeners)) l->FontChanged(this, Font());
    Invalidate();
}

void TcxControl::MouseEnter(TControl*)
{
    if (OnMouseEnterEvent) OnMouseEnterEvent(this);
}

void TcxControl::MouseLeave(TControl*)
{
    if (OnMouseLeaveEvent) OnMouseLeaveEvent(this);
}

void TcxControl::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Child windows are clipped out of the control's painting.
    Params.Style |= WS_CLIPCHILDREN;
}

void TcxControl::CreateWnd()
{
    TCustomControl::CreateWnd();
    // The bars and the grip can be parented only now that a window exists.
    InitScrollBars();
}

void TcxControl::Resize()
{
    TCustomControl::Resize();
    // Every size change reruns the layout.
    BoundsChanged();
}

void TcxControl::WndProc(TMessage& Message)
{
    TcxControl* self = this;
    // self serves as the destroy guard for this call: the destructor nulls it if a handler frees
    // the control.
    AddDestroyGuard(&self);
    const UINT msg = Message.Msg;
    TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // Coordinates in LParam are 16-bit signed values, so on controls larger than 32768 pixels the
    // point is read from the cursor instead.
    if (Width() > 32768 || Height() > 32768) p = ScreenToClient(cxControls::GetMouseCursorPos());
    // TAfter performs the after-message steps in its destructor, so they also follow the early
    // returns below; it does nothing if the control was destroyed.
    struct TAfter {
        TcxControl*& Self;
        UINT Msg;
        TPoint P;
        ~TAfter()
        {
            if (!Self) return;
            Self->RemoveDestroyGuard(&Self);
            switch (Msg) {
            case WM_SETFOCUS:
            case WM_KILLFOCUS: Self->FocusChanged(); break;
            case WM_PAINT:
                // ParentBackground gets no change message here, so each WM_PAINT compares it with
                // the last value seen.
                if (Self->ParentBackground() != Self->FLastParentBackground) {
                    Self->FLastParentBackground = Self->ParentBackground();
                    Self->ParentBackgroundChanged();
                }
                break;
            // AfterMouseDown runs after the framework has handled the press, MouseDown included.
            case WM_LBUTTONDOWN: Self->AfterMouseDown(mbLeft, P.X, P.Y); break;
            case WM_RBUTTONDOWN: Self->AfterMouseDown(mbRight, P.X, P.Y); break;
            case WM_MBUTTONDOWN: Self->AfterMouseDown(mbMiddle, P.X, P.Y); break;
            default: break;
            }
        }
    } after{self, msg, p};
    // Taken for a left press or double-click when no framework drag is running and either a
    // design-time hit test accepts it or automatic drag is on at run time.
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && !DragObject() &&
        ((IsDesigning() && GetDesignHitTest(p.X, p.Y, TShiftState{ssLeft})) ||
         (!IsDesigning() && DragMode() == dmAutomatic))) {
        // Handled here directly, so the framework does not start its own drag
        // before the control had its say.
        TControlState st = ControlState();
        // csLButtonDown is set around the dispatch and cleared afterwards only if the control
        // survived it.
        st.Include(csLButtonDown);
        SetControlState(st);
        Dispatch(Message);
        if (self) {
            st = ControlState();
            st.Exclude(csLButtonDown);
            SetControlState(st);
        }
        return;
    }
    if (msg == WM_PAINT) {
        // The drag image is taken down while the control paints under it.
        struct TImageHidden {
            TDragObject* Object;
            explicit TImageHidden(TDragObject* o) : Object(o) { if (Object) Object->HideDragImage(); }
            // The image is shown again only if the same drag is still running after painting.
            ~TImageHidden() { if (Object && Object == cxControls::GetDragObject()) Object->ShowDragImage(); }
        } hidden(cxControls::GetDragObject());
        TCustomControl::WndProc(Message);
        return;
    }
    TCustomControl::WndProc(Message);
}

void TcxControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Recorded before anything else, so the drag threshold is measured from this point.
    FMouseDownPos = {X, Y};
    TcxControl* self = this;
    AddDestroyGuard(&self);
    struct TGuard {
        TcxControl*& Self;
        ~TGuard() { if (Self) Self->RemoveDestroyGuard(&Self); }
    } guard{self};
    // A double-click press does not refocus.
    if (CanFocusOnClick() && !Shift.Contains(ssDouble)) {
        SetFocus();
        // SetFocus can run handlers that free the control.
        if (!self) return;
        // If focus did not arrive and the control cannot work unfocused, the press is dropped and
        // capture released.
        if (!IsFocused() && !CanProcessMouseDownUnfocused()) {
            SetMouseCapture(false);
            return;
        }
    }
    // The internal drag and drop starts with a plain left press the control accepts.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && StartDragAndDrop({X, Y})) {
        // Immediate-start objects begin at once; others wait in ddsStarting until MouseMove leaves
        // the threshold square.
        if (DragAndDropObject()->GetImmediateStart())
            BeginDragAndDrop();
        else
            SetDragAndDropState(ddsStarting);
    } else {
        // Any other press cancels an internal drag that may be pending.
        FinishDragAndDrop(false);
    }
    // BeforeMouseDown and the inherited handler run only while the control still exists.
    if (!self) return;
    BeforeMouseDown(Button, Shift, X, Y);
    if (!self) return;
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TcxControl::MouseMove(TShiftState Shift, int X, int Y)
{
    // FDefaultCursor is saved and put back around SetCursor, so the cursor chosen for this
    // position does not replace the remembered default.
    const TCursor keep = FDefaultCursor;
    SetCursor(GetCurrentCursor(X, Y));
    FDefaultCursor = keep;
    TcxControl* self = this;
    AddDestroyGuard(&self);
    TCustomControl::MouseMove(Shift, X, Y);
    if (!self) return;
    RemoveDestroyGuard(&self);
    // A pending drag starts once the cursor leaves the threshold square, and the same move is then
    // reported as the first drag step.
    if (FDragAndDropState == ddsStarting && !IsWithinDragThreshold(X, Y)) BeginDragAndDrop();
    if (FDragAndDropState == ddsInProcess) {
        // accepted starts false and its result is not used here.
        bool accepted = false;
        DragAndDrop({X, Y}, accepted);
    }
}

void TcxControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A release ends an internal drag as accepted and drops any capture object before the
    // framework handling runs.
    FinishMouseOperations();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TcxControl::FinishMouseOperations()
{
    FinishDragAndDrop(true);
    SetMouseCaptureObject(nullptr);
}

void TcxControl::KeyDown(WORD& Key, TShiftState Shift)
{
    // Escape cancels an internal drag as not accepted, then key handling goes on.
    if (Key == VK_ESCAPE) FinishDragAndDrop(false);
    TCustomControl::KeyDown(Key, Shift);
}

bool TcxControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // Framework handlers get the first chance at the wheel.
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    const TcxMouseWheelScrollingKind kind = GetMouseWheelScrollingKind();
    if (kind == mwskNone) return false;
    TcxDirection dir;
    // A positive delta, the wheel turned away from the user, scrolls up or left.
    if (kind == mwskVertical)
        dir = WheelDelta >= 0 ? dirUp : dirDown;
    else
        dir = WheelDelta >= 0 ? dirLeft : dirRight;
    TcxControl* self = this;
    AddDestroyGuard(&self);
    // One line per configured wheel line, so 3 lines means three ScrollContent calls; the loop
    // stops if a scroll frees the control.
    for (int i = 0, n = Mouse->WheelScrollLines(); i < n && self; ++i) ScrollContent(dir);
    if (self) RemoveDestroyGuard(&self);
    return true;
}

void TcxControl::DoContextPopup(TPoint MousePos, bool& Handled)
{
    TCustomControl::DoContextPopup(MousePos, Handled);
    if (Handled) return;
    TPoint p = MousePos;
    // (-1,-1) marks a menu asked for from the keyboard; it opens at the client origin.
    if (p.X == -1 && p.Y == -1) p = {0, 0};
    const TPoint s = ClientToScreen(p);
    Handled = DoShowPopupMenu(PopupMenu(), s.X, s.Y);
}

bool TcxControl::DoShowPopupMenu(TComponent* AMenu, int X, int Y)
{
    return cxControls::ShowPopupMenu(this, AMenu, X, Y);
}

void TcxControl::WMContextMenu(TMessage& Message)
{
    // A message already answered with a non-zero Result is left alone.
    if (Message.Result != 0) return;
    // Design time gets the inherited handling without the client-area test.
    if (IsDesigning()) {
        inherited::Dispatch(Message);
        return;
    }
    TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    if (!(p.X == -1 && p.Y == -1)) {
        p = ScreenToClient(p);
        // The content area: a click on a scroll bar or the border is not the
        // control's own.
        if (!PtInRect(GetClientBounds(), p)) {
            DefaultHandler(Message);
            return;
        }
    }
    // The popup result becomes Result; a request left unhandled goes on to the inherited handler.
    bool handled = false;
    DoContextPopup(p, handled);
    Message.Result = handled ? 1 : 0;
    if (!handled) inherited::Dispatch(Message);
}

TDragObject* cxControls::GetDragObject()
{
    // Only the drag still running counts; one that ended elsewhere is forgotten.
    if (GCurrentDragObject && GCurrentDragObject != DragObject()) GCurrentDragObject = nullptr;
    return GCurrentDragObject;
}

void TcxControl::AfterMouseDown(TMouseButton AButton, int X, int Y)
{
    // The framework's pending drag waits for the mouse to leave the dead
    // zone (a release or Esc first means no drag), then starts at once.
    if (DragMode() == dmAutomatic && (!IsDesigning() || AllowAutoDragAndDropAtDesignTime(X, Y, {})) &&
        CanDrag(X, Y))
        BeginDrag(false, Mouse->DragThreshold());
    // A middle press enters pan scrolling, which runs its own message loop and returns only when
    // panning ends.
    if (AButton == mbMiddle) DoPanScrolling();
}

TClass TcxControl::GetDragObjectClass() const { return TcxDragControlObject::StaticClass(); }

void TcxControl::DoStartDrag(TDragObject*& ADragObject)
{
    // A control made without the class factory has not had AfterConstruction.
    if (HasDragImages() && !ControlStyle().Contains(csDisplayDragImage)) {
        TControlStyle st = ControlStyle();
        st.Include(csDisplayDragImage);
        SetControlStyle(st);
    }
    TCustomControl::DoStartDrag(ADragObject);
    // made records whether this method created the object, so only such an object is deleted when
    // StartDrag refuses.
    bool made = false;
    if (!ADragObject) {
        TClass cls = GetDragObjectClass();
        // The default class is made directly with this control; any other class must derive from
        // TDragObject and is made through its class factory.
        if (cls == TcxDragControlObject::StaticClass())
            ADragObject = new TcxDragControlObject(this);
        else if (cls && cls->InheritsFrom(TDragObject::StaticClass()))
            ADragObject = static_cast<TDragObject*>(cls->Create(nullptr));
        made = ADragObject != nullptr;
    }
    if (!StartDrag(ADragObject)) {
        if (made) delete ADragObject;
        ADragObject = nullptr;
        // The drag is cancelled once the window system has finished starting it.
        TWeakRef<TcxControl> me(this);
        // The id sits in a shared_ptr so the callback, built before Timers::Start returns, can
        // read the id assigned afterwards and stop its own timer on the first tick; the weak
        // reference skips EndDrag if the control is gone.
        auto id = std::make_shared<uintptr_t>(0);
        *id = Timers::Start(1, [me, id] {
            Timers::Stop(*id);
            if (TcxControl* c = me.Get()) c->EndDrag(false);
        });
    }
}

void TcxControl::DoEndDrag(TObject* Target, int X, int Y)
{
    // The list goes even when an end-drag handler raises.
    struct TFree {
        std::unique_ptr<TcxDragImageList>& List;
        ~TFree() { List.reset(); }
    } free{FDragImages};
    TCustomControl::DoEndDrag(Target, X, Y);
}

TClass TcxControl::GetDragImagesClass() const { return TcxDragImageList::StaticClass(); }

TDragImageList* TcxControl::GetDragImages()
{
    // Controls without drag images return null.
    if (!HasDragImages()) return nullptr;
    if (!FDragImages) {
        TClass cls = GetDragImagesClass();
        TcxDragImageList* list = nullptr;
        // A null class or one outside the TcxDragImageList hierarchy falls back to the base list.
        if (cls && cls->InheritsFrom(TcxDragImageList::StaticClass()))
            list = static_cast<TcxDragImageList*>(cls->Create(nullptr));
        if (!list) list = new TcxDragImageList();
        FDragImages.reset(list);
        // Filled once when made; DoEndDrag frees the list, so the next drag builds a fresh one.
        InitDragImages(list);
    }
    return FDragImages.get();
}

void TcxControl::InitDragImages(TcxDragImageList* ADragImages)
{
    // DrawDragImage paints into a bitmap of the list's size, which is added with its transparent
    // colour as the mask.
    const TPoint size = GetDragImagesSize();
    ADragImages->SetSize(size.X, size.Y);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(ADragImages->Width(), ADragImages->Height());
    {
        // The scope ends the TcxCanvas before FinishDrawing.
        TcxCanvas canvas(bitmap->Canvas());
        DrawDragImage(&canvas, Rect(0, 0, ADragImages->Width(), ADragImages->Height()));
    }
    bitmap->FinishDrawing();
    ADragImages->AddMasked(bitmap.get(), bitmap->TransparentColor());
}

void TcxControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // The framework hands the dragged control rather than its drag object;
    // the object is the drag running from that control.
    auto* d = DynamicCast<TDragObject>(Source);
    if (!d)
        if (TDragObject* running = DragObject(); running && running->Control() == Source) d = running;
    // A leave clears the global and any other state records the drag, so GetDragObject reports the
    // drag that is over a TcxControl now.
    if (d) GCurrentDragObject = State == dsDragLeave ? nullptr : d;
    TCustomControl::DragOver(Source, X, Y, State, Accept);
}

// ---- painting and messages -------------------------------------------------------------------------------

void TcxControl::Paint()
{
    if (FBorderStyle == cxcbsDefault) {
        // The default border is drawn around GetBounds; clipping to GetClientBounds then keeps
        // later painting off the frame and the bar area.
        LookAndFeelPainter()->DrawFrame(FCanvas.get(), GetBounds());
        FCanvas->IntersectClipRect(GetClientBounds());
    }
    TCustomControl::Paint();
}

void TcxControl::WMCancelMode(TMessage& Message)
{
    inherited::Dispatch(Message);
    // The inherited cancel runs first, then an internal drag ends as not accepted and other mouse
    // operations are cancelled.
    FinishDragAndDrop(false);
    CancelMouseOperations();
}

void TcxControl::WMEraseBkgnd(TMessage& Message)
{
    // Without a background the erase is reported done (Result 1) and nothing is drawn, leaving all
    // drawing to Paint.
    if (HasBackground())
        inherited::Dispatch(Message);
    else
        Message.Result = 1;
}

void TcxControl::WMGetDlgCode(TMessage& Message)
{
    LRESULT r = 0;
    // Each wanted-key flag maps to one DLGC bit, and the result replaces whatever the default
    // would have returned.
    if (FWantedKeys.Contains(wkAll)) r |= DLGC_WANTALLKEYS;
    if (FWantedKeys.Contains(wkArrows)) r |= DLGC_WANTARROWS;
    if (FWantedKeys.Contains(wkChars)) r |= DLGC_WANTCHARS;
    if (FWantedKeys.Contains(wkTab)) r |= DLGC_WANTTAB;
    Message.Result = r;
}

void TcxControl::WMNCCalcSize(TMessage& Message)
{
    inherited::Dispatch(Message);
    // Posted rather than handled at once, so the size check runs after the frame calculation
    // completes.
    if (HandleAllocated()) PostMessage(Handle(), DXM_SCROLLBARSIZECHANGED, 0, 0);
}

void TcxControl::CMColorChanged(TMessage& Message)
{
    // Color and cursor hooks run before the inherited dispatch; the font, text and visibility
    // hooks below run after it.
    ColorChanged();
    inherited::Dispatch(Message);
}

void TcxControl::CMCursorChanged(TMessage& Message)
{
    CursorChanged();
    inherited::Dispatch(Message);
}

void TcxControl::CMFontChanged(TMessage& Message)
{
    inherited::Dispatch(Message);
    // Font listeners see the font after the inherited handling has applied it.
    FontChanged();
}

void TcxControl::CMMouseEnter(TMessage& Message)
{
    inherited::Dispatch(Message);
    auto* c = reinterpret_cast<TControl*>(Message.LParam);
    // LParam names the control the mouse entered or left; 0 means this control.
    MouseEnter(c ? c : this);
}

void TcxControl::CMMouseLeave(TMessage& Message)
{
    inherited::Dispatch(Message);
    auto* c = reinterpret_cast<TControl*>(Message.LParam);
    MouseLeave(c ? c : this);
}

void TcxControl::CMTextChanged(TMessage& Message)
{
    inherited::Dispatch(Message);
    TextChanged();
}

void TcxControl::CMVisibleChanged(TMessage& Message)
{
    inherited::Dispatch(Message);
    VisibleChanged();
}

void TcxControl::CMDesignHitTest(TMessage& Message)
{
    inherited::Dispatch(Message);
    // Asked only if the inherited handling did not already want the design-time mouse message.
    if (Message.Result == 0)
        Message.Result = GetDesignHitTest(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam),
                                          KeysToShiftState(Message.WParam))
                             ? 1
                             : 0;
}

void TcxControl::DXMScrollBarSizeChanged(TMessage& Message)
{
    if (!HasScrollBars()) return;
    // Both sizes are compared with the system metrics, and BoundsChanged runs only when one of
    // them differs.
    const int h = GetSystemMetrics(SM_CYHSCROLL), w = GetSystemMetrics(SM_CXVSCROLL);
    if (FHScrollBar->Height() != h || FVScrollBar->Width() != w) {
        FHScrollBar->SetHeight(h);
        FVScrollBar->SetWidth(w);
        BoundsChanged();
    }
}

// ---- internal drag and drop -------------------------------------------------------------------------------

TcxDragAndDropObject* TcxControl::DragAndDropObject()
{
    // Made on first use and kept until FinishDragAndDrop resets it, so each drag gets a fresh
    // object.
    if (!FDragAndDropObject)
        FDragAndDropObject.reset(TcxDragAndDropObject::CreateFor(GetDragAndDropObjectClass(), this));
    return FDragAndDropObject.get();
}

void TcxControl::SetDragAndDropState(TcxDragAndDropState Value)
{
    if (FDragAndDropState == Value) return;
    FDragAndDropState = Value;
    // A return to ddsNone outside FinishDragAndDrop also cancels mouse operations.
    if (Value == ddsNone && !FFinishingDragAndDrop) CancelMouseOperations();
}

void TcxControl::BeginDragAndDrop()
{
    // The object records the start point, the mouse is captured, the screen cursor is saved for
    // EndDragAndDrop, and only then does the state change.
    DragAndDropObject()->DoBegin();
    SetMouseCapture(true);
    FSavedScreenCursor = Screen ? Screen->Cursor() : crDefault;
    SetDragAndDropState(ddsInProcess);
}

void TcxControl::DragAndDrop(const TPoint& P, bool& Accepted)
{
    DragAndDropObject()->Move(P, Accepted);
}

void TcxControl::EndDragAndDrop(bool Accepted)
{
    // The state goes to none first; inside FinishDragAndDrop this does not call
    // CancelMouseOperations.
    SetDragAndDropState(ddsNone);
    if (Screen) Screen->SetCursor(FSavedScreenCursor);
    SetMouseCapture(false);
    SetMouseCaptureObject(nullptr);
    // The object is told last, after capture and cursor are restored.
    DragAndDropObject()->Finish(Accepted);
}

void TcxControl::FinishDragAndDrop(bool Accepted)
{
    // A finish reached again from inside itself, for example through the object's end handler,
    // returns at once.
    if (FFinishingDragAndDrop) return;
    FFinishingDragAndDrop = true;
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{FFinishingDragAndDrop};
    // ddsStarting ends without EndDragAndDrop, since nothing was begun.
    if (FDragAndDropState == ddsInProcess)
        EndDragAndDrop(Accepted);
    else
        SetDragAndDropState(ddsNone);
    // The object is freed on every finish, even when no drag was running.
    FDragAndDropObject.reset();
}

// ---- pan scrolling -------------------------------------------------------------------------------------------

void TcxControl::CalcPanDirection(const TPoint& AAnchor, int AAnchorSize, const TPoint& P, bool AHVisible,
                                  bool AVVisible, const TRect& AScreen, TcxDirection& ADirection, int& ASpeed,
                                  bool& AMoved)
{
    // Neutral square of AAnchorSize around the anchor. Example: anchor (500,300), size 32 gives
    // 484..516 by 284..316.
    TRect neutral{AAnchor.X - AAnchorSize / 2, AAnchor.Y - AAnchorSize / 2, AAnchor.X - AAnchorSize / 2 + AAnchorSize,
                  AAnchor.Y - AAnchorSize / 2 + AAnchorSize};
    // An axis without a bar gets a neutral band across the whole screen, so motion along it never
    // pans.
    if (!AHVisible) {
        neutral.Left = AScreen.Left;
        neutral.Right = AScreen.Right;
    }
    if (!AVVisible) {
        neutral.Top = AScreen.Top;
        neutral.Bottom = AScreen.Bottom;
    }
    if (PtInRect(neutral, P)) {
        ADirection = dirNone;
        ASpeed = 0;
        return;
    }
    // moved only latches here; nothing in this method clears it.
    AMoved = true;
    const int dy = std::abs(P.Y - AAnchor.Y), dx = std::abs(P.X - AAnchor.X);
    // Vertical wins ties and is forced when there is no horizontal bar.
    const bool vertical = !AHVisible || (AVVisible && dy >= dx);
    int distance;
    if (vertical) {
        ADirection = P.Y < AAnchor.Y ? dirUp : dirDown;
        distance = dy;
    } else {
        ADirection = P.X < AAnchor.X ? dirLeft : dirRight;
        distance = dx;
    }
    // Speed grows by one every 5 pixels past the neutral edge, capped at 12. Example: size 32,
    // cursor 46 pixels below the anchor: (46 - 16) / 5 + 1 = 7.
    ASpeed = std::min((distance - AAnchorSize / 2) / 5 + 1, 12);
}

TCursor TcxControl::PanCursor(TcxDirection ADirection, bool AHVisible, bool AVVisible)
{
    switch (ADirection) {
    case dirLeft: return crcxLeftScroll;
    case dirRight: return crcxRightScroll;
    case dirUp: return crcxUpScroll;
    case dirDown: return crcxDownScroll;
    // With no direction the cursor shows which axes can be panned.
    default:
        if (AHVisible && AVVisible) return crcxFullScroll;
        return AHVisible ? crcxHorScroll : crcxVerScroll;
    }
}

namespace {
// The anchor picture of pan scrolling: a top-most, non-activating popup
// clipped to an ellipse.
class TcxPanAnchorWindow : public TCustomControl {
public:
    // The picture is borrowed; DoPanScrolling owns it and frees it after the window.
    explicit TcxPanAnchorWindow(TBitmap* APicture) : TCustomControl(nullptr), FPicture(APicture) {}
protected:
    void CreateParams(TCreateParams& Params) override
    {
        TCustomControl::CreateParams(Params);
        Params.Style = WS_POPUP;
        // A popup that stays on top, keeps out of the taskbar and does not take activation.
        Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    }
    void Paint() override
    {
        Canvas()->Draw(0, 0, FPicture);
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->Pen()->SetColor(clWindowText);
        Canvas()->Ellipse(0, 0, Width(), Height());
    }
private:
    TBitmap* FPicture;
};
}  // namespace

void TcxControl::DoPanScrolling()
{
    const bool hv = IsHScrollBarVisible(), vv = IsVScrollBarVisible();
    // Without a visible bar there is nothing to pan.
    if (!hv && !vv) return;
    FIsPanScrolling = true;
    const TPoint anchor = cxControls::GetMouseCursorPos();
    // The bitmap is chosen by the axes that can pan, and its width becomes the neutral size.
    std::unique_ptr<TBitmap> picture =
        cxResources::LoadBitmap(hv && vv ? "CX_FULLSCROLLBITMAP" : hv ? "CX_HORSCROLLBITMAP" : "CX_VERSCROLLBITMAP");
    const int anchorSize = picture->Width();
    std::unique_ptr<TcxPanAnchorWindow> anchorWnd;
    try {
        anchorWnd = std::make_unique<TcxPanAnchorWindow>(picture.get());
        // Owned by this control's window and centred on the press point.
        anchorWnd->SetParentWindow(Handle());
        anchorWnd->SetBounds(anchor.X - anchorSize / 2, anchor.Y - picture->Height() / 2, anchorSize,
                             picture->Height());
        TRegion shape(CreateEllipticRgn(0, 0, anchorSize + 1, picture->Height() + 1));
        anchorWnd->SetWindowRegion(&shape);
        anchorWnd->SetVisible(true);
    } catch (...) {
        anchorWnd.reset();   // the picture is only a help; panning works without it
    }

    TcxDirection direction = dirNone;
    // speed starts at 1 but direction is dirNone, so ticks before the first move reach
    // ScrollContent, which returns on dirNone.
    int speed = 1, ticks = 0;
    bool moved = false, done = false;
    TPoint last = anchor;
    const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    TcxControl* self = this;
    AddDestroyGuard(&self);
    if (Screen) Screen->SetCursor(PanCursor(direction, hv, vv));
    // A scroll happens every 13 - speed ticks of 20 ms: speed 1 every 12 ticks (240 ms), speed 12
    // on every tick.
    const uintptr_t timer = Timers::Start(20, [&] {
        // The lambda holds locals by reference, so the timer is stopped on both exit paths before
        // they go out of scope.
        if (!self || done) return;
        ++ticks;
        if (speed > 0 && ticks % (13 - speed) == 0) ScrollContent(direction);
    });
    SetMouseCapture(true);
    // The loop's own view of the input: mouse messages to this window are
    // taken here while pan mode lasts.
    const int mouseFilter = AddMessageFilter(TMessageFilterKind::Mouse, [&](HWND, TMessage& m) {
        if (done) return false;
        switch (m.Msg) {
        // Only a real move recomputes direction and cursor.
        case WM_MOUSEMOVE: {
            const TPoint p = cxControls::GetMouseCursorPos();
            if (!(p == last)) {
                CalcPanDirection(anchor, anchorSize, p, hv, vv, screen, direction, speed, moved);
                if (Screen) Screen->SetCursor(PanCursor(direction, hv, vv));
                last = p;
            }
            return true;
        }
        case WM_MBUTTONUP:
            // A middle release ends panning only once the mouse has left the neutral zone, so a
            // plain middle click leaves pan mode on until another click.
            if (moved) done = true;
            return true;
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
            done = true;   // ends pan mode and goes no further
            return true;
        default:
            return false;
        }
    });
    const int keyFilter = AddMessageFilter(TMessageFilterKind::GetMessage, [&](HWND, TMessage& m) {
        // Escape ends panning; key messages are never consumed.
        if (!done && (m.Msg == WM_KEYDOWN || m.Msg == WM_KEYUP) && m.WParam == VK_ESCAPE) done = true;
        return false;
    });
    try {
        // Local message loop: runs until done, the control is freed, capture is lost or the
        // application terminates.
        while (!done && self && MouseCapture() && Application && !Application->Terminated())
            Application->HandleMessage();
    } catch (...) {
        // On an exception the same cleanup runs, the anchor window going with its unique_ptr, and
        // the exception is rethrown.
        RemoveMessageFilter(mouseFilter);
        RemoveMessageFilter(keyFilter);
        Timers::Stop(timer);
        if (self) {
            RemoveDestroyGuard(&self);
            if (MouseCapture()) SetMouseCapture(false);
            FIsPanScrolling = false;
        }
        if (Screen) Screen->SetCursor(crDefault);
        throw;
    }
    RemoveMessageFilter(mouseFilter);
    RemoveMessageFilter(keyFilter);
    Timers::Stop(timer);
    anchorWnd.reset();
    if (Screen) Screen->SetCursor(crDefault);
    // If the control was freed during the loop, none of its members are touched.
    if (!self) return;
    RemoveDestroyGuard(&self);
    if (MouseCapture()) SetMouseCapture(false);
    FIsPanScrolling = false;
}

// ---- TcxPopupWindow ---------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxPopupWindow, TForm)

TcxPopupWindow::TcxPopupWindow() : TForm(nullptr)
{
    SetBorderStyle(fbsNone);
    SetDefaultMonitor(dmDesktop);
    SetFormStyle(fsStayOnTop);
    // The wrapper canvas is used by DrawPopupFrame.
    FcxCanvas = std::make_unique<TcxCanvas>(TForm::Canvas());
}

TcxPopupWindow::~TcxPopupWindow() = default;

int TcxPopupWindow::GetFrameStyleWidth(TcxBorder) const
{
    // The side is ignored: Raised3D is two lines on every side, Single and Raised one.
    switch (FFrameStyle) {
    case pfsSingle:
    case pfsRaised: return 1;
    case pfsRaised3D: return 2;
    default: return 0;
    }
}

void TcxPopupWindow::SetFrameStyle(TcxPopupFrameStyle Value)
{
    if (FFrameStyle == Value) return;
    // The children move back to where they stand without a frame;
    // CalculateSize moves them in again.
    const int dx = GetPopupFrameWidth(bLeft), dy = GetPopupFrameWidth(bTop);
    // Each child is shifted back by the current frame's left and top widths before the style
    // changes.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() - dx, c->Top() - dy, c->Width(), c->Height());
    }
    FFrameStyle = Value;
}

void TcxPopupWindow::InitPopup()
{
    // Without an anchor parent the form keeps its own font.
    if (AnchorParent) Font()->Assign(AnchorParent->Font());
}

void TcxPopupWindow::CalculateSize()
{
    // Nothing changes unless SizeToControls is set.
    if (!SizeToControls) return;
    int maxRight = 0, maxBottom = 0;
    const int l = GetPopupFrameWidth(bLeft), t = GetPopupFrameWidth(bTop);
    // Extents come from positions before the frame offset is added, then each child moves in by
    // the left and top frame. Example: a 100x50 child at 0,0 with a 1-pixel frame moves to 1,1 and
    // the form becomes 102x52.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        maxRight = std::max(maxRight, c->Left() + c->Width());
        maxBottom = std::max(maxBottom, c->Top() + c->Height());
        c->SetBounds(c->Left() + l, c->Top() + t, c->Width(), c->Height());
    }
    // Without children, or with children ending at 0, the size stays as it was.
    if (maxRight != 0) SetWidth(l + maxRight + GetPopupFrameWidth(bRight));
    if (maxBottom != 0) SetHeight(t + maxBottom + GetPopupFrameWidth(bBottom));
}

void TcxPopupWindow::CalculatePosition(TPoint& P)
{
    TcxPopupHorzAlignment horz = HorzAlignment;
    TcxPopupVertAlignment vert = VertAlignment;
    TRect owner = AnchorBounds;
    // AnchorBounds are client coordinates of AnchorParent when one is set, otherwise already
    // screen coordinates.
    if (AnchorParent) {
        const TPoint a = AnchorParent->ClientToScreen(owner.TopLeft());
        const TPoint b = AnchorParent->ClientToScreen(owner.BottomRight());
        owner = {a.X, a.Y, b.X, b.Y};
    }
    const int w = Width(), h = Height();
    // anchor picks the monitor whose work area applies; it follows the edge the popup hangs from.
    TPoint anchor{owner.Left, owner.Top};
    // Centring uses the owner rectangle on that axis. Example: owner 100..300, popup 120 wide: x =
    // (100 + 300 - 120) / 2 = 140.
    if (horz == phaCenter) anchor.X = P.X = (owner.Left + owner.Right - w) / 2;
    if (vert == pvaCenter) anchor.Y = P.Y = (owner.Top + owner.Bottom - h) / 2;
    auto place = [&] {
        // A vertical drop lines up horizontal edges and puts the popup above or below; a
        // horizontal drop puts it beside the owner and lines up the top or bottom.
        if (DropDirection == pdrVertical) {
            if (horz == phaLeft) anchor.X = P.X = owner.Left;
            else if (horz == phaRight) { P.X = owner.Right - w; anchor.X = owner.Right; }
            if (vert == pvaTop) { P.Y = owner.Top - h; anchor.Y = owner.Top; }
            else if (vert == pvaBottom) anchor.Y = P.Y = owner.Bottom;
        } else {
            if (horz == phaLeft) { P.X = owner.Left - w; anchor.X = owner.Left; }
            else if (horz == phaRight) anchor.X = P.X = owner.Right;
            if (vert == pvaTop) anchor.Y = P.Y = owner.Top;
            else if (vert == pvaBottom) { P.Y = owner.Bottom - h; anchor.Y = owner.Bottom; }
        }
    };
    place();
    const TRect work = cxControls::GetDesktopWorkArea(anchor);
    bool flipped = false;
    // A flip happens only when the popup overflows its side and the other side has at least as
    // much room when going to bottom or right, or strictly more room when going to top or left, so
    // ties favour bottom and right.
    if (DropDirection == pdrVertical) {
        const int above = owner.Top - work.Top, below = work.Bottom - owner.Bottom;
        if (vert == pvaTop && P.Y < work.Top && !(below < above)) {
            vert = pvaBottom;
            flipped = true;
        } else if (vert == pvaBottom && P.Y + h > work.Bottom && below < above) {
            vert = pvaTop;
            flipped = true;
        }
    } else {
        const int left = owner.Left - work.Left, right = work.Right - owner.Right;
        if (horz == phaLeft && P.X < work.Left && !(right < left)) {
            horz = phaRight;
            flipped = true;
        } else if (horz == phaRight && P.X + w > work.Right && right < left) {
            horz = phaLeft;
            flipped = true;
        }
    }
    // Placed again with the flipped alignment; the new side is not checked a second time.
    if (flipped) place();
    // Across the drop axis, or when centred, the popup is clamped into the work area; if it is
    // wider than the area the left clamp runs last and wins.
    if (DropDirection == pdrVertical || horz == phaCenter) {
        if (P.X + w > work.Right) P.X = work.Right - w;
        if (P.X < work.Left) P.X = work.Left;
    }
    // The same clamp vertically, where the top edge wins.
    if (DropDirection == pdrHorizontal || vert == pvaCenter) {
        if (P.Y + h > work.Bottom) P.Y = work.Bottom - h;
        if (P.Y < work.Top) P.Y = work.Top;
    }
}

void TcxPopupWindow::ShowPopup()
{
    // The font comes from the anchor parent, the size from the children, then the position from
    // that size; Show comes last.
    InitPopup();
    CalculateSize();
    TPoint p{Left(), Top()};
    CalculatePosition(p);
    SetLeft(p.X);
    SetTop(p.Y);
    Show();
}

void TcxPopupWindow::DrawPopupFrame()
{
    TRect r{0, 0, Width(), Height()};
    switch (FFrameStyle) {
    // Raised3D draws an outer edge and a plain raised edge one pixel inside it.
    case pfsSingle: FcxCanvas->FrameRect(r, FrameLineColor, 1, cxBordersAll); break;
    case pfsRaised: FcxCanvas->DrawEdge(r, false, false); break;
    case pfsRaised3D:
        FcxCanvas->DrawEdge(r, false, true);
        InflateRect(r, -1, -1);
        FcxCanvas->DrawEdge(r, false, false);
        break;
    default: break;
    }
}

void TcxPopupWindow::Paint()
{
    // The frame is drawn over whatever the form painted.
    TForm::Paint();
    DrawPopupFrame();
}

void TcxPopupWindow::PaintWindow(HDC DC)
{
    // The form paints through Paint even without an OnPaint handler: the
    // frame is this class's own drawing.
    PaintThroughCanvas(DC);
}

void TcxPopupWindow::Deactivate()
{
    TForm::Deactivate();
    // Losing activation hides the popup.
    HidePopup();
}

void TcxPopupWindow::WMActivate(TMessage& Message)
{
    inherited::Dispatch(Message);
    if (LOWORD(Message.WParam) != WA_INACTIVE) {
        // LParam of WM_ACTIVATE is the window losing activation; it is kept so its caption can be
        // set inactive when the application loses focus.
        PreviousActiveWindow = reinterpret_cast<HWND>(Message.LParam);
        // The owner's caption keeps looking active while its popup is.
        if (PreviousActiveWindow) SendMessage(PreviousActiveWindow, WM_NCACTIVATE, 1, 0);
    }
}

void TcxPopupWindow::WMActivateApp(TMessage& Message)
{
    inherited::Dispatch(Message);
    // WParam 0 means the application is being deactivated: the owner's caption goes inactive and
    // the popup hides.
    if (Message.WParam == 0) {
        if (PreviousActiveWindow) SendMessage(PreviousActiveWindow, WM_NCACTIVATE, 0, 0);
        HidePopup();
    }
}

void TcxPopupWindow::CMVisibleChanged(TMessage& Message)
{
    inherited::Dispatch(Message);
    VisibleChanged();
}

// ---- unit services -------------------------------------------------------------------------------------------

namespace cxControls {

namespace {
// Index i is registered as cursor id 2100 + i in Initialize, so the order of this list fixes each
// id.
const char* const CursorNames[14] = {"CX_DRAGCOPYCURSOR",   "CX_FULLSCROLLCURSOR", "CX_HORSCROLLCURSOR",
                                     "CX_VERSCROLLCURSOR",  "CX_UPSCROLLCURSOR",   "CX_RIGHTSCROLLCURSOR",
                                     "CX_DOWNSCROLLCURSOR", "CX_LEFTSCROLLCURSOR", "CX_REMOVECURSOR",
                                     "CX_VERTSIZECURSOR",   "CX_HORZSIZECURSOR",   "CX_MULTIDRAGCURSOR",
                                     "CX_NODROPCURSOR",     "CX_DRAGCURSOR"};
}

void Initialize()
{
    InitGui();
    for (int i = 0; i < 14; ++i) {
        std::unique_ptr<TBitmap> b = cxResources::LoadBitmap(CursorNames[i]);
        // A missing bitmap, or no Screen, leaves that cursor id unset.
        if (!b || !Screen) continue;
        // Fuchsia pixels become transparent; the hot spot is the bitmap centre.
        b->SetTransparentColor(clFuchsia);
        b->SetTransparentMode(tmFixed);
        b->SetTransparent(true);
        Screen->SetCursors(2100 + i, CreateCursorFromBitmap(b.get(), {b->Width() / 2, b->Height() / 2}));
    }
}

void Finalize()
{
    // All mouse tracking must have ended before finalisation; any remaining entry makes it throw.
    if (!TrackingList().empty()) throw Exception("MouseTrackingTimerList.Count <> 0");
}

UINT GetDblClickInterval() { return GetDoubleClickTime(); }

TRect GetDesktopWorkArea(const TPoint& P)
{
    // The work area of the monitor under P; without Screen or a monitor, the primary work area
    // from the system.
    if (Screen)
        if (TMonitor* m = Screen->MonitorFromPoint(P)) return m->WorkareaRect;
    TRect r;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

TPoint GetMouseCursorPos()
{
    TPoint p;
    GetCursorPos(&p);
    return p;
}

// The high bit of GetAsyncKeyState is set while the key is down.
bool IsCtrlPressed() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

bool IsWithinDragThreshold(const TPoint& ADownPos, int X, int Y)
{
    const int t = Mouse->DragThreshold();
    // Strictly inside a square: with a threshold of 5 a move of 4 pixels stays within, a move of 5
    // does not.
    return std::abs(X - ADownPos.X) < t && std::abs(Y - ADownPos.Y) < t;
}

TRect MapWindowRect(HWND AFrom, HWND ATo, const TRect& R)
{
    TPoint pts[2] = {R.TopLeft(), R.BottomRight()};
    // Both corners are mapped in one call.
    MapWindowPoints(AFrom, ATo, pts, 2);
    return {pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
}

// Keys pass through unchanged.
int TranslateKey(int Key) { return Key; }

bool IsComponentLoading(TComponent* AComponent)
{
    return AComponent && AComponent->ComponentState().Contains(csLoading);
}

void ShowHourglassCursor()
{
    THourglass& h = Hourglass();
    // Only the outermost call saves and replaces the cursor. Example: two Shows then two Hides
    // restore it on the second Hide.
    if (h.Count++ == 0 && Screen) {
        h.Saved = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
}

void HideHourglassCursor()
{
    THourglass& h = Hourglass();
    // Extra Hide calls are ignored, so the count never goes negative.
    if (h.Count == 0) return;
    if (--h.Count == 0 && Screen) Screen->SetCursor(h.Saved);
}

bool IsPopupMenu(TComponent* AComponent)
{
    if (!AComponent) return false;
    // A component that implements IcxPopupMenu counts, as does one whose class or any ancestor
    // class is named TPopupMenu.
    if (dynamic_cast<IcxPopupMenu*>(AComponent)) return true;
    for (TClass c = AComponent->ClassType(); c; c = c->Parent)
        if (c->Name == "TPopupMenu") return true;
    return false;
}

bool ShowPopupMenu(TComponent* ACaller, TComponent* AMenu, int X, int Y)
{
    if (!AMenu) return false;
    // Only IcxPopupMenu implementations are shown here; X and Y are screen coordinates.
    if (auto* m = dynamic_cast<IcxPopupMenu*>(AMenu)) {
        m->Popup(X, Y);
        return true;
    }
    // A menu component of the framework: the framework's own popup handling
    // shows it once the control leaves the request unhandled.
    return false;
}

void BeginMouseTracking(TControl* AControl, const TRect& ABounds, IcxMouseTrackingCaller* ACaller)
{
    // Null callers and callers already tracked are ignored, keeping one entry per caller.
    if (!ACaller || IsMouseTracking(ACaller)) return;
    auto t = std::make_unique<TMouseTrackingTimer>();
    t->Control = AControl;
    t->Caller = ACaller;
    if (AControl) {
        // ABounds is read as client coordinates of AControl and converted to screen once; without
        // a control it is used as given.
        const TPoint a = AControl->ClientToScreen(ABounds.TopLeft()), b = AControl->ClientToScreen(ABounds.BottomRight());
        t->Bounds = {a.X, a.Y, b.X, b.Y};
    } else {
        t->Bounds = ABounds;
    }
    // Polls every 10 ms; the closure finds the entry by caller on each tick.
    t->Timer = Timers::Start(10, [ACaller] { TrackingTick(ACaller); });
    TrackingList().push_back(std::move(t));
}

void EndMouseTracking(IcxMouseTrackingCaller* ACaller)
{
    auto& list = TrackingList();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& t) { return t->Caller == ACaller; });
    if (it == list.end()) return;
    // The timer is stopped before the entry is destroyed.
    Timers::Stop((*it)->Timer);
    list.erase(it);
}

bool IsMouseTracking(IcxMouseTrackingCaller* ACaller)
{
    auto& list = TrackingList();
    return std::any_of(list.begin(), list.end(), [&](auto& t) { return t->Caller == ACaller; });
}

void PostMouseMove(TControl* AControl, const TPoint* P)
{
    auto* w = DynamicCast<TWinControl>(AControl);
    if (!w || !w->HandleAllocated()) return;
    // Without P the current cursor position, in client coordinates, is posted as a move, so the
    // control's mouse-move handling runs again for that point.
    const TPoint p = P ? *P : AControl->ScreenToClient(GetMouseCursorPos());
    PostMessage(w->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
}

// Counts registered controls; SettingsControllerWindow is null while none is registered.
int SettingsControllerCount() { return int(Settings().Controls.size()); }
HWND SettingsControllerWindow() { return Settings().Window; }

}  // namespace cxControls
