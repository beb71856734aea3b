// Controls and forms driven through the window system's input path.
#include "QzGuiPrivate.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "GuiTesting.h"

#include <gtest/gtest.h>

namespace {

// A control that notes the messages it gets and paints a colour.
class TProbe : public TCustomControl {
    QZ_CLASS(TProbe, TCustomControl)
public:
    // The constructor gives a default 50 by 40 box at the origin; the fixture moves each probe
    // with its own SetBounds after creating it.
    explicit TProbe(TComponent* owner = nullptr) : TCustomControl(owner) { SetBounds(0, 0, 50, 40); }
    // Every message that reaches WndProc, in arrival order. Tests clear it right before the step
    // they check, so earlier traffic from creation or showing does not count.
    std::vector<UINT> Msgs;
    // Lines written by the key, mouse and timer handlers. Tests compare whole sequences, so the
    // exact text formats below matter.
    std::vector<std::string> Log;
    // Returned unchanged for WM_GETDLGCODE. Tests set DLGC_WANTTAB or DLGC_WANTARROWS so the
    // control receives Tab or arrow keys as ordinary keys instead of having them used to move
    // focus.
    LRESULT DlgCode = 0;
    // Colour Paint fills the client area with. It stays clAqua unless a test changes it; the
    // canvas test relies on b still being aqua.
    TColor Fill = clAqua;
    int Paints = 0;
    // When set, Paint throws after counting, so Paints also counts the attempts that failed.
    bool FailPaint = false;
    bool Has(UINT m) const { return std::find(Msgs.begin(), Msgs.end(), m) != Msgs.end(); }
    int Count(UINT m) const { return int(std::count(Msgs.begin(), Msgs.end(), m)); }

