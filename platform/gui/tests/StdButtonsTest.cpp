// Labels, buttons, check boxes, radio buttons, group boxes, bit and speed
// buttons, panels, bevels, shapes, images, splitters, radio groups and
// notebooks, driven through the input path and the messages the forms use.
#include "Buttons.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "StdFormFixture.h"

namespace {

using ButtonsTest = StdFormTest;

// Logger hands back a handler that appends its name to the fixture's Log, so Log's size counts the
// OnClick calls made so far.
TEST_F(ButtonsTest, ButtonClickSetsTheFormsModalResultAndCallsOnClickOnce)
{
    auto* ok = Make<TButton>(10, 10, 75, 25);
    ok->SetCaption("确定");
    ok->SetModalResult(mrOk);
    ok->OnClick = Logger("ok");
    ShowForm();
    GuiTest::Click(ok, Point(30, 12));
    EXPECT_EQ(Log, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(Form->ModalResult(), mrOk);
    // A press that leaves the button before going up is no click.
    Form->SetModalResult(mrNone);
    GuiTest::MouseDown(ok, mbLeft, Point(30, 12));
    GuiTest::MouseMove(ok, Point(200, 100));
    GuiTest::MouseUp(ok, mbLeft, Point(200, 100));
    // Log stays at one entry because the release at (200,100) lies outside the 75x25 button. The
    // form's result stays mrNone, so a press dragged off the button neither clicks nor copies the
    // result.
    EXPECT_EQ(Log.size(), 1u);
    EXPECT_EQ(Form->ModalResult(), mrNone);
    // Space on the focused button clicks it; BM_CLICK too.
    ok->SetFocus();
    // KeyPress goes to the focused control, and the second entry shows that Space clicked it
    // exactly once.
    GuiTest::KeyPress(VK_SPACE);
    EXPECT_EQ(Log.size(), 2u);
    // Perform delivers BM_CLICK at once, and the third entry shows that the message path reaches
    // OnClick too.
    ok->Perform(BM_CLICK);
    EXPECT_EQ(Log.size(), 3u);
}

TEST_F(ButtonsTest, TheParentHearsItsButtonsNotificationsBeforeTheyComeBack)
{
    auto* b = Make<TButton>(10, 10, 75, 25);
    auto* cb = Make<TCheckBox>(10, 50, 100, 20);
    b->OnClick = Logger("click");
    std::vector<std::pair<WORD, HWND>> seen;
    // The old procedure is put back right after the clicks and before any assertion. A failing
    // check therefore can't leave installed a lambda that holds this test's locals by reference.
    auto old = Form->WindowProc;
    Form->WindowProc = [&](TMessage& m) {
        // In a WM_COMMAND the high word of WParam is the notification code and LParam is the
        // sending child's window handle.
        if (m.Msg == WM_COMMAND) seen.emplace_back(HIWORD(m.WParam), reinterpret_cast<HWND>(m.LParam));
        Form->WndProc(m);
    };
    ShowForm();
    GuiTest::Click(b, Point(20, 10));
    GuiTest::Click(cb, Point(6, 10));
    Form->WindowProc = old;
    ASSERT_EQ(seen.size(), 2u);
    // Only the button's code is pinned to BN_CLICKED; for the check box the test checks just which
    // window sent it.
    EXPECT_EQ(seen[0], std::make_pair(WORD(BN_CLICKED), b->Handle()));
    EXPECT_EQ(seen[1].second, cb->Handle());
    // The button's notice came back as its OnClick. The check box has no logger, so its click
    // shows only as its checked state.
    EXPECT_EQ(Log, (std::vector<std::string>{"click"}));
    EXPECT_TRUE(cb->Checked());
}

TEST_F(ButtonsTest, EnterClicksTheDefaultButtonOrTheFocusedOneAndEscTheCancelButton)
{
    auto* ok = Make<TButton>(10, 10, 75, 25);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    ok->OnClick = Logger("ok");
    auto* cancel = Make<TButton>(100, 10, 75, 25);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    cancel->OnClick = Logger("cancel");
    auto* other = Make<TButton>(200, 10, 75, 25);
    other->OnClick = Logger("other");
    auto* check = Make<TCheckBox>(10, 50, 100, 20);
    ShowForm();
    // The focus is on a check box, not a button, so Enter goes to the default button rather than
    // to the focused one.
    check->SetFocus();
    // A result of 1 means the form took the key. ModalResult mrOk shows that the default button
    // was the one clicked.
    EXPECT_EQ(Form->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    EXPECT_EQ(Form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    // Another button with the focus is the default while it has it.
    other->SetFocus();
    // This time "other" is logged instead of "ok", because a focused button stands in for the
    // default one.
    Form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"ok", "cancel", "other"}));
    // With Alt held, or a disabled default button, Enter is not taken.
    check->SetFocus();
    // Bit 29 of a key message's LParam is the context code, which is set while Alt is held. A
    // result of 0 means the key was left untaken.
    EXPECT_EQ(Form->Perform(CM_DIALOGKEY, VK_RETURN, LPARAM(1) << 29), 0);
    ok->SetEnabled(false);
    EXPECT_EQ(Form->Perform(CM_DIALOGKEY, VK_RETURN, 0), 0);
    // Log stays at three: neither of the refused Enter presses clicked anything.
    EXPECT_EQ(Log.size(), 3u);
}

TEST_F(ButtonsTest, EnterAndEscTypedInAnEditReachTheDefaultAndCancelButtons)
{
    auto* edit = Make<TEdit>(10, 10, 120, 22);
    auto* ok = Make<TButton>(10, 40, 75, 25);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    ok->OnClick = Logger("ok");
    auto* cancel = Make<TButton>(100, 40, 75, 25);
    cancel->SetCancel(true);
    cancel->OnClick = Logger("cancel");
    ShowForm();
    edit->SetFocus();
    GuiTest::KeyPress(VK_RETURN);
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_EQ(Log, (std::vector<std::string>{"ok", "cancel"}));
    // The cancel button was given no ModalResult, so its click leaves the mrOk that Enter set.
    EXPECT_EQ(Form->ModalResult(), mrOk);
    EXPECT_TRUE(edit->Focused());
}

TEST_F(ButtonsTest, ClickingAButtonWithAModalResultEndsTheModalLoop)
{
    auto* bit = Make<TBitBtn>(10, 40, 90, 25);
    bit->SetKind(bkCancel);
    bit->SetCaption("取消");
    // The click is queued because ShowModal doesn't return until its loop ends. Later runs it from
    // inside that loop, and the bkCancel kind's result mrCancel is what ends the loop.
    GuiTest::Later([&] { GuiTest::Click(bit, Point(40, 12)); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_FALSE(Form->Visible());
}

TEST_F(ButtonsTest, AcceleratorsClickButtonsAndFocusThroughLabels)
{
    auto* b = Make<TButton>(10, 10, 75, 25);
    b->SetCaption("保存(&S)");
    b->OnClick = Logger("save");
    auto* target = Make<TCheckBox>(10, 80, 100, 20);
    auto* label = Make<TLabel>(10, 50, 60, 17);
    label->SetCaption("姓名(&N)");
    label->SetFocusControl(target);
    ShowForm();
    // A lower-case 's' matches the "&S" in the caption, so the matching ignores case. The matched
    // button is clicked and also gets the focus.
    EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 's', 0), 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"save"}));
    EXPECT_TRUE(b->Focused());
    // A label takes no focus itself. Its accelerator moves the focus to the control set as its
    // FocusControl.
    EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 'N', 0), 1);
    EXPECT_TRUE(target->Focused());
    // No caption has an accelerator for 'x', so the result of 0 hands the character on.
    EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 'x', 0), 0);
    // "&&" is a literal ampersand, not an accelerator.
    b->SetCaption("A&&B");
    EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 'b', 0), 0);
}

