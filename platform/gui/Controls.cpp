// TControl, TWinControl and the controls that paint themselves; dragging
// inside the program; the mouse.
#include "QzGuiPrivate.h"
#include "QzPropsPrivate.h"
#include "Forms.h"
#include "ActnList.h"
#include "StdCtrls.h"
#include "TextUtils.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>

using namespace qzgui;

namespace qzgui {
// MakeOwnWidget gives CreateWindowHandle the widget for a control, AttachWindow binds a widget to
// the control's window record in CreateWnd, and DetachWindow undoes that binding in DestroyWnd.
QWidget* MakeOwnWidget(TWinControl* c, QWidget* parent, Qt::WindowFlags f);
void AttachWindow(TWinControl* c, TWinControlWindow* win, QWidget* w, bool native);
void DetachWindow(TWinControlWindow* win);
}

QZ_CLASS_IMPL(TSizeConstraints, TPersistent)
QZ_CLASS_IMPL_PROPS(TControl, TComponent, qzgui::DefineControlProps)
QZ_CLASS_IMPL_PROPS(TWinControl, TControl, qzgui::DefineWinControlProps)
QZ_CLASS_IMPL(TControlCanvas, TCanvas)
QZ_CLASS_IMPL(TCustomControl, TWinControl)
QZ_CLASS_IMPL(TGraphicControl, TControl)
QZ_CLASS_IMPL(TPaintBox, TGraphicControl)
QZ_CLASS_IMPL(THintWindow, TCustomControl)
QZ_CLASS_IMPL(TDragObject, TObject)
QZ_CLASS_IMPL(TDragControlObject, TDragObject)

static TMouse TheMouse;
// Mouse points at a static object, so it is set before any code here runs; NativeWheelScroll still
// falls back to three lines if it is null.
TMouse* Mouse = &TheMouse;

namespace {
// When set, these handlers take over from the built-in code: PopupHandler shows control popup
// menus in WMContextMenu, and HintHandler shows and hides hints in place of the program's hint
// window.
TPopupMenuHandler PopupHandler;
THintHandler HintHandler;
}
void SetPopupMenuHandler(TPopupMenuHandler h) { PopupHandler = std::move(h); }
void SetHintHandler(THintHandler h) { HintHandler = std::move(h); }

// Only the first '|' splits the hint: "Open|Open a file" gives "Open" here, and a hint without a
// bar is returned whole by both functions.
std::string GetShortHint(const std::string& hint)
{
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}
// Everything after the first bar, so "a|b|c" gives "b|c"; with no bar the long hint equals the
// short one.
std::string GetLongHint(const std::string& hint)
{
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

namespace {
// The program's one hint window, made when first needed, of the class the
// control asked for (the plain one when it asked for none): a hint of
// another class replaces it.
TWeakRef<THintWindow> TheHint;
// With make false nothing is created or replaced and the result may be null. A class that is null
// or not derived from THintWindow falls back to THintWindow itself.
THintWindow* TheHintWindow(bool make, TClass cls = nullptr)
{
    if (!cls || !cls->InheritsFrom(THintWindow::StaticClass())) cls = THintWindow::StaticClass();
    // The window is deleted before the reference is cleared, so the next line always creates a
    // fresh one of the requested class.
    if (make && TheHint && TheHint->ClassType() != cls) {
        delete TheHint.Get();
        TheHint = nullptr;
    }
    if (!TheHint && make) TheHint = static_cast<THintWindow*>(cls->Create(nullptr));
    return TheHint.Get();
}

// The hint state shared by the functions below: the control the mouse rests on, the id of the
// pending timer (0 means none), and whether a hint is currently shown.
TWeakRef<TControl> HintCtl;
uintptr_t HintTimer = 0;
bool HintShown = false;

// A pending timer is stopped whether or not a hint is up. Only a shown hint is taken down: the
// handler gets an empty string at the cursor, or else the window is hidden without being freed.
void HideHint()
{
    if (HintTimer) Timers::Stop(HintTimer);
    HintTimer = 0;
    if (HintShown) {
        TPoint p;
        GetCursorPos(&p);
        if (HintHandler) HintHandler(HintCtl.Get(), std::string(), p);
        else if (THintWindow* w = TheHintWindow(false)) w->ReleaseHandle();
    }
    HintShown = false;
}

// Set by ShowHintNow even when the hint text comes out empty, so HintMouseOver can leave an empty
// area alone until the mouse leaves it.
TRect HintCursorRect;     // client coordinates of the hint's control
bool HintCursorRectSet = false;

// Runs once from the timer. It stops the timer first so it cannot fire again, and it gives up if
// the control is gone or the mouse has left its client area.
void ShowHintNow()
{
    if (HintTimer) Timers::Stop(HintTimer);
    HintTimer = 0;
    TControl* c = HintCtl.Get();
    if (!c || !c->MouseInClient()) return;
    TPoint screen;
    GetCursorPos(&screen);
    // The control may change the text, the place and the area the hint
    // belongs to (a cell), or refuse it.
    THintInfo info;
    info.HintControl = c;
    info.CursorPos = c->ScreenToClient(screen);
    info.CursorRect = c->ClientRect();
    // The hint goes below the cursor by two thirds of the cursor height; with a 32-pixel cursor it
    // sits 21 pixels below the hot spot.
    info.HintPos = Point(screen.X, screen.Y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3);
    // At most a third of the screen width, or 300 pixels when there is no Screen object.
    info.HintMaxWidth = Screen ? Screen->Width() / 3 : 300;
    info.HintColor = Application ? Application->HintColor : clInfoBk;
    info.HintStr = GetShortHint(c->Hint());
    // The CM_HINTSHOW handler may free the control, so the weak reference is checked before the
    // control is used again.
    TWeakRef<TControl> guard(c);
    // A nonzero answer from the control refuses the hint, and the cursor rect is left unset.
    if (c->Perform(CM_HINTSHOW, 0, LPARAM(&info)) != 0 || !guard) return;
    // Recorded before the empty-text check, so an area with no hint is remembered as well and is
    // not asked about again while the mouse stays in it.
    HintCursorRect = info.CursorRect;
    HintCursorRectSet = true;
    if (info.HintStr.empty()) return;
    // The application's OnShowHint may change the text or place through info, or veto the hint by
    // clearing canShow.
    if (Application && Application->OnShowHint) {
        bool canShow = true;
        Application->OnShowHint(info.HintStr, canShow, info);
        if (!canShow) return;
    }
    // An installed handler replaces the built-in window completely: no window is created on this
    // path.
    if (HintHandler) {
        HintHandler(c, info.HintStr, info.HintPos);
    } else if (THintWindow* w = TheHintWindow(true, info.HintWindowClass)) {
        w->SetColor(info.HintColor);
        // CalcHintRect measures at the origin, and the offset moves the rect to HintPos.
        // ActivateHint then keeps it on the desktop.
        TRect r = w->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
        OffsetRect(r, info.HintPos.X, info.HintPos.Y);
        w->ActivateHint(r, info.HintStr);
    }
    // Set on both paths, so HideHint later takes down whichever one showed the hint.
    HintShown = true;
}

// The mouse rests on a control: its hint shows after the pause. Moving out
// of the hint's area (a cell of the control) starts over.
void HintMouseOver(TControl* c)
{
    // Same control: before the first showing attempt the pending timer keeps running. After it,
    // the hint stays while the cursor is inside the recorded area, and moving out of that area
    // restarts the cycle.
    if (c && c == HintCtl.Get()) {
        if (!HintCursorRectSet) return;
        TPoint screen;
        GetCursorPos(&screen);
        if (PtInRect(HintCursorRect, c->ScreenToClient(screen))) return;
    }
    // Any other control, or null, hides the current hint and starts over. Passing null only clears
    // the state.
    HideHint();
    HintCtl = c;
    HintCursorRectSet = false;
    // A control without a hint of its own may still give one for the place
    // the mouse is in (CM_HINTSHOW), and may shorten the pause for it.
    if (!c || !Application || !Application->ShowHint() || !c->ShowHint()) return;
    // The control may shorten or lengthen the pause through CM_HINTSHOWPAUSE. The pause is raised
    // to at least 1, so a pause of zero or less still goes through the timer.
    int pause = Application->HintPause;
    c->Perform(CM_HINTSHOWPAUSE, 0, LPARAM(&pause));
    HintTimer = Timers::Start(UINT(std::max(1, pause)), [] { ShowHintNow(); });
}
}

// The control the hint machinery is tracking, or null when none is.
TControl* HintControl() { return HintCtl.Get(); }
// Never creates the window. It returns null unless the window exists and is active.
THintWindow* ActiveHintWindow()
{
    THintWindow* w = TheHintWindow(false);
    return w && w->Active() ? w : nullptr;
}

// While ParentShowHint is on, the setting comes from the nearest ancestor that does not inherit; a
// control with no parent uses its own flag.
bool TControl::ShowHint() const
{
    if (FParentShowHint && FParent) return FParent->ShowHint();
    return FShowHint;
}

// Converts the key flags of a mouse message. Those flags carry no Alt bit, so Alt is read from the
// keyboard state, where a negative value means the key is down.
TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

// For key messages, Alt comes from bit 29 of the key data, the bit the platform sets when Alt is
// held. Shift and Ctrl are read from the current keyboard state.
TShiftState KeyDataToShiftState(LPARAM keyData)
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (keyData & (1 << 29)) s.Include(ssAlt);
    return s;
}

// Change is called once after all four limits are copied. TControl hooks OnChange to re-apply its
// bounds, so the new limits take effect together.
void TSizeConstraints::Assign(TPersistent* source)
{
    if (auto* c = DynamicCast<TSizeConstraints>(source)) {
        MinWidth = c->MinWidth;
        MinHeight = c->MinHeight;
        MaxWidth = c->MaxWidth;
        MaxHeight = c->MaxHeight;
        Change();
        return;
    }
    TPersistent::Assign(source);
}

// ---- cursors --------------------------------------------------------------------------------

HCURSOR CreateCursorFromBitmap(TBitmap* image, TPoint hot)
{
    // A null or empty bitmap gives a null cursor. FinishDrawing runs first so the image read below
    // holds every pending drawing.
    if (!image || image->Empty()) return nullptr;
    image->FinishDrawing();
    QImage img = image->Image()->Img.convertToFormat(QImage::Format_ARGB32);
    if (image->Transparent()) {
        // The key compares RGB only and ignores alpha. Each pixel of that colour becomes fully
        // transparent (0), which makes it a hole in the cursor.
        const QRgb key = QCol(image->TransparentColor()).rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
        }
    }
    // A new handle is allocated on every call, and it belongs to the caller.
    auto* h = new HCURSOR__;
    h->Cursor = QCursor(QPixmap::fromImage(img), hot.X, hot.Y);
    return h;
}

// As with bitmap cursors, each call allocates a new handle for the caller.
HCURSOR LoadStandardCursor(TCursor standard)
{
    auto* h = new HCURSOR__;
    h->Cursor = QtCursor(standard);
    return h;
}

// ---- TControl ------------------------------------------------------------------------------

TControl::TControl(TComponent* owner)
    : TComponent(owner), FConstraints(std::make_unique<TSizeConstraints>()), FFont(std::make_unique<TFont>())
{
    // A font change made from outside ends font inheritance and announces the change.
    // CMParentFontChanged sets FUpdatingFont while copying the parent's font, so that copy keeps
    // the link and sends just one message.
    FFont->OnChange = [this](TObject*) {
        if (FUpdatingFont) return;
        FParentFont = false;
        Perform(CM_FONTCHANGED);
    };
    // Changed constraints re-run SetBounds with the current bounds, so the new limits clamp the
    // size at once.
    FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

// Teardown order: drop the hint state that points here, end a drag, release mouse capture, then
// leave the parent, which repaints the area and forgets the control.
TControl::~TControl()
{
    if (HintCtl.Get() == this) HintMouseOver(nullptr);
    if (Dragging()) CancelDrag();
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
    if (FParent) FParent->RemoveControl(this);
}

void TControl::BeforeDestruction()
{
    TComponent::BeforeDestruction();
}

// Synchronous. A WindowProc hook, when set, takes the message instead of WndProc. The result
// starts at 0 and is whatever the handlers leave in m.Result.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m{msg, wParam, lParam, 0};
    if (WindowProc) WindowProc(m);
    else WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m)
{
    // Mouse buttons pressed on a control of ours end a drag started from the keyboard, and
    // feed the drag threshold; everything else goes straight to the handlers.
    Dispatch(m);
}

