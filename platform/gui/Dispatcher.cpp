// The dispatcher: windows as Qt widgets, Qt's events turned into messages,
// the queue of posted messages, message filters, timers, the caret, the
// keyboard state and the flat window routines.
#include "QzGuiPrivate.h"
#include "Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <deque>
#include <map>

using namespace qzgui;

// ---- window registry ----------------------------------------------------------------

namespace {
// Maps each registered handle value to its control. The map is allocated once and never freed, so
// lookups keep working while other static objects are being destroyed.
std::map<uintptr_t, TWinControl*>& Windows() { static auto* m = new std::map<uintptr_t, TWinControl*>(); return *m; }
std::map<const QWidget*, TWinControl*>& WidgetMap() { static auto* m = new std::map<const QWidget*, TWinControl*>(); return *m; }
// Handle values start at 0x10000 and grow by 4 per window, e.g. 0x10000, then 0x10004. A value is
// never handed out twice, so a stale handle finds nothing in the map.
uintptr_t NextWindowId = 0x10000;
}

namespace qzgui {
// Records the control under a new id and under its widget. The returned id, cast to HWND, is the
// key FindControl looks up.
uintptr_t RegisterWindow(TWinControl* c, QWidget* w)
{
    uintptr_t id = NextWindowId;
    NextWindowId += 4;
    Windows()[id] = c;
    WidgetMap()[w] = c;
    return id;
}
// After this, FindControl returns null for the handle. PostMessage, SendMessage and the timer
// callbacks rely on that to drop messages for a gone window.
void UnregisterWindow(uintptr_t id, QWidget* w)
{
    Windows().erase(id);
    WidgetMap().erase(w);
}
// Gives null for a null control or for one without a window.
HWND HandleOf(TWinControl* c)
{
    return c && c->Window() ? reinterpret_cast<HWND>(c->Window()->Id) : nullptr;
}
// Walks up the Qt parent chain, so a child widget that was never registered resolves to the
// nearest registered ancestor's control, or to null if there is none.
TWinControl* ControlOfWidget(QWidget* w)
{
    while (w) {
        auto it = WidgetMap().find(w);
        if (it != WidgetMap().end()) return it->second;
        w = w->parentWidget();
    }
    return nullptr;
}
}

TWinControl* FindControl(HWND wnd)
{
    auto it = Windows().find(reinterpret_cast<uintptr_t>(wnd));
    return it == Windows().end() ? nullptr : it->second;
}

// ---- filters -------------------------------------------------------------------------

namespace {
// One installed filter. Id is what RemoveMessageFilter matches, and Kind picks the delivery stage
// it runs at.
struct TFilterEntry {
    int Id;
    TMessageFilterKind Kind;
    TMessageFilter Filter;
};
std::vector<TFilterEntry>& Filters() { static auto* f = new std::vector<TFilterEntry>(); return *f; }
// Ids start at 1 and only grow, so no live filter ever has id 0.
int NextFilterId = 1;
}

// Returns the id needed to remove the filter later.
int AddMessageFilter(TMessageFilterKind kind, TMessageFilter filter)
{
    Filters().push_back({NextFilterId, kind, std::move(filter)});
    return NextFilterId++;
}

// Removes every entry with that id. An unknown id changes nothing.
void RemoveMessageFilter(int id)
{
    auto& f = Filters();
    f.erase(std::remove_if(f.begin(), f.end(), [&](const TFilterEntry& e) { return e.Id == id; }), f.end());
}

// Returns true as soon as a filter of the given kind reports the message as consumed. Filters of
// other kinds are skipped, and filters added during the run wait for the next message.
bool RunMessageFilters(TMessageFilterKind kind, HWND target, TMessage& m)
{
    // The newest filter runs first; a copy, as a filter may remove itself.
    auto copy = Filters();
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (it->Kind == kind && it->Filter(target, m)) return true;
    return false;
}

