// Where a cell's text stands: across by its alignment, down by its column's
// layout in rows taller than the text, on one line or word wrapped.
#include "DBGridEh.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

namespace {

using namespace DBGridTest;

// The first text drawn with that content (null when none).
const TCanvasOp* TextOp(TRecordingCanvas& rec, const std::string& text, int left = INT_MIN, int right = INT_MAX)
{
    // Ops are searched in drawing order, and only DrawText ops count. left and right bound the
    // rectangle's Left, which tells apart the same text drawn in different cells.
    for (const TCanvasOp& op : rec.Ops())
        if (op.Op == "DrawText" && op.Text == text && op.Rect.Left >= left && op.Rect.Left < right) return &op;
    return nullptr;
}

TEST(CellText, ALineStandsByLayoutAndAlignment)
{
    GuiTest::Init();
    TRecordingCanvas rec(300, 200);
    // The height is measured on the recording canvas itself, so the expected tops follow its font.
    const int th = rec.TextHeight("学员");
    const TRect cell{10, 10, 110, 70};
    struct TCase {
        const char* Name;
        TRect Rect;
        TAlignment Alignment;
        TTextLayout Layout;
        int Top;
        int Left, Right;   // of the rectangle the line is laid out in
        UINT Align;
    } cases[] = {
        {"top left", cell, taLeftJustify, tlTop, 12, 12, 110, DT_LEFT},
        {"centred", cell, taLeftJustify, tlCenter, (10 + 70 - th) / 2, 12, 110, DT_LEFT},
        {"bottom", cell, taLeftJustify, tlBottom, 70 - th, 12, 110, DT_LEFT},
        {"right: 3 pixels from the edge", cell, taRightJustify, tlTop, 12, 10, 107, DT_RIGHT},
        {"centre across", cell, taCenter, tlBottom, 70 - th, 10, 110, DT_CENTER},
        {"too low to centre: stays at the top", TRect{10, 10, 110, 10 + th + 1}, taLeftJustify, tlCenter, 12, 12, 110,
         DT_LEFT},
        {"too low for the bottom too", TRect{10, 10, 110, 10 + th + 1}, taLeftJustify, tlBottom, 12, 12, 110, DT_LEFT},
    };
    // With margins of 2 and a cell from 10 to 110, left-justified text starts at 12.
    // Right-justified text keeps Left 10 and ends at 107 (110 - 3). If th is 16, a centred line
    // starts at (10 + 70 - 16) / 2 = 32. A cell only th + 1 high keeps centred and bottom text at
    // the top, 12.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rec.Clear();
        // Going by the expectations, the third argument asks for a fill and the last two ask for
        // word wrap and an ellipsis. Here all three are off.
        DBGridEh::WriteCellText(&rec, c.Rect, false, 2, 2, "学员", c.Alignment, c.Layout, false, false);
        const TCanvasOp* op = TextOp(rec, "学员");
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->Rect.Top, c.Top);
        EXPECT_EQ(op->Rect.Left, c.Left);
        EXPECT_EQ(op->Rect.Right, c.Right);
        // The top moves with the layout, but the bottom stays at the cell's bottom.
        EXPECT_EQ(op->Rect.Bottom, c.Rect.Bottom) << "clipped to the cell";
        EXPECT_TRUE(op->Flags & DT_SINGLELINE);
        EXPECT_EQ(op->Flags & (DT_LEFT | DT_CENTER | DT_RIGHT), c.Align);
        EXPECT_EQ(rec.CountOf("FillRect"), 0) << "nothing filled unless asked";
    }
}

TEST(CellText, ShorteningDropsTwoCharactersFirstThenOneAtATime)
{
    GuiTest::Init();
    TBitmap b(10, 10);
    TCanvas* c = b.Canvas();
    // A proportional face: in the default one ASCII is half-width, a dot as
    // wide as a W.
    c->Font()->SetName("Arial");
    auto w = [c](const char* t) { return c->TextWidth(t); };
    const std::string six = "WWWWWW", names = "学员姓名费用";
    // This checks that the dots are narrower than a W, which the cases need to give different
    // results.
    ASSERT_LT(w("WWWWW..."), w("WWWWWW") - 1) << "the dots are narrower than a W";
    struct TCase {
        const char* Name;
        std::string Text;
        int MaxWidth;
        std::string Expect;
    } cases[] = {
        {"fits", six, w("WWWWWW"), six},
        {"a pixel short: two characters give way at once", six, w("WWWWWW") - 1, "WWWW..."},
        {"then one at a time", six, w("WWWW...") - 1, "WWW..."},
        {"room for the dots alone", six, w("..."), "..."},
        {"too narrow even for the dots", six, 0, "..."},
        {"Chinese is cut between characters", names, w("学员姓名..."), "学员姓名..."},
        {"one character too wide", "W", 1, "..."},
    };
    // At one pixel short, "WWWWW..." would fit by the assertion above, yet two characters go at
    // once. After that, each pixel less drops one more, and when nothing else fits only "..." is
    // left.
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        EXPECT_EQ(DBGridEh::ShortenTextToWidth(k.Text, c, k.MaxWidth), k.Expect);
    }
    // A line with an ellipsis goes out already shortened to the cell less its margin.
    TRecordingCanvas rec(300, 100);
    rec.Font()->SetName("Arial");
    // The cell is one pixel narrower than the margin plus six W's, so the writer shortens the text
    // itself.
    const TRect cell{0, 0, 2 + rec.TextWidth("WWWWWW") - 1, 20};
    DBGridEh::WriteCellText(&rec, cell, false, 2, 2, six, taLeftJustify, tlTop, false, true);
    const TCanvasOp* op = TextOp(rec, "WWWW...");
    ASSERT_NE(op, nullptr);
    // The text is already shortened, so the drawing call gets no end-ellipsis flag.
    EXPECT_FALSE(op->Flags & DT_END_ELLIPSIS);
}