// Once the keyboard moves the focus, the focused button and check box show a
// focus mark: a keyboard user sees where Space and Enter will go.
TEST_F(ButtonsTest, TheKeyboardsFocusIsMarkedOnButtonsAndCheckBoxes)
{
    auto* edit = Make<TEdit>(10, 10, 100, 23);
    auto* b = Make<TButton>(10, 40, 75, 25);
    b->SetCaption("保存");
    auto* cb = Make<TCheckBox>(10, 80, 100, 20);
    cb->SetCaption("已缴费");
    ShowForm();
    edit->SetFocus();
    GuiTest::ProcessEvents();
    // looks turns every pixel of a grab into one string, so two states of a control can be
    // compared as whole images.
    auto looks = [](TWinControl* c) {
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(c));
        std::string pixels;
        for (int y = 0; y < shot->Height(); ++y)
            for (int x = 0; x < shot->Width(); ++x) pixels += std::to_string(shot->Canvas()->Pixels(x, y)) + ",";
        return pixels;
    };
    // These plain images are taken while the edit has the focus, so neither the button nor the
    // check box is focused in them.
    std::string buttonPlain = looks(b), boxPlain = looks(cb);
    for (auto [c, plain] : {std::pair<TWinControl*, std::string>{b, buttonPlain}, {cb, boxPlain}}) {
        // Each Tab moves the focus one control on from the edit: first to the button, then to the
        // check box. The ASSERT checks that order before the images are compared.
        GuiTest::KeyPress(VK_TAB);
        GuiTest::ProcessEvents();
        ASSERT_TRUE(c->Focused());
        // The images are written out only so someone can look at them; whether the write worked is
        // never checked.
        GuiTest::SavePng(c, c == b ? "button-focused.png" : "checkbox-focused.png");
        EXPECT_TRUE(looks(c) != plain) << (c == b ? "button" : "check box") << " looks the same focused by Tab";
    }
}