// Runs the filters of the given stage, then the control's WindowProc if one is set, otherwise its
// WndProc. The result is m.Result, whether a consuming filter or the handler set it. An exception
// never leaves this call: it goes to the paint failure report while painting, otherwise to the
// application.
LRESULT qzgui::Deliver(TWinControl* c, TMessage& m, TMessageFilterKind filter)
{
    if (!c) return 0;
    TWeakRef<TWinControl> guard(c);
    try {
        if (RunMessageFilters(filter, HandleOf(c), m)) return m.Result;
        // A filter may have destroyed the control, and the guard tells.
        if (!guard) return 0;
        // Cleared before each delivery, so afterwards the flag tells whether this message, not an
        // earlier one, reached the default handling. DeliverKey reads it this way.
        if (c->Window()) c->Window()->PassedToDefault = false;
        if (c->WindowProc) c->WindowProc(m);
        else c->WndProc(m);
    } catch (...) {
        if (InPaint()) ReportPaintFailure(guard.Get());
        else if (Application) Application->HandleException(guard.Get());
    }
    return m.Result;
}

// ---- keyboard state ------------------------------------------------------------------

namespace {
// One byte per virtual key: bit 0x80 means held, and bit 1 flips on each fresh press.
uint8_t KeyStates[256] = {};
}

// Keys outside 1..255 are ignored. A repeat press while the key is already held does not flip the
// toggle bit. Trace: 0x00, press gives 0x81, repeat keeps 0x81, release gives 0x01, next press
// gives 0x80.
void qzgui::SetKeyDown(int vk, bool down)
{
    if (vk <= 0 || vk > 255) return;
    if (down) {
        if (!(KeyStates[vk] & 0x80)) KeyStates[vk] ^= 1;   // toggles on each press
        KeyStates[vk] |= 0x80;
    } else {
        KeyStates[vk] &= ~0x80;
    }
}

// Shift, Ctrl and Alt as an input event reports them. A menu or another
// window can take a modifier's release, so a press seen without its release
// must not leave the modifier held until it is tapped again.
void qzgui::NoteModifiers(Qt::KeyboardModifiers mods)
{
    SetKeyDown(VK_SHIFT, mods & Qt::ShiftModifier);
    SetKeyDown(VK_CONTROL, mods & Qt::ControlModifier);
    SetKeyDown(VK_MENU, mods & Qt::AltModifier);
}

// The held state comes from the table. For Shift, Ctrl and Alt it is also taken from Qt's current
// modifiers, and for mouse buttons only from Qt. Held sets 0x8000, which makes the int16 negative,
// and bit 1 carries the toggle. For example, held and toggled gives 0x8001.
int16_t GetKeyState(int vk)
{
    if (vk <= 0 || vk > 255) return 0;
    bool down = KeyStates[vk] & 0x80;
    if (QCoreApplication::instance()) {
        Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
        Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        switch (vk) {
        case VK_SHIFT: down = down || (mods & Qt::ShiftModifier); break;
        case VK_CONTROL: down = down || (mods & Qt::ControlModifier); break;
        case VK_MENU: down = down || (mods & Qt::AltModifier); break;
        // Mouse buttons take Qt's value alone and ignore the table, so a button release missed by
        // the table cannot stick.
        case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
        case VK_RBUTTON: down = buttons & Qt::RightButton; break;
        case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
        default: break;
        }
    }
    return int16_t((down ? 0x8000 : 0) | (KeyStates[vk] & 1));
}
// Same answer as GetKeyState, with no separate asynchronous state.
int16_t GetAsyncKeyState(int vk) { return GetKeyState(vk); }
// Fills 256 bytes in the table's own format: 0x80 for held and 1 for toggled. The buffer must hold
// that many.
BOOL GetKeyboardState(uint8_t* ks)
{
    if (!ks) return 0;
    for (int i = 0; i < 256; ++i) ks[i] = uint8_t((GetKeyState(i) & 0x8000 ? 0x80 : 0) | (KeyStates[i] & 1));
    return 1;
}

// Each key counts only when GetKeyState reports it held, seen as a negative value.
TShiftState GetShiftState()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
    return s;
}

// Letters and main-row digits map to their ASCII codes, keypad digits to VK_NUMPAD0 and up, and
// F-keys by offset: Key_F5 gives VK_F1 + 4. Keys not listed give 0.
int qzgui::QtKeyToVK(int key, Qt::KeyboardModifiers mods)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Asterisk: return (mods & Qt::KeypadModifier) ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return (mods & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
    }
}