TEST(CellText, RotatedExtentsAndCellRanges)
{
    struct TRotate {
        TRect From, Expect;
    } rotations[] = {
        {{10, 20, 110, 50}, {10, 20, 40, 120}},   // wide turns tall at the same top left
        {{-5, -5, 5, 45}, {-5, -5, 45, 5}},
        {{3, 4, 3, 4}, {3, 4, 3, 4}},               // empty stays empty
    };
    for (const TRotate& r : rotations) {
        // Width and height swap while the top left stays. A 100x30 rectangle at (10,20) becomes
        // 30x100, with right 40 and bottom 120.
        EXPECT_EQ(DBGridEh::RotateRectExtent(r.From), r.Expect);
        EXPECT_EQ(DBGridEh::RotateRectExtent(DBGridEh::RotateRectExtent(r.From)), r.From) << "twice is no turn";
    }
    const TGridRect range{2, 3, 4, 6};
    struct TCell {
        int Col, Row;
        bool Inside;
    } cells[] = {{2, 3, true}, {4, 6, true}, {3, 5, true}, {1, 3, false}, {5, 6, false}, {2, 2, false}, {4, 7, false}};
    // The cases show the range is inclusive on both ends: columns 2 to 4 and rows 3 to 6.
    for (const TCell& c : cells) EXPECT_EQ(DBGridEh::CellInGridRect(c.Col, c.Row, range), c.Inside) << c.Col << "," << c.Row;
}

TEST(CellText, WrappedTextStandsAsABlock)
{
    GuiTest::Init();
    TRecordingCanvas rec(300, 200);
    const int th = rec.TextHeight("Wg");
    // Two lines in a 60-pixel-high cell: the block of both is placed.
    const std::string text = "第一行\r\n第二行";
    const TRect cell{0, 0, 120, 60};
    struct TCase {
        const char* Name;
        TTextLayout Layout;
        TRect Rect;
        int Top;
    } cases[] = {
        {"top", tlTop, cell, 2},
        {"centred", tlCenter, cell, 2 + 56 / 2 - (2 * th) / 2},
        {"bottom", tlBottom, cell, 58 - 2 * th},
        {"taller than the cell: its first line stays in sight", tlBottom, TRect{0, 0, 120, th}, 2},
    };
    // The inner height is 56. If th is 16, the centred block starts at 2 + 28 - 16 = 14 and the
    // bottom block at 58 - 32 = 26. A cell too low for both lines keeps the top at 2.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rec.Clear();
        // A yellow brush makes the fill show, and the writer must leave the brush style solid
        // afterwards.
        rec.Brush()->SetColor(clYellow);
        DBGridEh::WriteCellText(&rec, c.Rect, true, 2, 2, text, taLeftJustify, c.Layout, true, true);
        const TCanvasOp* op = TextOp(rec, text);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->Rect.Top, c.Top);
        EXPECT_EQ(op->Rect.Left, 2);
        // 118 is the cell's right edge of 120 less the margin of 2.
        EXPECT_EQ(op->Rect.Right, 118);
        EXPECT_EQ(op->Rect.Bottom, c.Rect.Bottom - 2 + 1) << "one pixel more at the bottom";
        EXPECT_TRUE(op->Flags & DT_WORDBREAK);
        EXPECT_TRUE(op->Flags & DT_END_ELLIPSIS);
        EXPECT_FALSE(op->Flags & DT_SINGLELINE);
        const TCanvasOp* fill = rec.Find("FillRect");
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->Rect, c.Rect);
        EXPECT_EQ(rec.Brush()->Style(), bsSolid) << "the brush comes back";
    }
}