// Messages listed here go to their own handlers and reach DefaultHandler only if those handlers
// call it. Every other message goes straight to DefaultHandler.
void TControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(m); return;
    case WM_LBUTTONUP: WMLButtonUp(m); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(m); return;
    case WM_RBUTTONDOWN: WMRButtonDown(m); return;
    case WM_RBUTTONUP: WMRButtonUp(m); return;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(m); return;
    case WM_MBUTTONDOWN: WMMButtonDown(m); return;
    case WM_MBUTTONUP: WMMButtonUp(m); return;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(m); return;
    case WM_MOUSEMOVE: WMMouseMove(m); return;
    case WM_MOUSEWHEEL: WMMouseWheel(m); return;
    case WM_CONTEXTMENU: WMContextMenu(m); return;
    case WM_CANCELMODE: WMCancelMode(m); return;
    case CM_MOUSEENTER: CMMouseEnter(m); return;
    case CM_MOUSELEAVE: CMMouseLeave(m); return;
    case CM_COLORCHANGED: CMColorChanged(m); return;
    case CM_FONTCHANGED: CMFontChanged(m); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); return;
    case CM_TEXTCHANGED: CMTextChanged(m); return;
    case CM_HITTEST: CMHitTest(m); return;
    case CM_DRAG: CMDrag(m); return;
    case CM_MOUSEWHEEL: CMMouseWheel(m); return;
    default: break;
    }
    DefaultHandler(m);
}

// The base handling for messages no handler took: text storage, and passing the wheel up to the
// parent.
void TControl::DefaultHandler(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETTEXT: {
        // LParam: a std::string to fill; WParam: the most characters wanted.
        auto* out = reinterpret_cast<std::string*>(m.LParam);
        if (out) *out = FText;
        // The result is FText's length in bytes, the same value WM_GETTEXTLENGTH returns.
        m.Result = LRESULT(FText.size());
        break;
    }
    case WM_GETTEXTLENGTH: m.Result = LRESULT(FText.size()); break;
    case WM_MOUSEWHEEL:
        // Nothing here scrolls: the parent may.
        if (FParent) m.Result = FParent->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
        break;
    case WM_SETTEXT: {
        auto* in = reinterpret_cast<const std::string*>(m.LParam);
        // A null string pointer clears the text. The result is always 1.
        FText = in ? *in : std::string();
        m.Result = 1;
        break;
    }
    default: break;
    }
}

std::string TControl::GetText() const { return FText; }
// An unchanged text sends nothing. The new text goes through WM_SETTEXT, so an overriding handler
// sees and stores it, and only then does CM_TEXTCHANGED repaint from the new value.
void TControl::SetText(const std::string& v)
{
    if (v == FText) return;
    std::string copy = v;
    Perform(WM_SETTEXT, 0, LPARAM(&copy));
    Perform(CM_TEXTCHANGED);
}

// Leaving the old parent comes first. After insertion into the new one, an inherited font and
// colour are pulled from it at once.
void TControl::SetParent(TWinControl* p)
{
    if (p == FParent) return;
    // The only parent rejected here is the control itself.
    if (p == this) throw EInvalidOperation("控件不能以自身为父控件");
    if (FParent) FParent->RemoveControl(this);
    if (p) {
        p->InsertControl(this);
        if (FParentFont) Perform(CM_PARENTFONTCHANGED);
        if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
    }
}

void TControl::Notification(TComponent* component, TOperation op)
{
    TComponent::Notification(component, op);
}

// The whole control. TWinControl subtracts its border insets.
TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

// The non-client difference is kept. Example: a control 100 wide with a 96-wide client area, asked
// for a 200-wide client, becomes 204 wide.
void TControl::SetClientSize(int w, int h)
{
    TRect c = ClientRect();
    SetBounds(FLeft, FTop, FWidth - c.Width() + w, FHeight - c.Height() + h);
}

// Adds each ancestor's client origin to this control's position. A window control overrides this
// with its widget's real screen position.
TPoint TControl::ClientOrigin() const
{
    if (!FParent) return Point(FLeft, FTop);
    TPoint p = FParent->ClientOrigin();
    return Point(p.X + FLeft, p.Y + FTop);
}
TPoint TControl::ClientToScreen(TPoint p) const
{
    TPoint o = ClientOrigin();
    return Point(p.X + o.X, p.Y + o.Y);
}
TPoint TControl::ScreenToClient(TPoint p) const
{
    TPoint o = ClientOrigin();
    return Point(p.X - o.X, p.Y - o.Y);
}
// Goes through screen coordinates, so the target can be any window control and not only the direct
// parent. With neither a parent nor an argument it throws.
TPoint TControl::ClientToParent(TPoint p, TWinControl* parent) const
{
    if (!parent) parent = FParent;
    if (!parent) throw EInvalidOperation("控件没有父窗口");
    TPoint s = ClientToScreen(p);
    return parent->ScreenToClient(s);
}
TPoint TControl::ParentToClient(TPoint p, TWinControl* parent) const
{
    if (!parent) parent = FParent;
    if (!parent) throw EInvalidOperation("控件没有父窗口");
    TPoint s = parent->ClientToScreen(p);
    return ScreenToClient(s);
}

// True unless OnCanResize clears it. The handler may also change w and h in place, and SetBounds
// then uses those values.
bool TControl::CanResize(int& w, int& h)
{
    bool r = true;
    if (OnCanResize) OnCanResize(this, w, h, r);
    return r;
}

void TControl::ConstrainedResize(int& minW, int& minH, int& maxW, int& maxH)
{
    if (OnConstrainedResize) OnConstrainedResize(this, minW, minH, maxW, maxH);
}

void TControl::DoSetBounds(int l, int t, int w, int h)
{
    FLeft = l;
    FTop = t;
    FWidth = w;
    FHeight = h;
}

// Order: clamp negative sizes to 0, apply the constraints, then offer the size to CanResize.
// Position and size are stored only if something differs.
void TControl::SetBounds(int l, int t, int w, int h)
{
    w = std::max(0, w);
    h = std::max(0, h);
    // Constraints first, then the control may refuse the new size.
    int minW = FConstraints->MinWidth, minH = FConstraints->MinHeight;
    int maxW = FConstraints->MaxWidth, maxH = FConstraints->MaxHeight;
    // OnConstrainedResize may loosen or tighten the limits for this call only; the stored
    // constraints stay as they are.
    ConstrainedResize(minW, minH, maxW, maxH);
    // A limit of 0 means none. The maximum is applied before the minimum, so the minimum wins when
    // they cross: with min 50 and max 40, a width of 45 becomes 40 and then 50.
    if (maxW > 0 && w > maxW) w = maxW;
    if (minW > 0 && w < minW) w = minW;
    if (maxH > 0 && h > maxH) h = maxH;
    if (minH > 0 && h < minH) h = minH;
    // CanResize is asked only when the size changes. A refusal keeps the old size, but a new
    // position still applies.
    if ((w != FWidth || h != FHeight) && !CanResize(w, h)) {
        w = FWidth;
        h = FHeight;
    }
    if (l == FLeft && t == FTop && w == FWidth && h == FHeight) return;
    TRect old = BoundsRect();
    bool sized = w != FWidth || h != FHeight;
    DoSetBounds(l, t, w, h);
    // Only visible controls inside a parent repaint. A window control's widget is moved by
    // TWinControl::SetBounds.
    if (FParent && Visible()) {
        // The parent paints its graphic children: both places need painting.
        if (!DynamicCast<TWinControl>(this)) {
            FParent->InvalidateRect(old);
            FParent->InvalidateRect(BoundsRect());
        }
    }
    // The anchor distances are re-taken from the new position, so later parent resizes keep these
    // edges.
    UpdateAnchorRules();
    // A window control tells of its new size once its children are in place.
    if (sized && !DynamicCast<TWinControl>(this)) Resize();
    RequestAlign();
}

// Stores the rect directly, with no constraints, repaint, anchor update or realignment.
void TControl::UpdateBoundsRect(const TRect& r) { DoSetBounds(r.Left, r.Top, r.Width(), r.Height()); }

void TControl::Resize()
{
    if (OnResize) OnResize(this);
}

// Only a control that is aligned, or anchored other than left and top, makes its parent realign.
void TControl::RequestAlign()
{
    if (FParent && (FAlign != alNone || !(FAnchors == TAnchors{akLeft, akTop}))) FParent->Realign();
}

// Records the distances to the parent's right and bottom edges and the parent's client size.
// Example: parent 200x100, control at 10,20 sized 50x30 gives rules (10,20,140,50). AlignControls
// reads Right and Bottom.
void TControl::UpdateAnchorRules()
{
    if (!FParent) return;
    TRect pc = FParent->ClientRect();
    FAnchorParentW = pc.Width();
    FAnchorParentH = pc.Height();
    FAnchorRules = Rect(FLeft, FTop, pc.Width() - (FLeft + FWidth), pc.Height() - (FTop + FHeight));
}

void TControl::ParentChangedBounds() { UpdateAnchorRules(); }

void TControl::SetAlign(TAlign v)
{
    if (v == FAlign) return;
    FAlign = v;
    if (FParent) FParent->Realign();
}
void TControl::SetAnchors(TAnchors v)
{
    FAnchors = v;
    UpdateAnchorRules();
}
// Turning AutoSize on re-runs SetBounds with the current bounds so the size checks apply again.
// Turning it off changes nothing else.
void TControl::SetAutoSize(bool v)
{
    FAutoSize = v;
    if (v) SetBounds(FLeft, FTop, FWidth, FHeight);
}

// A top-level window control, or one whose widget is a window, answers from its widget's
// visibility. Any other control shows only while its parent does, so one without a parent is never
// showing.
bool TControl::Showing() const
{
    if (!FVisible) return false;
    if (auto* w = dynamic_cast<const TWinControl*>(this);
        w && (w->IsTopLevel() || (w->Window() && w->Window()->W && w->Window()->W->isWindow())))
        return w->Window() && w->Window()->W && w->Window()->W->isVisible();
    return FParent && FParent->Showing();
}

// VisibleChanging runs while the old value is still in place. Then the flag changes,
// CM_VISIBLECHANGED carries the new value, and an aligned control makes its parent realign.
void TControl::SetVisible(bool v)
{
    if (v == FVisible) return;
    VisibleChanging();
    FVisible = v;
    Perform(CM_VISIBLECHANGED, WPARAM(v));
    RequestAlign();
}

void TControl::SetEnabled(bool v)
{
    if (v == FEnabled) return;
    FEnabled = v;
    Perform(CM_ENABLEDCHANGED);
}

// Setting the same colour still goes through while the colour is inherited, so assigning it
// explicitly ends ParentColor and fires CM_COLORCHANGED.
void TControl::SetColor(TColor v)
{
    if (v == FColor && !FParentColor) return;
    FColor = v;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}
// Turning inheritance on pulls the parent's colour now. Turning it off keeps the current colour.
void TControl::SetParentColor(bool v)
{
    if (v == FParentColor) return;
    FParentColor = v;
    if (v) Perform(CM_PARENTCOLORCHANGED);
}
void TControl::SetParentFont(bool v)
{
    if (v == FParentFont) return;
    FParentFont = v;
    if (v) Perform(CM_PARENTFONTCHANGED);
}
void TControl::SetCursor(TCursor v)
{
    if (v == FCursor) return;
    FCursor = v;
    Perform(CM_CURSORCHANGED);
}
// Always sends CM_SHOWHINTCHANGED and ends inheritance, even when the value is unchanged.
void TControl::SetShowHint(bool v)
{
    FShowHint = v;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}
void TControl::SetParentShowHint(bool v) { FParentShowHint = v; }
void TControl::SetBiDiMode(TBiDiMode v)
{
    if (v == FBiDiMode) return;
    FBiDiMode = v;
    Perform(CM_BIDIMODECHANGED);
    Invalidate();
}

// A graphic control has no window: its part of the parent is invalidated, and only while visible.
void TControl::Invalidate()
{
    if (FParent && FVisible) FParent->InvalidateRect(BoundsRect());
}
// Flushes pending painting in the parent, which is where a graphic control is drawn.
void TControl::Update()
{
    if (FParent) FParent->Update();
}
void TControl::Repaint()
{
    Invalidate();
    Update();
}