// Queue helpers that DeliverKey uses before they are defined.
static void QueueFront(HWND h, UINT msg, const std::u16string& text, LPARAM keyData);
static bool TakeQueued(HWND h, UINT msg, char16_t ch, LPARAM keyData);
static void DropQueued(HWND h, UINT msg, const std::u16string& text, LPARAM keyData);

// Sends a key through the path the platform's loop takes: CN_ to the
// control (dialog keys), then WM_KEYDOWN, then the characters as WM_CHAR.
// Returns whether the control took the key.
bool qzgui::DeliverKey(TWinControl* c, UINT msg, WPARAM vk, LPARAM keyData, const std::u16string& text,
                       std::u16string* passedText)
{
    if (!c) return false;
    TWeakRef<TWinControl> guard(c);
    TMessage m{msg, vk, keyData, 0};
    // GetMessage filters and then OnMessage see the key first, as if it were leaving the queue. If
    // either takes it, nothing else runs and the key counts as taken.
    if (RunMessageFilters(TMessageFilterKind::GetMessage, HandleOf(c), m)) return true;
    if (Application && Application->OnMessage) {
        TMsg qm{HandleOf(c), m.Msg, m.WParam, m.LParam, GetTickCount(), {}};
        bool handled = false;
        Application->OnMessage(qm, handled);
        if (handled) return true;
    }
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        // When DragKeyEvent returns true, the key goes no further.
        if (DragKeyEvent(int(vk))) return true;
        UINT cn = msg == WM_KEYDOWN ? CN_KEYDOWN : CN_SYSKEYDOWN;
        TMessage cm{cn, m.WParam, m.LParam, 0};
        Deliver(c, cm, TMessageFilterKind::CallWndProc);
        // A nonzero CN result means the control handled the key as a dialog key. A destroyed
        // control also ends delivery.
        if (cm.Result != 0 || !guard) return true;
        // The CN handler may change the key code, and the WM_KEYDOWN carries the changed code.
        m.WParam = cm.WParam;
        // The characters the key makes wait in the queue while the key is
        // handled, so a handler can take them out (PeekMessage), as with the
        // platform's translation step.
        const HWND h = HandleOf(c);
        const UINT charMsg = msg == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        QueueFront(h, charMsg, text, keyData);
        Deliver(c, m, TMessageFilterKind::CallWndProc);
        // If the keydown handler destroyed the control, its waiting characters are removed so they
        // are never dispatched to a dead handle.
        if (!guard) {
            DropQueued(h, charMsg, text, keyData);
            return true;
        }
        // Read now, before the character messages below reset the flag.
        bool passed = c->Window() && c->Window()->PassedToDefault;
        // The characters that reach the default handling, as the handlers left them.
        std::u16string through;
        for (char16_t ch : text) {
            // A character that a handler already took from the queue is skipped. TakeQueued
            // removes only the first matching entry, so repeated characters are taken one at a
            // time.
            if (!guard || !TakeQueued(h, charMsg, ch, keyData)) continue;
            TMessage cc{CN_CHAR, ch, keyData, 0};
            Deliver(c, cc, TMessageFilterKind::CallWndProc);
            if (cc.Result != 0 || !guard) continue;
            TMessage wc{charMsg, ch, keyData, 0};
            Deliver(c, wc, TMessageFilterKind::CallWndProc);
            // Handlers may rewrite WParam, so the character collected is the one the default
            // handling saw.
            if (guard && c->Window() && c->Window()->PassedToDefault) through.push_back(char16_t(wc.WParam));
        }
        if (passedText) *passedText = through;
        // True when the keydown itself did not reach the default handling.
        return !passed;
    }
    // Key releases take the same two steps: CN_KEYUP first, and a nonzero result stops it.
    TMessage cm{CN_KEYUP, m.WParam, m.LParam, 0};
    Deliver(c, cm, TMessageFilterKind::CallWndProc);
    if (cm.Result != 0 || !guard) return true;
    Deliver(c, m, TMessageFilterKind::CallWndProc);
    if (!guard) return true;
    bool passed = c->Window() && c->Window()->PassedToDefault;
    // The context-menu key and Shift+F10 ask for the menu when released.
    if (msg == WM_KEYUP && (vk == VK_APPS || (vk == VK_F10 && GetKeyState(VK_SHIFT) < 0))) {
        TMessage ctx{WM_CONTEXTMENU, WPARAM(HandleOf(c)), MAKELPARAM(-1, -1), 0};
        Deliver(c, ctx, TMessageFilterKind::CallWndProc);
    }
    return !passed;
}

