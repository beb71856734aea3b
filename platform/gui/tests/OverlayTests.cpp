// The screen overlay over a form: inverted shapes toggle, pictures give back
// what lay under them, and hiding around repainting keeps everything.
#include "Overlay.h"
#include "GuiTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the shared screen overlay drawn above a yellow form. Inverted lines, rectangles, frames
// and focus rectangles flip the pixels they cover, so drawing the same shape a second time removes
// it. Pictures with a transparent colour lie on top and give back the screen beneath when they are
// moved or hidden. Each test opens the form at a fixed place, records its client origin in screen
// coordinates and reads overlay pixels through At using offsets from that origin. HideAll and
// ShowAll bracket a repaint, and shapes shown again are inverted against whatever the window shows
// by then.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::Init();
        FForm = std::make_unique<TForm>(nullptr);
        FForm->SetBounds(120, 80, 200, 120);
        FForm->SetColor(clYellow);
        FForm->Show();
        // Lets the form actually appear before its client origin is read and before any pixel is
        // sampled.
        GuiTest::ProcessEvents();
        Org = FForm->ClientToScreen(Point(0, 0));
    }
    void TearDown() override
    {
        // ScreenOverlay() returns one overlay that outlives each test, so shapes left by a test
        // would otherwise show up in the next one's pixels and counts.
        ScreenOverlay()->Clear();
        FForm.reset();
    }
    // Turns an offset inside the form's client area into a screen point, for example (50, 30)
    // becomes Org + (50, 30), and asks the overlay what is shown there.
    TColor At(int x, int y) { return ScreenOverlay()->PixelAt(Point(Org.X + x, Org.Y + y)); }
    std::unique_ptr<TForm> FForm;
    TPoint Org;
};

// Complements all 24 colour bits, so applying it twice gives back the colour; yellow 0x00FFFF in
// 0x00BBGGRR order becomes 0xFF0000.
TColor Inverse(TColor c) { return TColor(~ColorToRGB(c) & 0xFFFFFF); }

TEST_F(OverlayTest, InvertedLinesToggleAndOverlapsCancel)
{
    TScreenOverlay* o = ScreenOverlay();
    ASSERT_EQ(At(50, 30), clYellow);
    TPoint a{Org.X + 50, Org.Y + 10}, b{Org.X + 50, Org.Y + 60};
    // Column 50 from row 10 up to, but not including, row 60 is flipped.
    o->InvertLine(a, b);   // a column sizing line
    EXPECT_EQ(At(50, 30), Inverse(clYellow));
    EXPECT_EQ(At(51, 30), clYellow);
    EXPECT_EQ(At(50, 60), clYellow) << "the end point is not drawn";
    EXPECT_EQ(FForm->Color(), clYellow) << "the window's own painting is untouched";
    // Moving the line: erase at the old place, draw at the new.
    o->InvertLine(a, b);
    o->InvertLine(Point(a.X + 20, a.Y), Point(b.X + 20, b.Y));
    EXPECT_EQ(At(50, 30), clYellow);
    EXPECT_EQ(At(70, 30), Inverse(clYellow));
    EXPECT_EQ(o->ShapeCount(), 1);
    // A rectangle over the line: where both lie the pixels flip twice.
    o->InvertRect(Rect(Org.X + 60, Org.Y + 20, Org.X + 80, Org.Y + 40));
    EXPECT_EQ(At(70, 30), clYellow);
    EXPECT_EQ(At(65, 30), Inverse(clYellow));
    // Repeating each shape removes it; with none left the overlay's bounds are empty.
    o->InvertRect(Rect(Org.X + 60, Org.Y + 20, Org.X + 80, Org.Y + 40));
    o->InvertLine(Point(a.X + 20, a.Y), Point(b.X + 20, b.Y));
    EXPECT_EQ(o->ShapeCount(), 0);
    EXPECT_TRUE(IsRectEmpty(o->Bounds()));
}