// Stacking order is the order of the parent's child list. See SetChildZOrder.
void TControl::BringToFront()
{
    if (FParent) FParent->SetChildZOrder(this, true);
}
void TControl::SendToBack()
{
    if (FParent) FParent->SetChildZOrder(this, false);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }
// Capture is held by at most one control at a time (GetCaptureControl). Setting it on this control
// replaces any other holder.
void TControl::SetMouseCapture(bool v)
{
    if (v == MouseCapture()) return;
    SetCaptureControl(v ? this : nullptr);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    if (FParent) FParent->Realign();
}

// ---- mouse handlers

void TControl::SendCancelMode(TControl* sender)
{
    for (TControl* c = this; c; c = c->Parent())
        if (auto* f = DynamicCast<TCustomForm>(c)) {
            if (TWinControl* a = f->ActiveControl(); a && a != sender && a != this) a->Perform(CM_CANCELMODE, 0, LPARAM(sender));
            break;
        }
}

// csNoStdEvents suppresses only the event. The state changes made by the WM_ handlers before this
// still happen. extra adds ssDouble for double clicks.
void TControl::DoMouseDown(TMessage& m, TMouseButton button, TShiftState extra)
{
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TWMMouse mm(m);
    MouseDown(button, KeysToShiftState(mm.Keys()) + extra, mm.XPos(), mm.YPos());
}

void TControl::DoMouseUp(TMessage& m, TMouseButton button)
{
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TWMMouse mm(m);
    MouseUp(button, KeysToShiftState(mm.Keys()), mm.XPos(), mm.YPos());
}

// Order matters: other controls leave their modes, capture makes sure the release arrives here
// even outside the control, csClicked marks a possible Click, and an automatic drag starts before
// OnMouseDown.
void TControl::WMLButtonDown(TMessage& m)
{
    SendCancelMode(this);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    FControlState.Include(csLButtonDown);
    if (FDragMode == dmAutomatic && FDragKind == dkDrag) {
        BeginDrag(false);
    }
    DoMouseDown(m, mbLeft, {});
}

// DblClick fires before OnMouseDown, which carries ssDouble. csClicked is not set, so the release
// that follows produces no Click.
void TControl::WMLButtonDblClk(TMessage& m)
{
    SendCancelMode(this);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    FControlState.Include(csLButtonDown);
    DoMouseDown(m, mbLeft, {ssDouble});
}

// The weak reference guards DoMouseUp, because Click may free the control.
void TControl::WMLButtonUp(TMessage& m)
{
    TWeakRef<TControl> guard(this);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    FControlState.Exclude(csLButtonDown);
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        TWMMouse mm(m);
        // A click counts only if the button is released inside the client area. Pressing on a
        // 50x20 button and releasing at (60,5) gives no Click, though OnMouseUp still fires.
        if (PtInRect(ClientRect(), mm.Pos())) Click();
    }
    if (guard) DoMouseUp(m, mbLeft);
}

void TControl::WMRButtonDown(TMessage& m)
{
    SendCancelMode(this);
    DoMouseDown(m, mbRight, {});
}
void TControl::WMRButtonUp(TMessage& m) { DoMouseUp(m, mbRight); }
void TControl::WMRButtonDblClk(TMessage& m) { DoMouseDown(m, mbRight, {ssDouble}); }
void TControl::WMMButtonDown(TMessage& m)
{
    SendCancelMode(this);
    DoMouseDown(m, mbMiddle, {});
}
void TControl::WMMButtonUp(TMessage& m) { DoMouseUp(m, mbMiddle); }
void TControl::WMMButtonDblClk(TMessage& m) { DoMouseDown(m, mbMiddle, {ssDouble}); }

void TControl::WMMouseMove(TMessage& m)
{
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TWMMouse mm(m);
    MouseMove(KeysToShiftState(mm.Keys()), mm.XPos(), mm.YPos());
}

// m.Result 1 tells the caller the wheel was used. Otherwise DefaultHandler offers it to the
// parent; TWinControl first tries to scroll its own native view.
void TControl::WMMouseWheel(TMessage& m)
{
    TWMMouseWheel w(m);
    TShiftState shift = KeysToShiftState(w.Keys());
    if (DoMouseWheel(shift, w.WheelDelta(), Point(w.XPos(), w.YPos()))) {
        m.Result = 1;
        return;
    }
    // Not taken by the handlers: the window's own scrolling, else its parent's.
    DefaultHandler(m);
}

void TControl::CMMouseWheel(TMessage& m) { WMMouseWheel(m); }

// OnMouseWheel gets first refusal. If it does not handle the turn, the direction handlers run by
// the sign of delta, and a delta of 0 reaches neither.
bool TControl::DoMouseWheel(TShiftState shift, int delta, TPoint pos)
{
    bool handled = false;
    qzgui::Fire(OnMouseWheel, this, shift, delta, pos, handled);
    if (!handled) {
        if (delta < 0) handled = DoMouseWheelDown(shift, pos);
        else if (delta > 0) handled = DoMouseWheelUp(shift, pos);
    }
    return handled;
}
bool TControl::DoMouseWheelDown(TShiftState shift, TPoint pos)
{
    bool handled = false;
    qzgui::Fire(OnMouseWheelDown, this, shift, pos, handled);
    return handled;
}
bool TControl::DoMouseWheelUp(TShiftState shift, TPoint pos)
{
    bool handled = false;
    qzgui::Fire(OnMouseWheelUp, this, shift, pos, handled);
    return handled;
}

void TControl::DoContextPopup(TPoint pos, bool& handled)
{
    qzgui::Fire(OnContextPopup, this, pos, handled);
}

// A nonzero result means a child or a graphic control already showed a menu, so the request stops
// here. The point (-1,-1) marks a request from the keyboard.
void TControl::WMContextMenu(TMessage& m)
{
    if (m.Result != 0) return;
    TWMContextMenu cm(m);
    TPoint pt = Point(cm.XPos(), cm.YPos());
    TPoint clientPt;
    if (pt.X == -1 && pt.Y == -1) {
        clientPt = pt;   // from the keyboard: the handlers place the menu
    } else {
        clientPt = ScreenToClient(pt);
        // Outside the client area (a border, a scroll bar): not this control's menu.
        if (!PtInRect(ClientRect(), clientPt)) {
            DefaultHandler(m);
            return;
        }
    }
    bool handled = false;
    DoContextPopup(clientPt, handled);
    m.Result = handled ? 1 : 0;
    if (handled) return;
    if (TComponent* menu = GetPopupMenu(); menu && PopupHandler) {
        // A keyboard request places the menu at the control's top-left corner on the screen.
        if (pt.X == -1 && pt.Y == -1) pt = ClientToScreen(Point(0, 0));
        // With a null sender, the active control of the form leaves its mode unless it is this
        // control, so that nothing stays captured under the menu.
        SendCancelMode(nullptr);
        if (PopupHandler(menu, this, pt)) {
            m.Result = 1;
            return;
        }
    }
    // Not taken: the default handling (a child window passes it to its parent).
    DefaultHandler(m);
}

// Acts only while this control holds the capture. It clears the click state too, so a later
// release does not fire Click.
void TControl::WMCancelMode(TMessage&)
{
    if (MouseCapture()) {
        SetMouseCapture(false);
        FControlState.Exclude(csLButtonDown);
        FControlState.Exclude(csClicked);
    }
}

// LParam 0 means the mouse entered this control itself. The message is passed up with the original
// control in LParam, so ancestors see a foreign LParam and do not fire their own OnMouseEnter.
void TControl::CMMouseEnter(TMessage& m)
{
    if (m.LParam == 0 || m.LParam == LPARAM(this)) {
        FMouseInClient = true;
        if (OnMouseEnter) OnMouseEnter(this);
    }
    if (FParent) FParent->Perform(CM_MOUSEENTER, 0, m.LParam ? m.LParam : LPARAM(this));
}

// Works like CMMouseEnter. Leaving also stops a hint this control is waiting on or showing.
void TControl::CMMouseLeave(TMessage& m)
{
    if (m.LParam == 0 || m.LParam == LPARAM(this)) {
        FMouseInClient = false;
        if (HintCtl.Get() == this) HintMouseOver(nullptr);
        if (OnMouseLeave) OnMouseLeave(this);
    }
    if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, m.LParam ? m.LParam : LPARAM(this));
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMParentColorChanged(TMessage& m)
{
    if (!FParentColor || !FParent) return;
    // The parent's colour, without dropping the parent link.
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED);
    // Set back after the message so the link stays on, whatever the colour handlers did.
    FParentColor = true;
}
// FUpdatingFont keeps the font's OnChange from ending inheritance while the parent's font is
// copied. CM_FONTCHANGED is then sent once here.
void TControl::CMParentFontChanged(TMessage& m)
{
    if (!FParentFont || !FParent) return;
    FUpdatingFont = true;
    FFont->Assign(FParent->Font());
    FUpdatingFont = false;
    Perform(CM_FONTCHANGED);
}
void TControl::CMVisibleChanged(TMessage&)
{
    if (FParent) FParent->InvalidateRect(BoundsRect());
}
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) { Invalidate(); }
// HTNOWHERE, which is zero, makes ControlAtPos pass over this control. HitTest decides with the
// point in the control's own coordinates.
void TControl::CMHitTest(TMessage& m)
{
    TWMMouse mm(m);
    m.Result = HitTest(mm.XPos(), mm.YPos()) ? HTCLIENT : HTNOWHERE;
}

// Example: a button with both OnClick and an action runs only OnClick. Without OnClick, the
// action's Execute runs instead.
void TControl::Click()
{
    // A handler of the control's own comes first; otherwise the linked action runs.
    if (!OnClick && FActionLink && FActionLink->Action()) {
        FActionLink->Execute(this);
        return;
    }
    qzgui::Fire(OnClick, this);
}

// ---- actions

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// A null action drops the link. The link is created once, and its OnChange copies the action's
// properties whenever the action changes.
void TControl::SetAction(TBasicAction* a)
{
    if (!a) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) {
        FActionLink = std::make_unique<TBasicActionLink>(this);
        FActionLink->OnChange = [this](TObject*) {
            if (TBasicAction* act = Action()) ActionChange(act, false);
        };
    }
    FActionLink->SetAction(a);
    // While the form is loading, the action fills only properties that are still at their defaults
    // (see ActionChange).
    ActionChange(a, ComponentState().Contains(csLoading));
}

// With checkDefaults, each property is taken only if it still has its default: an empty caption or
// hint, or Enabled and Visible still true. Example: while loading, a caption already set to "OK"
// stays, and an empty hint takes the action's.
void TControl::ActionChange(TObject* sender, bool checkDefaults)
{
    auto* a = DynamicCast<TCustomAction>(sender);
    if (!a) return;
    if (!checkDefaults || Caption().empty()) SetCaption(a->Caption());
    if (!checkDefaults || FEnabled) SetEnabled(a->Enabled());
    if (!checkDefaults || FHint.empty()) SetHint(a->Hint());
    if (!checkDefaults || FVisible) SetVisible(a->Visible());
}

