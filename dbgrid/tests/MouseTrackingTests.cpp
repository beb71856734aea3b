// What a held mouse button tracks: a title button stays down only while the
// mouse is over it, a sideways drag turns it into a column move, a cancel
// lets it go; the right edges of the frozen columns size them.
#include "GridHostFixture.h"
#include "Messages.h"

namespace {

using namespace DBGridTest;

// Fixture for the mouse tests: five students in three 80-pixel columns (Id, Name, Fee) with title
// buttons, recording each clicked column index in Clicks.
class GridMouseTracking : public GridHostFixture {
protected:
    void SetUp() override
    {
        HostGrid(FiveStudents(), 600, 220);
        G->Columns()->Clear();
        for (const char* f : {"Id", "Name", "Fee"}) G->Columns()->Add()->SetFieldName(f);
        for (int i = 0; i < 3; ++i) G->Columns()->Items(i)->SetWidth(80);
        G->ColumnDefValues()->Title()->SetTitleButton(true);
        // The handler records the data column index, so a click on grid column 2 records 1.
        G->OnTitleBtnClick = [this](TObject*, int col, TColumnEh*) { Clicks.push_back(col); };
        G->SetFocus();
        GuiTest::ProcessEvents();
    }
    std::vector<int> Clicks;
};

TEST_F(GridMouseTracking, ATitleButtonIsDownOnlyWhileTheMouseHoldsIt)
{
    // below is 3 pixels inside the second data row of the same grid column.
    TPoint title = Center(2, 0), below = Point(title.X, G->CellRect(2, G->FirstDataRow() + 1).Top + 3);
    GuiTest::MouseDown(G, mbLeft, title);
    // PressedTitleCol holds the grid column that was pressed, or -1 when none is.
    EXPECT_EQ(G->PressedTitleCol(), 2);
    EXPECT_TRUE(G->PressedTitleDown());
    // The pixel is sampled while the button is down and compared after the mouse leaves the title.
    TColor down = GuiTest::PixelAt(G, Point(G->CellRect(2, 0).Left, G->CellRect(2, 0).Top));
    GuiTest::MouseMove(G, below, {ssLeft});
    EXPECT_FALSE(G->PressedTitleDown()) << "off the title it comes up";
    GuiTest::ProcessEvents();
    EXPECT_NE(GuiTest::PixelAt(G, Point(G->CellRect(2, 0).Left, G->CellRect(2, 0).Top)), down);
    GuiTest::MouseMove(G, title, {ssLeft});
    EXPECT_TRUE(G->PressedTitleDown()) << "back on it, down again";
    GuiTest::MouseUp(G, mbLeft, title);
    EXPECT_EQ(Clicks, std::vector<int>{1});
    EXPECT_EQ(G->PressedTitleCol(), -1);
    // After the release, the grid holds no mouse capture.
    EXPECT_FALSE(G->MouseCapture());

    // Let go off the title: no click, and the button is up.
    GuiTest::MouseDown(G, mbLeft, title);
    GuiTest::MouseMove(G, below, {ssLeft});
    // Releasing off the title produces no click, so Clicks stays at one entry.
    GuiTest::MouseUp(G, mbLeft, below);
    EXPECT_EQ(Clicks, std::vector<int>{1});
    EXPECT_FALSE(G->PressedTitleDown());

    // A cancel (another window taking the mouse) lets it go too.
    GuiTest::MouseDown(G, mbLeft, title);
    // A cancel clears the pressed state and the capture, so the later release produces no click.
    G->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(G->PressedTitleCol(), -1);
    EXPECT_FALSE(G->PressedTitleDown());
    EXPECT_FALSE(G->MouseCapture());
    GuiTest::MouseUp(G, mbLeft, title);
    EXPECT_EQ(Clicks, std::vector<int>{1});
}

TEST_F(GridMouseTracking, DraggedSidewaysATitleButtonMovesItsColumn)
{
    TColumnEh* name = G->Columns()->Items(1);
    TPoint from = Center(2, 0), to = Center(3, 0);
    GuiTest::MouseDown(G, mbLeft, from);
    // A 2-pixel move stays a press. A 10-pixel move ends the press (-1) and starts a column move.
    GuiTest::MouseMove(G, Point(from.X + 2, from.Y), {ssLeft});
    EXPECT_TRUE(G->PressedTitleDown()) << "a small shake is still a press";
    GuiTest::MouseMove(G, Point(from.X + 10, from.Y), {ssLeft});
    EXPECT_EQ(G->PressedTitleCol(), -1);
    GuiTest::MouseMove(G, Point(to.X + 20, to.Y), {ssLeft});
    // Dropping 20 pixels right of the next title's centre moves Name from index 1 to index 2, and
    // no click is recorded.
    GuiTest::MouseUp(G, mbLeft, Point(to.X + 20, to.Y));
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(name->Index(), 2) << "the column went where it was dropped";

    // Without column moving the drag stays a press.
    G->SetOptions(G->Options() - TDBGridOptions{dgColumnResize});
    from = Center(2, 0);
    GuiTest::MouseDown(G, mbLeft, from);
    // Without that option the 10-pixel drag stays a press, and releasing on the title adds one
    // click.
    GuiTest::MouseMove(G, Point(from.X + 10, from.Y), {ssLeft});
    EXPECT_TRUE(G->PressedTitleDown());
    GuiTest::MouseUp(G, mbLeft, Point(from.X + 10, from.Y));
    EXPECT_EQ(Clicks.size(), 1u);
}

// Fixture with two frozen columns: the grid has 3 fixed columns, counting the indicator.
class GridFrozenSizing : public GridMouseTracking {
protected:
    void SetUp() override
    {
        GridMouseTracking::SetUp();
        G->SetFrozenCols(2);
        GuiTest::ProcessEvents();
        ASSERT_EQ(G->FixedCols(), 3);
    }
    // EdgeOf gives the right edge of the title cell of grid column col.
    int EdgeOf(int col) const { return G->CellRect(col, 0).Right; }
};

TEST_F(GridFrozenSizing, TheRightEdgesOfFrozenColumnsInTheTitlesAreHit)
{
    // edge is the right edge of the first frozen column, and y lies 3 pixels inside the title row.
    const int edge = EdgeOf(1), y = G->CellRect(1, 0).Top + 3;
    ASSERT_EQ(G->GridLineWidth(), 1);
    // With a grid line width of 1, the hit band runs from 3 pixels left of the edge to 4 right,
    // inclusive. Index is the grid column, Pos its edge, and Offset is Pos-X, so a press at edge-3
    // gives offset 3.
    struct TCase {
        const char* Name;
        int X, Y;
        int Index;   // -1: no hit
    } cases[] = {
        {"three left of the edge", edge - 3, y, 1},
        {"on the edge", edge, y, 1},
        {"four right of it", edge + 4, y, 1},
        {"too far left", edge - 4, y, -1},
        {"too far right", edge + 5, y, -1},
        {"the second frozen column", EdgeOf(2), y, 2},
        {"in the data rows", edge, G->CellRect(1, G->FirstDataRow()).Top + 3, -1},
        {"the first scrolling column's edge", EdgeOf(3), y, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomDBGridEh::TFrozenSizingHit hit;
        EXPECT_EQ(G->FrozenColSizingHitTest(c.X, c.Y, hit), c.Index >= 0);
        if (c.Index >= 0) {
            EXPECT_EQ(hit.Index, c.Index);
            EXPECT_EQ(hit.Pos, EdgeOf(c.Index));
            EXPECT_EQ(hit.Offset, hit.Pos - c.X);
        }
    }
    TCustomDBGridEh::TFrozenSizingHit hit;
    G->SetOptions(G->Options() - TDBGridOptions{dgColumnResize});
    // Without column resizing, or with no frozen columns, the same point is not a hit.
    EXPECT_FALSE(G->FrozenColSizingHitTest(edge, y, hit)) << "columns that may not be sized";
    G->SetOptions(G->Options() + TDBGridOptions{dgColumnResize});
    G->SetFrozenCols(0);
    EXPECT_FALSE(G->FrozenColSizingHitTest(edge, y, hit)) << "no frozen columns";
}

TEST_F(GridFrozenSizing, DraggingTheEdgeSizesTheFrozenColumn)
{
    TColumnEh* id = G->Columns()->Items(0);
    const int y = G->CellRect(1, 0).Top + 3;
    int edge = EdgeOf(1);
    // Untraced: a line follows, the width changes when the mouse is let go.
    GuiTest::MouseDown(G, mbLeft, Point(edge - 1, y));
    EXPECT_TRUE(G->FrozenColSizing());
    GuiTest::MouseMove(G, Point(edge + 24, y), {ssLeft});
    EXPECT_EQ(id->Width(), 80);
    GuiTest::MouseUp(G, mbLeft, Point(edge + 24, y));
    EXPECT_FALSE(G->FrozenColSizing());
    EXPECT_EQ(id->Width(), 105) << "the edge went where the mouse took it, from where it was pressed";
    EXPECT_EQ(EdgeOf(1), edge + 25);

    // Dragged past the column's left edge nothing changes; a cancel drops the drag.
    edge = EdgeOf(1);
    GuiTest::MouseDown(G, mbLeft, Point(edge, y));
    // A move past the column's left edge would give a negative width, so the width stays 105.
    GuiTest::MouseMove(G, Point(G->CellRect(1, 0).Left - 5, y), {ssLeft});
    GuiTest::MouseUp(G, mbLeft, Point(G->CellRect(1, 0).Left - 5, y));
    EXPECT_EQ(id->Width(), 105);
    GuiTest::MouseDown(G, mbLeft, Point(edge, y));
    GuiTest::MouseMove(G, Point(edge + 30, y), {ssLeft});
    // A cancel ends the drag, so the release that follows changes nothing.
    G->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(G->FrozenColSizing());
    GuiTest::MouseUp(G, mbLeft, Point(edge + 30, y));
    EXPECT_EQ(id->Width(), 105);

    // Traced: the column follows the mouse while it moves.
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghTraceColSizing});
    TColumnEh* name = G->Columns()->Items(1);
    edge = EdgeOf(2);
    GuiTest::MouseDown(G, mbLeft, Point(edge, y));
    // Traced, the Name column follows each move: 80-30 = 50, then 80+10 = 90.
    GuiTest::MouseMove(G, Point(edge - 30, y), {ssLeft});
    EXPECT_EQ(name->Width(), 50);
    GuiTest::MouseMove(G, Point(edge + 10, y), {ssLeft});
    EXPECT_EQ(name->Width(), 90);
    GuiTest::MouseUp(G, mbLeft, Point(edge + 10, y));
    EXPECT_EQ(name->Width(), 90);
    // Sizing drags record no title clicks.
    EXPECT_EQ(Clicks.size(), 0u) << "sizing presses no title button";
}

} // namespace