// A descendant that turns its button owner-drawn and notes what it is asked to draw.
class TOwnerDrawButton : public TButton {
    QZ_CLASS(TOwnerDrawButton, TButton)
public:
    using TButton::TButton;
    // ItemState of every draw request, in the order the requests arrived.
    std::vector<UINT> States;
protected:
    void CreateParams(TCreateParams& p) override
    {
        TButton::CreateParams(p);
        // The button-type bits are cleared before BS_OWNERDRAW is set, because the button types
        // are values within that mask and not separate flags.
        p.Style = (p.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
    }
    // Paints the whole item red while it is pressed (ODS_SELECTED) and blue otherwise. The test
    // tells the two states apart by these colours.
    void CNDrawItem(TMessage& m)
    {
        auto* ds = reinterpret_cast<TDrawItemStruct*>(m.LParam);
        EXPECT_EQ(ds->CtlType, ODT_BUTTON);
        States.push_back(ds->ItemState);
        // The brush is made for each draw and deleted once FillRect has used it.
        HBRUSH br = CreateSolidBrush(ds->ItemState & ODS_SELECTED ? RGB(255, 0, 0) : RGB(0, 0, 255));
        FillRect(ds->DC, ds->RcItem, br);
        DeleteObject(br);
        // A result of 1 reports that the item was drawn.
        m.Result = 1;
    }
    QZ_BEGIN_MESSAGE_MAP
        QZ_MESSAGE_HANDLER(CN_DRAWITEM, CNDrawItem)
    QZ_END_MESSAGE_MAP
};
QZ_CLASS_IMPL(TOwnerDrawButton, TButton)

TEST_F(ButtonsTest, OwnerDrawnButtonPaintsThroughDrawItemAndStillClicks)
{
    auto* b = Make<TOwnerDrawButton>(10, 10, 60, 24);
    b->OnClick = Logger("click");
    ShowForm();
    // Before any press the item is blue, which shows the handler painted the unpressed state.
    EXPECT_EQ(GuiTest::PixelAt(b, Point(30, 12)), ColorToRGB(clBlue));
    GuiTest::MouseDown(b, mbLeft, Point(30, 12));
    // Events are processed while the button is still held down, so the pressed repaint is on
    // screen before the red is read.
    GuiTest::ProcessEvents();
    EXPECT_EQ(GuiTest::PixelAt(b, Point(30, 12)), ColorToRGB(clRed));
    GuiTest::MouseUp(b, mbLeft, Point(30, 12));
    EXPECT_EQ(Log, (std::vector<std::string>{"click"}));
    ASSERT_FALSE(b->States.empty());
    // At least one recorded draw had ODS_SELECTED set, the state of the button while pressed.
    EXPECT_TRUE(std::any_of(b->States.begin(), b->States.end(), [](UINT s) { return s & ODS_SELECTED; }));
}

TEST_F(ButtonsTest, CheckBoxCyclesThroughItsStatesAndReportsEachChange)
{
    struct Case {
        bool allowGrayed;
        std::vector<TCheckBoxState> afterClicks;
    };
    // Starting unchecked, a plain box alternates between checked and unchecked. With grayed
    // allowed it goes unchecked, grayed, checked, unchecked and round again.
    const Case cases[] = {
        {false, {cbChecked, cbUnchecked, cbChecked}},
        {true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
    };
    for (const Case& c : cases) {
        auto* cb = Make<TCheckBox>(10, 10, 120, 20);
        cb->SetCaption("已缴费");
        cb->SetAllowGrayed(c.allowGrayed);
        int clicks = 0;
        cb->OnClick = [&](TObject*) { ++clicks; };
        ShowForm();
        int n = 0;
        for (TCheckBoxState want : c.afterClicks) {
            GuiTest::Click(cb, Point(6, 10));
            EXPECT_EQ(cb->State(), want) << "grayed allowed " << c.allowGrayed << ", click " << n;
            // BM_GETCHECK is compared with the state cast straight to LRESULT, so the test relies
            // on the state values matching BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE.
            EXPECT_EQ(cb->Perform(BM_GETCHECK), LRESULT(want));
            ++n;
        }
        // One OnClick for each click, never more.
        EXPECT_EQ(clicks, n);
        // Each case deletes its box, so the next case starts with a fresh box and none left lying
        // at the same bounds.
        delete cb;
    }
}

TEST_F(ButtonsTest, CheckBoxSetCheckedCallsOnClickButTheCheckMessageDoesNot)
{
    auto* cb = Make<TCheckBox>(10, 10, 120, 20);
    cb->OnClick = Logger("click");
    // Unlike the BM_SETCHECK message below, a program-made change through SetChecked does fire
    // OnClick.
    cb->SetChecked(true);
    EXPECT_EQ(Log.size(), 1u);
    cb->SetChecked(true);   // no change, no click
    EXPECT_EQ(Log.size(), 1u);
    cb->Perform(BM_SETCHECK, BST_UNCHECKED);
    EXPECT_FALSE(cb->Checked());
    EXPECT_EQ(Log.size(), 1u);
    // The state outlives a new window.
    cb->SetState(cbGrayed);
    // RecreateWnd replaces the native window. The grayed state carries over, and the new window
    // reports BST_INDETERMINATE.
    cb->RecreateWnd();
    EXPECT_EQ(cb->State(), cbGrayed);
    EXPECT_EQ(cb->Perform(BM_GETCHECK), LRESULT(BST_INDETERMINATE));
}

TEST_F(ButtonsTest, RadioButtonsBesideEachOtherCheckOneAtATime)
{
    auto* a = Make<TRadioButton>(10, 10, 120, 20);
    auto* b = Make<TRadioButton>(10, 40, 120, 20);
    auto* box = Make<TGroupBox>(150, 10, 200, 100);
    // c's parent is the group box, so it belongs to a different group than a and b on the form.
    auto* c = Make<TRadioButton>(10, 10, 120, 20, box);
    a->SetCaption("仅明细数据");
    b->SetCaption("所有数据");
    a->OnClick = Logger("a");
    b->OnClick = Logger("b");
    b->OnDblClick = Logger("b dbl");
    ShowForm();
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(b->Checked());
    // c is checked first, so the click on a can show that it doesn't clear a radio button under
    // another parent.
    c->SetChecked(true);
    GuiTest::Click(a, Point(6, 10));
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(c->Checked());   // another parent, another group
    GuiTest::Click(b, Point(6, 10));
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    // Only the checked button of the group keeps TabStop, so Tab enters the group at the current
    // choice.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
    // Clicking the checked one again changes nothing.
    GuiTest::Click(b, Point(6, 10));
    // Log holds a single "b", so the second click on the already checked button raised no OnClick.
    EXPECT_EQ(Log, (std::vector<std::string>{"a", "b"}));
    GuiTest::DoubleClick(b, Point(6, 10));
    EXPECT_EQ(Log.back(), "b dbl");
    EXPECT_EQ(b->Perform(BM_GETCHECK), LRESULT(BST_CHECKED));
}

TEST_F(ButtonsTest, GroupBoxKeepsItsChildrenBelowTheCaption)
{
    auto* box = Make<TGroupBox>(10, 10, 200, 100);
    box->SetCaption("备份目录");
    TRect r = box->ClientRect();
    // AdjustClientRect shrinks the rectangle by the frame and leaves room above for the caption.
    // An alClient child is then laid out in exactly that rectangle.
    box->AdjustClientRect(r);
    EXPECT_GT(r.Top, 10);
    EXPECT_GT(r.Left, 0);
    auto* p = Make<TPanel>(0, 0, 10, 10, box);
    p->SetAlign(alClient);
    EXPECT_EQ(p->Top(), r.Top);
    EXPECT_EQ(p->Left(), r.Left);
}

TEST_F(ButtonsTest, LabelSizesToItsTextAndTransparentOneShowsTheParent)
{
    auto* l = Make<TLabel>(10, 10, 10, 10);
    l->SetCaption("正在创建数据连接...");
    EXPECT_GT(l->Width(), 60);
    EXPECT_GT(l->Height(), 8);
    int w = l->Width();
    l->Font()->SetSize(l->Font()->Size() * 2);
    // Doubling the font size must widen the auto-sized label by at least half again.
    EXPECT_GT(l->Width(), w * 3 / 2);
    // Right-aligned: the right edge stays.
    auto* r = Make<TLabel>(100, 60, 200, 17);
    r->SetAlignment(taRightJustify);
    r->SetCaption("x");
    // The right edge is noted with the short caption. The longer caption must grow the label
    // leftward and keep that edge in place.
    int right = r->Left() + r->Width();
    r->SetCaption("长一些的文字");
    EXPECT_EQ(r->Left() + r->Width(), right);

    auto* opaque = Make<TLabel>(10, 100, 10, 10);
    // A caption of spaces leaves no ink, so the pixel near the corner shows only the background.
    opaque->SetCaption("   ");
    opaque->SetColor(clYellow);
    auto* clear = Make<TLabel>(10, 140, 10, 10);
    clear->SetCaption("   ");
    clear->SetColor(clYellow);
    clear->SetTransparent(true);
    ShowForm();
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(opaque->Left() + 2, opaque->Top() + 2)), ColorToRGB(clYellow));
    // The transparent label shows the form's clBtnFace instead of its own yellow.
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(clear->Left() + 2, clear->Top() + 2)), ColorToRGB(clBtnFace));
}