// Lets the action's update handlers refresh the linked properties now.
void TControl::InitiateAction()
{
    if (FActionLink) FActionLink->Update();
}
void TControl::DblClick()
{
    qzgui::Fire(OnDblClick, this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    qzgui::Fire(OnMouseDown, this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y)
{
    if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y)
{
    qzgui::Fire(OnMouseUp, this, b, s, x, y);
}

// Without a handler nothing is accepted. With one, acceptance starts true, so the handler only has
// to refuse.
void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    accept = false;
    if (OnDragOver) {
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}
void TControl::DragDrop(TObject* source, int x, int y)
{
    qzgui::Fire(OnDragDrop, this, source, x, y);
}
void TControl::DoStartDrag(TDragObject*& obj)
{
    if (OnStartDrag) OnStartDrag(this, obj);
}
void TControl::DoEndDrag(TObject* target, int x, int y)
{
    qzgui::Fire(OnEndDrag, this, target, x, y);
}

// ---- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), FBrush(std::make_unique<TBrush>()), FWindow(std::make_unique<TWinControlWindow>())
{
    // The brush follows the control's colour. CMColorChanged2 keeps it in step later.
    FBrush->SetColor(FColor);
}

// Makes a control with no owner inside a foreign window. The caller frees it.
TWinControl* TWinControl::CreateParented(HWND parentWindow)
{
    auto* c = new TWinControl(nullptr);
    c->SetParentWindow(parentWindow);
    return c;
}

// Leaving the parent comes first, while this object is still a complete TWinControl.
TWinControl::~TWinControl()
{
    // Leaving the parent while still whole, so it forgets this window everywhere.
    if (FParent) FParent->RemoveControl(this);
    // Children outlive this window only without their windows.
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (auto* w = DynamicCast<TWinControl>(c)) w->DestroyHandle();
        c->FParent = nullptr;
    }
    FControls.clear();
    FTabList.clear();
    // The form gives the focus away from this control, and from anything inside it, before the
    // window goes.
    if (TCustomForm* f = GetParentForm(this); f && f != this) f->DefocusControl(this, true);
    DestroyHandle();
}

void TWinControl::BeforeDestruction() { TControl::BeforeDestruction(); }

// True while the widget exists; creating the handle and destroying it set and clear the widget.
bool TWinControl::HandleAllocated() const { return FWindow && FWindow->W != nullptr; }

// Creates the window, and its parents' windows, on first use.
HWND TWinControl::Handle()
{
    HandleNeeded();
    return HandleOf(this);
}

QWidget* TWinControl::Widget()
{
    HandleNeeded();
    return FWindow->W;
}

// The parent's window comes first because it is needed as the widget parent. Creating the parent
// also creates its children, so the check is repeated before CreateHandle.
void TWinControl::HandleNeeded()
{
    if (HandleAllocated()) return;
    if (FParent) FParent->HandleNeeded();
    if (!HandleAllocated()) CreateHandle();
}

// Ignored while the control has a parent control. An existing window is rebuilt under the new
// parent window, and a first window is made whenever a parent window is given.
void TWinControl::SetParentWindow(HWND w)
{
    if (FParent || w == FParentWindow) return;
    bool had = HandleAllocated();
    if (had) DestroyHandle();
    FParentWindow = w;
    if (had || w) HandleNeeded();
}

// Without a parent control or a parent window the style becomes WS_POPUP alone, which drops
// WS_CHILD and WS_CLIPSIBLINGS. Visible, enabled and tab-stop states are added on top of that.
void TWinControl::CreateParams(TCreateParams& p)
{
    p.Caption = FText;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FParent == nullptr && FParentWindow == nullptr) p.Style = WS_POPUP;
    if (FVisible) p.Style |= WS_VISIBLE;
    if (!FEnabled) p.Style |= WS_DISABLED;
    if (FTabStop) p.Style |= WS_TABSTOP;
    p.X = FLeft;
    p.Y = FTop;
    p.Width = FWidth;
    p.Height = FHeight;
    p.WndParent = FParent ? FParent->Handle() : FParentWindow;
    // CS_DBLCLKS is requested only for controls with csDoubleClicks.
    p.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | (FControlStyle.Contains(csDoubleClicks) ? CS_DBLCLKS : 0);
    p.WinClassName = ClassName();
}

// Order: the window itself, its geometry, the windows of its window children (which is recursive),
// then its visibility.
void TWinControl::CreateHandle()
{
    if (HandleAllocated()) return;
    CreateWnd();
    if (!HandleAllocated()) return;
    UpdateWidgetGeometry();
    // Children get their windows along with this one.
    for (TControl* c : std::vector<TControl*>(FControls))
        if (auto* w = DynamicCast<TWinControl>(c)) w->HandleNeeded();
    UpdateShowing();
}

// The kind of window the parameters ask for.
static Qt::WindowFlags WindowFlagsFor(const TCreateParams& p, QWidget* parentWidget)
{
    // A child style with a parent widget gives a plain embedded widget. Everything else is its own
    // top-level window.
    Qt::WindowFlags flags = parentWidget && (p.Style & WS_CHILD) ? Qt::Widget : Qt::Window;
    if (!(p.Style & WS_CHILD)) {
        // A popup without a caption is a frameless tool window.
        if (p.Style & WS_POPUP && !(p.Style & WS_CAPTION)) flags = Qt::Tool | Qt::FramelessWindowHint;
        if (p.ExStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
        if (p.ExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        // A window that never takes the activation: the window system keeps
        // its hands off it, as with the platform's drop-down popups.
        if (p.ExStyle & WS_EX_NOACTIVATE)
            flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                    (flags & Qt::WindowStaysOnTopHint);
    }
    return flags;
}

QWidget* TWinControl::CreateWindowHandle(const TCreateParams& p, QWidget* parentWidget)
{
    // WA_ShowWithoutActivating makes showing the window leave the focus where it is.
    QWidget* w = MakeOwnWidget(this, parentWidget, WindowFlagsFor(p, parentWidget));
    if (p.ExStyle & WS_EX_NOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
    return w;
}

// Builds the parameters, finds the parent widget, makes and binds the widget, then sets the title,
// enabled state, borders and cursor, and finally sends WM_CREATE.
void TWinControl::CreateWnd()
{
    InitGui();
    TCreateParams p;
    CreateParams(p);
    QWidget* parentWidget = nullptr;
    // Parent widget, in order: the parent control's widget, the control that owns the parent
    // window, else the top-level window of the control named by WndParent, which makes an owned
    // popup.
    if (FParent) parentWidget = FParent->Widget();
    else if (TWinControl* pw = FindControl(FParentWindow)) parentWidget = pw->Widget();
    else if (TWinControl* owner = FindControl(p.WndParent)) parentWidget = owner->Widget()->window();   // an owned popup
    QWidget* w = CreateWindowHandle(p, parentWidget);
    if (!w) throw EOSError("创建窗口时出错");
    // Qt's own controls made as popups of their own (a list or a calendar
    // that drops down) take the kind of window their parameters ask for.
    bool native = w->metaObject()->className() != QByteArray("QWidget");
    // Native popups get the flags re-applied because they set their own window flags.
    if (native && !FParent && (p.Style & WS_POPUP) && !(p.Style & WS_CHILD)) {
        w->setWindowFlags(WindowFlagsFor(p, parentWidget));
        if (p.ExStyle & WS_EX_NOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // The parameters are kept because WM_NCCALCSIZE and WM_NCPAINT read the border styles from
    // them later.
    FWindow->Params = p;
    FWindow->Bars[SB_HORZ].Visible = p.Style & WS_HSCROLL;
    FWindow->Bars[SB_VERT].Visible = p.Style & WS_VSCROLL;
    // Qt's own controls keep their focus handling and painting: a filter sees their events.
    AttachWindow(this, FWindow.get(), w, w->metaObject()->className() != QByteArray("QWidget"));
    if (!p.Caption.empty() && w->isWindow()) w->setWindowTitle(QS(p.Caption));
    w->setEnabled(FEnabled);
    // The borders the window keeps for itself.
    UpdateNonClient();
    w->setCursor(QtCursor(FCursor));
    Perform(WM_CREATE);
    CreateWindowDone();
}

// Sends WM_NCCALCSIZE with the bounds rect and takes the insets as the amount each side shrank.
// Example: bounds (10,10,110,60) shrunk to (12,12,108,58) gives insets of 2 on every side.
void TWinControl::UpdateNonClient()
{
    TRect old = FInsets;
    TRect wr = BoundsRect();
    TRect cr = wr;
    Perform(WM_NCCALCSIZE, 0, LPARAM(&cr));
    FInsets = Rect(cr.Left - wr.Left, cr.Top - wr.Top, wr.Right - cr.Right, wr.Bottom - cr.Bottom);
    // If any side grew, all insets are reset to 0.
    if (FInsets.Left < 0 || FInsets.Top < 0 || FInsets.Right < 0 || FInsets.Bottom < 0) FInsets = TRect{};
    // With the insets unchanged, or no window yet, nothing else needs doing.
    if (FInsets == old || !HandleAllocated()) return;
    // The client area moved or changed size: children follow, the window repaints.
    for (TControl* c : FControls)
        if (auto* w = DynamicCast<TWinControl>(c)) w->UpdateWidgetGeometry();
    TRect r = ClientRect();
    Perform(WM_SIZE, 0, MAKELPARAM(r.Width(), r.Height()));
    Realign();
    FWindow->W->update();
}

// Children's windows are destroyed first, depth first. csDestroyingHandle is set for the whole
// teardown.
void TWinControl::DestroyHandle()
{
    if (!HandleAllocated()) return;
    FControlState.Include(csDestroyingHandle);
    for (TControl* c : FControls)
        if (auto* w = DynamicCast<TWinControl>(c)) w->DestroyHandle();
    DestroyWnd();
    FControlState.Exclude(csDestroyingHandle);
}

// Capture is released if this window holds it, and WM_DESTROY is handled while the widget still
// exists.
void TWinControl::DestroyWnd()
{
    if (!HandleAllocated()) return;
    if (FindControl(GetCapture()) == this) ReleaseCapture();
    SendMessage(HandleOf(this), WM_DESTROY, 0, 0);
    DetachWindow(FWindow.get());
}

// Does nothing for a control with no window. Focus is restored if the old window had it.
void TWinControl::RecreateWnd()
{
    if (!HandleAllocated()) return;
    bool focused = Focused();
    DestroyHandle();
    HandleNeeded();
    if (focused) SetFocus();
}

// A form at the default position is placed by the window manager (where
// the user sees all of it, its title bar included): until it is first shown
// only its size is given, as a position given pins it (a list window sat at
// the screen's corner with its title bar off the screen).
static bool PlacedByWindowManager(TWinControl* c, QWidget* w)
{
    auto* f = DynamicCast<TCustomForm>(c);
    if (!f || f->Parent() || w->isVisible() || w->testAttribute(Qt::WA_Moved)) return false;
    return f->Position() == poDefault || f->Position() == poDefaultPosOnly;
}

// Child widgets sit in the parent widget's coordinates, which include its border insets, so the
// insets are added to the position.
void TWinControl::UpdateWidgetGeometry()
{
    if (!HandleAllocated()) return;
    QWidget* w = FWindow->W;
    int x = FLeft, y = FTop;
    if (FParent) {
        TRect in = FParent->NonClientInsets();
        x += in.Left;
        y += in.Top;
    }
    // A top-level window is at least 1x1, so a width of 0 becomes 1; child widgets may be 0 wide.
    // A form left to the window manager gets only its size until it is first shown.
    if (w->isWindow() && PlacedByWindowManager(this, w)) w->resize(std::max(1, FWidth), std::max(1, FHeight));
    else if (w->isWindow()) w->setGeometry(x, y, std::max(1, FWidth), std::max(1, FHeight));
    else w->setGeometry(x, y, FWidth, FHeight);
}

// Only embedded widgets follow Visible here. setVisible is called only when the state actually
// differs.
void TWinControl::UpdateShowing()
{
    if (!HandleAllocated()) return;
    QWidget* w = FWindow->W;
    if (w->isWindow()) return;   // top-level windows show through their form
    bool show = FVisible;
    if (show != !w->isHidden()) w->setVisible(show);
}

// The size minus the border insets, never below 0: a 3x3 control with insets of 2 on each side has
// a 0x0 client area.
TRect TWinControl::ClientRect() const
{
    TRect r = Rect(0, 0, FWidth - FInsets.Left - FInsets.Right, FHeight - FInsets.Top - FInsets.Bottom);
    if (r.Right < 0) r.Right = 0;
    if (r.Bottom < 0) r.Bottom = 0;
    return r;
}

// With a widget, the real screen position of the client corner is used. Without one, positions and
// insets are summed up the parent chain.
TPoint TWinControl::ClientOrigin() const
{
    if (FWindow && FWindow->W) {
        QPoint g = FWindow->W->mapToGlobal(QPoint(FInsets.Left, FInsets.Top));
        return TP(g);
    }
    TPoint p = FParent ? FParent->ClientOrigin() : TPoint{};
    return Point(p.X + FLeft + FInsets.Left, p.Y + FTop + FInsets.Top);
}

// The old bounds are saved so the messages below go out only for what really changed.
void TWinControl::SetBounds(int l, int t, int w, int h)
{
    int oldL = FLeft, oldT = FTop, oldW = FWidth, oldH = FHeight;
    TControl::SetBounds(l, t, w, h);
    UpdateWidgetGeometry();
    // Only an existing window announces the change: WM_WINDOWPOSCHANGED, with NOMOVE or NOSIZE set
    // for the part that stayed, then WM_MOVE if it moved.
    if (HandleAllocated() && (FLeft != oldL || FTop != oldT || FWidth != oldW || FHeight != oldH)) {
        // Watchers of windows (message filters) hear of every move and size.
        TWindowPos wp{HandleOf(this), nullptr, FLeft, FTop, FWidth, FHeight,
                      UINT((FLeft == oldL && FTop == oldT ? SWP_NOMOVE : 0) |
                           (FWidth == oldW && FHeight == oldH ? SWP_NOSIZE : 0) | SWP_NOZORDER)};
        SendMessage(HandleOf(this), WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
        if (FLeft != oldL || FTop != oldT) SendMessage(HandleOf(this), WM_MOVE, 0, MAKELPARAM(FLeft, FTop));
    }
    // A new size sends WM_SIZE, with or without a window, then realigns the children. Resize comes
    // last, so OnResize sees the children in place.
    if (FWidth != oldW || FHeight != oldH) {
        TRect cr = ClientRect();
        Perform(WM_SIZE, 0, MAKELPARAM(cr.Width(), cr.Height()));
        Realign();
        Resize();
    }
}

// Negative widths are stored as 0. The border shrinks the rect AlignControls hands out.
void TWinControl::SetBorderWidth(int v)
{
    if (v == FBorderWidth) return;
    FBorderWidth = std::max(0, v);
    Realign();
    Invalidate();
}

// ---- children

void TWinControl::InsertControl(TControl* c)
{
    if (!c || ContainsControl(c)) return;
    c->FParent = this;
    FControls.push_back(c);
    if (auto* w = DynamicCast<TWinControl>(c)) {
        FTabList.push_back(w);
        // Under a parent that has a window, the child's window is rebuilt, because its widget must
        // belong to the new parent widget.
        if (HandleAllocated()) {
            if (w->HandleAllocated()) {
                // A window moving to a new parent gets a new one.
                w->DestroyHandle();
            }
            w->HandleNeeded();
        }
    } else if (c->Visible()) {
        InvalidateRect(c->BoundsRect());
    }
    c->UpdateAnchorRules();
    // CM_CONTROLCHANGE carries the child in WParam. LParam is 1 on insertion and 0 on removal.
    Perform(CM_CONTROLCHANGE, WPARAM(c), 1);
    if (c->Align() != alNone) Realign();
}

// Controls that are not direct children are ignored. Listeners hear of the removal while the child
// is still in the list.
void TWinControl::RemoveControl(TControl* c)
{
    auto it = std::find(FControls.begin(), FControls.end(), c);
    if (it == FControls.end()) return;
    Perform(CM_CONTROLCHANGE, WPARAM(c), 0);
    if (auto* w = DynamicCast<TWinControl>(c)) {
        // The form gives the focus away from the child before the child's window is destroyed.
        if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(w, true);
        w->DestroyHandle();
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    } else if (c->Visible()) {
        InvalidateRect(c->BoundsRect());
    }
    // A hovered child is forgotten, so a later mouse move does not send CM_MOUSELEAVE to a control
    // that has left.
    if (FWindow && FWindow->Hover == c) FWindow->Hover = nullptr;
    // The child is looked up again, because the handlers above may have changed the list.
    FControls.erase(std::find(FControls.begin(), FControls.end(), c));
    c->FParent = nullptr;
    if (c->Align() != alNone) Realign();
}

// True for any descendant at any depth, and false for the control itself.
bool TWinControl::ContainsControl(TControl* c) const
{
    for (TControl* p = c; p; p = p->Parent())
        if (p == this) return p != c;
    return false;
}

int TWinControl::IndexOfControl(TControl* c) const
{
    auto it = std::find(FControls.begin(), FControls.end(), c);
    return it == FControls.end() ? -1 : int(it - FControls.begin());
}

// p is in this control's client coordinates. The hit test receives it in the child's own
// coordinates.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) const
{
    // Topmost first: the last in the list is drawn last.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!allowWinControls && DynamicCast<TWinControl>(c)) continue;
        if (!c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
        if (!PtInRect(c->BoundsRect(), p)) continue;
        if (c->Perform(CM_HITTEST, 0, MAKELPARAM(p.X - c->Left(), p.Y - c->Top())) == 0) continue;
        return c;
    }
    return nullptr;
}

// Looks only at direct window children, and compares names ignoring case.
TWinControl* TWinControl::FindChildControl(const std::string& name) const
{
    for (TControl* c : FControls)
        if (auto* w = DynamicCast<TWinControl>(c); w && SameText(w->Name(), name)) return w;
    return nullptr;
}

// The end of the list is the front. A window child raises or lowers its widget, and a graphic
// child has its area repainted in the new order.
void TWinControl::SetChildZOrder(TControl* c, bool top)
{
    auto it = std::find(FControls.begin(), FControls.end(), c);
    if (it == FControls.end()) return;
    FControls.erase(it);
    if (top) FControls.push_back(c);
    else FControls.insert(FControls.begin(), c);
    if (auto* w = DynamicCast<TWinControl>(c); w && w->HandleAllocated()) {
        if (top) w->FWindow->W->raise();
        else w->FWindow->W->lower();
    } else {
        InvalidateRect(c->BoundsRect());
    }
}

// ---- alignment

void TWinControl::DisableAlign() { ++FAlignLevel; }
void TWinControl::EnableAlign()
{
    // Only the outermost EnableAlign runs alignment, and only if something asked for it meanwhile.
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FRealignPending) Realign();
}

// Calls while alignment is disabled, or while it is already running (children's SetBounds calls
// come back here), are recorded as pending instead.
void TWinControl::Realign()
{
    if (FAlignLevel > 0 || FAligning) {
        FRealignPending = true;
        return;
    }
    FRealignPending = false;
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
}

// Aligned controls share the client rect shrunk by BorderWidth. Anchored controls are measured
// against the full client rect.
void TWinControl::AlignControls(TControl*, TRect& rect)
{
    FAligning = true;
    InflateRect(rect, -FBorderWidth, -FBorderWidth);
    TRect pc = ClientRect();
    // Anchored controls follow the parent's size.
    for (TControl* c : FControls) {
        // Aligned controls are skipped here, and so are controls whose anchor rules have never
        // been taken (negative parent width).
        if (c->Align() != alNone || c->FAnchorParentW < 0) continue;
        TAnchors a = c->Anchors();
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        if (a.Contains(akRight)) {
            // Example: rule Right 140 and left 10 when the parent grows to 300 wide: anchored on
            // both sides the width becomes 150; anchored right only, the left becomes 110 for a
            // 50-wide control.
            if (a.Contains(akLeft)) w = pc.Width() - c->FAnchorRules.Right - l;
            else l = pc.Width() - c->FAnchorRules.Right - w;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop)) h = pc.Height() - c->FAnchorRules.Bottom - t;
            else t = pc.Height() - c->FAnchorRules.Bottom - h;
        }
        if (l != c->Left() || t != c->Top() || w != c->Width() || h != c->Height()) {
            // SetBounds re-takes the rules from the new bounds, which constraints may have
            // clamped. The saved rules and parent size are put back so the edge distances stay as
            // they were.
            TRect keep = c->FAnchorRules;
            int kw = c->FAnchorParentW, kh = c->FAnchorParentH;
            c->SetBounds(l, t, w, h);
            c->FAnchorRules = keep;
            c->FAnchorParentW = kw;
            c->FAnchorParentH = kh;
        }
    }
    // Then the aligned ones, in the platform's order: top, bottom, left, right, client.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        for (TControl* c : FControls)
            if (c->Align() == a && c->Visible()) list.push_back(c);
        // Within one kind, by position, so that the order set on screen stays.
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
            case alTop: return x->Top() < y->Top();
            case alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
            case alLeft: return x->Left() < y->Left();
            case alRight: return x->Left() + x->Width() > y->Left() + y->Width();
            default: return false;
            }
        });
        // Each control takes a strip from the free rect. The rect shrinks by the size the control
        // really got, which may differ from the asked size after its constraints.
        for (TControl* c : list) {
            int w = c->Width(), h = c->Height();
            switch (a) {
            case alTop:
                c->SetBounds(rect.Left, rect.Top, rect.Width(), h);
                rect.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(rect.Left, rect.Bottom - h, rect.Width(), h);
                rect.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(rect.Left, rect.Top, w, rect.Height());
                rect.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(rect.Right - w, rect.Top, w, rect.Height());
                rect.Right -= c->Width();
                break;
            // Every client-aligned control gets the whole remaining rect, clamped to 0 when the
            // rect is empty.
            case alClient:
                c->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
                break;
            default: break;
            }
        }
    }
    FAligning = false;
}

