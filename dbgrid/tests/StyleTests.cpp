// The shared paint style (highlight colours by focus and screen depth), the
// per-cell parameters of a column, image columns, vertical titles and 3-D
// data frames, through what the grid paints.
#include "DBGridEh.h"
#include "DBGridEhImpExp.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "Streams.h"

#include <gtest/gtest.h>

namespace {

using namespace DBGridTest;

// A style as a 256-colour screen shows it.
class TPaletteStyle : public TDBGridEhStyle {
public:
    // Fixes the colour count at 256 whatever the screen has. The constructor calls it because any
    // call made from the base constructor would reach the base version, not this one.
    void ScreenColorsChanged() override { FScreenColorCount = 256; }
    TPaletteStyle() { ScreenColorsChanged(); }
};

// Samples 3 pixels inside the cell's top-right corner, away from text and lines. ColorToRGB turns
// system colours into plain RGB so they compare with literal values.
TColorRef Pixel(TDBGridEh* g, int col, int row)
{
    TRect r = g->CellRect(col, row);
    return ColorToRGB(GuiTest::PixelAt(g, Point(r.Right - 3, r.Top + 3)));
}

// Each channel is mixed on its own. Red over blue gives 186, 135, 186: its red channel matches
// white over black and its green matches black over black. Contrast lightens further, 186 becoming
// 202 and 135 becoming 138.
TEST(GridStyle, MixColorGoesHalfWayToTheHighlightThenTowardsLightGrey)
{
    struct Case {
        TColor color, highlight;
        bool contrast;
        TColorRef expected;
    } cases[] = {
        {clWhite, clBlack, false, RGB(186, 186, 186)},
        {clWhite, clBlack, true, RGB(202, 202, 202)},
        {clBlack, clBlack, false, RGB(135, 135, 135)},
        {clBlack, clBlack, true, RGB(138, 138, 138)},
        {TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255)), false, RGB(186, 135, 186)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToRGB(TDBGridEhStyle::MixColor(c.color, c.highlight, c.contrast)), c.expected)
            << std::hex << c.color << " " << c.highlight << " " << c.contrast;
}

// Rows 2 and 4 are marked and record 3 is current. The small edit at the top-left can take focus
// away from the grid, which sits 20 pixels lower so the edit does not cover it.
class GridStyleColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ds = FiveStudents();
        Host = std::make_unique<TGridHost>(Ds.get(), 500, 220);
        G = Host->Grid;
        Other = new TEdit(Host->Form.get());
        Other->SetParent(Host->Form.get());
        Other->SetBounds(0, 0, 10, 10);
        G->SetTop(20);
        G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
        for (int id : {2, 4}) {
            Ds->Locate("Id", id, {});
            G->Selection()->Rows()->SetCurrentRowSelected(true);
        }
        Ds->Locate("Id", 3, {});
        G->SetFocus();
        GuiTest::ProcessEvents();
        // Id 2 is the second of the five records, one row below the first data row; Current is
        // record 3's row.
        Selected = G->FirstDataRow() + 1;   // Id 2
        Current = G->Row();
    }
    // Moving focus alone may not repaint the grid, so it is invalidated and events are processed
    // before any pixel is read.
    void Show(TWinControl* focus)
    {
        focus->SetFocus();
        G->Invalidate();
        GuiTest::ProcessEvents();
    }
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
    TEdit* Other = nullptr;
    int Selected = 0, Current = 0;
};