    // The message is recorded before it is passed on. A message handled by the message map or the
    // base class is therefore still listed, but one swallowed by a replaced WindowProc never
    // reaches this point.
    void WndProc(TMessage& m) override
    {
        Msgs.push_back(m.Msg);
        TCustomControl::WndProc(m);
    }
    void KeyDown(WORD& key, TShiftState shift) override
    {
        // The key is logged as its decimal virtual-key code, so 'A' gives "down 65" and Shift
        // gives "down 16".
        Log.push_back("down " + std::to_string(key));
        TCustomControl::KeyDown(key, shift);
    }
    void KeyPress(char& key) override
    {
        // The cast to uint8_t makes bytes above 127 print as 209 and 167 rather than as negative
        // numbers when char is signed.
        Log.push_back(std::string("press ") + std::to_string(uint8_t(key)));
        TCustomControl::KeyPress(key);
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override
    {
        // The coordinates are client-relative. " double" is appended when the shift state holds
        // ssDouble, which the double-click test checks.
        Log.push_back("mousedown " + std::to_string(x) + "," + std::to_string(y) + (s.Contains(ssDouble) ? " double" : ""));
        TCustomControl::MouseDown(b, s, x, y);
    }

protected:
    void Paint() override
    {
        ++Paints;
        // The thrown text is what the failing-paint test expects its OnException handler to
        // receive.
        if (FailPaint) throw Exception("画不出来");
        Canvas()->Brush()->SetColor(Fill);
        Canvas()->FillRect(ClientRect());
    }
    // Answers with DlgCode only and does not pass the message on, so the default of 0 asks for no
    // special keys.
    void WMGetDlgCode2(TMessage& m) { m.Result = DlgCode; }
    // WParam of WM_TIMER carries the timer id, so SetTimer with id 7 logs "timer 7". The message
    // is not passed on.
    void WMTimer(TMessage& m) { Log.push_back("timer " + std::to_string(m.WParam)); }
    // Routes only these two messages to the handlers above; every other message takes the
    // inherited path.
    QZ_BEGIN_MESSAGE_MAP
        QZ_MESSAGE_HANDLER(WM_GETDLGCODE, WMGetDlgCode2)
        QZ_MESSAGE_HANDLER(WM_TIMER, WMTimer)
    QZ_END_MESSAGE_MAP
};
QZ_CLASS_IMPL(TProbe, TCustomControl)

class ControlsTest : public ::testing::Test {
protected:
    // The form is at 100,100 and is 300 by 200. a is at 10,10 and b at 100,10, both 50 by 40 in
    // the form's client coordinates. So form point 11,11 falls in a and 101,11 in b. Both are tab
    // stops, with a before b by creation.
    void SetUp() override
    {
        GuiTest::Init();
        // The recording host is kept in place by scope for the whole test. The error tests read
        // the message boxes it collected back through host.
        host = std::make_shared<TRecordingHost>();
        scope = std::make_unique<THostScope>(host);
        // The form owns both probes, so deleting it in TearDown frees them too; tests that delete
        // a probe themselves set the pointer to null.
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        a = new TProbe(form);
        a->SetParent(form);
        a->SetBounds(10, 10, 50, 40);
        a->SetTabStop(true);
        b = new TProbe(form);
        b->SetParent(form);
        b->SetBounds(100, 10, 50, 40);
        b->SetTabStop(true);
    }
    void TearDown() override
    {
        delete form;
        // Queued work left by the destruction is run while the recording host is still installed,
        // before scope is reset.
        GuiTest::ProcessEvents();
        scope.reset();
    }
    // Pending messages from showing are handled before a test sends input or reads pixels.
    void ShowForm()
    {
        form->Show();
        GuiTest::ProcessEvents();
    }
    std::shared_ptr<TRecordingHost> host;
    std::unique_ptr<THostScope> scope;
    TForm* form = nullptr;
    TProbe* a = nullptr;
    TProbe* b = nullptr;
};

// ---- messages

class TMapped : public TProbe {
    QZ_CLASS(TMapped, TProbe)
public:
    using TProbe::TProbe;
    // Records the order in which the derived handler runs around the inherited handling.
    std::vector<std::string> Trace;
protected:
    // Writes "derived", lets the parent classes handle the same message, then writes "after".
    // Whatever the base does, such as updating the brush colour checked by the test, happens
    // between the two entries.
    void CMColor(TMessage& m)
    {
        Trace.push_back("derived");
        inherited::Dispatch(m);   // what the parent classes do for it
        Trace.push_back("after");
    }
    // Answers with the sum of both parameters: 2 and 3 give 5, and 4 and 5 give 9.
    void Private(TMessage& m) { m.Result = LRESULT(m.WParam + m.LParam); }
    QZ_BEGIN_MESSAGE_MAP
        QZ_MESSAGE_HANDLER(CM_COLORCHANGED, CMColor)
        QZ_MESSAGE_HANDLER(WM_APP + 0x66, Private)
    QZ_END_MESSAGE_MAP
};
QZ_CLASS_IMPL(TMapped, TProbe)

TEST_F(ControlsTest, MessageMapsDispatchAndPassOnToTheParentClass)
{
    auto* m = new TMapped(form);
    m->SetParent(form);
    // Perform calls the control's procedure directly, without going through a window handle.
    EXPECT_EQ(m->Perform(WM_APP + 0x66, 2, 3), 5);
    // Cleared so only the handling triggered by SetColor is compared.
    m->Trace.clear();
    m->SetColor(clRed);
    EXPECT_EQ(m->Trace, (std::vector<std::string>{"derived", "after"}));
    EXPECT_EQ(m->Brush()->Color(), clRed);   // the window control's own handler ran too
    // Unknown messages reach DefaultHandler and answer 0.
    EXPECT_EQ(m->Perform(WM_USER + 77), 0);
    // SendMessage goes through the window procedure by handle; stale handles answer 0.
    HWND h = m->Handle();
    EXPECT_EQ(SendMessage(h, WM_APP + 0x66, 4, 5), 9);
    delete m;
    EXPECT_EQ(SendMessage(h, WM_APP + 0x66, 4, 5), 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(ControlsTest, ReplacedWindowProcSeesAndCanSwallowMessages)
{
    std::vector<UINT> seen;
    // The current procedure is saved so it can be put back; after that, later messages reach
    // WndProc and Msgs again.
    auto old = a->WindowProc;
    a->WindowProc = [&](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == CM_TEXTCHANGED) return;   // swallowed
        // The replacement calls WndProc directly, so every message it does not swallow is still
        // recorded in Msgs.
        a->WndProc(m);
    };
    a->SetText("x");
    EXPECT_NE(std::find(seen.begin(), seen.end(), CM_TEXTCHANGED), seen.end());
    EXPECT_FALSE(a->Has(CM_TEXTCHANGED));
    a->WindowProc = old;
    a->SetText("y");
    EXPECT_TRUE(a->Has(CM_TEXTCHANGED));
}

TEST_F(ControlsTest, PostedMessagesWaitForTheLoopAndCanBeTakenOut)
{
    ShowForm();
    HWND h = a->Handle();
    a->Msgs.clear();
    // Three posts are queued and none is delivered until the loop runs, as the check two lines
    // down shows.
    PostMessage(h, WM_APP + 1, 1, 0);
    PostMessage(h, WM_APP + 2, 2, 0);
    PostMessage(h, WM_APP + 1, 3, 0);
    EXPECT_FALSE(a->Has(WM_APP + 1));
    TMsg msg;
    // A duplicate is taken out before the loop sees it (de-duplicated deferred work).
    EXPECT_TRUE(PeekMessage(&msg, h, WM_APP + 1, WM_APP + 1, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_TRUE(PeekMessage(&msg, h, WM_APP + 1, WM_APP + 1, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    GuiTest::ProcessEvents();
    // Only the post with wParam 3 is delivered; the removed one never reaches the control. WM_APP
    // + 2 arrives once.
    EXPECT_EQ(a->Count(WM_APP + 1), 1);
    EXPECT_EQ(a->Count(WM_APP + 2), 1);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // Posting to a handle that names no window fails instead of queueing.
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(uintptr_t(12345)), WM_APP, 0, 0));
}

TEST_F(ControlsTest, FiltersSeeAndStopMessagesAtTheirPoints)
{
    ShowForm();
    std::vector<UINT> called;
    // A GetMessage filter returning true drops the message before dispatch. 'Q' is 81 and 'W' is
    // 87, which is why only "down 87" is logged.
    int f1 = AddMessageFilter(TMessageFilterKind::GetMessage, [&](HWND, TMessage& m) {
        if (m.Msg == WM_KEYDOWN && m.WParam == 'Q') return true;   // dropped
        return false;
    });
    // The mouse filter sees each mouse message but drops only the right-button press, so the
    // release still reaches a.
    int f2 = AddMessageFilter(TMessageFilterKind::Mouse, [&](HWND, TMessage& m) {
        called.push_back(m.Msg);
        return m.Msg == WM_RBUTTONDOWN;
    });
    // A CallWndProc filter can answer a sent message itself: setting Result to 77 and returning
    // true replaces the window procedure's answer.
    int f3 = AddMessageFilter(TMessageFilterKind::CallWndProc, [&](HWND, TMessage& m) {
        if (m.Msg == WM_APP + 5) {
            m.Result = 77;
            return true;
        }
        return false;
    });
    a->SetFocus();
    GuiTest::ProcessEvents();
    a->Log.clear();
    GuiTest::KeyPress('Q');
    GuiTest::KeyPress('W');
    EXPECT_EQ(std::count(a->Log.begin(), a->Log.end(), "down 81"), 0);
    EXPECT_EQ(std::count(a->Log.begin(), a->Log.end(), "down 87"), 1);
    a->Msgs.clear();
    GuiTest::Click(a, Point(5, 5), mbRight);
    EXPECT_FALSE(a->Has(WM_RBUTTONDOWN));
    EXPECT_TRUE(a->Has(WM_RBUTTONUP));
    EXPECT_NE(std::find(called.begin(), called.end(), WM_RBUTTONDOWN), called.end());
    EXPECT_EQ(SendMessage(a->Handle(), WM_APP + 5, 0, 0), 77);
    // Filters are removed by the ids they returned. Afterwards WM_APP + 5 goes to the procedure,
    // which does not handle it and answers 0.
    RemoveMessageFilter(f1);
    RemoveMessageFilter(f2);
    RemoveMessageFilter(f3);
    EXPECT_EQ(SendMessage(a->Handle(), WM_APP + 5, 0, 0), 0);
}

// ---- mouse

TEST_F(ControlsTest, ClickTurnsIntoButtonMessagesWithCaptureAndClick)
{
    ShowForm();
    int clicks = 0;
    bool capturedWhileDown = false;
    a->OnClick = [&](TObject*) { ++clicks; };
    // Reading MouseCapture inside OnMouseDown shows capture is held between press and release.
    a->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { capturedWhileDown = a->MouseCapture(); };
    GuiTest::Click(a, Point(7, 9));
    EXPECT_TRUE(a->Has(WM_LBUTTONDOWN));
    EXPECT_TRUE(a->Has(WM_LBUTTONUP));
    EXPECT_EQ(a->Log.back(), "mousedown 7,9");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(capturedWhileDown);
    EXPECT_FALSE(a->MouseCapture());
    EXPECT_FALSE(b->Has(WM_LBUTTONDOWN));

    // Released outside the control: no click.
    GuiTest::MouseDown(a, mbLeft, Point(5, 5));
    // a is 50 wide, so a release at x = 200 is outside it and no click follows.
    GuiTest::MouseUp(a, mbLeft, Point(200, 5));
    EXPECT_EQ(clicks, 1);
}

// A menu takes the release of Alt when Alt and a letter open it: the next
// input tells which modifiers are held, not a press seen without its release.
TEST_F(ControlsTest, AModifierWhoseReleaseWentElsewhereIsNotHeldAtTheNextInput)
{
    ShowForm();
    a->SetFocus();
    // Lets the Ctrl+Right press at the end reach a's OnKeyDown rather than being used for
    // navigation.
    a->DlgCode = DLGC_WANTARROWS;
    std::vector<TShiftState> mouse, keys;
    a->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) { mouse.push_back(s); };
    a->OnKeyDown = [&](TObject*, WORD&, TShiftState s) { keys.push_back(s); };
    // Each modifier in turn goes down, has its release delivered elsewhere, and is then checked at
    // the next mouse input.
    for (int vk : {VK_MENU, VK_CONTROL, VK_SHIFT}) {
        SCOPED_TRACE(vk);
        mouse.clear();
        const TShiftState held = vk == VK_MENU ? TShiftState{ssAlt} : vk == VK_CONTROL ? TShiftState{ssCtrl} : TShiftState{ssShift};
        GuiTest::KeyDown(vk, held);
        GuiTest::KeyUpElsewhere(vk);
        // The key state still reads as held, with a negative value, until the next input reaches
        // the program.
        EXPECT_LT(GetKeyState(vk), 0);   // until the program hears of it
        GuiTest::MouseDown(a, mbLeft, Point(5, 5));
        GuiTest::MouseUp(a, mbLeft, Point(5, 5));
        EXPECT_GE(GetKeyState(vk), 0);
        ASSERT_EQ(mouse.size(), 1u);
        // Masked to the three modifiers, the first click's shift state must be empty. The second
        // click passes held explicitly and must report exactly that modifier.
        EXPECT_TRUE((mouse[0] * TShiftState{ssAlt, ssCtrl, ssShift}).Empty());
        // Held at the click, it counts.
        GuiTest::MouseDown(a, mbLeft, Point(5, 5), held);
        GuiTest::MouseUp(a, mbLeft, Point(5, 5), held);
        ASSERT_EQ(mouse.size(), 2u);
        EXPECT_EQ((mouse[1] * TShiftState{ssAlt, ssCtrl, ssShift}), held);
    }
    // A key after Alt went down elsewhere: Ctrl and an arrow are Ctrl alone.
    GuiTest::KeyDown(VK_MENU, {ssAlt});
    GuiTest::KeyUpElsewhere(VK_MENU);
    keys.clear();
    // Alt's release went elsewhere, so only Ctrl, given with the key, may appear in the key's
    // shift state.
    GuiTest::KeyPress(VK_RIGHT, {ssCtrl});
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ((keys.back() * TShiftState{ssAlt, ssCtrl, ssShift}), TShiftState{ssCtrl});
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(ControlsTest, DoubleClickGivesTheDoubleClickMessage)
{
    ShowForm();
    int dbl = 0;
    a->OnDblClick = [&](TObject*) { ++dbl; };
    // The double click must produce the dedicated double-click message, one OnDblClick, and a
    // mouse-down flagged as double.
    GuiTest::DoubleClick(a, Point(3, 4));
    EXPECT_TRUE(a->Has(WM_LBUTTONDBLCLK));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(a->Log.back(), "mousedown 3,4 double");
}

// A windowless control: it paints red over its bounds and logs each mouse-down at its own client
// coordinates.
class TBox : public TGraphicControl {
    QZ_CLASS(TBox, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
    std::vector<std::string> Log;
protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
    }
    void MouseDown(TMouseButton, TShiftState, int x, int y) override
    {
        Log.push_back(std::to_string(x) + "," + std::to_string(y));
    }
};
QZ_CLASS_IMPL(TBox, TGraphicControl)

TEST_F(ControlsTest, GraphicControlsPaintOnTheirParentAndGetItsMouse)
{
    auto* g = new TBox(form);
    g->SetParent(form);
    // The box covers form x 200 to 219 and y 100 to 109. So 205,105 is inside, 221,105 is just
    // past its right edge, and a click at 207,106 reaches it as 7,6.
    g->SetBounds(200, 100, 20, 10);
    int enter = 0, leave = 0;
    g->OnMouseEnter = [&](TObject*) { ++enter; };
    g->OnMouseLeave = [&](TObject*) { ++leave; };
    ShowForm();
    EXPECT_EQ(GuiTest::PixelAt(form, Point(205, 105)), clRed);
    EXPECT_EQ(GuiTest::PixelAt(form, Point(221, 105)), TColor(GetSysColor(COLOR_BTNFACE)));
    // Starting outside at 150,150 makes the next move an entry into the box, which counts one
    // OnMouseEnter.
    GuiTest::MouseMove(form, Point(150, 150));
    GuiTest::MouseMove(form, Point(205, 105));
    EXPECT_EQ(enter, 1);
    GuiTest::Click(form, Point(207, 106));
    ASSERT_EQ(g->Log.size(), 1u);
    EXPECT_EQ(g->Log[0], "7,6");
    GuiTest::MouseMove(form, Point(150, 150));
    EXPECT_EQ(leave, 1);
    // Hidden, it neither paints nor takes clicks.
    g->Hide();
    GuiTest::Click(form, Point(207, 106));
    EXPECT_EQ(g->Log.size(), 1u);
    EXPECT_EQ(GuiTest::PixelAt(form, Point(205, 105)), TColor(GetSysColor(COLOR_BTNFACE)));
}

// The wheel goes to the control under the pointer, not to the one with the
// focus, and what that one does not take to its parent.
TEST_F(ControlsTest, WheelGoesToTheControlUnderThePointerAndUpToItsParent)
{
    ShowForm();
    // Focus is put on b to show that the wheel does not follow focus.
    b->SetFocus();
    GuiTest::ProcessEvents();
    int down = 0, focusedDown = 0, parentWheel = 0;
    a->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
        ++down;
        handled = true;
    };
    b->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
        ++focusedDown;
        handled = true;
    };
    // A delta of -120 is one notch down and goes to a's OnMouseWheelDown. Because the handler
    // marks it handled, nothing reaches b.
    GuiTest::Wheel(a, Point(5, 5), -120);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(focusedDown, 0);
    EXPECT_FALSE(b->Has(WM_MOUSEWHEEL));
    form->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        parentWheel = delta;
        handled = true;
    };
    // a has no upward handler, so the form's OnMouseWheel receives the event with the delta
    // unchanged at 120.
    GuiTest::Wheel(a, Point(5, 5), 120);   // a does not take an upward turn
    EXPECT_EQ(parentWheel, 120);
}

TEST_F(ControlsTest, RightClickAsksForTheContextMenu)
{
    ShowForm();
    TPoint at{-1, -1};
    a->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        at = p;
        handled = true;
    };
    GuiTest::Click(a, Point(12, 13), mbRight);
    // OnContextPopup receives the point in a's client coordinates.
    EXPECT_EQ(at, Point(12, 13));
    // The menu component goes to the installed menu handler.
    a->OnContextPopup = nullptr;
    TComponent menu(nullptr);
    a->SetPopupMenu(&menu);
    TComponent* shown = nullptr;
    TPoint screenAt;
    // With no OnContextPopup, the installed handler receives the control's popup menu component
    // and the point converted to screen coordinates.
    SetPopupMenuHandler([&](TComponent* m, TControl*, TPoint p) {
        shown = m;
        screenAt = p;
        return true;
    });
    GuiTest::Click(a, Point(2, 3), mbRight);
    EXPECT_EQ(shown, &menu);
    EXPECT_EQ(screenAt, a->ClientToScreen(Point(2, 3)));
    // Cleared so later code never calls a lambda that holds this test's locals.
    SetPopupMenuHandler(nullptr);
}

// ---- keys and focus

TEST_F(ControlsTest, KeysBecomeKeyDownCharacterAndKeyUp)
{
    ShowForm();
    a->SetFocus();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(form->ActiveControl(), a);
    a->Log.clear();
    a->Msgs.clear();
    GuiTest::KeyPress('A', {ssShift});
    // The shift key itself comes first, as typing it does.
    EXPECT_EQ(a->Log, (std::vector<std::string>{"down 16", "down 65", "press 65"}));
    EXPECT_TRUE(a->Has(WM_KEYUP));
    EXPECT_TRUE(a->Has(CN_KEYDOWN));
    // Ctrl+V comes as character 22.
    a->Log.clear();
    GuiTest::KeyPress('V', {ssCtrl});
    // Ctrl with a letter gives the letter's control character: 'V' is 86, and 86 - 64 = 22.
    EXPECT_EQ(a->Log.back(), "press 22");
    // A Chinese character reaches KeyPress as its two GBK bytes.
    a->Log.clear();
    GuiTest::TypeText("学", true);
    EXPECT_EQ(a->Log, (std::vector<std::string>{"press 209", "press 167"}));
}

TEST_F(ControlsTest, KeyPreviewLetsTheFormSeeAndTakeKeysFirst)
{
    ShowForm();
    a->SetFocus();
    GuiTest::ProcessEvents();
    std::vector<std::string> order;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        order.push_back("form");
        // Setting key to 0 in the form's preview stops the key there, so a's OnKeyDown is not
        // called for F3.
        if (key == VK_F3) key = 0;
    };
    a->OnKeyDown = [&](TObject*, WORD&, TShiftState) { order.push_back("control"); };
    GuiTest::KeyPress(VK_F2);
    EXPECT_EQ(order, (std::vector<std::string>{"form", "control"}));
    order.clear();
    GuiTest::KeyPress(VK_F3);
    EXPECT_EQ(order, (std::vector<std::string>{"form"}));
}