// ---- posted messages -------------------------------------------------------------------

namespace {
// The posted-message queue. It is also used by DeliverKey, which puts characters at the front.
std::deque<TMsg>& Queue() { static auto* q = new std::deque<TMsg>(); return *q; }
// Keeps at most one queued ProcessPosted call. It is cleared when that call starts.
bool WakePending = false;
// Starts on first use, so tick counts measure from the first call, not from program start.
QElapsedTimer& Uptime()
{
    static QElapsedTimer t;
    if (!t.isValid()) t.start();
    return t;
}

// Without an application instance nothing is scheduled, and messages wait until ProcessPosted is
// called directly.
void Wake()
{
    if (WakePending || !QCoreApplication::instance()) return;
    WakePending = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ProcessPosted(); }, Qt::QueuedConnection);
}
}

uint32_t GetTickCount()
{
    if (Timers::ManualClock()) return uint32_t(Timers::NowMs());
    return uint32_t(Uptime().elapsed());
}

BOOL PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null handle is allowed and posts a message to the thread. A handle with no control is
    // refused with 0.
    if (wnd && !FindControl(wnd)) return 0;
    TMsg m;
    m.hwnd = wnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    Queue().push_back(m);
    Wake();
    return 1;
}

// Posted with a null handle, which ProcessPosted turns into Application->Terminate.
void PostQuitMessage(int exitCode) { PostMessage(nullptr, WM_QUIT, WPARAM(exitCode), 0); }

// Pushes from the last character to the first, so the text keeps its order ahead of everything
// already queued. For "ab", 'b' goes in first, then 'a', and the queue starts a, b, ...
static void QueueFront(HWND h, UINT msg, const std::u16string& text, LPARAM keyData)
{
    auto& q = Queue();
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        TMsg m;
        m.hwnd = h;
        m.message = msg;
        m.wParam = *it;
        m.lParam = keyData;
        m.time = GetTickCount();
        q.push_front(m);
    }
}

// Removes the first entry with the same handle, message, character and key data. Returns whether
// one was found.
static bool TakeQueued(HWND h, UINT msg, char16_t ch, LPARAM keyData)
{
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it->hwnd == h && it->message == msg && it->wParam == ch && it->lParam == keyData) {
            q.erase(it);
            return true;
        }
    return false;
}

static void DropQueued(HWND h, UINT msg, const std::u16string& text, LPARAM keyData)
{
    for (char16_t ch : text) TakeQueued(h, msg, ch, keyData);
}

// A null window matches every handle, and a range of 0..0 matches every message.
static bool Matches(const TMsg& m, HWND wnd, UINT lo, UINT hi)
{
    if (wnd && m.hwnd != wnd) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// Finds the oldest matching entry. PM_REMOVE takes it out of the queue. msg may be null to test
// only whether a match exists.
BOOL PeekMessage(TMsg* msg, HWND wnd, UINT lo, UINT hi, UINT remove)
{
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!Matches(*it, wnd, lo, hi)) continue;
        if (msg) *msg = *it;
        if (remove & PM_REMOVE) q.erase(it);
        return 1;
    }
    return 0;
}

// Messages with a null or unknown handle, which includes thread messages, return 0 without being
// delivered.
LRESULT DispatchMessage(const TMsg* msg)
{
    if (!msg) return 0;
    TWinControl* c = FindControl(msg->hwnd);
    if (!c) return 0;
    TMessage m{msg->message, msg->wParam, msg->lParam, 0};
    return Deliver(c, m, TMessageFilterKind::CallWndProc);
}

