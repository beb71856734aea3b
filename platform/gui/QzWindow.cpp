// The widget behind a TWinControl and the translation of Qt's events into
// the messages controls receive; the flat window routines.
#include "QzGuiPrivate.h"
#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <set>

using namespace qzgui;

namespace qzgui {
// AttachWindow stores the id this returns in the window record, and DetachWindow casts that same
// id back to an HWND, so the id is the handle value the flat routines below look up with
// FindControl.
uintptr_t RegisterWindow(TWinControl* c, QWidget* w);
void UnregisterWindow(uintptr_t id, QWidget* w);
// Returns true when the event is consumed and Qt should go no further. Both QzWidget::event and
// QzNativeFilter route here, so own and native widgets share one translation.
bool HandleEvent(TWinControl* c, QWidget* w, QEvent* e);
void PaintWidget(TWinControl* c, QWidget* w, QPaintEvent* e);
}
// DetachWindow calls this with the window's handle while the handle is still registered.
void KillWindowTimers(HWND wnd);

namespace {
// KeyEvent and the input-method branch set this around sendEvent, so the rebuilt event reaches the
// native widget directly instead of passing through QzNativeFilter and HandleEvent again.
bool BypassFilter = false;   // an event the layer itself hands to a native control
// Read through GetCapture, which checks it with FindControl, so a handle whose control has gone
// reads as no capture. While it is set, MouseEvent sends every mouse message to it and never
// converts one to a non-client message.
HWND CaptureWnd = nullptr;
// A non-windowed control that holds the capture on its parent's handle; GetCaptureControl reports
// it only while its parent is still the capture window.
TWeakRef<TControl> CaptureCtl;
// The handle that last got WM_SETFOCUS; it becomes the WPARAM of the next WM_SETFOCUS and is
// cleared on FocusOut or when its window is detached.
HWND LastFocus = nullptr;

// Builds the MK_ flags of a mouse message from Qt's buttons and modifiers, e.g. left button with
// Shift gives MK_LBUTTON | MK_SHIFT. Alt has no flag here and is dropped.
WPARAM MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m)
{
    WPARAM k = 0;
    if (b & Qt::LeftButton) k |= MK_LBUTTON;
    if (b & Qt::RightButton) k |= MK_RBUTTON;
    if (b & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// The client area in widget coordinates, the widget minus the control's non-client insets: a
// 100x50 control with 2-pixel insets on every side gives Rect(2, 2, 98, 48).
TRect ClientInWidget(TWinControl* c)
{
    TRect in = c->NonClientInsets();
    return Rect(in.Left, in.Top, c->Width() - in.Right, c->Height() - in.Bottom);
}
}

// ---- the widget ----------------------------------------------------------------------------

class QzWidget : public QWidget {
public:
    // NoFocus leaves focus moves to SetFocus. Mouse tracking makes moves with no button held
    // arrive as WM_MOUSEMOVE. The opaque-paint attribute means Qt does not clear the background,
    // so the erase and paint messages in PaintWidget must cover every pixel.
    QzWidget(TWinControl* c, QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f), Ctrl(c)
    {
        setAttribute(Qt::WA_InputMethodEnabled);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }
    // DetachWindow sets this to null before hiding and deleting the widget, so the events produced
    // during teardown no longer reach the control.
    TWinControl* Ctrl;

protected:
    // Paint events are left out here because paintEvent handles them through PaintWidget; any
    // other event the control consumes stops at this point.
    bool event(QEvent* e) override
    {
        if (Ctrl && e->type() != QEvent::Paint && HandleEvent(Ctrl, this, e)) return true;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (Ctrl) PaintWidget(Ctrl, this, e);
    }
    // The caret's position becomes the cursor rectangle the input method places its window by,
    // with a fixed height of 16. When there is no caret position, Qt's own answer is used.
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override
    {
        if (q == Qt::ImEnabled) return true;
        if (q == Qt::ImCursorRectangle) {
            TPoint p;
            if (GetCaretPos(&p)) return QRect(p.X, p.Y, 1, 16);
        }
        return QWidget::inputMethodQuery(q);
    }
};

// Sees the events of a wrapped native widget before it does.
class QzNativeFilter : public QObject {
public:
    // Returning true swallows the event before the native widget sees it; false lets the native
    // widget handle it too. Paint events, widgets that map to no control, and events re-sent with
    // BypassFilter set all pass straight through.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        TWinControl* c = w ? ControlOfWidget(w) : nullptr;
        if (!c || e->type() == QEvent::Paint || BypassFilter) return false;
        return HandleEvent(c, w, e);
    }
};