TEST_F(ControlsTest, TabMovesFocusInTabOrderUnlessTheControlWantsTabs)
{
    ShowForm();
    std::vector<std::string> events;
    a->OnEnter = [&](TObject*) { events.push_back("enter a"); };
    a->OnExit = [&](TObject*) { events.push_back("exit a"); };
    b->OnEnter = [&](TObject*) { events.push_back("enter b"); };
    a->SetFocus();
    GuiTest::ProcessEvents();
    events.clear();
    GuiTest::KeyPress(VK_TAB);
    EXPECT_TRUE(b->Focused());
    // The leaving control's OnExit runs before the entering control's OnEnter.
    EXPECT_EQ(events, (std::vector<std::string>{"exit a", "enter b"}));
    GuiTest::KeyPress(VK_TAB, {ssShift});
    EXPECT_TRUE(a->Focused());
    // Tab order, not creation order.
    b->SetTabOrder(0);
    GuiTest::KeyPress(VK_TAB);
    GuiTest::ProcessEvents();
    EXPECT_TRUE(b->Focused());
    GuiTest::KeyPress(VK_TAB);
    EXPECT_TRUE(a->Focused());
    // A control that wants tabs gets them as keys.
    a->DlgCode = DLGC_WANTTAB;
    a->Log.clear();
    GuiTest::KeyPress(VK_TAB);
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(a->Log.front(), "down 9");
    // Controls without a tab stop, hidden or disabled are passed over.
    a->DlgCode = 0;
    // With b disabled, there is no other stop, so Tab leaves focus on a.
    b->SetEnabled(false);
    GuiTest::KeyPress(VK_TAB);
    EXPECT_TRUE(a->Focused());
}