TEST_F(ButtonsTest, LinkLabelLooksLikeALinkAndClicks)
{
    auto* l = Make<TLabel>(10, 10, 10, 10);
    l->SetCaption("官方网站");
    l->SetLinkStyle(true);
    l->OnClick = Logger("open");
    EXPECT_TRUE(l->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(l->Cursor(), crHandPoint);
    ShowForm();
    // The click is sent to the form at the label's place, and it still reaches the label's
    // OnClick.
    GuiTest::Click(Form, Point(l->Left() + 3, l->Top() + 3));
    EXPECT_EQ(Log, (std::vector<std::string>{"open"}));
}

TEST_F(ButtonsTest, BitButtonKindsGiveCaptionResultAndGlyph)
{
    auto* ok = Make<TBitBtn>(10, 10, 90, 30);
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "确定");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    ok->SetCaption("确定(&O)");   // the form's own caption, the kind's result stays
    auto* cancel = Make<TBitBtn>(110, 10, 90, 30);
    cancel->SetKind(bkCancel);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    ShowForm();
    GuiTest::Click(ok, Point(45, 15));
    EXPECT_EQ(Form->ModalResult(), mrOk);
    // The kind's glyph shows: green in the OK button's face, red in Cancel's.
    std::unique_ptr<TBitmap> g(GuiTest::Grab(ok));
    std::unique_ptr<TBitmap> gc(GuiTest::Grab(cancel));
    // count applies pred to every pixel after ColorToRGB and returns how many matched.
    auto count = [](TBitmap* b, auto pred) {
        int n = 0;
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x)
                if (pred(ColorToRGB(b->Canvas()->Pixels(x, y)))) ++n;
        return n;
    };
    // Loose colour bands are used, so shades in the glyph still count as green or red.
    auto green = [](TColor c) { return GetGValue(c) > 100 && GetRValue(c) < 60 && GetBValue(c) < 60; };
    auto red = [](TColor c) { return GetRValue(c) > 150 && GetGValue(c) < 60 && GetBValue(c) < 60; };
    EXPECT_GT(count(g.get(), green), 10);
    EXPECT_GT(count(gc.get(), red), 10);
    EXPECT_EQ(count(g.get(), [](TColor c) { return c == RGB(128, 128, 0); }), 0);   // the key colour is see-through
}