// A grid with rows three lines high: the same names at the top, in the
// middle and at the bottom of their cells, wrapped (Name) and on one line (Id).
class CellLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ds = FiveStudents();
        Host = std::make_unique<TGridHost>(Ds.get(), 520, 260);
        G = Host->Grid;
        // The columns are rebuilt with the layout locked. ProcessEvents then lets the grid apply
        // it before measuring.
        G->LockLayout();
        G->Columns()->Clear();
        // Rows three lines high leave room for top, centre and bottom to differ.
        G->SetRowLines(3);
        const std::pair<const char*, TTextLayout> cols[] = {
            {"Name", tlTop}, {"Name", tlCenter}, {"Name", tlBottom}, {"Id", tlTop}, {"Id", tlCenter}, {"Id", tlBottom},
        };
        for (auto [field, layout] : cols) {
            TColumnEh* c = G->Columns()->Add();
            c->SetFieldName(field);
            c->SetWidth(std::string(field) == "Name" ? 90 : 60);
            c->SetLayout(layout);
            c->Title()->SetCaption(layout == tlTop ? "上" : layout == tlCenter ? "中" : "下");
        }
        G->UnlockLayout();
        GuiTest::ProcessEvents();
        TRecordingCanvas probe(10, 10);
        probe.Font()->Assign(G->Font());
        // The text height is taken from the grid's own font.
        Th = probe.TextHeight("Wg");
    }
    // A cell's rectangle where the window's painting puts it (inside the border).
    TRect Painted(int dataCol, int row) const
    {
        // CellRect is in client coordinates, while PaintTo records the whole window, so the
        // rectangle is shifted by the client's offset from the window's origin.
        TRect r = G->CellRect(G->DataToRawColumn(dataCol), row);
        TPoint client = G->ClientToScreen(Point(0, 0));
        TPoint window = G->Parent()->ClientToScreen(Point(G->Left(), G->Top()));
        OffsetRect(r, client.X - window.X, client.Y - window.Y);
        return r;
    }
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
    int Th = 0;
};

TEST_F(CellLayout, EachColumnPlacesItsTextDownTheRow)
{
    // The row must hold three lines, or the layouts would collapse to the top.
    ASSERT_GE(G->DefaultRowHeight(), 3 * Th);
    TRecordingCanvas rec(G->Width(), G->Height());
    G->PaintTo(&rec, 0, 0);
    Ds->First();
    const std::string name = Ds->FieldByName("Name")->AsString();
    const std::string id = Ds->FieldByName("Id")->AsString();
    // The first data row shows the first record, which is why name and id are read after First().
    const int row = G->FirstDataRow();
    struct TCase {
        int DataCol;
        const std::string* Text;
        bool Wrapped;
        std::function<int(const TRect&)> Top;
    } cases[] = {
        {0, &name, true, [](const TRect& r) { return r.Top + 2; }},
        {1, &name, true, [this](const TRect& r) { return r.Top + 2 + (r.Height() - 4) / 2 - Th / 2; }},
        {2, &name, true, [this](const TRect& r) { return r.Bottom - 2 - Th; }},
        {3, &id, false, [](const TRect& r) { return r.Top + 2; }},
        {4, &id, false, [this](const TRect& r) { return (r.Top + r.Bottom - Th) / 2; }},
        {5, &id, false, [this](const TRect& r) { return r.Bottom - Th; }},
    };
    // Wrapped blocks keep the 2-pixel margin at the bottom, but single lines go to the edge. For a
    // cell from 10 to 58 with Th 16, the wrapped bottom is 40 and the single-line bottom is 42.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.DataCol);
        TRect cell = Painted(c.DataCol, row);
        // The same text is in three columns, so the search is kept to this cell's x range.
        const TCanvasOp* op = TextOp(rec, *c.Text, cell.Left, cell.Right);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->Rect.Top, c.Top(cell));
        EXPECT_EQ(bool(op->Flags & DT_WORDBREAK), c.Wrapped);
    }

    // The picture of it, to look at (with QZ_KEEP_PICTURES).
    std::string out = std::string(QZ_BINARY_DIR) + "/dbgrid-cell-layout.png";
    // Only saving the picture is checked.
    ASSERT_TRUE(GuiTest::SavePng(G, out));
}

TEST_F(CellLayout, FootersStandAsTheirColumnSays)
{
    G->SetFooterRowCount(1);
    for (int i = 0; i < G->Columns()->Count(); ++i) {
        TColumnFooterEh* f = G->Columns()->Items(i)->Footer();
        f->SetValueType(fvtStaticText);
        f->SetValue("合计");
    }
    GuiTest::ProcessEvents();
    TRecordingCanvas rec(G->Width(), G->Height());
    G->PaintTo(&rec, 0, 0);
    // The single footer row is the grid's last row.
    int footer = G->RowCount() - 1;
    TRect top = Painted(3, footer), bottom = Painted(5, footer);
    const TCanvasOp* a = TextOp(rec, "合计", top.Left, top.Right);
    const TCanvasOp* b = TextOp(rec, "合计", bottom.Left, bottom.Right);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Rect.Top, top.Top + 2);
    const int h = bottom.Height();
    // For a 20-high footer with Th 16, 16 < 18, so the text sits at bottom - 16. A lower footer
    // keeps it at top + 2.
    EXPECT_EQ(b->Rect.Top, Th < h - 2 ? bottom.Bottom - Th : bottom.Top + 2);
    EXPECT_GT(b->Rect.Top, a->Rect.Top);
}

} // namespace