TEST_F(ControlsTest, FocusIsKeptByTheFormUntilItShows)
{
    // Before the form is shown, the chosen control is only recorded; showing the form gives it
    // focus.
    form->SetActiveControl(b);
    EXPECT_FALSE(b->Focused());
    ShowForm();
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(Screen->ActiveForm(), form);
    EXPECT_EQ(Screen->ActiveControl(), b);
    b->Hide();
    EXPECT_FALSE(b->CanFocus());
    // A hidden control cannot take focus, and asking it to throws EInvalidOperation.
    EXPECT_THROW(b->SetFocus(), EInvalidOperation);
}

// ---- layout

TEST_F(ControlsTest, AlignmentSharesTheClientAreaInOrder)
{
    auto* top = new TProbe(form);
    top->SetParent(form);
    top->SetHeight(30);
    // alTop spans the client width at the top with its own height of 30. alRight then takes 40 on
    // the right below it, and alClient gets what is left.
    top->SetAlign(alTop);
    auto* right = new TProbe(form);
    right->SetParent(form);
    right->SetWidth(40);
    right->SetAlign(alRight);
    auto* client = new TProbe(form);
    client->SetParent(form);
    client->SetAlign(alClient);
    TRect cr = form->ClientRect();
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, cr.Right, 30));
    EXPECT_EQ(right->BoundsRect(), Rect(cr.Right - 40, 30, cr.Right, cr.Bottom));
    EXPECT_EQ(client->BoundsRect(), Rect(0, 30, cr.Right - 40, cr.Bottom));
    // After the resize, the client control still sits 30 below the top and stops 40 short of the
    // right edge. The expected 360 and 300 follow from the new client area.
    form->SetBounds(form->Left(), form->Top(), 400, 300);
    EXPECT_EQ(client->BoundsRect(), Rect(0, 30, 360, 300));
    // Hidden aligned controls give their room back.
    top->Hide();
    // Hiding the top control gives its 30 rows back, so the client control moves up to 0.
    EXPECT_EQ(client->Top(), 0);
}