TEST_F(GridStyleColours, SelectionsAreLightenedOnTrueColourScreensOnly)
{
    ASSERT_EQ(G->Style(), DBGridEh::DefaultGridStyle());
    ASSERT_TRUE(G->Style()->TrueColorScreen());
    // Focused marked rows mix the window colour with the highlight, with extra contrast. Unfocused
    // ones mix it with the button shadow, without contrast. The current cell paints in plain
    // highlight.
    const TColorRef mixFocused = ColorToRGB(TDBGridEhStyle::MixColor(clWindow, clHighlight, true));
    const TColorRef mixUnfocused = ColorToRGB(TDBGridEhStyle::MixColor(clWindow, clBtnShadow, false));
    EXPECT_EQ(Pixel(G, 2, Selected), mixFocused);
    EXPECT_EQ(Pixel(G, G->Col(), Current), ColorToRGB(clHighlight));
    Show(Other);
    EXPECT_EQ(Pixel(G, 2, Selected), mixUnfocused);

    TPaletteStyle palette;
    // Attaching a style moves the grid out of the default style's list into the new one's.
    G->AttachStyle(&palette);
    EXPECT_TRUE(palette.HasGrid(G));
    EXPECT_FALSE(DBGridEh::DefaultGridStyle()->HasGrid(G));
    Show(Other);
    // A 256-colour style does no mixing: unfocused marked rows paint in the button face colour and
    // focused ones in plain highlight.
    EXPECT_EQ(Pixel(G, 2, Selected), ColorToRGB(clBtnFace));
    Show(G);
    EXPECT_EQ(Pixel(G, 2, Selected), ColorToRGB(clHighlight));
    // Selected rows' indicators are dark whatever the style.
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(G, Point(3, G->CellRect(0, Selected).Top + 3))), RGB(64, 64, 64));

    TDBGridEhStyle plain;
    // With lightening switched off, even a true-colour style paints marked rows in plain
    // highlight.
    plain.SetLuminateSelection(false);
    G->AttachStyle(&plain);
    Show(G);
    EXPECT_EQ(Pixel(G, 2, Selected), ColorToRGB(clHighlight));
}

TEST_F(GridStyleColours, AGoneStyleHandsItsGridsToTheDefaultOne)
{
    {
        TDBGridEhStyle own;
        G->AttachStyle(&own);
        EXPECT_EQ(G->Style(), &own);
        EXPECT_EQ(own.GridCount(), 1);
    }
    // When own goes out of scope, the grid falls back to the default style and is in the default
    // style's list again.
    EXPECT_EQ(G->Style(), DBGridEh::DefaultGridStyle());
    EXPECT_TRUE(DBGridEh::DefaultGridStyle()->HasGrid(G));
    // A grid that goes leaves its style's list.
    TDBGridEhStyle kept;
    {
        // Destroying the host destroys its grid, which leaves the list of the style it was
        // attached to; kept outlives it.
        TGridHost other(Ds.get(), 200, 100);
        other.Grid->AttachStyle(&kept);
        EXPECT_EQ(kept.GridCount(), 1);
    }
    EXPECT_EQ(kept.GridCount(), 0);
}

TEST_F(GridStyleColours, WithoutFocusRectanglesTheFocusedCellShowsNone)
{
    // Multi-select is switched off so no rows are marked. The pixel read below sits on the current
    // cell's top edge, 4 pixels in.
    G->SetOptions(G->Options() - TDBGridOptions{dgMultiSelect});
    Show(G);
    TRect r = G->CellRect(G->Col(), Current);
    auto border = [&] { return ColorToRGB(GuiTest::PixelAt(G, Point(r.Left + 4, r.Top))); };
    TColorRef withRect = border();
    TDBGridEhStyle noRects;
    noRects.SetFocusRectVisible(false);
    G->AttachStyle(&noRects);
    Show(G);
    EXPECT_NE(border(), withRect);
    // Without focus rectangles, the top edge shows the cell's highlight fill instead of a drawn
    // frame.
    EXPECT_EQ(border(), ColorToRGB(clHighlight));
}