namespace qzgui {

// The caller owns the returned widget until AttachWindow records it in the window, after which
// DetachWindow deletes it.
QWidget* MakeOwnWidget(TWinControl* c, QWidget* parent, Qt::WindowFlags f) { return new QzWidget(c, parent, f); }

// Only native widgets get the filter: one static instance serves all of them, while an own
// QzWidget already routes events through its event override.
void AttachWindow(TWinControl* c, TWinControlWindow* win, QWidget* w, bool native)
{
    win->W = w;
    win->Native = native;
    win->Id = RegisterWindow(c, w);
    NoteAccessibleWindow(c, w);
    if (native) {
        static QzNativeFilter filter;
        w->installEventFilter(&filter);
    }
}

// Capture, focus, timers and caret are cleared while the handle still resolves through
// FindControl: ReleaseCapture finds the capture window that way, so unregistering first would
// leave the capture pointing at nothing.
void DetachWindow(TWinControlWindow* win)
{
    if (!win || !win->W) return;
    HWND h = reinterpret_cast<HWND>(win->Id);
    if (CaptureWnd == h) ReleaseCapture();
    if (LastFocus == h) LastFocus = nullptr;
    KillWindowTimers(h);
    // The caret goes with its window.
    if (CaretWindow() == h) DestroyCaret();
    UnregisterWindow(win->Id, win->W);
    // An own widget's link to the control is cut before hide(), so the Hide event it raises goes
    // no further than Qt.
    if (auto* own = dynamic_cast<QzWidget*>(win->W)) own->Ctrl = nullptr;
    QWidget* w = win->W;
    win->W = nullptr;
    win->Id = 0;
    w->hide();
    delete w;
}

// The grabbed image is converted to RGB32 whatever format the grab produced.
QImage QzGrabWidget(QWidget* w, const QRect& r)
{
    return w->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
}

// A cursor registered with Screen under a positive id takes precedence over the built-in shapes;
// any cursor with neither a registration nor a case below becomes the arrow.
QCursor QtCursor(TCursor c)
{
    if (Screen && c > 0) {
        if (HCURSOR h = Screen->Cursors(c)) return h->Cursor;
    }
    switch (c) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
    case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag:
    case crMultiDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

// ---- painting ---------------------------------------------------------------------------------

namespace {
// Counts nested PaintWidget calls, so InPaint stays true until the outermost paint has finished.
int PaintDepth = 0;
int PaintFailures = 0;   // failures reported while painting, suppressed ones too
// Controls whose painting failed and was reported, until they paint whole.
std::set<const TWinControl*> FailedPaints;
}

// True only while a PaintWidget call is in progress.
bool InPaint() { return PaintDepth > 0; }

// Called from inside a catch block. Every call increments the counter, but only the first failure
// of a control is shown until that control paints without failing. It is shown on a zero-delay
// timer, outside the paint event, with a weak reference that yields null if the control has gone
// by then.
void ReportPaintFailure(TWinControl* c)
{
    ++PaintFailures;
    std::exception_ptr failure = std::current_exception();
    // Without a current exception, or for a control already reported, the failure is only counted.
    if (!failure || !FailedPaints.insert(c).second) return;
    TWeakRef<TWinControl> guard(c);
    QTimer::singleShot(0, [failure, guard] {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            if (Application) Application->HandleException(guard.Get());
        }
    });
}

// Paints in the order the messages expect: WM_NCPAINT over the whole widget, then the DC is
// narrowed to the client area for WM_ERASEBKGND and WM_PAINT, then the caret. Each handler may
// destroy the control, so the weak guard is checked before every later step.
void PaintWidget(TWinControl* c, QWidget* w, QPaintEvent* e)
{
    TWeakRef<TWinControl> guard(c);
    // Restores PaintDepth on every way out of this function.
    struct TDepth {
        TDepth() { ++PaintDepth; }
        ~TDepth() { --PaintDepth; }
    } depth;
    // Compared with the counter at the end to tell whether this paint failed.
    const int failuresBefore = PaintFailures;
    QPainter painter(w);
    HDC dc = NewDC();
    dc->Device = w;
    dc->Painter = &painter;
    // The painter lives on this stack frame, so DeleteDC must not free it.
    dc->OwnsPainter = false;
    dc->Size = w->size();
    dc->BaseClip = e->region();
    dc->Window = HandleOf(c);
    TRect in = c->NonClientInsets();
    try {
        // WM_NCPAINT is sent only when the control has non-client insets.
        if (in.Left || in.Top || in.Right || in.Bottom) {
            TMessage nc{WM_NCPAINT, WPARAM(dc), 0, 0};
            Deliver(c, nc, TMessageFilterKind::CallWndProc);
        }
        if (guard) {
            QPoint org(in.Left, in.Top);
            // For example, a 100x50 widget with 2-pixel insets gives origin (2,2) and client size
            // 96x46; max keeps the size at zero or above when the insets exceed the widget.
            QSize cs(std::max(0, w->width() - in.Left - in.Right), std::max(0, w->height() - in.Top - in.Bottom));
            // State and saved states left by the non-client handler are dropped, so client
            // painting starts fresh in client coordinates.
            dc->St = HDC__::TDCState{};
            dc->Saved.clear();
            dc->Org = org;
            dc->Size = cs;
            dc->BaseClip = e->region().translated(-org) & QRegion(QRect(QPoint(0, 0), cs));
            dc->Dirty = true;
            TMessage erase{WM_ERASEBKGND, WPARAM(dc), 0, 0};
            Deliver(c, erase, TMessageFilterKind::CallWndProc);
            if (guard) {
                // Erasing may have changed the DC state; the paint handler starts from a fresh
                // state again.
                dc->St = HDC__::TDCState{};
                dc->Dirty = true;
                TMessage paint{WM_PAINT, WPARAM(dc), 0, 0};
                Deliver(c, paint, TMessageFilterKind::CallWndProc);
            }
            if (guard) {
                // The caret is drawn last, over the client painting, with the transform reset and
                // the clip widened back to the whole exposed region; the origin is passed so it
                // lands in client coordinates.
                painter.resetTransform();
                painter.setClipRegion(e->region());
                DrawCaret(c, painter, org);
            }
        }
    } catch (...) {
        ReportPaintFailure(guard.Get());
    }
    // Runs after a caught failure too, since the try block ends above.
    DeleteDC(dc);
    // A paint that added no failure clears the control's reported mark, so its next failure is
    // shown again.
    if (PaintFailures == failuresBefore && guard) FailedPaints.erase(c);
}

// ---- events -----------------------------------------------------------------------------------

static bool MouseEvent(TWinControl* c, QWidget* w, QMouseEvent* me)
{
    // The pointer position is recorded on every mouse event, even those that produce no message.
    QPoint gp = me->globalPosition().toPoint();
    NoteCursorPos(gp);
    QPoint wp = me->position().toPoint();
    // An event from another widget of the same control, such as a wrapped native one, is re-mapped
    // to the control's own widget.
    if (w != c->Widget()) wp = c->Widget()->mapFromGlobal(gp);
    UINT msg = 0;
    Qt::MouseButton b = me->button();
    const bool dbl = me->type() == QEvent::MouseButtonDblClick;
    const bool press = me->type() == QEvent::MouseButtonPress || dbl;
    const bool release = me->type() == QEvent::MouseButtonRelease;
    int vk = b == Qt::LeftButton ? VK_LBUTTON : b == Qt::RightButton ? VK_RBUTTON : b == Qt::MiddleButton ? VK_MBUTTON : 0;
    NoteModifiers(me->modifiers());
    // Records the button as down or up for key-state queries.
    if (vk && (press || release)) SetKeyDown(vk, press);
    // A double click becomes a DBLCLK message only when the window class asks for CS_DBLCLKS;
    // otherwise it arrives as a second button-down.
    const bool wantsDbl = c->Window()->Params.WindowClassStyle & CS_DBLCLKS;
    if (press) {
        if (b == Qt::LeftButton) msg = dbl && wantsDbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (b == Qt::RightButton) msg = dbl && wantsDbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (b == Qt::MiddleButton) msg = dbl && wantsDbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    } else if (release) {
        if (b == Qt::LeftButton) msg = WM_LBUTTONUP;
        else if (b == Qt::RightButton) msg = WM_RBUTTONUP;
        else if (b == Qt::MiddleButton) msg = WM_MBUTTONUP;
    } else {
        msg = WM_MOUSEMOVE;
    }
    // Buttons with no message (for example, extra side buttons) are swallowed for own widgets and
    // passed on to native ones.
    if (!msg) return !c->Window()->Native;
    // The layer's scroll bars and drag handling see the event first and take it whole when they
    // claim it.
    if (ScrollBarMouseEvent(msg, TP(gp))) return true;
    if (DragMouseEvent(msg, TP(gp))) return true;

    TWinControl* target = c;
    // A window holding the capture receives the message whatever widget the pointer is over.
    if (TWinControl* cap = FindControl(CaptureWnd)) target = cap;
    WPARAM keys = MouseKeys(me->buttons(), me->modifiers());
    TMessage m{msg, keys, 0, 0};
    TRect client = ClientInWidget(target);
    QPoint tw = target == c ? wp : target->Widget()->mapFromGlobal(gp);
    // With capture held, messages stay client messages even outside the client area, so a drag
    // keeps reporting past the edge.
    if (!CaptureWnd && !PtInRect(client, TP(tw))) {
        // Outside the client area: the non-client messages, in screen coordinates.
        static const std::map<UINT, UINT> nc{{WM_MOUSEMOVE, WM_NCMOUSEMOVE}, {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN},
                                             {WM_LBUTTONUP, WM_NCLBUTTONUP}, {WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK},
                                             {WM_RBUTTONDOWN, WM_NCRBUTTONDOWN}, {WM_RBUTTONUP, WM_NCRBUTTONUP}};
        auto it = nc.find(msg);
        // A middle-button message has no entry in the table, so outside the client area it is not
        // delivered.
        if (it == nc.end()) return !c->Window()->Native;
        m.Msg = it->second;
        int bar = ScrollBarHitTest(target, TP(tw));
        // ScrollBarHitTest gives 0 off a scroll bar, in which case the hit code is HTBORDER.
        m.WParam = bar ? bar : HTBORDER;
        m.LParam = MAKELPARAM(gp.x(), gp.y());
    } else {
        // Inside the client area the point is in client coordinates, and each move is preceded by
        // WM_SETCURSOR with HTCLIENT so the control can set the cursor.
        TPoint cp = target->ScreenToClient(TP(gp));
        m.LParam = MAKELPARAM(cp.X, cp.Y);
        if (msg == WM_MOUSEMOVE) {
            TMessage sc{WM_SETCURSOR, WPARAM(HandleOf(target)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), 0};
            Deliver(target, sc, TMessageFilterKind::CallWndProc);
        }
    }
    TWeakRef<TWinControl> guard(target);
    Deliver(target, m, TMessageFilterKind::Mouse);
    // Moves keep a drag in progress advancing, with the left button's state telling whether it is
    // still held.
    if (guard && msg == WM_MOUSEMOVE) DragTick(TP(gp), nullptr, me->buttons() & Qt::LeftButton);
    // The platform asks for the context menu when the right button is released.
    if (guard && msg == WM_RBUTTONUP && m.Msg == WM_RBUTTONUP) {
        TMessage ctx{WM_CONTEXTMENU, WPARAM(HandleOf(target)), MAKELPARAM(gp.x(), gp.y()), 0};
        Deliver(target, ctx, TMessageFilterKind::CallWndProc);
    }
    // A control destroyed by its handler consumes the event; a native control gets it only when
    // the handler passed the message to the default procedure.
    if (!guard) return true;
    return !(target->Window()->Native && target->Window()->PassedToDefault);
}

// Returns true to consume the key. A native control receives the key unchanged when no handler
// took it, or receives a rebuilt press when the handlers changed its characters.
static bool KeyEvent(TWinControl* c, QKeyEvent* ke)
{
    const bool down = ke->type() == QEvent::KeyPress;
    int vk = QtKeyToVK(ke->key(), ke->modifiers());
    // A modifier's own press or release tells its state better than the
    // modifiers the event carries (some window systems report them as they
    // were before it).
    NoteModifiers(ke->modifiers());
    if (vk) SetKeyDown(vk, down);
    const bool alt = (ke->modifiers() & Qt::AltModifier) && !(ke->modifiers() & Qt::ControlModifier);
    // Packed like a key message's lParam: repeat count 1, bit 29 for Alt, bit 30 for auto-repeat,
    // bit 31 for release. A first press of Alt+F gives 1 | (1 << 29). Alt together with Ctrl does
    // not count as Alt.
    LPARAM keyData = 1 | (alt ? (1 << 29) : 0) | (ke->isAutoRepeat() ? (1 << 30) : 0) | (down ? 0 : (1u << 31));
    std::u16string text;
    if (down) {
        // The DEL character is dropped from the typed text.
        for (QChar ch : ke->text())
            if (ch.unicode() != 0x7F) text.push_back(char16_t(ch.unicode()));
        // Backspace that brings no text still yields the backspace character.
        if (vk == VK_BACK && text.empty()) text = u"\b";
    }
    UINT msg;
    // Alt combinations and F10 become system key messages, as menu keys expect.
    if (alt || vk == VK_F10) msg = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    else msg = down ? WM_KEYDOWN : WM_KEYUP;
    std::u16string through;
    TWeakRef<TWinControl> guard(c);
    bool taken = false;
    // Keys with no virtual key still deliver their text on press; each character can be taken by a
    // GetMessage filter, in which case it is skipped.
    if (!vk) {
        // A character without a key of ours (typed text): only the characters.
        if (!down) return !c->Window()->Native;
        for (char16_t ch : text) {
            if (!guard) break;
            TMessage cm{WM_CHAR, ch, keyData, 0};
            if (RunMessageFilters(TMessageFilterKind::GetMessage, HandleOf(c), cm)) continue;
            Deliver(c, cm, TMessageFilterKind::CallWndProc);
            if (guard && c->Window() && c->Window()->PassedToDefault) through.push_back(char16_t(cm.WParam));
        }
        // Taken when no character went to the default procedure; characters swallowed by filters
        // or handlers do not count.
        taken = through.empty();
    } else {
        // DeliverKey collects in through the characters the handlers passed on.
        taken = DeliverKey(c, msg, WPARAM(vk), keyData, text, &through);
    }
    // Own widgets always consume the key, and so does a control destroyed or detached by its
    // handler.
    if (!guard || !c->Window() || !c->Window()->Native) return true;
    if (taken) return true;
    // When the characters passed on equal the typed text, returning false lets the native control
    // handle the original event.
    if (down && through != text) {
        // A handler changed or dropped characters: the native control gets the key as they left it.
        QKeyEvent changed(QEvent::KeyPress, ke->key(), ke->modifiers(),
                          QString::fromUtf16(through.data(), qsizetype(through.size())), ke->isAutoRepeat());
        BypassFilter = true;
        QCoreApplication::sendEvent(c->Window()->W, &changed);
        BypassFilter = false;
        return true;
    }
    return false;
}

// Events for a control without a live widget go to Qt untouched. Any exception from a handler is
// shown through Application and the event counts as consumed.
bool HandleEvent(TWinControl* c, QWidget* w, QEvent* e)
{
    TWinControlWindow* win = c->Window();
    if (!win || !win->W) return false;
    try {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // A disabled control swallows all its mouse events.
            if (!c->Enabled()) return true;
            return MouseEvent(c, w, static_cast<QMouseEvent*>(e));
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(e);
            NoteModifiers(we->modifiers());
            int delta = we->angleDelta().y();
            // Only vertical movement is sent; a purely horizontal wheel event is consumed without
            // a message.
            if (delta == 0) return true;
            QPoint gp = we->globalPosition().toPoint();
            // The wheel scrolls the control under the pointer, focused or not,
            // as the desktop sends it (a control holding the mouse keeps it);
            // what that control does not take goes up to its parents.
            // A disabled control passes it to the window holding it.
            TWinControl* target = c;
            while (target && !target->Enabled()) target = target->Parent();
            // Capture overrides the walk up to an enabled parent.
            if (TWinControl* cap = FindControl(CaptureWnd)) target = cap;
            if (!target) return true;
            // The high word carries the delta and the low word the MK_ flags: one notch of a
            // common wheel reports 120 in angleDelta, giving a delta of 120. The point is in
            // screen coordinates.
            TMessage m{WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeys(we->buttons(), we->modifiers())), delta),
                       MAKELPARAM(gp.x(), gp.y()), 0};
            Deliver(target, m, TMessageFilterKind::Mouse);
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return KeyEvent(c, static_cast<QKeyEvent*>(e));
        case QEvent::ShortcutOverride:
            // Keys reach the control first; nothing in Qt takes them as shortcuts.
            e->accept();
            return true;
        // Mirrors the key path for composed text: each committed character becomes a WM_CHAR, and
        // a native control receives the commit as the handlers left it.
        case QEvent::InputMethod: {
            auto* ie = static_cast<QInputMethodEvent*>(e);
            TWeakRef<TWinControl> guard(c);
            // Text being composed opens a composition; committing or dropping it ends it.
            const bool composing = !ie->preeditString().isEmpty();
            // Composition start and end are sent only when the state changes, so a run of preedit
            // updates produces one start message.
            if (composing != win->Composing) {
                win->Composing = composing;
                TMessage cm{composing ? WM_IME_STARTCOMPOSITION : WM_IME_ENDCOMPOSITION, 0, 0, 0};
                Deliver(c, cm, TMessageFilterKind::CallWndProc);
                if (!guard || !c->Window()) return true;
            }
            QString through;
            const QString commit = ie->commitString();
            for (QChar ch : commit) {
                if (!guard) return true;
                // An lParam of 1 gives a repeat count of one, with no key bits.
                TMessage m{WM_CHAR, ch.unicode(), 1, 0};
                if (RunMessageFilters(TMessageFilterKind::GetMessage, HandleOf(c), m)) continue;
                Deliver(c, m, TMessageFilterKind::CallWndProc);
                if (guard && c->Window() && c->Window()->PassedToDefault) through += QChar(char16_t(m.WParam));
            }
            e->accept();
            if (!guard || !c->Window() || !c->Window()->Native) return true;
            // Equal text returns false, so the native control handles the original event.
            if (through != commit) {
                // The native control gets the text as the handlers left it.
                QInputMethodEvent changed(ie->preeditString(), ie->attributes());
                changed.setCommitString(through, ie->replacementStart(), ie->replacementLength());
                BypassFilter = true;
                QCoreApplication::sendEvent(c->Window()->W, &changed);
                BypassFilter = false;
                return true;
            }
            return false;
        }
        case QEvent::FocusIn: {
            // The previous focus handle is passed on, as WM_SETFOCUS expects.
            HWND prev = LastFocus;
            LastFocus = HandleOf(c);
            TMessage m{WM_SETFOCUS, WPARAM(prev), 0, 0};
            Deliver(c, m, TMessageFilterKind::CallWndProc);
            // A native control still gets the Qt focus event, so its own focus handling runs.
            return !win->Native;
        }
        case QEvent::FocusOut: {
            if (LastFocus == HandleOf(c)) LastFocus = nullptr;
            TMessage m{WM_KILLFOCUS, 0, 0, 0};
            Deliver(c, m, TMessageFilterKind::CallWndProc);
            return !win->Native;
        }
        // Noted here so TrackMouseEvent can tell whether the pointer is inside.
        case QEvent::Enter: {
            win->MouseInside = true;
            TMessage m{CM_MOUSEENTER, 0, 0, 0};
            Deliver(c, m, TMessageFilterKind::CallWndProc);
            return false;
        }
        // A hovered non-windowed child hears of the leave first, then the control. WM_MOUSELEAVE
        // follows only when TrackMouseEvent armed it, and arming lasts for one leave.
        case QEvent::Leave: {
            win->MouseInside = false;
            TWeakRef<TWinControl> guard(c);
            if (TControl* h = win->Hover) {
                win->Hover = nullptr;
                h->Perform(CM_MOUSELEAVE, 0, 0);
            }
            if (!guard) return true;
            TMessage m{CM_MOUSELEAVE, 0, 0, 0};
            Deliver(c, m, TMessageFilterKind::CallWndProc);
            if (guard && c->Window() && c->Window()->TrackLeave) {
                c->Window()->TrackLeave = false;
                TMessage ml{WM_MOUSELEAVE, 0, 0, 0};
                Deliver(c, ml, TMessageFilterKind::CallWndProc);
            }
            return false;
        }
        case QEvent::Resize:
        case QEvent::Move:
            // Only a shown top-level window takes bounds from the window system; the comparison
            // avoids calling SetBounds for geometry it already holds.
            if (c->IsTopLevel() && w == win->W && w->isWindow() && !w->isHidden()) {
                QRect g = w->geometry();
                if (g.x() != c->Left() || g.y() != c->Top() || g.width() != c->Width() || g.height() != c->Height())
                    c->SetBounds(g.x(), g.y(), g.width(), g.height());
            }
            return false;
        case QEvent::WindowStateChange:
            if (w == win->W && w->isWindow())
                if (auto* f = DynamicCast<TCustomForm>(c)) f->WindowStateChanged();
            return false;
        case QEvent::Show:
        case QEvent::Hide:
            if (w == win->W && w->isWindow()) {
                // The WPARAM is 1 for Show and 0 for Hide, sent only for the widget that is a
                // window.
                TMessage m{WM_SHOWWINDOW, WPARAM(e->type() == QEvent::Show), 0, 0};
                Deliver(c, m, TMessageFilterKind::CallWndProc);
            }
            return false;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            // A form placed inside another window hears that window's activation: not its own.
            if (w != win->W || !c->IsTopLevel() || !w->isWindow()) return false;
            bool active = e->type() == QEvent::WindowActivate;
            // WM_NCACTIVATE goes before WM_ACTIVATE, carrying the same active state.
            TMessage nc{WM_NCACTIVATE, WPARAM(active), 0, 0};
            Deliver(c, nc, TMessageFilterKind::CallWndProc);
            TMessage m{WM_ACTIVATE, WPARAM(active ? WA_ACTIVE : WA_INACTIVE), 0, 0};
            Deliver(c, m, TMessageFilterKind::CallWndProc);
            return false;
        }
        case QEvent::Close: {
            if (w != win->W) return false;
            // The window system's close button asks the form; the form decides.
            e->ignore();
            TMessage m{WM_CLOSE, 0, 0, 0};
            Deliver(c, m, TMessageFilterKind::CallWndProc);
            return true;
        }
        default:
            return false;
        }
    } catch (...) {
        if (Application) Application->HandleException(c);
        return true;
    }
}

} // namespace qzgui