TEST_F(ControlsTest, AnchorsKeepDistancesAndConstraintsLimitSize)
{
    a->SetAnchors({akLeft, akTop, akRight, akBottom});
    b->SetAnchors({akRight, akBottom});
    // a is anchored on all four sides, so it grows with the form: 10,10,60,50 becomes
    // 10,10,160,110. b is anchored right and bottom only, so it keeps 50 by 40 and moves by 100
    // and 60, from 100,10 to 200,70.
    form->SetBounds(form->Left(), form->Top(), 400, 260);   // 100 wider, 60 taller
    EXPECT_EQ(a->BoundsRect(), Rect(10, 10, 160, 110));
    EXPECT_EQ(b->BoundsRect(), Rect(200, 70, 250, 110));
    // The 150-wide control is cut to the new maximum at once.
    a->Constraints()->SetMaxWidth(60);
    EXPECT_EQ(a->Width(), 60);
    a->SetWidth(10);
    // The width of 10 is raised to the new minimum of 20.
    a->Constraints()->SetMinWidth(20);
    EXPECT_EQ(a->Width(), 20);
}

TEST_F(ControlsTest, ColourAndFontFollowTheParentUntilSet)
{
    form->SetColor(clTeal);
    form->Font()->SetName("黑体");
    EXPECT_EQ(a->Color(), clTeal);
    EXPECT_EQ(a->Font()->Name(), "黑体");
    // Setting a colour or changing the font turns off ParentColor and ParentFont, so later form
    // changes reach b but not a.
    a->SetColor(clYellow);
    a->Font()->SetSize(12);
    EXPECT_FALSE(a->ParentColor());
    EXPECT_FALSE(a->ParentFont());
    form->SetColor(clMaroon);
    form->Font()->SetName("宋体");
    EXPECT_EQ(a->Color(), clYellow);
    EXPECT_EQ(a->Font()->Name(), "黑体");
    EXPECT_EQ(b->Color(), clMaroon);
    EXPECT_EQ(b->Font()->Name(), "宋体");
    // Turning ParentFont back on takes the form's current font again.
    a->SetParentFont(true);
    EXPECT_EQ(a->Font()->Name(), "宋体");
}