// ---- focus

int TWinControl::TabOrder() const
{
    if (!FParent) return -1;
    auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : int(it - l.begin());
}

// The control is taken out and reinserted. An index out of range puts it last: in a list of 3,
// asking for 10 puts it at index 2.
void TWinControl::SetTabOrder(int v)
{
    if (!FParent) return;
    auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    if (it == l.end()) return;
    l.erase(it);
    if (v < 0 || v > int(l.size())) v = int(l.size());
    l.insert(l.begin() + v, this);
}

void TWinControl::SetTabStop(bool v)
{
    if (v == FTabStop) return;
    FTabStop = v;
    Perform(CM_TABSTOPCHANGED);
}

// The control needs a form at its top. It and every ancestor below the form must be visible and
// enabled; the form's own state is not checked.
bool TWinControl::CanFocus() const
{
    const TCustomForm* form = GetParentForm(const_cast<TWinControl*>(this));
    if (!form) return false;
    // The form itself may still be hidden: its controls can take the focus
    // once it shows.
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// Inside a form the form decides, through FocusControl. Only a form, or a control with no form,
// checks CanFocus here and throws.
void TWinControl::SetFocus()
{
    TCustomForm* form = GetParentForm(this);
    if (form && form != this) {
        form->FocusControl(this);
        return;
    }
    if (!CanFocus()) throw EInvalidOperation("不能将焦点移到禁用或不可见的窗口");
    ::SetFocus(Handle());
}

// False without a window, otherwise true when Qt's focus widget belongs to this control.
bool TWinControl::Focused() const
{
    if (!HandleAllocated()) return false;
    QWidget* f = QApplication::focusWidget();
    return f && ControlOfWidget(f) == this;
}

// Depth-first: each window child is followed at once by its own descendants in tab order.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    for (TWinControl* c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Radio buttons side by side in one parent are one stop of Tab: the one
// chosen, else the first of them (the arrows go from one to the next). Tab
// onto another would choose it where focus chooses, or at least stop on a
// choice that is not made.
static bool RadioStop(const TWinControl* c)
{
    auto* radio = DynamicCast<TRadioButton>(const_cast<TWinControl*>(c));
    if (!radio || !c->Parent()) return true;
    std::vector<TWinControl*> order;
    c->Parent()->GetTabOrderList(order);
    const TRadioButton* first = nullptr;
    for (TWinControl* w : order) {
        auto* r = DynamicCast<TRadioButton>(w);
        if (!r || r->Parent() != c->Parent() || !r->CanFocus() || !r->TabStop()) continue;
        if (r->Checked()) return r == radio;
        if (!first) first = r;
    }
    return first == radio;
}

// Walks the flattened tab list cyclically from cur, in either direction, until it comes back to
// cur.
TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool fwd, bool checkTabStop, bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = int(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[size_t(i)] == cur) start = i;
    // When cur is not in the list the start is set so that the first step lands on the first
    // control (forwards) or the last (backwards): with 4 controls forwards, start 3 steps to 0.
    if (start < 0) start = fwd ? n - 1 : 0;
    int i = start;
    for (int k = 0; k < n; ++k) {
        i = fwd ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[size_t(i)];
        if (c == cur) break;
        if (!c->CanFocus()) continue;
        if (checkTabStop && (!c->TabStop() || !RadioStop(c))) continue;
        if (checkParent && c->Parent() != this) continue;
        return c;
    }
    return nullptr;
}

// Without the tab-stop check only direct children are candidates. This covers arrow-key moves
// among siblings.
void TWinControl::SelectNext(TWinControl* cur, bool fwd, bool checkTabStop)
{
    if (TWinControl* c = FindNextControl(cur, fwd, checkTabStop, !checkTabStop)) c->SetFocus();
}