// Per-cell parameters: the column's own handler changes what one cell shows,
// on the screen and in an export alike.
TEST(GridCellParams, AColumnsHandlerChangesItsCellsEverywhere)
{
    auto ds = FiveStudents();
    TGridHost host(ds.get(), 500, 220);
    TDBGridEh* g = host.Grid;
    g->Columns()->Clear();
    // Fee is data column 2, which is grid column 3 past the indicator.
    for (const char* f : {"Id", "Name", "Fee"}) g->Columns()->Add()->SetFieldName(f);
    TColumnEh* fee = g->Columns()->Items(2);
    std::vector<bool> editModes;
    // The handler turns fees above 1000 yellow with the text HIGH, and records the editMode of
    // each call.
    fee->OnGetCellParams = [&](TObject* sender, bool editMode, TColCellParamsEh* p) {
        EXPECT_EQ(sender, fee);
        editModes.push_back(editMode);
        if (static_cast<TColumnEh*>(sender)->Field()->AsFloat() > 1000) {
            p->Background = clYellow;
            p->Text = "HIGH";
        }
    };
    GuiTest::ProcessEvents();
    ASSERT_FALSE(editModes.empty());
    // The first calls come from painting, not from editing.
    EXPECT_EQ(editModes.front(), false);
    int high = -1;
    // Looks for a shown row whose fee is above 1000 and that is not the current row, because the
    // current row's highlight would hide the yellow. Each row's Fee is read between BeginRowRead
    // and EndRowRead.
    for (int r = 0; r < 5; ++r) {
        g->BeginRowRead(r);
        if (fee->Field()->AsFloat() > 1000 && !g->RowIsCurrent(r)) high = r;
        g->EndRowRead();
    }
    ASSERT_GE(high, 0);
    EXPECT_EQ(Pixel(g, 3, g->FirstDataRow() + high), ColorToRGB(clYellow));
    TStringStream out;
    // The text export goes through the same handler, so HIGH appears in its output as well.
    DBGridEhImpExp::ExportGridToStream(TDBGridEhExportAsText::StaticClass(), g, &out, true);
    EXPECT_NE(out.DataString().find("HIGH"), std::string::npos);
    GuiTest::SavePng(g, "dbgrid-cell-params.png");
}

// An image column shows the image its value names and no text; the same
// column with ShowImageAndText shows both.
TEST(GridCellParams, ImageColumnsDrawTheirValuesImage)
{
    auto ds = MakeStudents({{0, "张三", true, 1}, {1, "李四", false, 2}});
    TGridHost host(ds.get(), 400, 150);
    TDBGridEh* g = host.Grid;
    // Image 0 is all red and image 1 all blue, each 8 by 8, so the Id value 0 or 1 decides the
    // colour painted in the middle of the cell.
    TImageList images(nullptr);
    images.SetSize(8, 8);
    for (TColor c : {clRed, clBlue}) {
        TBitmap b(8, 8);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(Rect(0, 0, 8, 8));
        images.Add(&b, nullptr);
    }
    g->Columns()->Clear();
    TColumnEh* id = g->Columns()->Add();
    id->SetFieldName("Id");
    id->SetImageList(&images);
    id->SetWidth(40);
    g->Columns()->Add()->SetFieldName("Name");
    ASSERT_EQ(id->CellKind(), ckKeyImageList);
    // Making the last record current keeps the first row from painting in highlight. First is
    // visited only to read the cell values, and Last restores the current record before pixels are
    // read.
    ds->Last();   // the first row is not the current one
    GuiTest::ProcessEvents();
    ds->First();
    EXPECT_EQ(id->CellImageIndex(), 0);
    EXPECT_EQ(id->CellDisplayText(), "");
    ds->Last();
    for (int r = 0; r < 2; ++r) {
        TRect cell = g->CellRect(1, g->FirstDataRow() + r);
        TPoint mid = Point((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(g, mid)), ColorToRGB(r == 0 ? clRed : clBlue)) << r;
    }
    GuiTest::SavePng(g, "dbgrid-image-column.png");
    // With image and text, the image sits at the cell's left, red 6 pixels in, and near the right
    // edge there is only window colour.
    id->SetShowImageAndText(true);
    GuiTest::ProcessEvents();
    TRect cell = g->CellRect(1, g->FirstDataRow());
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(g, Point(cell.Left + 6, (cell.Top + cell.Bottom) / 2))), ColorToRGB(clRed));
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(g, Point(cell.Right - 3, (cell.Top + cell.Bottom) / 2))),
              ColorToRGB(clWindow));
}