TEST_F(ControlsTest, ControlsPaintIntoTheirWindowAndIntoCanvases)
{
    ShowForm();
    a->Fill = clLime;
    a->Invalidate();
    // a is at 10,10, so its 1,1 is the form's 11,11.
    EXPECT_EQ(GuiTest::PixelAt(a, Point(1, 1)), clLime);
    EXPECT_EQ(GuiTest::PixelAt(form, Point(11, 11)), clLime);
    TBitmap bmp(300, 200);
    // PaintTo draws the form and its children into the 300 by 200 bitmap at the same offsets. So
    // 5,5 is the form's background and 101,11 is inside b, which still paints aqua.
    form->PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(bmp.Canvas()->Pixels(11, 11), clLime);
    EXPECT_EQ(bmp.Canvas()->Pixels(5, 5), TColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(bmp.Canvas()->Pixels(101, 11), clAqua);
}

class TFramed : public TCustomControl {
    QZ_CLASS(TFramed, TCustomControl)
public:
    using TCustomControl::TCustomControl;
protected:
    // The base parameters are taken first and the client edge is ORed in, so the other style bits
    // stay as the base set them.
    void CreateParams(TCreateParams& p) override
    {
        TCustomControl::CreateParams(p);
        p.ExStyle |= WS_EX_CLIENTEDGE;
    }
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
    }
};
QZ_CLASS_IMPL(TFramed, TCustomControl)

TEST_F(ControlsTest, NonClientBordersShrinkTheClientAreaAndArePainted)
{
    auto* f = new TFramed(form);
    f->SetParent(form);
    f->SetBounds(10, 60, 40, 30);
    ShowForm();
    // The client edge takes 2 pixels on each side: 40 by 30 leaves a 36 by 26 client area, whose
    // origin is the form's 12,62.
    EXPECT_EQ(f->ClientRect(), Rect(0, 0, 36, 26));
    EXPECT_EQ(f->ClientToScreen(Point(0, 0)), form->ClientToScreen(Point(12, 62)));
    // Grab includes the border. Its top-left pixel has the shadow colour and the bottom-right
    // pixel, 39,29, the highlight colour, while 2,2 is the first client pixel.
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(f));
    EXPECT_EQ(TColorRef(shot->Canvas()->Pixels(0, 0)), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(TColorRef(shot->Canvas()->Pixels(39, 29)), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(shot->Canvas()->Pixels(2, 2), clWhite);
}

// ---- timers

TEST_F(ControlsTest, TimersFireOnTheManualClockInOrder)
{
    // The manual clock is created first, so the timers set up below run on it and fire only when
    // Advance is called.
    GuiTest::TManualTime clock;
    ShowForm();
    std::vector<std::string> fired;
    TTimer t(nullptr);
    t.SetInterval(100);
    t.OnTimer = [&](TObject*) { fired.push_back("t"); };
    SetTimer(a->Handle(), 7, 250);
    a->Log.clear();
    clock.Advance(99);
    EXPECT_TRUE(fired.empty());
    // The 100 ms timer fires at 100, not at 99. Advancing another 200 to 300 fires it at 200 and
    // 300, for three in all. The 250 ms window timer with id 7 fires once within that span.
    clock.Advance(1);
    EXPECT_EQ(fired.size(), 1u);
    clock.Advance(200);
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(a->Log, (std::vector<std::string>{"timer 7"}));
    t.SetEnabled(false);
    KillTimer(a->Handle(), 7);
    clock.Advance(1000);
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(a->Log.size(), 1u);
    // A timer that stops itself from its handler fires once.
    t.OnTimer = [&](TObject*) {
        fired.push_back("once");
        // Disabling the timer from its own handler stops it, so 500 ms produce a single firing.
        t.SetEnabled(false);
    };
    t.SetEnabled(true);
    clock.Advance(500);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "once"), 1);
}

// ---- forms

TEST_F(ControlsTest, ShowModalRunsUntilAModalResultAndCloseQueryCanRefuse)
{
    auto* dlg = new TForm(nullptr);
    dlg->SetBorderStyle(bsDialog);
    dlg->SetPosition(poScreenCenter);
    int queries = 0;
    dlg->OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };
    std::vector<std::string> events;
    dlg->OnShow = [&](TObject*) { events.push_back("show"); };
    dlg->OnClose = [&](TObject*, TCloseAction&) { events.push_back("close"); };
    // Later runs the callback from inside the modal loop. The first ModalResult is refused by
    // CloseQuery, whose counter is then 1, and the nested callback's mrCancel passes on the second
    // query.
    GuiTest::Later([&] {
        EXPECT_TRUE(dlg->FormState().Contains(fsModal));
        dlg->SetModalResult(mrOk);   // refused by the first CloseQuery
        GuiTest::Later([&] { dlg->SetModalResult(mrCancel); });
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
    EXPECT_FALSE(dlg->Visible());
    TRect work = Screen->WorkAreaRect();
    // poScreenCenter places the dialog's left edge at the work area's left plus half the space
    // left over.
    EXPECT_EQ(dlg->Left(), work.Left + (work.Width() - dlg->Width()) / 2);
    dlg->Show();
    // ShowModal on a form that is already visible throws.
    EXPECT_THROW(dlg->ShowModal(), EInvalidOperation);
    delete dlg;
}

TEST_F(ControlsTest, CloseActionsHideOrFreeTheForm)
{
    auto* f = new TForm(nullptr);
    TWeakRef<TForm> ref(f);
    f->Show();
    // caNone keeps the form open. A handler that leaves the action as it is lets Close hide the
    // form.
    f->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
    f->Close();
    EXPECT_TRUE(f->Visible());
    f->OnClose = [](TObject*, TCloseAction&) {};
    f->Close();
    EXPECT_FALSE(f->Visible());
    f->Show();
    f->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    f->Close();
    // With caFree the form is not freed inside Close; it is still alive until the loop has run.
    EXPECT_TRUE(ref);   // freed by the loop, not inside its own handler
    GuiTest::ProcessEvents();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(ref);
}

TEST_F(ControlsTest, FormEventsRunInOrder)
{
    std::vector<std::string> ev;
    auto* f = new TForm(nullptr);
    f->OnShow = [&](TObject*) { ev.push_back("show"); };
    f->OnActivate = [&](TObject*) { ev.push_back("activate"); };
    f->OnHide = [&](TObject*) { ev.push_back("hide"); };
    f->OnDestroy = [&](TObject*) { ev.push_back("destroy"); };
    f->Show();
    GuiTest::ProcessEvents();
    f->Hide();
    // FreeObject runs the hide before it and then OnDestroy last. The test pins only the first,
    // the last two and the presence of activate.
    FreeObject(f);
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev.front(), "show");
    EXPECT_NE(std::find(ev.begin(), ev.end(), "activate"), ev.end());
    EXPECT_EQ(ev[ev.size() - 2], "hide");
    EXPECT_EQ(ev.back(), "destroy");
}