// A control that is a tab stop is preferred, else any control that can take the focus. Nothing
// happens outside a form.
void TWinControl::SelectFirst()
{
    TCustomForm* form = GetParentForm(this);
    if (!form) return;
    TWinControl* c = FindNextControl(nullptr, true, true, false);
    if (!c) c = FindNextControl(nullptr, true, false, false);
    if (c) c->SetFocus();
}

// ---- appearance

void TWinControl::SetCtl3D(bool v)
{
    if (v == FCtl3D) return;
    FCtl3D = v;
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED);
}
// Takes the parent's value silently, without CM_CTL3DCHANGED, and without rebuilding the window.
void TWinControl::SetParentCtl3D(bool v)
{
    FParentCtl3D = v;
    if (v && FParent) FCtl3D = FParent->Ctl3D();
}
void TWinControl::SetParentBackground(bool v)
{
    if (v) FControlStyle.Include(csParentBackground);
    else FControlStyle.Exclude(csParentBackground);
    Invalidate();
}
// The widget is enabled or disabled too, so Qt stops delivering input to it.
void TWinControl::SetEnabled(bool v)
{
    TControl::SetEnabled(v);
    if (HandleAllocated()) FWindow->W->setEnabled(v);
}

// ---- painting

void TWinControl::Invalidate()
{
    if (HandleAllocated()) FWindow->W->update();
}
// r is in client coordinates, the same as the graphic children's BoundsRect. The last argument
// asks for the background to be erased.
void TWinControl::InvalidateRect(const TRect& r)
{
    if (HandleAllocated()) ::InvalidateRect(HandleOf(this), &r, 1);
}
// Repaints at once, but only a visible widget.
void TWinControl::Update()
{
    if (HandleAllocated() && FWindow->W->isVisible()) FWindow->W->repaint();
}
void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::PaintTo(TCanvas* canvas, int x, int y)
{
    if (canvas) PaintTo(canvas->Handle(), x, y);
}

// Draws the control into dc at (x,y), with its borders and children. csPaintCopy is set throughout
// so painting code can tell.
void TWinControl::PaintTo(HDC dc, int x, int y)
{
    if (!ValidDC(dc)) return;
    // A wrapped Qt control paints only itself, never through WM_PAINT: its
    // widget is rendered into the context instead.
    if (!HandleAllocated() && FParent) HandleNeeded();
    if (FWindow && FWindow->Native && FWindow->W) {
        QPainter* p = dc->P();
        if (!p) return;
        FWindow->W->render(p, QPoint(x, y), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        dc->Dirty = true;
        return;
    }
    FControlState.Include(csPaintCopy);
    int level = SaveDC(dc);
    TPoint org;
    GetViewportOrgEx(dc, &org);
    SetViewportOrgEx(dc, org.X + x, org.Y + y, nullptr);
    // Borders are painted unshifted and clipped to the control. The origin then moves by the
    // insets for the client area.
    IntersectClipRect(dc, 0, 0, FWidth, FHeight);
    if (FInsets.Left || FInsets.Top || FInsets.Right || FInsets.Bottom) Perform(WM_NCPAINT, WPARAM(dc), 0);
    SetViewportOrgEx(dc, org.X + x + FInsets.Left, org.Y + y + FInsets.Top, nullptr);
    TRect cr = ClientRect();
    IntersectClipRect(dc, 0, 0, cr.Width(), cr.Height());
    // Erasing and painting each get a saved state, so one cannot leave clipping or origin changes
    // for the other.
    int inner = SaveDC(dc);
    Perform(WM_ERASEBKGND, WPARAM(dc), 0);
    RestoreDC(dc, inner);
    inner = SaveDC(dc);
    Perform(WM_PAINT, WPARAM(dc), 0);
    RestoreDC(dc, inner);
    // Graphic children are painted by WM_PAINT (PaintControls). Window children are drawn here,
    // recursively at their positions.
    for (TControl* c : FControls)
        if (auto* w = DynamicCast<TWinControl>(c); w && w->Visible()) w->PaintTo(dc, w->Left(), w->Top());
    RestoreDC(dc, level);
    FControlState.Exclude(csPaintCopy);
}

// Alignment is held while all children move, then run once at most, and the whole window repaints.
void TWinControl::ScrollBy(int dx, int dy)
{
    DisableAlign();
    for (TControl* c : FControls) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    EnableAlign();
    Invalidate();
}

// The region is copied, so the caller keeps ownership of its own. Null removes the window's
// region.
void TWinControl::SetWindowRegion(const TRegion* region)
{
    if (!HandleAllocated()) HandleNeeded();
    if (region) {
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, region->Handle(), nullptr, RGN_COPY);
        SetWindowRgn(Handle(), copy, 1);
    } else {
        SetWindowRgn(Handle(), nullptr, 1);
    }
}

void TWinControl::PaintWindow(HDC) {}

// Paints visible graphic children in list order, starting from first, or from the start when first
// is null, and skipping those outside the clip.
void TWinControl::PaintControls(HDC dc, TControl* first)
{
    bool started = first == nullptr;
    for (TControl* c : FControls) {
        if (!started) {
            if (c != first) continue;
            started = true;
        }
        if (DynamicCast<TWinControl>(c) || !c->Visible()) continue;
        TRect b = c->BoundsRect();
        if (!RectVisible(dc, b)) continue;
        int level = SaveDC(dc);
        TPoint org;
        GetViewportOrgEx(dc, &org);
        // The child draws in its own coordinates, clipped to itself.
        IntersectClipRect(dc, b.Left, b.Top, b.Right, b.Bottom);
        SetViewportOrgEx(dc, org.X + b.Left, org.Y + b.Top, nullptr);
        c->Perform(WM_PAINT, WPARAM(dc), 0);
        RestoreDC(dc, level);
    }
}

// The state is restored even if PaintWindow throws. Graphic children are drawn after the window's
// own painting, so they appear on top.
void TWinControl::PaintHandler(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    if (!ValidDC(dc)) return;
    int level = SaveDC(dc);
    try {
        PaintWindow(dc);
    } catch (...) {
        RestoreDC(dc, level);
        throw;
    }
    RestoreDC(dc, level);
    PaintControls(dc, nullptr);
}

void TWinControl::WMPaint(TMessage& m)
{
    PaintHandler(m);
    m.Result = 0;
}

// With csParentBackground the parent's colour fills the client area. Result 1 reports the
// background as erased.
void TWinControl::WMEraseBkgnd(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    if (!ValidDC(dc)) return;
    if (FControlStyle.Contains(csParentBackground) && FParent) {
        HBRUSH b = CreateSolidBrush(ColorToRGB(FParent->Color()));
        ::FillRect(dc, ClientRect(), b);
        DeleteObject(b);
    } else {
        HBRUSH b = CreateSolidBrush(ColorToRGB(FColor));
        ::FillRect(dc, ClientRect(), b);
        DeleteObject(b);
    }
    m.Result = 1;
}

void TWinControl::WMNCCalcSize(TMessage& m)
{
    DefaultHandler(m);
}

void TWinControl::WMNCPaint(TMessage& m)
{
    DefaultHandler(m);
}

// ---- messages

void TWinControl::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A child scroll bar's notice goes back to the bar (CN_HSCROLL, CN_VSCROLL).
        if (m.LParam) {
            TWinControl* c = FindControl(reinterpret_cast<HWND>(m.LParam));
            if (c && c != this && c->Parent() == this) {
                m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
                return;
            }
        }
        break;
    case WM_CONTEXTMENU:
        // A graphic child under the point has its say first.
        if (m.Result == 0 && !(GET_X_LPARAM(m.LParam) == -1 && GET_Y_LPARAM(m.LParam) == -1)) {
            TPoint p = ScreenToClient(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
            if (TControl* g = ControlAtPos(p, false)) {
                m.Result = g->Perform(WM_CONTEXTMENU, 0, m.LParam);
                if (m.Result != 0) return;
            }
        }
        break;
    case WM_SETFOCUS:
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
        // Mouse messages over a graphic child (or held by one) go to it.
        TWMMouse mm(m);
        TControl* target = nullptr;
        TControl* cap = GetCaptureControl();
        // A graphic child holding the capture gets every mouse message. If this window, or a
        // control elsewhere, holds it, no child gets one; otherwise the child under the point
        // does.
        if (cap && cap != this && cap->Parent() == this) target = cap;
        else if (!cap) target = ControlAtPos(mm.Pos(), false);
        if (m.Msg == WM_MOUSEMOVE && FWindow) {
            // While something other than this window holds the capture, the hovered child stays
            // the same.
            TControl* hover = cap && cap != this ? FWindow->Hover : target;
            if (hover != FWindow->Hover) {
                TControl* old = FWindow->Hover;
                FWindow->Hover = hover;
                if (old) old->Perform(CM_MOUSELEAVE);
                if (hover) hover->Perform(CM_MOUSEENTER);
            }
        }
        // Each mouse move restarts the hint logic for the control under the cursor. A button press
        // or release hides any hint.
        if (m.Msg == WM_MOUSEMOVE) HintMouseOver(target ? target : this);
        else HideHint();
        if (target) {
            TMessage cm = m;
            // The child gets the point in its own coordinates. The result comes back into m.
            cm.LParam = MAKELPARAM(mm.XPos() - target->Left(), mm.YPos() - target->Top());
            target->Perform(cm.Msg, cm.WParam, cm.LParam);
            m.Result = cm.Result;
            return;
        }
        break;
    }
    default:
        break;
    }
    TControl::WndProc(m);
}

// Window-specific messages come here before TControl's table. Keys, focus and painting are handled
// only by window controls.
void TWinControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_PAINT: WMPaint(m); return;
    case WM_ERASEBKGND: WMEraseBkgnd(m); return;
    case WM_NCPAINT: WMNCPaint(m); return;
    case WM_NCCALCSIZE: WMNCCalcSize(m); return;
    case WM_SETFOCUS: WMSetFocus(m); return;
    case WM_KILLFOCUS: WMKillFocus(m); return;
    case WM_KEYDOWN: WMKeyDown(m); return;
    case WM_KEYUP: WMKeyUp(m); return;
    case WM_CHAR: WMChar(m); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(m); return;
    case WM_SYSKEYUP: WMSysKeyUp(m); return;
    case WM_SIZE: WMSize(m); return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: CNKeyDown(m); return;
    case CN_KEYUP: CNKeyUp(m); return;
    case CN_CHAR: CNChar(m); return;
    case CM_ENTER: CMEnter(m); return;
    case CM_EXIT: CMExit(m); return;
    case CM_COLORCHANGED: CMColorChanged2(m); return;
    // The font change repaints this control first, then tells the children, so those that inherit
    // follow.
    case CM_FONTCHANGED:
        TControl::CMFontChanged(m);
        NotifyControls(CM_PARENTFONTCHANGED);
        return;
    case CM_VISIBLECHANGED: CMShowingChanged(m); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(m); return;
    case CM_CHILDKEY:
        // A key pressed in a control is offered to the windows holding it
        // (a page control turns its pages on Ctrl+Tab) before the control.
        if (FParent) m.Result = FParent->Perform(CM_CHILDKEY, m.WParam, m.LParam);
        return;
    default: break;
    }
    TControl::Dispatch(m);
}

// A turn of the wheel over a native scrolled view: the toolkit's lines a
// notch on its vertical bar, or on its horizontal one when only that one
// has anything to show (a list flowing sideways). False when neither does.
static bool NativeWheelScroll(QWidget* w, int delta)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area || delta == 0) return false;
    QScrollBar* sb = area->verticalScrollBar();
    // The horizontal bar is used only when the vertical one has no range.
    if (sb->maximum() <= sb->minimum()) sb = area->horizontalScrollBar();
    if (sb->maximum() <= sb->minimum()) return false;
    const int lines = Mouse ? Mouse->WheelScrollLines() : 3;
    const int step = std::max(1, sb->singleStep());
    sb->setValue(std::clamp(sb->value() - delta * lines * step / WHEEL_DELTA, sb->minimum(), sb->maximum()));
    return true;
}

