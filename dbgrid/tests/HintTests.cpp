// Hints of the grid's cells: a title's own hint, and the whole text of a
// cell too narrow for it, placed over the cell.
#include "DBGridEh.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "Messages.h"

#include <gtest/gtest.h>

namespace {

using namespace DBGridTest;

class GridHints : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ds = MakeStudents({{1, "王小明同学的名字", true, 1200}, {2, "李华", false, 800.5}});
        Host = std::make_unique<TGridHost>(Ds.get(), 500, 200);
        G = Host->Grid;
        G->Columns()->Clear();
        for (const char* f : {"Id", "Name", "Fee"}) G->Columns()->Add()->SetFieldName(f);
        G->Columns()->Items(1)->SetWidth(60);
        G->Columns()->Items(1)->SetToolTips(true);
        GuiTest::ProcessEvents();
    }
    THintInfo HintAt(int col, int row)
    {
        THintInfo info;
        info.HintControl = G;
        TRect r = G->CellRect(col, row);
        info.CursorPos = Point(r.Left + 5, r.Top + 3);
        info.CursorRect = G->ClientRect();
        info.HintStr = "grid";
        G->Perform(CM_HINTSHOW, 0, LPARAM(&info));
        return info;
    }
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
};

TEST_F(GridHints, ANarrowCellShowsItsWholeText)
{
    int r0 = G->FirstDataRow();
    THintInfo info = HintAt(2, r0);
    EXPECT_EQ(info.HintStr, "王小明同学的名字");
    TRect cell = G->CellRect(2, r0);
    EXPECT_EQ(info.CursorRect, cell);
    EXPECT_EQ(info.HintPos, G->ClientToScreen(Point(cell.Left - 1, cell.Top - 1)));
    // Text that fits: no hint at all.
    EXPECT_EQ(HintAt(2, r0 + 1).HintStr, "");
    // A column without tips keeps the grid's hint.
    EXPECT_EQ(HintAt(1, r0).HintStr, "grid");
    // A title's own hint, its short part.
    G->Columns()->Items(0)->Title()->SetHint("编号|学员的编号");
    THintInfo title = HintAt(1, 0);
    EXPECT_EQ(title.HintStr, "编号");
    EXPECT_EQ(title.CursorRect, G->CellRect(1, 0));
}

// Hovering over a cell too narrow for its text shows the whole text at once
// in a tool tip of the cell's font, over the cell; moving to a cell whose
// text fits takes it away, and a cell without tips waits the usual pause.
TEST_F(GridHints, ToolTipsShowAtOnceInTheCellsFont)
{
    GuiTest::TManualTime clock;
    G->SetShowHint(true);
    G->SetHint("grid");
    TColumnEh* name = G->Columns()->Items(1);
    TFont big;
    big.Assign(G->Font());
    big.SetStyle({fsBold});
    big.SetColor(clRed);
    name->SetFont(&big);
    GuiTest::ProcessEvents();
    const int r0 = G->FirstDataRow();
    TRect cell = G->CellRect(2, r0);
    GuiTest::MouseMove(Host->Form.get(), Point(2, Host->Form->ClientHeight() - 2));
    // The second row's name fits: no tip.
    GuiTest::MouseMove(G, Point(cell.Left + 8, G->CellRect(2, r0 + 1).Top + 4));
    clock.Advance(1);
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    // The first row's does not: its tip shows at once.
    GuiTest::MouseMove(G, Point(cell.Left + 8, cell.Top + 4));
    clock.Advance(1);
    THintWindow* tip = ActiveHintWindow();
    ASSERT_NE(tip, nullptr) << "no pause over a cell with tips";
    EXPECT_TRUE(tip->InheritsFrom(TToolTipsWindow::StaticClass()));
    EXPECT_EQ(tip->Text(), "王小明同学的名字");
    EXPECT_EQ(tip->Font()->Size(), G->Font()->Size());
    EXPECT_TRUE(tip->Font()->Style().Contains(fsBold));
    EXPECT_EQ(tip->Font()->Color(), clWindowText);
    TPoint at = G->ClientToScreen(Point(cell.Left - 1, cell.Top - 1));
    EXPECT_EQ(Point(tip->Left(), tip->Top()), at) << "over the cell, where its text starts";
    EXPECT_GT(tip->Width(), cell.Width()) << "the whole text on one line";
    {
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(tip));
        ASSERT_TRUE(shot);
        GuiTest::SavePng(shot.get(), "dbgrid-tool-tip.png");
        GuiTest::SavePng(G, "dbgrid-tool-tip-grid.png");
    }

    // A column without tips takes the tip away and shows the grid's own
    // hint after the pause.
    GuiTest::MouseMove(G, Point(G->CellRect(1, r0).Left + 4, G->CellRect(1, r0).Top + 4));
    clock.Advance(1);
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    clock.Advance(UINT(Application->HintPause));
    THintWindow* plain = ActiveHintWindow();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->InheritsFrom(TToolTipsWindow::StaticClass()));
    EXPECT_EQ(plain->Text(), "grid");
    GuiTest::MouseMove(Host->Form.get(), Point(2, Host->Form->ClientHeight() - 2));
}

// A cell cut by an always shown edit button, and one of a check-box column,
// always name their whole value; a mouse over the button gets no tip.
TEST_F(GridHints, ButtonsAndCheckBoxesTakeTheirPartOfTheTip)
{
    TColumnEh* passed = G->Columns()->Add();
    passed->SetFieldName("Passed");
    passed->SetToolTips(true);
    passed->PickList()->SetText("未通过\r\n已通过");
    TColumnEh* fee = G->Columns()->Items(2);
    fee->SetToolTips(true);
    fee->SetAlwaysShowEditButton(true);
    fee->SetButtonStyle(TColumnButtonStyleEh::cbsEllipsis);
    GuiTest::ProcessEvents();
    const int r0 = G->FirstDataRow();
    EXPECT_EQ(HintAt(4, r0).HintStr, "已通过") << "a check box names its state";
    THintInfo info;
    info.HintControl = G;
    TRect cell = G->CellRect(3, r0);
    info.CursorPos = Point(cell.Right - 3, cell.Top + 3);
    info.HintStr = "grid";
    G->Perform(CM_HINTSHOW, 0, LPARAM(&info));
    EXPECT_EQ(info.HintStr, "grid") << "over the button: no tip";
}

} // namespace