// ---- errors

TEST_F(ControlsTest, ExceptionsInHandlersAreShownAndDoNotEscapeTheLoop)
{
    ShowForm();
    a->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
    // The exception is caught by the application and shown through the host as a stop-icon message
    // box. The expected text has a period added at the end.
    GuiTest::Click(a, Point(5, 5));
    auto msgs = host->Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0], "'x' is not a valid integer value.");
    auto boxes = host->CallsOf(THostCallKind::MessageBox);
    EXPECT_EQ(boxes[0].Flags & MB_ICONMASK, int64_t(MB_ICONSTOP));
    a->OnClick = [](TObject*) { throw EConvertError("学员编号无效！"); };
    GuiTest::Click(a, Point(5, 5));
    // This message is expected exactly as thrown, with no period added.
    EXPECT_EQ(host->Messages().back(), "学员编号无效！");
    a->OnClick = [](TObject*) { Abort(); };
    // Abort shows nothing, so the count stays at 2.
    GuiTest::Click(a, Point(5, 5));
    EXPECT_EQ(host->Messages().size(), 2u);
    std::string seen;
    // With OnException set, the handler receives the exception, and its what() text is compared.
    Application->OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
    a->OnClick = [](TObject*) { throw std::runtime_error("boom"); };
    GuiTest::Click(a, Point(5, 5));
    EXPECT_EQ(seen, "boom");
    Application->OnException = nullptr;
}

// A paint that fails is reported after the paint, not from inside it (a
// message box opened there paints other windows while this paint holds the
// window's surface), and once only until the control paints whole again:
// every repaint would fail the same way.
TEST_F(ControlsTest, AFailingPaintIsReportedOnceAndAfterThePaint)
{
    ShowForm();
    GuiTest::ProcessEvents();
    std::vector<std::string> seen;
    bool inPaint = false;
    Application->OnException = [&](TObject*, const std::exception& e) {
        seen.push_back(e.what());
        // Records whether any report arrived while a paint was still in progress.
        inPaint |= qzgui::InPaint();
    };
    a->FailPaint = true;
    a->Invalidate();
    // The loop is run twice before checking, so the report that comes after the paint has been
    // delivered.
    GuiTest::ProcessEvents();
    GuiTest::ProcessEvents();
    EXPECT_EQ(seen, std::vector<std::string>{"画不出来"});
    EXPECT_FALSE(inPaint);
    const int paints = a->Paints;
    a->Invalidate();
    GuiTest::ProcessEvents();
    // The control does paint again, as the count shows, but the same failure is not reported a
    // second time.
    EXPECT_GT(a->Paints, paints);
    EXPECT_EQ(seen.size(), 1u) << "the same failure again says nothing more";
    a->FailPaint = false;
    // One whole paint in between re-arms reporting for the next failure.
    a->Invalidate();
    GuiTest::ProcessEvents();
    a->FailPaint = true;
    a->Invalidate();
    GuiTest::ProcessEvents();
    GuiTest::ProcessEvents();
    EXPECT_EQ(seen.size(), 2u) << "after a whole paint a new failure is reported";
    a->FailPaint = false;
    Application->OnException = nullptr;
}

// ---- dragging

TEST_F(ControlsTest, DragFromOneControlToAnotherThatAccepts)
{
    ShowForm();
    std::vector<std::string> ev;
    // dmAutomatic makes a mouse-down start drag mode, but there is no drag object until the
    // pointer moves past the drag threshold, which is 5 in the settings test.
    a->SetDragMode(dmAutomatic);
    b->OnDragOver = [&](TObject*, TObject* src, int, int, TDragState st, bool& accept) {
        // The drop is accepted only from a. "enter" is logged only on dsDragEnter, so moves inside
        // b add nothing.
        accept = src == a;
        if (st == dsDragEnter) ev.push_back("enter");
    };
    b->OnDragDrop = [&](TObject*, TObject* src, int x, int y) {
        ev.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + (src == a ? " from a" : ""));
    };
    a->OnEndDrag = [&](TObject*, TObject* target, int, int) { ev.push_back(target == b ? "end on b" : "end nowhere"); };
    GuiTest::MouseDown(a, mbLeft, Point(5, 5));
    EXPECT_TRUE(a->Dragging());
    // A 2-pixel move is under the threshold; the move to x = 20, 15 pixels away, starts the drag.
    GuiTest::MouseMove(a, Point(7, 5));   // under the threshold: not yet
    EXPECT_EQ(DragObject(), nullptr);
    GuiTest::MouseMove(a, Point(20, 5));
    ASSERT_NE(DragObject(), nullptr);
    GuiTest::MouseMove(b, Point(10, 12));
    // The drop point is in b's client coordinates, and the source's OnEndDrag names b as the
    // target.
    GuiTest::MouseUp(b, mbLeft, Point(10, 12));
    EXPECT_EQ(ev, (std::vector<std::string>{"enter", "drop 10,12 from a", "end on b"}));
    EXPECT_FALSE(a->Dragging());

    // Esc cancels; the source hears of it with no target.
    ev.clear();
    // BeginDrag(true) starts at once without a threshold. Esc ends the drag with a null target and
    // clears the drag object.
    a->BeginDrag(true);
    GuiTest::MouseMove(b, Point(14, 16));
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_EQ(ev, (std::vector<std::string>{"enter", "end nowhere"}));
    EXPECT_EQ(DragObject(), nullptr);
}

