// A grid that runs right to left: its cells show mirrored (the indicator at
// the right), texts keep to their reading side, the mouse hits the cell shown
// under it, and the cell editor opens over the cell where it shows.
#include "DBGridEh.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace DBGridTest;

class GridRightToLeft : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ds = MakeStudents({{1, "王小明", true, 1200}, {2, "李华", false, 800.5}, {3, "张三", true, 300}});
        Host = std::make_unique<TGridHost>(Ds.get(), 500, 200);
        G = Host->Grid;
        G->Columns()->Clear();
        for (const char* f : {"Id", "Name", "Fee"}) G->Columns()->Add()->SetFieldName(f);
        G->Columns()->Items(1)->SetWidth(140);
        G->Columns()->Items(2)->SetWidth(120);
        G->SetBiDiMode(bdRightToLeft);
        GuiTest::ProcessEvents();
        R0 = G->FirstDataRow();
    }
    // Where the ink of a shown cell lies across (device pixels), by the
    // colours that are neither the cell's nor its lines'.
    std::pair<int, int> InkAcross(TBitmap* shot, const TRect& shown, TColor background)
    {
        int first = -1, last = -1;
        TColor bg = TColor(ColorToRGB(background));
        for (int x = shown.Left + 1; x < shown.Right - 1; ++x)
            for (int y = shown.Top + 2; y < shown.Bottom - 2; ++y) {
                TColor px = shot->Canvas()->Pixels(x, y);
                if (px != bg && px != TColor(ColorToRGB(clSilver))) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        return {first, last};
    }
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
    int R0 = 0;
};

TEST_F(GridRightToLeft, CellsShowMirroredAndTextsKeepToTheirReadingSide)
{
    const int row = R0 + 1;   // not the current record: no indicator image, no highlight
    TRect ind = G->ShownRect(G->CellRect(0, row));
    EXPECT_EQ(ind.Right, G->ClientWidth()) << "the indicator stands at the right";
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(G));
    GuiTest::SavePng(shot.get(), "dbgrid-right-to-left.png");
    EXPECT_EQ(shot->Canvas()->Pixels(ind.Left + 3, ind.Top + 3), TColor(ColorToRGB(G->FixedColor())));
    EXPECT_EQ(shot->Canvas()->Pixels(3, (ind.Top + ind.Bottom) / 2), TColor(ColorToRGB(G->Color())))
        << "past the last column, at the left, lies the grid's colour";

    // The name (left aligned) keeps to the right of its cell, the fee (right
    // aligned) to the left: their sides are exchanged with the layout.
    TRect name = G->ShownRect(G->CellRect(2, row)), fee = G->ShownRect(G->CellRect(3, row));
    ASSERT_LT(fee.Right, name.Left) << "the third column shows left of the second";
    auto [nameFirst, nameLast] = InkAcross(shot.get(), name, G->Color());
    auto [feeFirst, feeLast] = InkAcross(shot.get(), fee, G->Color());
    ASSERT_GE(nameFirst, 0);
    ASSERT_GE(feeFirst, 0);
    EXPECT_GT(nameFirst, (name.Left + name.Right) / 2);
    EXPECT_GE(nameLast, name.Right - 8);
    EXPECT_LT(feeLast, (fee.Left + fee.Right) / 2);

    // Reading order alone turns no layout round.
    G->SetBiDiMode(bdRightToLeftReadingOnly);
    GuiTest::ProcessEvents();
    EXPECT_EQ(G->ShownRect(G->CellRect(0, row)), G->CellRect(0, row));
    shot.reset(GuiTest::Grab(G));
    TRect plainName = G->CellRect(2, row);
    auto [plainFirst, plainLast] = InkAcross(shot.get(), plainName, G->Color());
    ASSERT_GE(plainFirst, 0);
    EXPECT_LT(plainFirst, plainName.Left + 6) << "left to right laid out, the name starts at the left";
}

TEST_F(GridRightToLeft, TheMouseHitsTheCellShownUnderIt)
{
    TRect shown = G->ShownRect(G->CellRect(2, R0 + 2));
    GuiTest::Click(G, Point((shown.Left + shown.Right) / 2, (shown.Top + shown.Bottom) / 2));
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 3);
    EXPECT_EQ(G->SelectedIndex(), 1);
    // The editor opens over the cell where it shows.
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->ShowEditor();
    GuiTest::ProcessEvents();
    ASSERT_NE(G->InplaceEditor(), nullptr);
    TRect e = G->InplaceEditor()->BoundsRect();
    EXPECT_GE(e.Left, shown.Left - 1);
    EXPECT_LE(e.Right, shown.Right + 1);
    EXPECT_GT(e.Width(), shown.Width() / 2);
    // A title button pressed where it shows goes down there.
    G->Columns()->Items(2)->Title()->SetTitleButton(true);
    TRect title = G->ShownRect(G->CellRect(3, 0));
    GuiTest::MouseDown(G, mbLeft, Point((title.Left + title.Right) / 2, title.Top + 3));
    EXPECT_EQ(G->PressedTitleCol(), 3);
    EXPECT_TRUE(G->PressedTitleDown());
    GuiTest::MouseUp(G, mbLeft, Point((title.Left + title.Right) / 2, title.Top + 3));
    EXPECT_EQ(G->PressedTitleCol(), -1);
}

TEST(GridRightToLeftText, TextOutsideTheGridsCanvasReadsInTheGridsOrder)
{
    GuiTest::Init();
    TDBGridEh grid(nullptr);
    TRecordingCanvas rec(200, 40);
    struct TCase {
        TBiDiMode Mode;
        bool Rtl;
    } cases[] = {{bdLeftToRight, false}, {bdRightToLeft, true}, {bdRightToLeftReadingOnly, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        grid.SetBiDiMode(c.Mode);
        rec.Clear();
        grid.WriteCellTextMirrored(&rec, TRect{0, 0, 200, 40}, false, 2, 2, "学员。", taLeftJustify, tlTop, true,
                                   false);
        const TCanvasOp* op = nullptr;
        for (const TCanvasOp& o : rec.Ops())
            if (o.Op == "DrawText" && !(o.Flags & DT_CALCRECT)) op = &o;
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(bool(op->Flags & DT_RTLREADING), c.Rtl);
        EXPECT_EQ(op->Flags & (DT_LEFT | DT_CENTER | DT_RIGHT), UINT(DT_LEFT)) << "not the grid's canvas: not mirrored";
    }
}

} // namespace