// ---- capture ---------------------------------------------------------------------------------

HWND GetCapture() { return FindControl(CaptureWnd) ? CaptureWnd : nullptr; }

// Setting the capture the current holder already has returns at once. Otherwise the old holder
// loses Qt's mouse grab and receives WM_CAPTURECHANGED with the new handle in lParam, sent after
// CaptureWnd is cleared.
HWND SetCapture(HWND wnd)
{
    HWND old = GetCapture();
    if (old == wnd) return old;
    if (QWidget* w = FindControl(old) && FindControl(old)->Window() ? FindControl(old)->Window()->W : nullptr)
        if (QWidget::mouseGrabber() == w) w->releaseMouse();
    CaptureWnd = nullptr;
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(wnd));
    TWinControl* c = FindControl(wnd);
    // A handle with no live widget leaves no capture at all.
    if (!c || !c->Window() || !c->Window()->W) return old;
    CaptureWnd = wnd;
    // Qt's grab is taken only for a visible widget; a hidden capture window still receives
    // messages through CaptureWnd.
    if (c->Window()->W->isVisible()) c->Window()->W->grabMouse();
    return old;
}

// Always returns 1. With a capture present, the holder gets WM_CAPTURECHANGED with lParam 0 once
// the capture is cleared.
BOOL ReleaseCapture()
{
    HWND old = GetCapture();
    CaptureCtl = nullptr;
    if (!old) {
        CaptureWnd = nullptr;
        return 1;
    }
    if (QWidget* w = FindControl(old)->Window()->W)
        if (QWidget::mouseGrabber() == w) w->releaseMouse();
    CaptureWnd = nullptr;
    SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return 1;
}

