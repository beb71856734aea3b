// A grid that runs right to left: its cells show mirrored (the indicator at
// the right), texts keep to their reading side, the mouse hits the cell shown
// under it, the cell editor and the filter row's editor open over the cell
// where it shows, and what marks a drag (the sizing line, the column-move
// mark) or a search (the matched start of a text) lies where the user sees it.
#include "DBGridEhFilter.h"
#include "DBGridEhInplaceEdit.h"
#include "GridHostFixture.h"
#include "Messages.h"
#include "Overlay.h"
#include "RecordingCanvas.h"

namespace {

using namespace DBGridTest;

class GridRightToLeft : public GridHostFixture {
protected:
    void SetUp() override
    {
        HostGrid(MakeStudents({{1, "王小明", true, 1200}, {2, "李华", false, 800.5}, {3, "张三", true, 300}}), 500, 200);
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
    // It runs the grid's way: the name keeps to the right, as in the cell.
    EXPECT_EQ(G->InplaceEditor()->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(G->InplaceEditor()->Text(), "张三");
    EXPECT_GT(int(int16_t(LOWORD(G->InplaceEditor()->Perform(EM_POSFROMCHAR, 0)))), e.Width() / 2);
    // A column's button stands at the editor's left, away from the text.
    G->HideEditor();
    G->Columns()->Items(1)->SetButtonStyle(TColumnButtonStyleEh::cbsEllipsis);
    G->ShowEditor();
    GuiTest::ProcessEvents();
    ASSERT_NE(G->InplaceEditor(), nullptr);
    std::unique_ptr<TBitmap> withButton(GuiTest::Grab(G));
    GuiTest::SavePng(withButton.get(), "dbgrid-rtl-cell-editor.png");
    auto* editor = static_cast<TDBGridInplaceEdit*>(G->InplaceEditor());
    ASSERT_GT(editor->ButtonsWidth(), 0);
    EXPECT_LT(editor->ButtonControl(0)->Left(), editor->Width() / 2);
    EXPECT_GE(editor->GetEditRect().Left, editor->ButtonsWidth());
    G->HideEditor();
    // A title button pressed where it shows goes down there.
    G->Columns()->Items(2)->Title()->SetTitleButton(true);
    TRect title = G->ShownRect(G->CellRect(3, 0));
    GuiTest::MouseDown(G, mbLeft, Point((title.Left + title.Right) / 2, title.Top + 3));
    EXPECT_EQ(G->PressedTitleCol(), 3);
    EXPECT_TRUE(G->PressedTitleDown());
    GuiTest::MouseUp(G, mbLeft, Point((title.Left + title.Right) / 2, title.Top + 3));
    EXPECT_EQ(G->PressedTitleCol(), -1);
}

// What the screen shows over the grid's client area, the overlay included.
std::unique_ptr<TBitmap> ScreenOverGrid(TDBGridEh* g)
{
    GuiTest::ProcessEvents();
    TPoint origin = g->ClientToScreen(Point(0, 0));
    return std::unique_ptr<TBitmap>(
        ScreenOverlay()->Grab(TRect{origin.X, origin.Y, origin.X + g->ClientWidth(), origin.Y + g->ClientHeight()}));
}

// The columns of a client row y where the screen shows other than it did
// before (the overlay's inverted lines); what it shows is kept as `name`.
std::vector<int> InvertedAcross(TDBGridEh* g, TBitmap* before, int y, const char* name)
{
    std::unique_ptr<TBitmap> now = ScreenOverGrid(g);
    GuiTest::SavePng(now.get(), name);
    std::vector<int> xs;
    for (int x = 0; x < g->ClientWidth(); ++x)
        if (now->Canvas()->Pixels(x, y) != before->Canvas()->Pixels(x, y)) xs.push_back(x);
    return xs;
}

TEST_F(GridRightToLeft, TheSizingLineFollowsTheEdgeWhereItShows)
{
    struct TCase {
        const char* Name;
        int FrozenCols;   // the frozen columns size by their own edges
    } cases[] = {{"a scrolling column", 0}, {"a frozen column", 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        G->SetFrozenCols(c.FrozenCols);
        GuiTest::ProcessEvents();
        TColumnEh* name = G->Columns()->Items(1);
        const int width = name->Width();
        // Right to left the column's right edge shows at its left.
        TRect title = G->ShownRect(G->CellRect(2, 0));
        const int edge = title.Left - 1, y = title.Top + 3, dataY = G->CellRect(2, R0 + 1).Top + 4;
        std::unique_ptr<TBitmap> before = ScreenOverGrid(G);
        GuiTest::MouseDown(G, mbLeft, Point(edge, y));
        EXPECT_TRUE(G->GridState() == gsColSizing || G->FrozenColSizing());
        EXPECT_EQ(InvertedAcross(G, before.get(), dataY, "dbgrid-rtl-sizing-line.png"), std::vector<int>{edge});
        GuiTest::MouseMove(G, Point(edge - 12, y), {ssLeft});
        EXPECT_EQ(InvertedAcross(G, before.get(), dataY, "dbgrid-rtl-sizing-line-moved.png"), std::vector<int>{edge - 12});
        GuiTest::MouseUp(G, mbLeft, Point(edge - 12, y));
        EXPECT_EQ(ScreenOverlay()->ShapeCount(), 0);
        EXPECT_EQ(name->Width(), width + 12) << "dragged away from the column, the edge widens it";
        name->SetWidth(width);
    }
}

TEST_F(GridRightToLeft, TheMoveMarkStandsWhereTheColumnWouldLand)
{
    G->ColumnDefValues()->Title()->SetTitleButton(true);
    TColumnEh* name = G->Columns()->Items(1);
    TRect from = G->ShownRect(G->CellRect(2, 0)), to = G->ShownRect(G->CellRect(3, 0));
    const int y = from.Top + 3, dataY = G->CellRect(2, R0 + 1).Top + 4;
    std::unique_ptr<TBitmap> before = ScreenOverGrid(G);
    GuiTest::MouseDown(G, mbLeft, Point((from.Left + from.Right) / 2, y));
    // Dragged left, towards the column shown left of it.
    GuiTest::MouseMove(G, Point((from.Left + from.Right) / 2 - 10, y), {ssLeft});
    GuiTest::MouseMove(G, Point((to.Left + to.Right) / 2, y), {ssLeft});
    ASSERT_EQ(G->GridState(), gsColMoving);
    // The fee column's far side, where the name column would land, is its left edge.
    EXPECT_EQ(InvertedAcross(G, before.get(), dataY, "dbgrid-rtl-move-mark.png"), (std::vector<int>{to.Left - 1, to.Left}));
    GuiTest::MouseUp(G, mbLeft, Point((to.Left + to.Right) / 2, y));
    EXPECT_EQ(ScreenOverlay()->ShapeCount(), 0);
    EXPECT_EQ(name->Index(), 2);
}

// Where the search mark (the search colour) lies across a cell of a picture.
std::pair<int, int> MarkAcross(TBitmap* shot, const TRect& cell)
{
    int first = -1, last = -1;
    const TColor mark = TColor(ColorToRGB(DBGridEh::IncSearchColor));
    for (int x = cell.Left; x < cell.Right; ++x)
        for (int y = cell.Top; y < cell.Bottom; ++y)
            if (shot->Canvas()->Pixels(x, y) == mark) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(GridRightToLeft, TheSearchMarkLiesOverTheMatchedStartOfTheText)
{
    GuiTest::TManualTime time;
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghIncSearch});
    G->Columns()->Items(1)->SetReadOnly(true);
    G->Columns()->Items(1)->SetWidth(200);
    // A name in a script read right to left.
    Ds->Locate("Id", 3, {});
    Ds->Edit();
    Ds->FieldByName("Name")->SetAsString("שלום");
    Ds->Post();
    Ds->First();
    G->SetSelectedIndex(1);
    G->SetFocus();
    GuiTest::ProcessEvents();
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Assign(G->Columns()->Items(1)->Font());
    struct TCase {
        const char* Typed;
        const char* Rest;      // what follows the matched start
        bool StartAtLeft;      // read right to left, the start of Chinese stays at the text's left
    } cases[] = {{"李", "华", true}, {"ש", "לום", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        G->StopIncrementalSearch();
        G->IncrementalSearch(c.Typed, DBGridEh::IncSearchTimeout, 0);
        ASSERT_TRUE(G->IncSearching());
        ASSERT_EQ(G->IncSearchText(), c.Typed);
        GuiTest::ProcessEvents();
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(G));
        GuiTest::SavePng(shot.get(), c.StartAtLeft ? "dbgrid-rtl-search-chinese.png" : "dbgrid-rtl-search-hebrew.png");
        // The name is left aligned, so it shows at the right of its cell, 2 pixels in.
        TRect cell = G->ShownRect(G->CellRect(2, G->Row()));
        const std::string text = std::string(c.Typed) + c.Rest;
        const int textRight = cell.Right - 3, all = probe.Canvas()->TextWidth(text);
        const int typed = probe.Canvas()->TextWidth(c.Typed);
        auto [first, last] = MarkAcross(shot.get(), cell);
        ASSERT_GE(first, 0) << "the mark shows";
        EXPECT_LE(last - first + 1, typed + 1) << "only the matched start is marked";
        if (c.StartAtLeft) {
            EXPECT_LE(std::abs(first - (textRight - all)), 2);
        } else {
            EXPECT_LE(std::abs(last + 1 - textRight), 2);
        }
    }
}

TEST_F(GridRightToLeft, TheFilterEditorOpensOverItsCellAndTypesFromTheRight)
{
    TSTDBGridEhFilter* f = G->STFilter();
    f->SetVisible(true);
    G->SetFocus();
    GuiTest::ProcessEvents();
    TRect cell = G->ShownRect(G->CellRect(2, G->FirstDataRow() - 1));
    GuiTest::Click(G, Point((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    GuiTest::ProcessEvents();
    ASSERT_TRUE(f->FilterEditorActive());
    EXPECT_EQ(f->FilterCol(), 1);
    TInplaceFilterEditEh* e = f->FilterEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->BoundsRect(), (TRect{cell.Left, cell.Top, cell.Right - 1, cell.Bottom}))
        << "over the cell, the grid line at its right left free";
    EXPECT_EQ(e->BiDiMode(), bdRightToLeft);
    GuiTest::TypeText("李华");
    GuiTest::ProcessEvents();
    EXPECT_EQ(e->Text(), "李华");
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(G));
    GuiTest::SavePng(shot.get(), "dbgrid-rtl-filter-editor.png");
    // The typed text stands at the editor's right.
    std::unique_ptr<TBitmap> box(GuiTest::Grab(e));
    int first = -1;
    for (int x = 0; x < box->Width() && first < 0; ++x)
        for (int y = 2; y < box->Height() - 2; ++y)
            if (box->Canvas()->Pixels(x, y) == clBlue) {
                first = x;
                break;
            }
    ASSERT_GE(first, 0);
    EXPECT_GT(first, box->Width() / 2);
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(Ds->RecordCount(), 1) << "the typed text filters";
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
