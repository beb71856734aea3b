/*
 * Draws the library's tool pictures into bitmap strips in code. Each picture is a lambda stored in
 * one of two maps under its image index. Strip paints a whole strip in the background colour, runs
 * each lambda with a TInk placed at that picture's tile, and then puts the background back into
 * the corner pixel of every tile. Button strips have two tiles per index, drawn once normally and
 * once disabled, with Tone turning fills grey and the outline ink switched to grey. Object strips
 * have one tile per index, and an index with no picture stays a plain background tile.
 */
#include "frxResImages.h"

#include "Graphics.h"

#include <functional>
#include <map>

namespace frxResImages {

namespace {

// Tiles are drawn on this colour; a tile's corner pixel names it as the
// transparent one, so every picture leaves the bottom-left pixel alone.
constexpr TColor Back = clFuchsia;

// Draws within one tile: every coordinate the pictures pass is relative to X0,Y0, and Ink is the
// outline colour for all shapes.
struct TInk {
    TCanvas* C;
    int X0, Y0;
    TColor Ink;
    void Line(int x1, int y1, int x2, int y2)
    {
        C->Pen()->SetColor(Ink);
        C->MoveTo(X0 + x1, Y0 + y1);
        C->LineTo(X0 + x2, Y0 + y2);
        // The final SetPixels puts in the end point that LineTo leaves out, so a line covers both
        // ends: Line(2, 8, 13, 8) fills x 2 through 13.
        C->SetPixels(X0 + x2, Y0 + y2, Ink);
    }
    void Box(int l, int t, int r, int b, TColor fill)
    {
        C->Pen()->SetColor(Ink);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(fill);
        C->Rectangle(X0 + l, Y0 + t, X0 + r, Y0 + b);
    }
    void Fill(int l, int t, int r, int b, TColor fill)
    {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(fill);
        // Draws only with the brush, so the area gets no outline, unlike Box.
        C->FillRect(::Rect(X0 + l, Y0 + t, X0 + r, Y0 + b));
    }
    void Poly(std::vector<TPoint> pts, TColor fill)
    {
        // pts is taken by value, so shifting it by the tile origin leaves the caller's list
        // unchanged.
        for (TPoint& p : pts) p = ::Point(X0 + p.X, Y0 + p.Y);
        C->Pen()->SetColor(Ink);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(fill);
        C->Polygon(pts);
    }
    void Ellipse(int l, int t, int r, int b, TColor fill)
    {
        C->Pen()->SetColor(Ink);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(fill);
        C->Ellipse(X0 + l, Y0 + t, X0 + r, Y0 + b);
    }
};

// In the disabled form every colour is grey.
TColor Tone(TColor c, bool disabled)
{
    if (!disabled) return c;
    const uint32_t rgb = ColorToRGB(c);
    // Averages the red, green and blue bytes after ColorToRGB has turned a system colour such as
    // clBtnFace into real RGB.
    const int v = ((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 3;
    // Squeezes the average into a narrow light-grey band. White gives v 255 and g 0x80 + 63 =
    // 0xBF, black gives 0x80, so every disabled fill lies between those two greys.
    const int g = 0x80 + v / 4;
    return TColor(g | (g << 8) | (g << 16));
}

using TPicture = std::function<void(TInk&, bool disabled)>;

void Page(TInk& p, bool d)
{
    // A sheet with a cut top-right corner, shared by Report and ReportPage. Its white fill does
    // not go through Tone, so it stays white in the disabled tile as well.
    p.Poly({::Point(3, 1), ::Point(10, 1), ::Point(13, 4), ::Point(13, 14), ::Point(3, 14)}, clWhite);
}

const std::map<int, TPicture>& ButtonPictures()
{
    // The map is built on the first call and then reused. Std::map iterates by key, so Strip draws
    // in index order.
    static const std::map<int, TPicture> m{
        {Button::DataSet, [](TInk& p, bool d) {
             p.Box(1, 2, 15, 14, clWhite);
             p.Fill(2, 3, 14, 6, Tone(TColor(0xC08040), d));
             // Two rows at y 8 and 11 and a column at x 6 divide the area below the coloured
             // header band.
             for (int y : {8, 11}) p.Line(2, y, 13, y);
             p.Line(6, 6, 6, 13);
         }},
        {Button::Field, [](TInk& p, bool d) {
             p.Box(1, 5, 15, 11, Tone(TColor(0x80FFFF), d));
             p.Line(3, 8, 12, 8);
         }},
        {Button::Position, [](TInk& p, bool d) {
             p.Line(8, 1, 8, 14);
             p.Line(1, 8, 14, 8);
             p.Box(6, 6, 11, 11, Tone(clRed, d));
         }},
        {Button::Size, [](TInk& p, bool d) {
             p.Box(1, 3, 13, 13, clWhite);
             // The diagonal ends at 10,4, where the two short lines form an arrowhead pointing
             // up-right.
             p.Line(4, 10, 10, 4);
             p.Line(7, 4, 10, 4);
             p.Line(10, 4, 10, 7);
         }},
        {Button::Category, [](TInk& p, bool d) {
             // The six points form a tab at top-left: the outline steps from y 4 down to y 5
             // between x 6 and 7.
             p.Poly({::Point(1, 4), ::Point(6, 4), ::Point(7, 5), ::Point(14, 5), ::Point(14, 13), ::Point(1, 13)},
                    Tone(TColor(0x40C0FF), d));
         }},
        {Button::Component, [](TInk& p, bool d) { p.Box(3, 4, 13, 12, Tone(TColor(0xF0D0A0), d)); }},
        {Button::Report, [](TInk& p, bool d) {
             Page(p, d);
             // Three text rows on the shared page shape tell Report apart from the plain
             // ReportPage tile.
             for (int y : {5, 8, 11}) p.Line(5, y, 11, y);
         }},
        {Button::ReportPage, [](TInk& p, bool d) { Page(p, d); }},
        {Button::DialogPage, [](TInk& p, bool d) {
             p.Box(1, 2, 15, 14, Tone(clBtnFace, d));
             p.Fill(2, 3, 14, 6, Tone(clNavy, d));
         }},
        {Button::Band, [](TInk& p, bool d) { p.Box(1, 5, 15, 11, Tone(TColor(0xEEBB00), d)); }},
        {Button::Variable, [](TInk& p, bool d) {
             p.Poly({::Point(8, 2), ::Point(14, 8), ::Point(8, 14), ::Point(2, 8)}, Tone(TColor(0x40B040), d));
         }},
    };
    return m;
}

const std::map<int, TPicture>& ObjectPictures()
{
    static const std::map<int, TPicture> m{
        {Object::Select, [](TInk& p, bool) {
             p.Poly({::Point(7, 3), ::Point(7, 17), ::Point(10, 14), ::Point(13, 19), ::Point(15, 18),
                     ::Point(12, 13), ::Point(16, 13)},
                    clWhite);
         }},
        {Object::Band, [](TInk& p, bool) {
             p.Box(2, 7, 20, 15, TColor(0xEEBB00));
             p.Line(4, 11, 17, 11);
         }},
        {Object::Memo, [](TInk& p, bool) {
             p.Box(2, 4, 20, 18, clWhite);
             for (int y : {7, 10, 13}) p.Line(5, y, 16, y);
         }},
        {Object::Picture, [](TInk& p, bool) {
             p.Box(2, 4, 20, 18, TColor(0xFFE0C0));
             p.Poly({::Point(3, 16), ::Point(9, 9), ::Point(13, 13), ::Point(15, 11), ::Point(18, 16)}, TColor(0x40A040));
             p.Ellipse(14, 5, 18, 9, clYellow);
         }},
        {Object::Subreport, [](TInk& p, bool) {
             p.Box(6, 2, 19, 15, clWhite);
             p.Box(3, 6, 16, 19, clWhite);
             p.Line(5, 10, 13, 10);
         }},
        {Object::Line, [](TInk& p, bool) { p.Line(3, 11, 18, 11); }},
        {Object::DrawCategory, [](TInk& p, bool) {
             p.Box(2, 3, 12, 13, TColor(0xFFC080));
             p.Ellipse(9, 9, 20, 20, TColor(0x80C0FF));
         }},
        {Object::DiagonalLine, [](TInk& p, bool) { p.Line(3, 18, 18, 3); }},
        {Object::Rectangle, [](TInk& p, bool) { p.Box(3, 5, 19, 17, clWhite); }},
        {Object::RoundRect, [](TInk& p, bool) {
             // TInk has no rounded-rectangle helper, so this sets the pen and brush colours itself
             // and adds X0,Y0 to each corner by hand.
             p.C->Pen()->SetColor(p.Ink);
             p.C->Brush()->SetColor(clWhite);
             p.C->RoundRect(p.X0 + 3, p.Y0 + 5, p.X0 + 19, p.Y0 + 17, 6, 6);
         }},
        {Object::Ellipse, [](TInk& p, bool) { p.Ellipse(3, 5, 19, 17, clWhite); }},
        {Object::Triangle, [](TInk& p, bool) {
             p.Poly({::Point(11, 3), ::Point(19, 18), ::Point(3, 18)}, clWhite);
         }},
        {Object::Hand, [](TInk& p, bool) {
             p.Box(6, 9, 17, 19, TColor(0xB0D8F0));
             // Four fingers 3 pixels wide at x 6, 9, 12 and 15 reach down to y 11 and overlap the
             // palm, which starts at y 9. The first finger starts 3 pixels lower (y 6) than the
             // others (y 3).
             for (int x : {6, 9, 12, 15}) p.Box(x, 3 + (x == 6 ? 3 : 0), x + 3, 11, TColor(0xB0D8F0));
         }},
        {Object::Zoom, [](TInk& p, bool) {
             p.Ellipse(3, 3, 14, 14, clWhite);
             p.Line(12, 12, 18, 18);
             p.Line(13, 12, 19, 18);
         }},
        {Object::TextTool, [](TInk& p, bool) {
             p.Line(11, 4, 11, 18);
             p.Line(8, 4, 14, 4);
             p.Line(8, 18, 14, 18);
         }},
        {Object::FormatTool, [](TInk& p, bool) {
             p.Box(4, 3, 18, 9, TColor(0x40C0FF));
             p.Line(11, 9, 11, 13);
             p.Box(9, 13, 14, 19, TColor(0x606060));
         }},
        {Object::OtherCategory, [](TInk& p, bool) {
             for (int x : {4, 10, 16}) p.Box(x, 10, x + 3, 13, clBlack);
         }},
        {Object::Barcode, [](TInk& p, bool) {
             // Uneven gaps between the bars, for example 8 and 9 adjacent and 12 standing alone,
             // give thick and thin stripes.
             for (int x : {3, 5, 8, 9, 12, 15, 16, 18}) p.Line(x, 4, x, 17);
         }},
        {Object::Diamond, [](TInk& p, bool) {
             p.Poly({::Point(11, 3), ::Point(19, 11), ::Point(11, 19), ::Point(3, 11)}, clWhite);
         }},
        {Object::SysMemo, [](TInk& p, bool) {
             p.Box(2, 4, 20, 18, TColor(0xE0FFE0));
             p.Line(6, 7, 14, 7);
             p.Line(6, 7, 10, 11);
             p.Line(10, 11, 6, 15);
             p.Line(6, 15, 14, 15);
         }},
    };
    return m;
}

std::unique_ptr<TBitmap> Strip(int size, int count, bool pairs, const std::map<int, TPicture>& pictures)
{
    // With pairs every index gets two tiles. The button strip is 81 × 2 = 162 tiles of 16 pixels,
    // 2592 wide; the object strip is 33 tiles of 22 pixels, 726 wide.
    const int tiles = pairs ? count * 2 : count;
    auto bmp = std::make_unique<TBitmap>(size * tiles, size);
    TCanvas* c = bmp->Canvas();
    c->Brush()->SetColor(Back);
    // Unpainted tiles and every area a picture leaves empty keep this colour, which the tile
    // corner later names as transparent.
    c->FillRect(::Rect(0, 0, size * tiles, size));
    for (const auto& [index, draw] : pictures) {
        for (int k = 0; k < (pairs ? 2 : 1); ++k) {
            const bool disabled = k == 1;
            // The tile's left edge comes from the tile number. For pairs, index × 2 + k: Band 79
            // draws at tiles 158 (normal) and 159 (disabled), that is x 2528 and 2544. Disabled
            // tiles use a fixed grey ink for outlines.
            TInk pen{c, (pairs ? index * 2 + k : index) * size, 0, disabled ? TColor(0x808080) : clBlack};
            // Pen width and style are reset before every picture, so settings left by one lambda
            // do not carry over to the next.
            c->Pen()->SetWidth(1);
            c->Pen()->SetStyle(psSolid);
            draw(pen, disabled);
        }
    }
    // The corner pixel of each tile keeps the background: it names the transparent colour.
    for (int t = 0; t < tiles; ++t) c->SetPixels(t * size, size - 1, Back);
    return bmp;
}

}  // namespace

// Button::Count sets the strip length, so an index with no entry in ButtonPictures still takes up
// a blank pair of tiles.
std::unique_ptr<TBitmap> ButtonsBitmap() { return Strip(16, Button::Count, true, ButtonPictures()); }

// Indexes missing from ObjectPictures, such as 16 to 20, stay blank tiles, so the following
// indexes keep their places.
std::unique_ptr<TBitmap> ObjectsBitmap() { return Strip(22, Object::Count, false, ObjectPictures()); }

}  // namespace frxResImages