// ---- caret

TEST_F(ControlsTest, CaretShowsInvertedInItsWindow)
{
    GuiTest::TManualTime clock;
    ShowForm();
    a->Fill = clWhite;
    a->Invalidate();
    HWND h = a->Handle();
    // A 2 by 10 caret at 5,5 covers 5,6. It is created hidden, and shown it inverts the white fill
    // to black.
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
    SetCaretPos(5, 5);
    EXPECT_EQ(GuiTest::PixelAt(a, Point(5, 6)), clWhite);   // hidden until shown
    ShowCaret(h);
    EXPECT_EQ(GuiTest::PixelAt(a, Point(5, 6)), clBlack);
    TPoint p;
    GetCaretPos(&p);
    EXPECT_EQ(p, Point(5, 5));
    // Each blink period switches the caret's drawing off or back on.
    clock.Advance(GetCaretBlinkTime());   // blinks off
    EXPECT_EQ(GuiTest::PixelAt(a, Point(5, 6)), clWhite);
    clock.Advance(GetCaretBlinkTime());
    EXPECT_EQ(GuiTest::PixelAt(a, Point(5, 6)), clBlack);
    HideCaret(h);
    EXPECT_EQ(GuiTest::PixelAt(a, Point(5, 6)), clWhite);
    DestroyCaret();
    // After DestroyCaret there is no caret position to read.
    EXPECT_FALSE(GetCaretPos(&p));
}

// ---- system settings

TEST(SystemSettings, MetricsAndColoursHaveTheClassicValues)
{
    // This test has no fixture, so it initialises the GUI itself.
    GuiTest::Init();
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 10);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetDoubleClickTime(), 0u);
    TRect work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, Screen->WorkAreaRect());
    // A point far outside every screen resolves to the first monitor.
    EXPECT_EQ(Screen->MonitorFromPoint(Point(-5000, -5000)), Screen->Monitors(0));
    EXPECT_EQ(Mouse->DragThreshold(), 5);
    EXPECT_GT(Mouse->WheelScrollLines(), 0);
    // With no device context, the colour comes back unchanged.
    EXPECT_EQ(GetNearestColor(nullptr, 0x123456), 0x123456u);
}

} // namespace
namespace {
TEST_F(ControlsTest, FreedChildrenLeaveNoTraceInTheParent)
{
    ShowForm();
    // Deleting a child removes it from the parent's control list and tab order. a is set to null
    // so nothing later uses the freed pointer.
    delete a;
    a = nullptr;
    EXPECT_EQ(form->ControlCount(), 1);
    std::vector<TWinControl*> order;
    form->GetTabOrderList(order);
    EXPECT_EQ(order, (std::vector<TWinControl*>{b}));
    GuiTest::KeyPress(VK_TAB);   // walks the tab list: must not touch the freed control
    EXPECT_TRUE(b->Focused());
    // A child owned elsewhere survives its parent, without a window.
    auto* orphan = new TProbe(nullptr);
    orphan->SetParent(b);
    EXPECT_TRUE(orphan->HandleAllocated());
    delete b;
    b = nullptr;
    EXPECT_EQ(orphan->Parent(), nullptr);
    EXPECT_FALSE(orphan->HandleAllocated());
    delete orphan;
}
}
namespace {
TEST_F(ControlsTest, ContextMenuRequestsGoToGraphicChildrenAndUpToParents)
{
    auto* g = new TBox(form);
    g->SetParent(form);
    g->SetBounds(200, 100, 20, 10);
    ShowForm();
    std::vector<std::string> ev;
    g->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        ev.push_back("box " + std::to_string(p.X) + "," + std::to_string(p.Y));
        handled = true;
    };
    form->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        ev.push_back("form " + std::to_string(p.X) + "," + std::to_string(p.Y));
        handled = true;
    };
    // The form's 203,104 lies inside the box at 200,100, so the box's handler gets 3,4.
    GuiTest::Click(form, Point(203, 104), mbRight);
    // a does not take it: its parent does, at the point in its own coordinates.
    GuiTest::Click(a, Point(5, 6), mbRight);
    EXPECT_EQ(ev, (std::vector<std::string>{"box 3,4", "form 15,16"}));
}
}
namespace {
TEST_F(ControlsTest, OnResizeSeesTheChildrenAlreadyInPlace)
{
    a->SetAlign(alClient);
    int seen = -1, calls = 0;
    // Reading a's width here shows that alignment has already fitted the children when OnResize
    // runs.
    form->OnResize = [&](TObject*) {
        seen = a->Width();
        ++calls;
    };
    form->SetBounds(form->Left(), form->Top(), 420, 200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, form->ClientWidth());
    // Moving the form without changing its size does not call OnResize again.
    form->SetBounds(form->Left() + 5, form->Top(), 420, 200);   // moved only
    EXPECT_EQ(calls, 1);
}
}