TEST_F(ButtonsTest, SpeedButtonsOfAGroupGoDownOneAtATime)
{
    auto* a = Make<TSpeedButton>(10, 10, 23, 22);
    auto* b = Make<TSpeedButton>(40, 10, 23, 22);
    auto* solo = Make<TSpeedButton>(70, 10, 23, 22);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    a->OnClick = Logger("a");
    b->OnClick = Logger("b");
    solo->OnClick = Logger("solo");
    ShowForm();
    // (20,20) falls inside a (x 10..33, y 10..32). Likewise (50,20) hits b and (80,20) hits solo.
    GuiTest::Click(Form, Point(20, 20));
    EXPECT_TRUE(a->Down());
    GuiTest::Click(Form, Point(50, 20));
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    // Without AllowAllUp the one that is down stays down.
    GuiTest::Click(Form, Point(50, 20));
    EXPECT_TRUE(b->Down());
    a->SetAllowAllUp(true);   // shared by the group
    EXPECT_TRUE(b->AllowAllUp());
    // Now that AllowAllUp is set, clicking b while it is down raises it.
    GuiTest::Click(Form, Point(50, 20));
    EXPECT_FALSE(b->Down());
    // A button outside any group never stays down; it just clicks.
    GuiTest::Click(Form, Point(80, 20));
    EXPECT_FALSE(solo->Down());
    // SetDown(true) is ignored for a button with no group index.
    solo->SetDown(true);
    EXPECT_FALSE(solo->Down());
    // Every click logs, even those that left b down, so b appears three times.
    EXPECT_EQ(Log, (std::vector<std::string>{"a", "b", "b", "b", "solo"}));
    // A press dragged off the button is no click.
    GuiTest::MouseDown(Form, mbLeft, Point(80, 20));
    GuiTest::MouseMove(Form, Point(200, 200));
    GuiTest::MouseUp(Form, mbLeft, Point(200, 200));
    EXPECT_EQ(Log.size(), 5u);
}