void qzgui::ProcessPosted()
{
    // Cleared first, so a post made during this round schedules another round.
    WakePending = false;
    // Only what is queued now: messages posted by handlers wait for the next round.
    size_t n = Queue().size();
    for (size_t i = 0; i < n && !Queue().empty(); ++i) {
        TMsg msg = Queue().front();
        Queue().pop_front();
        // Only a quit with no window ends the application. Such a message is never dispatched.
        if (msg.message == WM_QUIT && !msg.hwnd) {
            if (Application) Application->Terminate();
            continue;
        }
        TMessage m{msg.message, msg.wParam, msg.lParam, 0};
        // Filters may rewrite wParam and lParam, and OnMessage and the dispatch see the rewritten
        // values.
        if (RunMessageFilters(TMessageFilterKind::GetMessage, msg.hwnd, m)) continue;
        msg.wParam = m.WParam;
        msg.lParam = m.LParam;
        if (Application && Application->OnMessage) {
            bool handled = false;
            try {
                Application->OnMessage(msg, handled);
            } catch (...) {
                Application->HandleException(Application);
            }
            if (handled) continue;
        }
        DispatchMessage(&msg);
    }
    // Messages left over, including ones posted during this round, get another round.
    if (!Queue().empty()) Wake();
}

// Delivered at once, not queued. An unknown handle gives 0.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* c = FindControl(wnd);
    if (!c) return 0;
    TMessage m{msg, wParam, lParam, 0};
    return Deliver(c, m, TMessageFilterKind::CallWndProc);
}

// Also delivered at once. The result is 1 only when the window exists.
BOOL SendNotifyMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!FindControl(wnd)) return 0;
    SendMessage(wnd, msg, wParam, lParam);
    return 1;
}

// The same name always gives the same id. New names are numbered from 0xC000 in order of first
// use: the first gets 0xC000, the second 0xC001.
UINT RegisterWindowMessage(const std::string& name)
{
    static std::map<std::string, UINT> names;
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    UINT id = 0xC000 + UINT(names.size());
    names[name] = id;
    return id;
}

// ---- timers -----------------------------------------------------------------------------

namespace {
// Due is an absolute time in ms on the Timers::NowMs clock.
struct TTimerEntry {
    uintptr_t Id;
    UINT Interval;
    uint64_t Due;
    Timers::TTimerProc Proc;
};
std::map<uintptr_t, TTimerEntry>& TimerTable() { static auto* t = new std::map<uintptr_t, TTimerEntry>(); return *t; }
uintptr_t NextTimerId = 1;
// While Manual is set, time is ManualNow and moves only through Advance.
bool Manual = false;
uint64_t ManualNow = 0;
// A single-shot Qt timer that is re-armed for the earliest due timer after every change.
QTimer* Driver = nullptr;

void Schedule();

// Due timers fire ordered by due time, then id. With now 100, A due at 90 and B due at 95 fire as
// A then B.
void FireDue(uint64_t now)
{
    // Fire in order of due time; a timer fires at most once per pass.
    std::vector<uintptr_t> due;
    for (auto& [id, t] : TimerTable())
        if (t.Due <= now) due.push_back(id);
    std::sort(due.begin(), due.end(), [](uintptr_t a, uintptr_t b) {
        auto& t = TimerTable();
        return t[a].Due != t[b].Due ? t[a].Due < t[b].Due : a < b;
    });
    for (uintptr_t id : due) {
        auto it = TimerTable().find(id);
        if (it == TimerTable().end()) continue;   // stopped by an earlier one
        // The next due time counts from now, not from the missed due time, so a late timer does
        // not fire extra times to catch up. An interval of 0 counts as 1.
        it->second.Due = now + std::max<UINT>(1, it->second.Interval);
        // A copy, because the callback may stop its own timer and erase the entry holding it.
        auto proc = it->second.Proc;
        try {
            proc();
        } catch (...) {
            if (Application) Application->HandleException(Application);
        }
    }
}

// Does nothing under the manual clock or without an application. The wait is clamped to 2^30 ms so
// it fits an int, and an overdue timer gives 0.
void Schedule()
{
    if (Manual || !QCoreApplication::instance()) return;
    if (!Driver) {
        Driver = new QTimer();
        Driver->setSingleShot(true);
        Driver->setTimerType(Qt::PreciseTimer);
        // After firing, the driver re-arms itself for whatever is due next.
        QObject::connect(Driver, &QTimer::timeout, [] {
            FireDue(Timers::NowMs());
            Schedule();
        });
    }
    if (TimerTable().empty()) {
        Driver->stop();
        return;
    }
    uint64_t next = UINT64_MAX;
    for (auto& [id, t] : TimerTable()) next = std::min(next, t.Due);
    uint64_t now = Timers::NowMs();
    Driver->start(int(next > now ? std::min<uint64_t>(next - now, 1u << 30) : 0));
}
}