// A number no image index can hold (an identity or telephone number read
// from a workbook as a number) paints as a value, not as a failure in the
// middle of painting; a whole number in range still picks its image.
TEST(GridCellParams, NumbersBeyondTheImageRangePaint)
{
    // The first Fee is far above any image index and -1e300 far below any. 1.0 is a whole number
    // in range, so its index is 1 with or without a list.
    auto ds = MakeStudents({{1, "张三", true, 440101198801011111.0}, {2, "李四", false, 1.0}, {3, "王五", false, -1e300}});
    TGridHost host(ds.get(), 400, 150);
    TDBGridEh* g = host.Grid;
    TColumnEh* fee = nullptr;
    for (int i = 0; i < g->Columns()->Count(); ++i)
        if (g->Columns()->Items(i)->FieldName() == "Fee") fee = g->Columns()->Items(i);
    ASSERT_NE(fee, nullptr);
    for (bool images : {false, true}) {
        TImageList list(nullptr);
        list.SetSize(8, 8);
        for (TColor c : {clRed, clBlue}) {
            TBitmap b(8, 8);
            b.Canvas()->Brush()->SetColor(c);
            b.Canvas()->FillRect(Rect(0, 0, 8, 8));
            list.Add(&b, nullptr);
        }
        // The pass without a list must give the same indexes; NotInKeyListIndex is read after the
        // list is set.
        fee->SetImageList(images ? &list : nullptr);
        const int none = fee->NotInKeyListIndex();
        ds->First();
        EXPECT_EQ(fee->CellImageIndex(), none) << images;
        ds->Next();
        EXPECT_EQ(fee->CellImageIndex(), 1) << images;
        ds->Next();
        EXPECT_EQ(fee->CellImageIndex(), none) << images;
        // Forces a paint with the current list; grabbing must not throw for the out-of-range
        // values.
        g->Invalidate();
        std::unique_ptr<TBitmap> shot;
        EXPECT_NO_THROW(shot.reset(GuiTest::Grab(g))) << images;
        // The list is local to this pass and destroyed at its end, so the column drops it first.
        fee->SetImageList(nullptr);
    }
}

// A vertical title reads upwards: its caption's ink is taller than wide; a
// 3-D data grid frames every data cell.
TEST(GridCellParams, VerticalTitlesAndDataFrames)
{
    auto ds = FiveStudents();
    TGridHost host(ds.get(), 400, 260);
    TDBGridEh* g = host.Grid;
    // The title is 70 pixels high and the column 40 wide, which leaves room for a caption taller
    // than it is wide.
    g->SetTitleHeight(70);
    TColumnEh* name = g->Columns()->Items(1);
    name->Title()->SetCaption("学员姓名");
    name->Title()->SetOrientation(tohVertical);
    name->SetWidth(40);
    g->SetOptionsEh(g->OptionsEh() + TDBGridEhOptions{dghData3D});
    GuiTest::ProcessEvents();
    GuiTest::SavePng(g, "dbgrid-vertical-title.png");
    TRect t = g->CellRect(2, 0);
    // The face colour is read at the title's top-left corner, and every interior pixel that
    // differs from it counts as ink. Top, bottom, left and right start inverted, so the first ink
    // pixel sets all four.
    TColorRef face = ColorToRGB(GuiTest::PixelAt(g, Point(t.Left + 3, t.Top + 3)));
    int top = t.Bottom, bottom = t.Top, left = t.Right, right = t.Left;
    for (int y = t.Top + 2; y < t.Bottom - 2; ++y)
        for (int x = t.Left + 2; x < t.Right - 2; ++x)
            if (ColorToRGB(GuiTest::PixelAt(g, Point(x, y))) != face) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(top, bottom);
    // Text reading upwards gives an ink box more than twice as tall as it is wide.
    EXPECT_GT(bottom - top, 2 * (right - left));
    // A raised frame: a white top-left edge inside each data cell.
    TRect d = g->CellRect(2, g->FirstDataRow() + 3);
    // The raised frame's light edge lies on the cell's very top row, read 5 pixels in; without
    // dghData3D the same pixel shows the window colour.
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(g, Point(d.Left + 5, d.Top))), ColorToRGB(clBtnHighlight));
    g->SetOptionsEh(g->OptionsEh() - TDBGridEhOptions{dghData3D});
    GuiTest::ProcessEvents();
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(g, Point(d.Left + 5, d.Top))), ColorToRGB(clWindow));
}

}  // namespace