TEST_F(ButtonsTest, FlatSpeedButtonShowsItsEdgeOnlyUnderTheMouse)
{
    auto* b = Make<TSpeedButton>(10, 10, 30, 30);
    b->SetFlat(true);
    ShowForm();
    // (10,10) is the flat button's top-left corner, and it shows only the face colour while the
    // mouse is away.
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(10, 10)), ColorToRGB(clBtnFace));
    GuiTest::MouseMove(Form, Point(25, 25));
    GuiTest::ProcessEvents();
    EXPECT_TRUE(b->MouseInControl());
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(10, 10)), ColorToRGB(clBtnHighlight));
    GuiTest::MouseMove(Form, Point(200, 200));
    GuiTest::ProcessEvents();
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(10, 10)), ColorToRGB(clBtnFace));
}

TEST_F(ButtonsTest, PanelBevelShapeAndImagePaintWhereExpected)
{
    auto* p = Make<TPanel>(10, 10, 100, 50);
    p->SetColor(clAqua);
    auto* bevel = Make<TBevel>(120, 10, 60, 40);
    auto* shape = Make<TShape>(200, 10, 60, 40);
    shape->SetShape(stCircle);
    shape->Brush()->SetColor(clRed);
    auto* img = Make<TImage>(10, 100, 10, 10);
    TBitmap pic(30, 20);
    pic.Canvas()->Brush()->SetColor(clLime);
    pic.Canvas()->FillRect(Rect(0, 0, 30, 20));
    img->SetAutoSize(true);
    img->Picture()->SetGraphic(&pic);
    // With AutoSize on, the image takes the 30x20 size of its picture.
    EXPECT_EQ(img->Width(), 30);
    EXPECT_EQ(img->Height(), 20);
    ShowForm();
    EXPECT_EQ(GuiTest::PixelAt(p, Point(0, 0)), ColorToRGB(clBtnHighlight));    // raised outer bevel
    EXPECT_EQ(GuiTest::PixelAt(p, Point(99, 49)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(GuiTest::PixelAt(p, Point(50, 25)), ColorToRGB(clAqua));
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(120, 10)), ColorToRGB(clBtnShadow)); // lowered box
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(179, 49)), ColorToRGB(clBtnHighlight));
    // The circle fits the 60x40 shape: it is 40 wide, centred at (230,30). (201,11) lies in the
    // shape's corner, outside the circle.
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(230, 30)), ColorToRGB(clRed));       // the circle's middle
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(201, 11)), ColorToRGB(clBtnFace));   // outside the circle
    EXPECT_EQ(GuiTest::PixelAt(Form, Point(25, 110)), ColorToRGB(clLime));
    img->SetAutoSize(false);
    img->SetBounds(10, 100, 90, 60);
    img->SetStretch(true);
    img->SetProportional(true);
    // The picture is 30x20 and the image 90x60, so the proportional scale is exactly 3. The
    // picture fills the image from (0,0) to (90,60).
    EXPECT_EQ(img->DestRect(), Rect(0, 0, 90, 60));
    img->SetCenter(true);
    img->SetBounds(10, 100, 120, 60);
    // At 120x60 the scale is min(120/30, 60/20) = 3, giving 90x60. Centring puts its left at
    // (120-90)/2 = 15, so it spans 15 to 105.
    EXPECT_EQ(img->DestRect(), Rect(15, 0, 105, 60));
}