void TWinControl::DefaultHandler(TMessage& m)
{
    // Marks that the message reached default handling. The key handlers clear this when a handler
    // consumed the key.
    if (FWindow) FWindow->PassedToDefault = true;
    switch (m.Msg) {
    case WM_NCCALCSIZE: {
        // The borders the window's style asks for.
        auto* r = reinterpret_cast<TRect*>(m.LParam);
        if (!r) break;
        const TCreateParams& p = FWindow->Params;
        int b = 0;
        // Captioned top-level windows are framed by the window system, so they add nothing here.
        // Example: a child with WS_BORDER and WS_EX_CLIENTEDGE loses 3 pixels on each side.
        if ((p.Style & WS_CHILD) || (p.Style & WS_CAPTION) != WS_CAPTION) {
            if (p.Style & WS_BORDER) b += 1;
            if (p.ExStyle & WS_EX_CLIENTEDGE) b += 2;
            if (p.ExStyle & WS_EX_STATICEDGE) b += 1;
            if ((p.Style & WS_CHILD) && (p.Style & WS_THICKFRAME)) b += 3;
            else if ((p.Style & WS_CHILD) && (p.Style & WS_DLGFRAME)) b += 3;
        }
        InflateRect(*r, -b, -b);
        // Visible scroll bars then take their share of what is left.
        ScrollBarsNCCalc(this, *r);
        break;
    }
    case WM_NCPAINT: {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        if (!ValidDC(dc)) break;
        // Draws the same borders that WM_NCCALCSIZE reserved, from the outside in, then the scroll
        // bars in what remains.
        const TCreateParams& p = FWindow->Params;
        TRect r = Rect(0, 0, FWidth, FHeight);
        if (p.Style & WS_BORDER) {
            HBRUSH b = CreateSolidBrush(ColorToRGB(clWindowFrame));
            ::FrameRect(dc, r, b);
            DeleteObject(b);
            InflateRect(r, -1, -1);
        }
        if (p.ExStyle & WS_EX_CLIENTEDGE) ::DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        if (p.ExStyle & WS_EX_STATICEDGE) ::DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        if ((p.Style & WS_CHILD) && (p.Style & (WS_THICKFRAME | WS_DLGFRAME))) {
            ::DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
            InflateRect(r, -1, -1);
        }
        ScrollBarsPaint(this, dc, r);
        break;
    }
    case WM_SETCURSOR: {
        // The cursor of the control under the mouse, unless the screen sets one for all.
        if (!FWindow->W) break;
        // A graphic child's cursor is used over that child. A Screen cursor other than crDefault
        // overrides every control's.
        TPoint p = ScreenToClient(Mouse->CursorPos());
        TControl* c = ControlAtPos(p, false);
        TCursor cur = c ? c->Cursor() : FCursor;
        if (Screen && Screen->Cursor() != crDefault) cur = Screen->Cursor();
        FWindow->W->setCursor(QtCursor(cur));
        m.Result = 1;
        break;
    }
    case WM_ACTIVATE:
        if (auto* f = DynamicCast<TCustomForm>(this)) f->Activated(LOWORD(m.WParam) != WA_INACTIVE);
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // A press on a scroll bar is handed on with the point in widget coordinates.
        if (m.WParam == HTVSCROLL || m.WParam == HTHSCROLL) {
            TPoint sp = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
            QPoint wp = FWindow->W->mapFromGlobal(QP(sp));
            ScrollBarPress(this, int(m.WParam), TP(wp));
            break;
        }
        // A press taken as one on the caption moves the window, as borderless windows ask.
        if (m.Msg == WM_NCLBUTTONDOWN && m.WParam == HTCAPTION && FWindow->W && FWindow->W->isWindow() && FWindow->W->windowHandle())
            FWindow->W->windowHandle()->startSystemMove();
        break;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off, as the platform reserves them.
        switch (m.WParam & 0xFFF0) {
        case SC_MOVE:
            if (FWindow->W && FWindow->W->window()->windowHandle()) FWindow->W->window()->windowHandle()->startSystemMove();
            break;
        case SC_CLOSE: PostMessage(HandleOf(this), WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: if (FWindow->W) FWindow->W->window()->showMinimized(); break;
        case SC_MAXIMIZE: if (FWindow->W) FWindow->W->window()->showMaximized(); break;
        case SC_RESTORE: if (FWindow->W) FWindow->W->window()->showNormal(); break;
        default: break;
        }
        break;
    case WM_SETREDRAW:
        // Painting is held while redraw is off and done once when it is back on.
        if (!FWindow->W) break;
        // Calls are counted: two turns off and one turn on leave painting off. The last turn on
        // repaints once.
        if (m.WParam) {
            if (FWindow->RedrawLocks > 0 && --FWindow->RedrawLocks == 0) {
                FWindow->W->setUpdatesEnabled(true);
                FWindow->W->update();
            }
        } else if (FWindow->RedrawLocks++ == 0) {
            FWindow->W->setUpdatesEnabled(false);
        }
        break;
    case WM_PRINTCLIENT: {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        if (!ValidDC(dc)) break;
        int level = SaveDC(dc);
        Perform(WM_ERASEBKGND, m.WParam, 0);
        RestoreDC(dc, level);
        level = SaveDC(dc);
        Perform(WM_PAINT, m.WParam, 0);
        RestoreDC(dc, level);
        break;
    }
    case WM_CLOSE:
        break;
    case WM_CONTEXTMENU:
        // A child window passes the request up to its parent.
        if (FParent && m.Result == 0) m.Result = FParent->Perform(WM_CONTEXTMENU, WPARAM(HandleOf(this)), m.LParam);
        break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR: {
        // Offered to each child until one takes it (accelerators also to
        // labels and speed buttons, which have no window).
        for (TControl* c : std::vector<TControl*>(FControls)) {
            if ((m.Msg == CM_DIALOGKEY && !DynamicCast<TWinControl>(c)) || !c->Visible()) continue;
            if (c->Perform(m.Msg, m.WParam, m.LParam) != 0) {
                m.Result = 1;
                return;
            }
        }
        break;
    }
    case CM_CURSORCHANGED:
        if (FWindow->W) FWindow->W->setCursor(QtCursor(FCursor));
        break;
    case WM_MOUSEWHEEL:
        // A native view (tree, list view) scrolls itself as the toolkit
        // would; one with nothing to scroll leaves the wheel to its parent.
        if (NativeWheelScroll(FWindow->W, int16_t(HIWORD(m.WParam)))) {
            m.Result = 1;
            return;
        }
        TControl::DefaultHandler(m);
        return;
    case WM_COMMAND:
        // A child's notification goes back to the child (CN_COMMAND), which handles its own.
        if (TWinControl* c = FindControl(reinterpret_cast<HWND>(m.LParam)); c && c != this)
            m.Result = c->Perform(CN_COMMAND, m.WParam, m.LParam);
        break;
    case WM_SYSCOLORCHANGE:
    // Sent to the children as CM_SYSCOLORCHANGE, so they react the same way whichever message
    // started it.
    case CM_SYSCOLORCHANGE: {
        TMessage n{CM_SYSCOLORCHANGE, m.WParam, m.LParam, 0};
        Broadcast(n);
        Invalidate();
        break;
    }
    case WM_SETTINGCHANGE:
    case CM_WININICHANGE:
    case WM_THEMECHANGED: {
        TMessage n{m.Msg == WM_THEMECHANGED ? WM_THEMECHANGED : CM_WININICHANGE, m.WParam, m.LParam, 0};
        Broadcast(n);
        Invalidate();
        break;
    }
    // The base stores the text; a top-level window also shows it as its title.
    case WM_SETTEXT: {
        TControl::DefaultHandler(m);
        if (FWindow->W && FWindow->W->isWindow()) FWindow->W->setWindowTitle(QS(FText));
        return;
    }
    default:
        TControl::DefaultHandler(m);
        return;
    }
}

// Calls each child's WndProc directly, so a WindowProc hook is bypassed. It stops at the first
// nonzero result and walks a copy of the list.
void TWinControl::Broadcast(TMessage& m)
{
    for (TControl* c : std::vector<TControl*>(FControls)) {
        c->WndProc(m);
        if (m.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT msg)
{
    TMessage m{msg, 0, 0, 0};
    Broadcast(m);
}

// A control that leaves its parent without being top-level loses its widget. It is rebuilt when
// next needed.
void TWinControl::SetParent(TWinControl* p)
{
    if (p == FParent) return;
    TControl::SetParent(p);
    if (!p && HandleAllocated() && !IsTopLevel()) DestroyHandle();
}

// The children are aligned to the new size before the default handling runs.
void TWinControl::WMSize(TMessage& m)
{
    Realign();
    DefaultHandler(m);
}

// The brush follows first, then the repaint, then children that inherit the colour.
void TWinControl::CMColorChanged2(TMessage& m)
{
    FBrush->SetColor(FColor);
    TControl::CMColorChanged(m);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

// Hiding a control makes its form give the focus away from it. The repaint in the parent follows.
void TWinControl::CMShowingChanged(TMessage& m)
{
    UpdateShowing();
    if (!FVisible) {
        if (TCustomForm* f = GetParentForm(this); f && f != this) f->DefocusControl(this, false);
    }
    TControl::CMVisibleChanged(m);
}

// The children are told first, then the window is rebuilt with the new style.
void TWinControl::CMCtl3DChanged(TMessage&)
{
    NotifyControls(CM_PARENTCTL3DCHANGED);
    RecreateWnd();
}

// ---- keys and focus

void TWinControl::WMSetFocus(TMessage& m)
{
    if (TCustomForm* f = GetParentForm(this)) f->SetFocusedControl(this);
    DefaultHandler(m);
}

void TWinControl::WMKillFocus(TMessage& m) { DefaultHandler(m); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }
void TWinControl::DoEnter()
{
    qzgui::Fire(OnEnter, this);
}
void TWinControl::DoExit()
{
    qzgui::Fire(OnExit, this);
}

// A form with KeyPreview gets the key first, through the same kind of handler. The control's
// handler may change the key; the new key is written back, and 0 means consumed.
bool TWinControl::DoKey(TMessage& m, bool (TWinControl::*viaForm)(TMessage&),
                        void (TWinControl::*handler)(WORD&, TShiftState))
{
    TWMKey k(m);
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && (form->*viaForm)(m)) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        WORD key = k.CharCode();
        (this->*handler)(key, KeyDataToShiftState(k.KeyData()));
        m.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyDown(TMessage& m)
{
    return DoKey(m, &TWinControl::DoKeyDown, &TWinControl::KeyDown);
}

bool TWinControl::DoKeyUp(TMessage& m)
{
    return DoKey(m, &TWinControl::DoKeyUp, &TWinControl::KeyUp);
}

// ASCII characters reach KeyPress directly. Other non-surrogate UTF-16 units are converted to a
// two-byte GBK code and offered as two calls, lead byte then trail byte.
bool TWinControl::DoKeyPress(TMessage& m)
{
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(m)) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        char16_t unit = char16_t(m.WParam);
        if (unit < 0x80) {
            char ch = char(unit);
            KeyPress(ch);
            m.WParam = uint8_t(ch);
            if (ch == 0) return true;
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            std::string gbk = Utf8ToGbk(Utf16ToUtf8(std::u16string(1, unit)));
            // Units that do not convert to exactly two bytes, and surrogates, get no KeyPress call
            // and pass through unchanged.
            if (gbk.size() == 2) {
                char lead = gbk[0], trail = gbk[1];
                KeyPress(lead);
                if (lead == 0) return true;
                KeyPress(trail);
                if (trail == 0) return true;
                // If either byte changed, the pair is converted back. Only a result of exactly one
                // UTF-16 unit replaces the character.
                if (lead != gbk[0] || trail != gbk[1]) {
                    // A handler put another character in its place.
                    std::u16string u = Utf8ToUtf16(GbkToUtf8(std::string{lead, trail}));
                    if (u.size() == 1) m.WParam = u[0];
                }
            }
        }
    }
    return false;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    qzgui::Fire(OnKeyDown, this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    qzgui::Fire(OnKeyUp, this, key, shift);
}
void TWinControl::KeyPress(char& key)
{
    qzgui::Fire(OnKeyPress, this, key);
}

// Default handling runs only for keys no handler consumed. A consumed key clears PassedToDefault.
void TWinControl::WMKeyDown(TMessage& m)
{
    if (!DoKeyDown(m)) DefaultHandler(m);
    else if (FWindow) FWindow->PassedToDefault = false;
}
void TWinControl::WMSysKeyDown(TMessage& m) { WMKeyDown(m); }
void TWinControl::WMKeyUp(TMessage& m)
{
    if (!DoKeyUp(m)) DefaultHandler(m);
    else if (FWindow) FWindow->PassedToDefault = false;
}
void TWinControl::WMSysKeyUp(TMessage& m) { WMKeyUp(m); }
void TWinControl::WMChar(TMessage& m)
{
    if (!DoKeyPress(m)) DefaultHandler(m);
    else if (FWindow) FWindow->PassedToDefault = false;
}

// The result starts at 1, meaning taken. Order: the form's shortcuts, then the CM_CHILDKEY chain,
// then dialog keys the control does not want.
void TWinControl::CNKeyDown(TMessage& m)
{
    m.Result = 1;
    // Short-cuts of the form's menu and actions come before the control.
    if (TCustomForm* f = GetParentForm(this); f && f->IsShortCut(m)) return;
    if (Perform(CM_CHILDKEY, m.WParam, LPARAM(this)) != 0) return;
    LRESULT mask = 0;
    switch (int(m.WParam)) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    // Example: Tab on a control whose WM_GETDLGCODE lacks DLGC_WANTTAB, and that does not claim it
    // through CM_WANTSPECIALKEY, is offered to the form as CM_DIALOGKEY.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, m.WParam, 0) == 0 && (Perform(WM_GETDLGCODE, 0, LPARAM(&m)) & mask) == 0) {
        if (TCustomForm* f = GetParentForm(this); f && f->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) return;
    }
    m.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& m) { m.Result = 0; }
void TWinControl::CNChar(TMessage& m)
{
    // A character with Alt, or one the control does not take, may be a caption's accelerator.
    m.Result = 0;
    const bool alt = (m.LParam & (LPARAM(1) << 29)) != 0;
    // Control characters and Alt+Space are never accelerators.
    if (m.WParam < 0x20 || (alt && m.WParam == ' ')) return;
    if (alt || (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0)
        if (TCustomForm* f = GetParentForm(this); f && f->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) m.Result = 1;
}

// ---- canvases and self-painting controls ----------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* c)
{
    if (c == FControl) return;
    FreeHandle();
    FControl = c;
}

// A context this canvas got itself is released. One handed over by painting is only forgotten.
void TControlCanvas::FreeHandle()
{
    if (FHandle && FOwnsDC && ValidDC(FHandle)) ReleaseDC(FHandle->Window, FHandle);
    FHandle = nullptr;
    FOwnsDC = false;
}

// A graphic control borrows its parent's context, moved to the control's position and clipped to
// its size. With no owning window, no context is made.
void TControlCanvas::CreateHandle()
{
    // Outside painting: a context of the control's window (graphic controls:
    // their parent's, moved to the control).
    if (!FControl) return;
    TWinControl* w = DynamicCast<TWinControl>(FControl);
    TWinControl* host = w ? w : FControl->Parent();
    if (!host) return;
    HDC dc = GetDC(host->Handle());
    if (!dc) return;
    if (!w) {
        SetViewportOrgEx(dc, FControl->Left(), FControl->Top(), nullptr);
        IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
    }
    FHandle = dc;
    FOwnsDC = true;
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
}
TCustomControl::~TCustomControl() { FCanvas.reset(); }

// The painting context is lent to the canvas only during Paint. The canvas is locked, any context
// of its own is released first, and font and brush start from the control's.
void TCustomControl::PaintWindow(HDC dc)
{
    FCanvas->Lock();
    FCanvas->FreeHandle();
    FCanvas->SetHandle(dc);
    FCanvas->Font()->Assign(FFont.get());
    FCanvas->Brush()->SetColor(FColor);
    try {
        FControlState.Include(csCustomPaint);
        Paint();
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        // On an exception the flag, handle and lock are undone before rethrowing, so the canvas
        // does not keep the painting context.
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
        throw;
    }
    FControlState.Exclude(csCustomPaint);
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
}
TGraphicControl::~TGraphicControl() { FCanvas.reset(); }

// Same as TCustomControl::PaintWindow, without the csCustomPaint flag.
void TGraphicControl::WMPaint(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    if (!ValidDC(dc)) return;
    FCanvas->Lock();
    FCanvas->FreeHandle();
    FCanvas->SetHandle(dc);
    FCanvas->Font()->Assign(FFont.get());
    FCanvas->Brush()->SetColor(FColor);
    try {
        Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
        throw;
    }
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle.Include(csReplicatable);
    // A new paint box starts at the origin, 105 pixels square.
    SetBounds(0, 0, 105, 105);
}

// Draws nothing without OnPaint.
void TPaintBox::Paint()
{
    if (OnPaint) {
        OnPaint(this);
        return;
    }
}

// ---- the mouse ------------------------------------------------------------------------------

TPoint TMouse::CursorPos() const
{
    TPoint p;
    GetCursorPos(&p);
    return p;
}
void TMouse::SetCursorPos(TPoint p) { ::SetCursorPos(p.X, p.Y); }
int TMouse::WheelScrollLines() const
{
    // Without an application object, or when the setting is 0 or less, 3 lines are used.
    int n = QCoreApplication::instance() ? QApplication::wheelScrollLines() : 3;
    return n > 0 ? n : 3;
}

// ---- lookups -------------------------------------------------------------------------------

TCustomForm* GetParentForm(TControl* c)
{
    while (c && c->Parent()) c = c->Parent();
    return DynamicCast<TCustomForm>(c);
}

// The widget under a screen point, looking through windows that take no
// input (a drag image under the cursor). Where the window system cannot see
// through them itself, the top-level windows are searched from the latest
// shown, which is how they stack.
QWidget* qzgui::WidgetAtPoint(QPoint p)
{
    auto passes = [](QWidget* w) { return w->window()->windowFlags() & Qt::WindowTransparentForInput; };
    QWidget* w = QApplication::widgetAt(p);
    if (w && !passes(w)) return w;
    bool covered = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && passes(top) && top->geometry().contains(p)) covered = true;
    // When no input-transparent window covers the point, widgetAt's answer stands, even if it is
    // null.
    if (!covered) return w;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (auto it = tops.crbegin(); it != tops.crend(); ++it) {
        QWidget* top = *it;
        if (!top->isVisible() || passes(top) || !top->geometry().contains(p)) continue;
        QPoint local = top->mapFromGlobal(p);
        // A masked window is passed over where its mask leaves the point out.
        if (!top->mask().isEmpty() && !top->mask().contains(local)) continue;
        QWidget* child = top->childAt(local);
        return child ? child : top;
    }
    return nullptr;
}

TWinControl* FindVCLWindow(TPoint p)
{
    QWidget* w = WidgetAtPoint(QP(p));
    return w ? ControlOfWidget(w) : nullptr;
}

// The control under the point inside the window found there, disabled ones too if asked, else that
// window itself.
TControl* FindDragTarget(TPoint p, bool allowDisabled)
{
    TWinControl* w = FindVCLWindow(p);
    if (!w) return nullptr;
    TControl* c = w->ControlAtPos(w->ScreenToClient(p), allowDisabled);
    return c ? c : w;
}

// ---- later release ---------------------------------------------------------------------------

namespace {
// Allocated and never freed, so it is still usable during static destruction.
std::vector<TWeakRef<TObject>>& Doomed() { static auto* d = new std::vector<TWeakRef<TObject>>(); return *d; }
}

// Frees the object later, when the event loop runs the queued call. Each queued call empties the
// whole list, so later calls may find nothing to do.
void ReleaseLater(TObject* obj)
{
    if (!obj) return;
    Doomed().push_back(obj);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
        auto list = std::move(Doomed());
        Doomed().clear();
        for (auto& r : list)
            if (TObject* o = r.Get()) FreeObject(o);
    }, Qt::QueuedConnection);
}