// The first firing comes one interval, at least 1 ms, after now.
uintptr_t Timers::Start(UINT interval, TTimerProc proc)
{
    uintptr_t id = NextTimerId++;
    TimerTable()[id] = {id, interval, NowMs() + std::max<UINT>(1, interval), std::move(proc)};
    Schedule();
    return id;
}
// Stopping an unknown id only re-arms the driver.
void Timers::Stop(uintptr_t id)
{
    TimerTable().erase(id);
    Schedule();
}
bool Timers::Active(uintptr_t id) { return TimerTable().count(id) != 0; }
// Turning the clock on freezes it at the current real time. Turning it off moves each due time
// onto the real clock: with manual time 1200, a due time of 1500 and real time 5000, the new due
// time is 5300. Overdue timers become due at once.
void Timers::SetManualClock(bool manual)
{
    if (manual == Manual) return;
    uint64_t now = NowMs();
    Manual = manual;
    if (manual) {
        ManualNow = now;
        if (Driver) Driver->stop();
    } else {
        // Timers keep their distance to their due time on the real clock.
        uint64_t real = uint64_t(Uptime().elapsed());
        for (auto& [id, t] : TimerTable()) t.Due = real + (t.Due > now ? t.Due - now : 0);
        Schedule();
    }
}
bool Timers::ManualClock() { return Manual; }
uint64_t Timers::NowMs() { return Manual ? ManualNow : uint64_t(Uptime().elapsed()); }
// Fires each timer at its own due time within the span. A 100 ms timer started at 0 and advanced
// by 350 fires at 100, 200 and 300, and the clock then ends at 350. Nothing happens without the
// manual clock.
void Timers::Advance(UINT ms)
{
    if (!Manual) return;
    uint64_t end = ManualNow + ms;
    for (;;) {
        uint64_t next = UINT64_MAX;
        for (auto& [id, t] : TimerTable()) next = std::min(next, t.Due);
        if (next > end) break;
        // The max keeps the clock from going back when a timer was already overdue.
        ManualNow = std::max(ManualNow, next);
        FireDue(ManualNow);
    }
    ManualNow = end;
}

namespace {
// Maps each (window handle, caller's id) pair to the id of its entry in the timer table. Thread
// timers use handle 0.
std::map<std::pair<uintptr_t, uintptr_t>, uintptr_t>& WindowTimers()
{
    static auto* m = new std::map<std::pair<uintptr_t, uintptr_t>, uintptr_t>();
    return *m;
}
}

// Setting a timer again for the same window and id restarts it with the new interval and callback.
uintptr_t SetTimer(HWND wnd, uintptr_t id, UINT elapse, TTimerProc proc)
{
    if (wnd && !FindControl(wnd)) return 0;
    if (!wnd) {
        // A timer of the thread: an id of its own, never one in use.
        static uintptr_t nextThreadId = 0x7F00;
        // An id that already names a thread timer is kept, and that timer restarts. Any other id,
        // 0 included, is replaced with a fresh one above 0x7F00.
        if (id == 0 || !WindowTimers().count({0, id})) id = ++nextThreadId;
        if (!proc) return 0;   // nothing would hear of it
    }
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(wnd), id);
    auto& wt = WindowTimers();
    // The old entry is stopped before the new one replaces it under the same key.
    if (auto it = wt.find(key); it != wt.end()) Timers::Stop(it->second);
    wt[key] = Timers::Start(elapse, [wnd, id, proc] {
        if (proc) {
            // Once the window is gone, the timer removes itself on its next tick.
            if (wnd && !FindControl(wnd)) {
                KillTimer(wnd, id);
                return;
            }
            proc(wnd, WM_TIMER, id, GetTickCount());
            return;
        }
        TWinControl* c = FindControl(wnd);
        if (!c) {
            KillTimer(wnd, id);
            return;
        }
        TMessage m{WM_TIMER, id, 0, 0};
        // A WM_TIMER with no callback passes through GetMessage filters like a queued message,
        // then goes to the control.
        if (RunMessageFilters(TMessageFilterKind::GetMessage, wnd, m)) return;
        Deliver(c, m, TMessageFilterKind::CallWndProc);
    });
    return id ? id : 1;
}