TEST_F(OverlayTest, RubberBandAndFocusFrame)
{
    TScreenOverlay* o = ScreenOverlay();
    TRect band{Org.X + 10, Org.Y + 10, Org.X + 60, Org.Y + 40};
    // A frame 2 pixels thick: columns 10 and 11 are flipped, column 12 and the inside are not.
    o->InvertFrame(band, 2);
    EXPECT_EQ(At(10, 20), Inverse(clYellow));
    EXPECT_EQ(At(11, 20), Inverse(clYellow));
    EXPECT_EQ(At(12, 20), clYellow);
    EXPECT_EQ(At(30, 25), clYellow);
    o->InvertFrame(band, 2);
    o->DrawFocusRect(band);
    int inverted = 0;
    // The top edge runs over 50 pixels, x from 10 to 59; a dotted focus rectangle flips every
    // other one, giving 25.
    for (int x = 10; x < 60; ++x) inverted += At(x, 10) == Inverse(clYellow);
    EXPECT_EQ(inverted, 25);   // every other pixel
    // A second DrawFocusRect over the same rectangle removes the first.
    o->DrawFocusRect(band);
    EXPECT_EQ(At(10, 10), clYellow);
}

TEST_F(OverlayTest, PicturesGiveBackWhatLayUnderAndHideAroundRepainting)
{
    TScreenOverlay* o = ScreenOverlay();
    TBitmap arrow(9, 5);
    arrow.Canvas()->Brush()->SetColor(clWhite);
    arrow.Canvas()->FillRect(Rect(0, 0, 9, 5));
    arrow.Canvas()->Brush()->SetColor(clRed);
    arrow.Canvas()->FillRect(Rect(2, 0, 7, 5));
    // Columns 2 to 6 are red and the rest white; white is the transparent colour, so at x offset
    // 30 only the columns from 32 to 36 show red.
    int id = o->ShowPicture(&arrow, Point(Org.X + 30, Org.Y + 30), clWhite);   // an insertion arrow
    EXPECT_EQ(At(33, 32), clRed);
    EXPECT_EQ(At(30, 32), clYellow) << "transparent pixels show what lies under";
    // The line crosses the picture on row 32; the picture covers it at 33, but at 25 the inverted
    // pixel shows.
    o->InvertLine(Point(Org.X + 20, Org.Y + 32), Point(Org.X + 50, Org.Y + 32));
    EXPECT_EQ(At(33, 32), clRed) << "pictures lie over inverted shapes";
    EXPECT_EQ(At(25, 32), Inverse(clYellow));

    // What the window under shows changes while everything is hidden.
    o->HideAll();
    EXPECT_TRUE(o->Hidden());
    EXPECT_EQ(At(33, 32), clYellow);
    FForm->SetColor(clAqua);
    FForm->Repaint();
    GuiTest::ProcessEvents();
    // Shapes are drawn again over the aqua window, so the line now reads as aqua inverted, not
    // yellow inverted.
    o->ShowAll();
    EXPECT_EQ(At(33, 32), clRed);
    EXPECT_EQ(At(25, 32), Inverse(clAqua)) << "inverted against what shows now";

    // Moving the picture uncovers the line at its old place and shows red at (103, 52).
    o->MovePicture(id, Point(Org.X + 100, Org.Y + 50));
    EXPECT_EQ(At(33, 32), Inverse(clAqua));
    EXPECT_EQ(At(103, 52), clRed);
    o->HidePicture(id);
    EXPECT_EQ(At(103, 52), clAqua);
    EXPECT_EQ(o->PictureCount(), 0);
    // Grab returns a new bitmap that the unique_ptr owns; it is saved as a PNG to look at after
    // the run.
    std::unique_ptr<TBitmap> shot(o->Grab(Rect(Org.X, Org.Y, Org.X + 100, Org.Y + 60)));
    GuiTest::SavePng(shot.get(), ::testing::TempDir() + "overlay.png");
}

} // namespace