TControl* GetCaptureControl()
{
    TWinControl* w = FindControl(GetCapture());
    if (!w) return nullptr;
    // The remembered non-windowed control counts only while the capture window is its parent;
    // otherwise the window itself is reported.
    if (TControl* c = CaptureCtl.Get(); c && c->Parent() == w) return c;
    return w;
}

TWinControl* GetCaptureControlWindow() { return FindControl(GetCapture()); }

// A windowed control captures on its own handle; a non-windowed one captures on its parent's
// handle and is remembered in CaptureCtl. A control without a parent leaves no capture.
void SetCaptureControl(TControl* c)
{
    ReleaseCapture();
    CaptureCtl = nullptr;
    if (!c) return;
    if (auto* w = DynamicCast<TWinControl>(c)) {
        SetCapture(w->Handle());
        return;
    }
    if (c->Parent()) {
        SetCapture(c->Parent()->Handle());
        CaptureCtl = c;
    }
}

// ---- the flat window routines ------------------------------------------------------------------

static QWidget* Wgt(HWND h)
{
    TWinControl* c = FindControl(h);
    return c && c->Window() ? c->Window()->W : nullptr;
}

BOOL IsWindow(HWND wnd) { return Wgt(wnd) != nullptr; }
BOOL IsWindowVisible(HWND wnd)
{
    QWidget* w = Wgt(wnd);
    return w && w->isVisible();
}
BOOL IsWindowEnabled(HWND wnd)
{
    QWidget* w = Wgt(wnd);
    return w && w->isEnabled();
}
BOOL EnableWindow(HWND wnd, BOOL enable)
{
    QWidget* w = Wgt(wnd);
    if (!w) return 0;
    // Returns whether the window was disabled before the call, and sends WM_ENABLE after the
    // change.
    BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(enable);
    SendMessage(wnd, WM_ENABLE, WPARAM(enable ? 1 : 0), 0);
    return wasDisabled;
}
// The walk stops at the first top-level window, so a separate window above the child does not make
// it a child; a handle is not its own child.
BOOL IsChild(HWND parent, HWND wnd)
{
    QWidget* p = Wgt(parent);
    QWidget* w = Wgt(wnd);
    if (!p || !w || p == w) return 0;
    for (QWidget* x = w->parentWidget(); x; x = x->parentWidget()) {
        if (x == p) return 1;
        if (x->isWindow()) break;
    }
    return 0;
}
HWND GetParent(HWND wnd)
{
    QWidget* w = Wgt(wnd);
    if (!w) return nullptr;
    QWidget* p = w->parentWidget();
    // Gives a null handle when the parent widget belongs to no control or there is none.
    TWinControl* pc = p ? ControlOfWidget(p) : nullptr;
    return HandleOf(pc);
}
HWND SetParent(HWND wnd, HWND newParent)
{
    QWidget* w = Wgt(wnd);
    if (!w) return nullptr;
    HWND old = GetParent(wnd);
    QWidget* np = Wgt(newParent);
    bool visible = w->isVisible();
    // Visibility and screen position are taken before reparenting, since Qt's setParent hides the
    // widget.
    QPoint global = w->mapToGlobal(QPoint(0, 0));
    // With no new parent the widget becomes a top-level window and is moved back to the screen
    // spot it had.
    w->setParent(np, np ? Qt::Widget : (w->windowFlags() | Qt::Window));
    if (!np) w->move(global);
    if (visible) w->show();
    return old;
}