TEST_F(ButtonsTest, SplitterDragResizesTheControlItTouchesWithinMinSize)
{
    auto* left = Make<TPanel>(0, 0, 100, 100);
    left->SetAlign(alLeft);
    auto* split = Make<TSplitter>(100, 0, 3, 100);
    split->SetAlign(alLeft);
    split->SetLeft(100);
    auto* rest = Make<TPanel>(0, 0, 10, 10);
    rest->SetAlign(alClient);
    int moved = 0;
    split->OnMoved = [&](TObject*) { ++moved; };
    ShowForm();
    // The splitter resizes the alLeft control it touches, here the left panel.
    ASSERT_EQ(split->FindControl(), left);
    const int y = 50;
    // The press at 101 lands on the splitter (x 100..102). Dragging 40 px to the right widens left
    // from 100 to 140.
    GuiTest::MouseDown(Form, mbLeft, Point(101, y));
    GuiTest::MouseMove(Form, Point(141, y));
    GuiTest::MouseUp(Form, mbLeft, Point(141, y));
    EXPECT_EQ(left->Width(), 140);
    EXPECT_EQ(split->Left(), 140);
    EXPECT_EQ(moved, 1);
    // Not narrower than MinSize, nor so wide that the rest gets less.
    split->SetMinSize(30);
    GuiTest::MouseDown(Form, mbLeft, Point(141, y));
    // Dragging to x=0 would make left narrower than MinSize, so it stops at 30.
    GuiTest::MouseMove(Form, Point(0, y));
    GuiTest::MouseUp(Form, mbLeft, Point(0, y));
    EXPECT_EQ(left->Width(), 30);
    // The splitter now sits at 30, so the press at 31 picks it up again.
    GuiTest::MouseDown(Form, mbLeft, Point(31, y));
    GuiTest::MouseMove(Form, Point(1000, y));
    GuiTest::MouseUp(Form, mbLeft, Point(1000, y));
    // Dragging far right stops when the alClient panel would get less than MinSize, here 30 px.
    EXPECT_EQ(left->Width(), Form->ClientWidth() - split->Width() - 30);
}