// Returns 0 when no timer is stored under that window and id.
BOOL KillTimer(HWND wnd, uintptr_t id)
{
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(wnd), id);
    auto& wt = WindowTimers();
    auto it = wt.find(key);
    if (it == wt.end()) return 0;
    Timers::Stop(it->second);
    wt.erase(it);
    return 1;
}

// Stops every timer set for the window and leaves the others.
void KillWindowTimers(HWND wnd)
{
    auto& wt = WindowTimers();
    for (auto it = wt.begin(); it != wt.end();) {
        if (it->first.first == reinterpret_cast<uintptr_t>(wnd)) {
            Timers::Stop(it->second);
            it = wt.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- the caret --------------------------------------------------------------------------

namespace {
// There is one caret for the whole program. HideLevel starts at 1, so a new caret stays hidden
// until ShowCaret. Each HideCaret needs its own ShowCaret.
struct TCaret {
    HWND Wnd = nullptr;
    int W = 0, H = 0;
    QPoint Pos;
    int HideLevel = 1;
    bool BlinkOn = true;
    uintptr_t Timer = 0;
} Caret;

// The caret position is in client coordinates and is shifted by the non-client insets to widget
// coordinates. The repainted area is at least 1x1.
void InvalidateCaret()
{
    TWinControl* c = FindControl(Caret.Wnd);
    if (!c || !c->Window() || !c->Window()->W) return;
    TRect in = c->NonClientInsets();
    c->Window()->W->update(QRect(Caret.Pos + QPoint(in.Left, in.Top), QSize(std::max(1, Caret.W), std::max(1, Caret.H))));
}
}

// Qt's flash time is a full on-off cycle, so half of it is one phase: 1000 gives 500. Without a
// value from Qt the default is 530.
UINT GetCaretBlinkTime()
{
    int t = QCoreApplication::instance() ? QApplication::cursorFlashTime() / 2 : 530;
    return UINT(t > 0 ? t : 530);
}

// Replaces any existing caret, even one in another window. The blink timer repaints only while the
// caret is shown.
BOOL CreateCaret(HWND wnd, void*, int width, int height)
{
    if (!FindControl(wnd)) return 0;
    DestroyCaret();
    Caret.Wnd = wnd;
    Caret.W = width > 0 ? width : 1;
    Caret.H = height > 0 ? height : 1;
    Caret.HideLevel = 1;
    Caret.BlinkOn = true;
    Caret.Timer = Timers::Start(GetCaretBlinkTime(), [] {
        Caret.BlinkOn = !Caret.BlinkOn;
        if (Caret.HideLevel == 0) InvalidateCaret();
    });
    return 1;
}
// A caret on screen is erased before its state is reset.
BOOL DestroyCaret()
{
    if (!Caret.Wnd) return 0;
    if (Caret.HideLevel == 0) InvalidateCaret();
    Timers::Stop(Caret.Timer);
    Caret = TCaret{};
    return 1;
}
BOOL ShowCaret(HWND wnd)
{
    // A null window matches the caret's window, whatever it is.
    if (!Caret.Wnd || (wnd && wnd != Caret.Wnd)) return 0;
    if (Caret.HideLevel > 0) --Caret.HideLevel;
    // Blink is set on so the caret appears at once instead of waiting a phase.
    Caret.BlinkOn = true;
    if (Caret.HideLevel == 0) InvalidateCaret();
    return 1;
}
BOOL HideCaret(HWND wnd)
{
    if (!Caret.Wnd || (wnd && wnd != Caret.Wnd)) return 0;
    if (Caret.HideLevel == 0) InvalidateCaret();
    ++Caret.HideLevel;
    return 1;
}
// Both the old area and the new one are repainted, so no trace is left behind.
BOOL SetCaretPos(int x, int y)
{
    if (!Caret.Wnd) return 0;
    InvalidateCaret();
    Caret.Pos = QPoint(x, y);
    Caret.BlinkOn = true;
    InvalidateCaret();
    return 1;
}
HWND qzgui::CaretWindow() { return Caret.Wnd; }

BOOL GetCaretPos(TPoint* p)
{
    if (!Caret.Wnd || !p) return 0;
    *p = TP(Caret.Pos);
    return 1;
}

// Draws only in the caret's window while it is shown and in its on phase. org is the client origin
// in painter coordinates. Transform and clipping are dropped so the caret is never clipped, and it
// inverts the destination so it shows on any color.
void qzgui::DrawCaret(TWinControl* c, QPainter& p, const QPoint& org)
{
    if (!Caret.Wnd || HandleOf(c) != Caret.Wnd || Caret.HideLevel > 0 || !Caret.BlinkOn) return;
    p.save();
    p.resetTransform();
    p.setClipping(false);
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(QRect(org + Caret.Pos, QSize(Caret.W, Caret.H)), Qt::black);
    p.restore();
}

// ---- system settings ------------------------------------------------------------------------

static QRect PrimaryGeometry(bool available)
{
    // Without a GUI application or a primary screen, the fallback is 1024x768.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen()) return available ? s->availableGeometry() : s->geometry();
    return QRect(0, 0, 1024, 768);
}

namespace {
// Values set here win over everything GetSystemMetrics would compute, until ResetSystemMetrics.
std::map<int, int>& MetricOverrides()
{
    static std::map<int, int> m;
    return m;
}
TBeepSink& BeepSink()
{
    static TBeepSink s;
    return s;
}
}

void SetSystemMetric(int index, int value) { MetricOverrides()[index] = value; }
void ResetSystemMetrics() { MetricOverrides().clear(); }

// Most metrics are fixed numbers. Screen size, drag distance and monitor count come from Qt or the
// global objects when present, and unknown indexes give 0.
int GetSystemMetrics(int index)
{
    if (auto it = MetricOverrides().find(index); it != MetricOverrides().end()) return it->second;
    switch (index) {
    case SM_CXSCREEN: return PrimaryGeometry(false).width();
    case SM_CYSCREEN: return PrimaryGeometry(false).height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return Mouse ? Mouse->DragThreshold() - 1 : 4;
    case SM_CMONITORS: return Screen ? Screen->MonitorCount() : 1;
    default: return 0;
    }
}

UINT GetDoubleClickTime()
{
    // Falls back to 500 ms without an application or when Qt reports no positive interval.
    int t = QCoreApplication::instance() ? QApplication::doubleClickInterval() : 500;
    return UINT(t > 0 ? t : 500);
}

// Only the work area and the wheel scroll lines are answered. Any other action, or a null buffer,
// gives 0.
BOOL SystemParametersInfo(UINT action, UINT, void* pv, UINT)
{
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pv) return 0;
        *static_cast<TRect*>(pv) = TR(PrimaryGeometry(true));
        return 1;
    case SPI_GETWHEELSCROLLLINES:
        if (!pv) return 0;
        *static_cast<UINT*>(pv) = UINT(Mouse ? Mouse->WheelScrollLines() : 3);
        return 1;
    default: return 0;
    }
}

namespace {
// Where the last mouse event put the mouse. The position answers from it:
// the headless window system has no pointer of its own, and input made by
// a program (tests, remote control) does not move the real one.
QPoint TrackedCursor;
bool Tracked = false;
}

void qzgui::NoteCursorPos(QPoint p)
{
    TrackedCursor = p;
    Tracked = true;
}

// Once any position has been noted, Qt's pointer is no longer asked.
BOOL GetCursorPos(TPoint* p)
{
    if (!p) return 0;
    if (!QCoreApplication::instance()) *p = TPoint{};
    else if (Tracked) *p = TP(TrackedCursor);
    else *p = TP(QCursor::pos());
    return 1;
}
// Records the position as the tracked one and also moves the real pointer.
BOOL SetCursorPos(int x, int y)
{
    if (!QCoreApplication::instance()) return 0;
    NoteCursorPos(QPoint(x, y));
    QCursor::setPos(x, y);
    return 1;
}

void SetBeepSink(TBeepSink sink) { BeepSink() = std::move(sink); }

// The sink is copied before the call, so it may replace or clear itself while running. With no
// sink, Qt's beep is used when an application exists.
void MessageBeep(UINT type)
{
    if (BeepSink()) {
        TBeepSink keep = BeepSink();
        keep(type);
        return;
    }
    if (QCoreApplication::instance()) QApplication::beep();
}
void Beep() { MessageBeep(0); }