BOOL ShowWindow(HWND wnd, int cmd)
{
    QWidget* w = Wgt(wnd);
    if (!w) return 0;
    // Returns the previous visibility; WM_SHOWWINDOW follows for every command, with WPARAM 0 only
    // for SW_HIDE.
    BOOL was = w->isVisible();
    switch (cmd) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
        break;
    case SW_SHOWMINIMIZED: w->showMinimized(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_RESTORE: w->showNormal(); break;
    default:
        w->show();
        // Commands without their own case show the widget and activate it when it is a window.
        if (w->isWindow()) w->activateWindow();
        break;
    }
    SendMessage(wnd, WM_SHOWWINDOW, WPARAM(cmd != SW_HIDE), 0);
    return was;
}

BOOL SetWindowPos(HWND wnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    TWinControl* c = FindControl(wnd);
    if (!c) return 0;
    QWidget* w = c->Window()->W;
    TWindowPos wp{wnd, after, x, y, cx, cy, flags};
    // Handlers may change the position record, so everything after this reads wp rather than the
    // arguments.
    SendMessage(wnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    if (w->isWindow() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
        bool top = after == HWND_TOPMOST;
        if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) != top) {
            bool vis = w->isVisible();
            // Changing a window flag hides the widget in Qt, so a visible window is shown again.
            w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
            if (vis) w->show();
        }
    }
    bool reported = false;   // SetBounds tells of a move or size itself
    if (!(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE)) {
        // For example, SWP_NOMOVE with 200x100 keeps Left and Top and resizes to 200x100.
        int nx = (wp.flags & SWP_NOMOVE) ? c->Left() : wp.x;
        int ny = (wp.flags & SWP_NOMOVE) ? c->Top() : wp.y;
        int nw = (wp.flags & SWP_NOSIZE) ? c->Width() : wp.cx;
        int nh = (wp.flags & SWP_NOSIZE) ? c->Height() : wp.cy;
        TRect before = c->BoundsRect();
        c->SetBounds(nx, ny, nw, nh);
        // SetBounds reports its own change, so WM_WINDOWPOSCHANGED is sent below only when the
        // bounds stayed the same.
        reported = !(c->BoundsRect() == before);
    }
    if (!(wp.flags & SWP_NOZORDER) && after == HWND_TOP) w->raise();
    if (!(wp.flags & SWP_NOZORDER) && after == HWND_BOTTOM) w->lower();
    if (wp.flags & SWP_SHOWWINDOW) {
        if (wp.flags & SWP_NOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
    }
    if (wp.flags & SWP_HIDEWINDOW) w->hide();
    if (!reported) SendMessage(wnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
    return 1;
}

// The repaint flag is ignored; SetBounds does all the work.
BOOL MoveWindow(HWND wnd, int x, int y, int w, int h, BOOL)
{
    TWinControl* c = FindControl(wnd);
    if (!c) return 0;
    c->SetBounds(x, y, w, h);
    return 1;
}

BOOL GetWindowRect(HWND wnd, TRect* r)
{
    QWidget* w = Wgt(wnd);
    if (!w || !r) return 0;
    // The whole widget, non-client insets included, in screen coordinates.
    QPoint g = w->mapToGlobal(QPoint(0, 0));
    *r = Bounds(g.x(), g.y(), w->width(), w->height());
    return 1;
}
BOOL GetClientRect(HWND wnd, TRect* r)
{
    TWinControl* c = FindControl(wnd);
    if (!c || !r) return 0;
    *r = c->ClientRect();
    return 1;
}
BOOL ClientToScreen(HWND wnd, TPoint* p)
{
    TWinControl* c = FindControl(wnd);
    if (!c || !p) return 0;
    *p = c->ClientToScreen(*p);
    return 1;
}
BOOL ScreenToClient(HWND wnd, TPoint* p)
{
    TWinControl* c = FindControl(wnd);
    if (!c || !p) return 0;
    *p = c->ScreenToClient(*p);
    return 1;
}
// A null or unknown handle counts as the screen, with origin (0,0). From a client origin of
// (100,50) to one of (40,20), each point moves by (60,30), and the result packs 60 and 30 into one
// value.
int MapWindowPoints(HWND from, HWND to, TPoint* pts, int count)
{
    TWinControl* f = FindControl(from);
    TWinControl* t = FindControl(to);
    TPoint of = f ? f->ClientOrigin() : TPoint{};
    TPoint ot = t ? t->ClientOrigin() : TPoint{};
    int dx = of.X - ot.X, dy = of.Y - ot.Y;
    for (int i = 0; i < count; ++i) {
        pts[i].X += dx;
        pts[i].Y += dy;
    }
    return int(MAKELPARAM(dx, dy));
}
HWND WindowFromPoint(TPoint p)
{
    QWidget* w = WidgetAtPoint(QP(p));
    return HandleOf(w ? ControlOfWidget(w) : nullptr);
}
HWND GetFocus()
{
    QWidget* w = QApplication::focusWidget();
    return HandleOf(w ? ControlOfWidget(w) : nullptr);
}
HWND SetFocus(HWND wnd)
{
    HWND old = GetFocus();
    QWidget* w = Wgt(wnd);
    if (!w) return nullptr;
    // An inactive visible top-level window is activated first, so the focus set below lands in the
    // active window.
    if (QWidget* top = w->window(); top && !top->isActiveWindow() && top->isVisible()) {
        top->activateWindow();
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(top);
        QT_WARNING_POP
    }
    w->setFocus(Qt::OtherFocusReason);
    return old;
}
HWND GetActiveWindow()
{
    QWidget* w = QApplication::activeWindow();
    return HandleOf(w ? ControlOfWidget(w) : nullptr);
}
HWND SetActiveWindow(HWND wnd)
{
    HWND old = GetActiveWindow();
    if (QWidget* w = Wgt(wnd)) {
        w->activateWindow();
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        if (w->isVisible()) QApplication::setActiveWindow(w->window());
        QT_WARNING_POP
    }
    return old;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND wnd)
{
    // Activates and raises; fails only for a handle with no widget.
    if (!Wgt(wnd)) return 0;
    SetActiveWindow(wnd);
    Wgt(wnd)->raise();
    return 1;
}

// Shifts a client rectangle by the non-client insets into widget coordinates.
static QRect ClientToWidget(TWinControl* c, const QRect& r)
{
    TRect in = c->NonClientInsets();
    return r.translated(in.Left, in.Top);
}

BOOL InvalidateRect(HWND wnd, const TRect* r, BOOL)
{
    TWinControl* c = FindControl(wnd);
    if (!c || !c->Window()->W) return 0;
    // While redraw is locked the call succeeds without requesting any repaint; the erase flag is
    // never read.
    if (c->Window()->RedrawLocks > 0) return 1;
    if (r) c->Window()->W->update(ClientToWidget(c, QR(*r)));
    else c->Window()->W->update();
    return 1;
}
BOOL InvalidateRgn(HWND wnd, HRGN rgn, BOOL erase)
{
    TWinControl* c = FindControl(wnd);
    if (!c || !c->Window()->W) return 0;
    if (!rgn) return InvalidateRect(wnd, nullptr, erase);
    if (!ValidRgn(rgn)) return 0;
    TRect in = c->NonClientInsets();
    // The region is in client coordinates and is shifted by the insets like a rectangle.
    c->Window()->W->update(rgn->R.translated(in.Left, in.Top));
    return 1;
}
// Qt keeps no separate update region to take from; validating is accepted and does nothing.
BOOL ValidateRect(HWND wnd, const TRect*) { return IsWindow(wnd); }
BOOL UpdateWindow(HWND wnd)
{
    QWidget* w = Wgt(wnd);
    if (!w) return 0;
    // Repaints at once rather than queueing, and only a visible widget.
    if (w->isVisible()) w->repaint();
    return 1;
}
BOOL RedrawWindow(HWND wnd, const TRect* r, HRGN rgn, UINT flags)
{
    TWinControl* c = FindControl(wnd);
    if (!c) return 0;
    // RDW_FRAME with no region or rectangle updates the whole widget, frame included.
    if (flags & (RDW_INVALIDATE | RDW_FRAME)) {
        if (rgn) InvalidateRgn(wnd, rgn, 1);
        else if (r) InvalidateRect(wnd, r, 1);
        else c->Window()->W->update();
    }
    if (flags & RDW_UPDATENOW) UpdateWindow(wnd);
    return 1;
}
// No pixels are moved: the exposed part is reported and the whole area is repainted. For a 100x100
// area and dy 10, the moved area keeps 0,10 to 100,100, so the exposed part is the strip 0,0 to
// 100,10, and the call returns SIMPLEREGION.
int ScrollWindowEx(HWND wnd, int dx, int dy, const TRect* scroll, const TRect* clip, HRGN update,
                   TRect* updateRect, UINT flags)
{
    TWinControl* c = FindControl(wnd);
    if (!c || !c->Window()->W) return ERROR;
    QRect area = scroll ? QR(*scroll) : QR(c->ClientRect());
    if (clip) area &= QR(*clip);
    // What scrolls in must be painted again: the widget repaints the area.
    QRegion exposed = QRegion(area) - QRegion(area.translated(dx, dy) & area);
    if (update && ValidRgn(update)) update->R = exposed;
    if (updateRect) *updateRect = TR(exposed.boundingRect());
    // Children are moved by the same offset through SetBounds.
    if (flags & SW_SCROLLCHILDREN) {
        for (int i = 0; i < c->ControlCount(); ++i) {
            TControl* ch = c->Controls(i);
            ch->SetBounds(ch->Left() + dx, ch->Top() + dy, ch->Width(), ch->Height());
        }
    }
    c->Window()->W->update(ClientToWidget(c, area));
    // With dx and dy both zero nothing is exposed and the result is NULLREGION.
    return exposed.isEmpty() ? NULLREGION : SIMPLEREGION;
}

int SetWindowRgn(HWND wnd, HRGN rgn, BOOL)
{
    TWinControl* c = FindControl(wnd);
    if (!c || !c->Window()->W) return 0;
    QWidget* w = c->Window()->W;
    if (rgn && ValidRgn(rgn)) {
        // The window keeps its own copy of the shape for GetWindowRgn.
        c->Window()->Shape = rgn->R;
        w->setMask(rgn->R);
        DeleteObject(rgn);   // the window owns the region from now on
    } else {
        c->Window()->Shape.reset();
        w->clearMask();
    }
    // A window whose shape changes is asked for its borders again, as the
    // window system does; a control may answer that it keeps them meanwhile.
    c->UpdateNonClient();
    return 1;
}
int GetWindowRgn(HWND wnd, HRGN rgn)
{
    TWinControl* c = FindControl(wnd);
    // A window that never received a shape reports ERROR, not an empty region.
    if (!c || !ValidRgn(rgn) || !c->Window()->Shape) return ERROR;
    rgn->R = *c->Window()->Shape;
    return rgn->R.rectCount() > 1 ? COMPLEXREGION : (rgn->R.isEmpty() ? NULLREGION : SIMPLEREGION);
}

DWORD GetWindowLong(HWND wnd, int index)
{
    TWinControl* c = FindControl(wnd);
    if (!c) return 0;
    // Only the style and extended style are answered; any other index gives 0.
    if (index == GWL_STYLE) return c->Window()->Params.Style;
    if (index == GWL_EXSTYLE) return c->Window()->Params.ExStyle;
    return 0;
}

BOOL TrackMouseEvent(TTrackMouseEvent* tme)
{
    if (!tme) return 0;
    TWinControl* c = FindControl(tme->hwndTrack);
    if (!c) return 0;
    // Cancelling disarms a pending leave notice.
    if (tme->dwFlags & TME_CANCEL) {
        c->Window()->TrackLeave = false;
        return 1;
    }
    if (tme->dwFlags & TME_LEAVE) {
        // Both the Enter/Leave flag and Qt's own test must say outside before the notice is posted
        // at once; otherwise the Leave handler sends it later, once.
        if (!c->Window()->MouseInside && !c->Window()->W->underMouse()) {
            // Already outside: the notice comes at once, as the platform posts it.
            PostMessage(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
        } else {
            c->Window()->TrackLeave = true;
        }
    }
    return 1;
}

// A context for drawing on a window outside its painting: over a copy of
// what the window shows. GetDC(0) gives the screen's.
HDC GetDC(HWND wnd)
{
    // A null handle gives the screen canvas's DC, which ReleaseDC leaves alone.
    if (!wnd) return ScreenCanvas()->Handle();
    TWinControl* c = FindControl(wnd);
    if (!c || !c->Window()->W) return nullptr;
    HDC dc = NewDC();
    QSize sz = c->Window()->W->size();
    // The DC draws into its own image filled with the control's color, at least 1x1, and owned by
    // the DC; nothing drawn reaches the widget.
    auto* img = new QImage(sz.isEmpty() ? QSize(1, 1) : sz, QImage::Format_RGB32);
    img->fill(QCol(c->Color()));
    dc->Image = img;
    dc->OwnsImage = true;
    dc->Window = wnd;
    TRect in = c->NonClientInsets();
    // Origin and size are set so coordinates are client coordinates, as in painting.
    dc->Org = QPoint(in.Left, in.Top);
    dc->Size = QSize(std::max(1, sz.width() - in.Left - in.Right), std::max(1, sz.height() - in.Top - in.Bottom));
    return dc;
}
int ReleaseDC(HWND wnd, HDC dc)
{
    // Always returns 1; a screen DC or one that is not valid is not deleted.
    if (!ValidDC(dc) || dc->IsScreen) return 1;
    DeleteDC(dc);
    return 1;
}