// ---- hidden windows and system changes ----------------------------------------------------

namespace {
// A hidden top-level window: its proc, when given, takes every message in place of the normal
// handling.
class THiddenWindow : public TWinControl {
public:
    explicit THiddenWindow(std::function<void(TMessage&)> proc) : TWinControl(nullptr), FProc(std::move(proc))
    {
        FVisible = false;
    }
    void WndProc(TMessage& m) override
    {
        if (FProc) FProc(m);
        else TWinControl::WndProc(m);
    }
    // Counting as top-level keeps SetParent(nullptr) from destroying its widget.
    bool IsTopLevel() const override { return true; }
private:
    std::function<void(TMessage&)> FProc;
};
std::vector<THiddenWindow*>& Hidden() { static auto* h = new std::vector<THiddenWindow*>(); return *h; }
}

// The window is made at once and kept in Hidden() for BroadcastSystemChange and DeallocateHWnd.
HWND AllocateHWnd(std::function<void(TMessage&)> proc)
{
    InitGui();
    auto* w = new THiddenWindow(std::move(proc));
    w->HandleNeeded();
    Hidden().push_back(w);
    return w->Handle();
}

// An unknown handle is ignored. A found window is removed from the list before it is deleted.
void DeallocateHWnd(HWND wnd)
{
    auto& h = Hidden();
    for (auto it = h.begin(); it != h.end(); ++it)
        if ((*it)->HandleAllocated() && (*it)->Handle() == wnd) {
            THiddenWindow* w = *it;
            h.erase(it);
            delete w;
            return;
        }
}

// The handles are collected first, so windows created or freed during the sends do not disturb the
// loops.
void BroadcastSystemChange(UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::vector<HWND> targets;
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->HandleAllocated()) targets.push_back(Screen->Forms(i)->Handle());
    for (THiddenWindow* w : Hidden())
        if (w->HandleAllocated()) targets.push_back(w->Handle());
    for (HWND h : targets) SendMessage(h, msg, wParam, lParam);   // a window freed meanwhile answers nothing
}

// ---- THintWindow ----------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    // A hint window starts hidden, with its own colour and font rather than inherited ones.
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    FColor = Application ? Application->HintColor : clInfoBk;
    if (Screen) FFont->Assign(Screen->HintFont());
    FFont->SetColor(clInfoText);
}

// Popup, tool, topmost and no-activate: WindowFlagsFor turns this into a frameless, always-on-top
// window that never takes the focus.
void THintWindow::CreateParams(TCreateParams& p)
{
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

// Measures the wrapped text on a 1x1 bitmap with the hint font. A text measured at 120x14 gives a
// rect of 126x16 at the origin; a maximum width below 1 becomes 1.
TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint, void*)
{
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Assign(FFont.get());
    TRect r = Rect(0, 0, std::max(1, maxWidth), 0);
    probe.Canvas()->DrawText(hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The border and a margin round the text.
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

// The rect is pushed back onto the desktop, right and bottom edges first, then left and top, so a
// hint larger than the desktop ends up aligned with its left and top.
void THintWindow::ActivateHint(const TRect& r, const std::string& hint)
{
    FActive = true;
    SetText(hint);
    TRect b = r;
    // Kept on the screen.
    if (Screen) {
        TRect area = Screen->DesktopRect();
        if (b.Right > area.Right) OffsetRect(b, area.Right - b.Right, 0);
        if (b.Bottom > area.Bottom) OffsetRect(b, 0, area.Bottom - b.Bottom);
        if (b.Left < area.Left) OffsetRect(b, area.Left - b.Left, 0);
        if (b.Top < area.Top) OffsetRect(b, 0, area.Top - b.Top);
    }
    SetBoundsRect(b);
    FVisible = true;
    // Shown without taking activation.
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    Invalidate();
}

// Hides the window but keeps it for the next hint.
void THintWindow::ReleaseHandle()
{
    FActive = false;
    FVisible = false;
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

// The text is drawn 2 pixels in from the left and 1 down, over a background already filled, so the
// clear brush leaves that fill behind the text.
void THintWindow::Paint()
{
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(FColor);
    Canvas()->FillRect(r);
    r.Left += 2;
    r.Top += 1;
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Font()->SetColor(FFont->Color());
    Canvas()->DrawText(GetText(), r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// A one-pixel frame in the window-frame colour around the whole window.
void THintWindow::NCPaint(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    if (!ValidDC(dc)) return;
    HBRUSH b = CreateSolidBrush(ColorToRGB(clWindowFrame));
    FrameRect(dc, Rect(0, 0, Width(), Height()), b);
    DeleteObject(b);
}