TEST_F(ButtonsTest, RadioGroupMakesButtonsFromItemsAndReportsTheChosenOne)
{
    auto* g = Make<TRadioGroup>(10, 10, 300, 120);
    g->SetCaption("备份计划");
    g->OnClick = Logger("click");
    for (const char* s : {"不备份", "每次系统退出时备份", "每周星期一备份", "每月一号备份"}) g->Items()->Add(s);
    // One radio button is made for each item, captioned with that item's text.
    ASSERT_EQ(g->ButtonCount(), 4);
    EXPECT_EQ(g->Buttons(1)->Caption(), "每次系统退出时备份");
    // Nothing is chosen until a button is clicked or an index is set.
    EXPECT_EQ(g->ItemIndex(), -1);
    ShowForm();
    GuiTest::Click(g->Buttons(2), Point(6, 6));
    EXPECT_EQ(g->ItemIndex(), 2);
    EXPECT_EQ(Log, (std::vector<std::string>{"click"}));
    g->SetItemIndex(0);
    EXPECT_TRUE(g->Buttons(0)->Checked());
    EXPECT_FALSE(g->Buttons(2)->Checked());
    EXPECT_EQ(g->ItemIndex(), 0);
    g->SetItemIndex(9);   // out of range: the last
    EXPECT_EQ(g->ItemIndex(), 3);
    // Buttons lie in the frame, below the caption, one column, then two.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(g->Buttons(i)->Top() + g->ClientRect().Top, 10);
        EXPECT_LE(g->Buttons(i)->Top() + g->Buttons(i)->Height() + g->ClientRect().Top, 120);
    }
    // Buttons 0 and 3 share a Left, so by default all four stand in one column.
    EXPECT_EQ(g->Buttons(0)->Left(), g->Buttons(3)->Left());
    g->SetColumns(2);
    // With two columns the four items go two to a column, so item 2 heads the second column at
    // item 0's height.
    EXPECT_EQ(g->Buttons(0)->Top(), g->Buttons(2)->Top());
    EXPECT_GT(g->Buttons(2)->Left(), g->Buttons(0)->Left());
    g->Items()->Delete(3);
    EXPECT_EQ(g->ButtonCount(), 3);
    // The chosen item 3 is deleted, and ItemIndex moves to 2, the last item left.
    EXPECT_EQ(g->ItemIndex(), 2);
}

TEST_F(ButtonsTest, NotebookShowsOnePageAtATimeByIndexOrName)
{
    auto* nb = Make<TNotebook>(10, 10, 200, 150);
    // Pages are cleared first, so the three added below are the only ones.
    nb->Pages()->Clear();
    nb->Pages()->Add("文件");
    nb->Pages()->Add("表");
    nb->Pages()->Add("完成");
    int changes = 0;
    nb->OnPageChanged = [&](TObject*) { ++changes; };
    // The button sits on page 1, so whether it is Showing tells which page is active.
    auto* onSecond = Make<TButton>(5, 5, 60, 24, nb->Page(1));
    nb->SetPageIndex(0);
    ShowForm();
    EXPECT_FALSE(onSecond->Showing());
    nb->SetActivePage("表");
    EXPECT_EQ(nb->PageIndex(), 1);
    EXPECT_TRUE(onSecond->Showing());
    EXPECT_EQ(nb->ActivePage(), "表");
    EXPECT_EQ(nb->Page(1)->BoundsRect(), nb->ClientRect());
    // A name with no page leaves the active page as it was.
    nb->SetActivePage("没有");
    EXPECT_EQ(nb->PageIndex(), 1);
    // Deleting the active page 1 shifts "完成" into index 1, and it becomes the active page.
    nb->Pages()->Delete(1);
    EXPECT_EQ(nb->PageCount(), 2);
    EXPECT_EQ(nb->ActivePage(), "完成");
    // Only a lower bound is checked, so extra change notices, such as one from the deletion, are
    // allowed.
    EXPECT_GE(changes, 2);
}

} // namespace
