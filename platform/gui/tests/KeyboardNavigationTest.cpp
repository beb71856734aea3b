// A form gone through by the keyboard alone: a page control's pages turned
// by Ctrl+Tab and Ctrl+PageDown from anywhere on them, a grid whose Tab
// goes from cell to cell left by Ctrl+Tab, a radio group that is one stop
// of Tab.
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "StdFormFixture.h"
#include "TabWalk.h"

namespace {

using KeyboardNavigationTest = StdFormTest;

// Ctrl+Tab and Ctrl+PageDown turn to the next page, with Shift and
// Ctrl+PageUp to the one before, wrapping round; typing goes on in the
// first field of the page turned to. They did nothing: a page was reached
// only by Tab to the tabs and the arrows.
TEST_F(KeyboardNavigationTest, CtrlTabAndCtrlPageDownTurnThePages)
{
    auto* pc = Make<TPageControl>(10, 10, 300, 200);
    std::vector<TEdit*> firsts;
    for (const char* caption : {"学员", "收费", "考试"}) {
        auto* s = new TTabSheet(Form);
        s->SetPageControl(pc);
        s->SetCaption(caption);
        firsts.push_back(Make<TEdit>(10, 10, 120, 21, s));
        Make<TEdit>(10, 40, 120, 21, s);
    }
    auto* after = Make<TButton>(10, 240, 75, 25);
    pc->SetActivePageIndex(0);
    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };
    ShowForm();
    firsts[0]->SetFocus();
    GuiTest::ProcessEvents();

    struct Step {
        int Key;
        TShiftState Shift;
        int Page;
    } steps[] = {
        {VK_TAB, {ssCtrl}, 1},           {VK_TAB, {ssCtrl}, 2},  {VK_TAB, {ssCtrl}, 0},
        {VK_TAB, {ssCtrl, ssShift}, 2},  {VK_NEXT, {ssCtrl}, 0}, {VK_NEXT, {ssCtrl}, 1},
        {VK_PRIOR, {ssCtrl}, 0},         {VK_PRIOR, {ssCtrl}, 2},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        GuiTest::KeyPress(s.Key, s.Shift);
        EXPECT_EQ(pc->ActivePageIndex(), s.Page);
        EXPECT_EQ(Form->ActiveControl(), firsts[size_t(s.Page)]);
        EXPECT_TRUE(firsts[size_t(s.Page)]->Focused());
    }
    EXPECT_EQ(changes, 8);

    // On the tabs themselves Ctrl+Tab turns the page too, and the focus stays on the tabs.
    pc->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::KeyPress(VK_TAB, {ssCtrl});
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    EXPECT_EQ(Form->ActiveControl(), pc);
    // Outside the page control Ctrl+Tab goes on as Tab does.
    after->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::KeyPress(VK_TAB, {ssCtrl});
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    EXPECT_EQ(Form->ActiveControl(), pc);
}

// A grid whose Tab goes from cell to cell is left by Ctrl+Tab, and
// Ctrl+Shift+Tab goes back out before it; the walk of the form comes round.
// The grid kept Ctrl+Tab too, so the keyboard could not leave it.
TEST_F(KeyboardNavigationTest, CtrlTabLeavesAGridWhoseTabMovesBetweenCells)
{
    auto* before = Make<TEdit>(10, 10, 100, 21);
    auto* grid = Make<TStringGrid>(10, 40, 300, 120);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetOptions(grid->Options() + TGridOptions{goTabs});
    auto* after = Make<TButton>(10, 180, 75, 25);
    ShowForm();
    grid->SetFocus();
    GuiTest::ProcessEvents();
    const int col = grid->Col();
    GuiTest::KeyPress(VK_TAB);
    EXPECT_EQ(Form->ActiveControl(), grid) << "Tab stays in the grid";
    EXPECT_EQ(grid->Col(), col + 1);
    GuiTest::KeyPress(VK_TAB, {ssCtrl});
    EXPECT_EQ(Form->ActiveControl(), after);
    grid->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::KeyPress(VK_TAB, {ssCtrl, ssShift});
    EXPECT_EQ(Form->ActiveControl(), before);

    before->SetFocus();
    const GuiTest::TTabWalk walk = GuiTest::WalkTabs(Form);
    EXPECT_TRUE(walk.Faults.empty()) << GuiTest::Lines(walk.Faults);
    EXPECT_EQ(walk.Visited, (std::vector<TWinControl*>{before, grid, after}));
}

// Radio buttons side by side are one stop of Tab: the chosen one, or the
// first while none is chosen; Shift+Tab comes back the same way. Tab went
// through every button of a radio group, and onto an unchosen "或" beside a
// chosen "且" (where focus chooses, that turned an And into an Or).
TEST_F(KeyboardNavigationTest, RadioButtonsSideBySideAreOneStopOfTab)
{
    auto* before = Make<TEdit>(10, 10, 100, 21);
    auto* both = Make<TRadioButton>(10, 40, 60, 17);
    both->SetCaption("且");
    both->SetChecked(true);
    auto* either = Make<TRadioButton>(80, 40, 60, 17);
    either->SetCaption("或");
    auto* after = Make<TButton>(10, 70, 75, 25);
    ShowForm();
    before->SetFocus();
    const GuiTest::TTabWalk walk = GuiTest::WalkTabs(Form);
    EXPECT_TRUE(walk.Faults.empty()) << GuiTest::Lines(walk.Faults);
    EXPECT_EQ(walk.Visited, (std::vector<TWinControl*>{before, both, after}));
    EXPECT_TRUE(both->Checked());
    EXPECT_FALSE(either->Checked());
    // Chosen by Space after the arrow, "或" is the stop.
    both->SetFocus();
    GuiTest::KeyPress(VK_RIGHT);
    EXPECT_EQ(Form->ActiveControl(), either);
    GuiTest::KeyPress(VK_SPACE);
    EXPECT_TRUE(either->Checked());
    before->SetFocus();
    GuiTest::KeyPress(VK_TAB);
    EXPECT_EQ(Form->ActiveControl(), either);
    GuiTest::KeyPress(VK_TAB);
    EXPECT_EQ(Form->ActiveControl(), after);
}

// A radio group is one stop of Tab too: its chosen button, or its first
// while none is chosen.
TEST_F(KeyboardNavigationTest, ARadioGroupIsOneStopOfTab)
{
    auto* before = Make<TEdit>(10, 10, 100, 21);
    auto* group = Make<TRadioGroup>(10, 40, 200, 110);
    for (const char* item : {"每天", "每周", "每月"}) group->Items()->Add(item);
    auto* after = Make<TButton>(10, 170, 75, 25);
    ShowForm();
    auto buttonAfterTab = [&] {
        before->SetFocus();
        GuiTest::ProcessEvents();
        GuiTest::KeyPress(VK_TAB);
        TWinControl* in = Form->ActiveControl();
        GuiTest::KeyPress(VK_TAB);
        EXPECT_EQ(Form->ActiveControl(), after) << "one stop";
        return in;
    };
    TWinControl* first = buttonAfterTab();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), group);
    EXPECT_EQ(first->Caption(), "每天");
    group->SetItemIndex(2);
    TWinControl* chosen = buttonAfterTab();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Caption(), "每月");
    group->SetItemIndex(-1);
    EXPECT_EQ(buttonAfterTab()->Caption(), "每天");
}

} // namespace
