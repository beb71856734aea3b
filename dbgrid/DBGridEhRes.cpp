// The grids' shared images, font and cursors, drawn here once: the shapes
// are the program's own (arrow, text cursor, star, dots, triangles).
#include "DBGridEhRes.h"

#include "DBGridEh.h"
#include "Forms.h"

#include <memory>

namespace {

// Every indicator image is a square of this many pixels, and the image list built below takes the
// same size.
constexpr int IndicatorSize = 10;
constexpr int MarkerWidth = 10, MarkerHeight = 10;
// Custom cursor numbers in the screen's cursor table.
constexpr TCursor ColumnSelectCursorId = 0x4501, RowSelectCursorId = 0x4502, RowSelectCursorRtlId = 0x4503;

// Fills a w by h image with the background colour, then leaves the pen and brush black so callers
// draw black unless they set another colour.
std::unique_ptr<TBitmap> NewImage(int w, int h, TColor background)
{
    auto b = std::make_unique<TBitmap>(w, h);
    b->Canvas()->Brush()->SetColor(background);
    b->Canvas()->FillRect(TRect{0, 0, w, h});
    b->Canvas()->Pen()->SetColor(clBlack);
    b->Canvas()->Brush()->SetColor(clBlack);
    return b;
}

void Arrow(TCanvas* c, TColor colour)
{
    c->Pen()->SetColor(colour);
    c->Brush()->SetColor(colour);
    // A solid triangle pointing right, with its tip at (7, 5) near the middle of a 10 by 10 image.
    c->Polygon({Point(3, 1), Point(7, 5), Point(3, 9)});
}

// The named images of the indicator, in the order of the list.
std::unique_ptr<TBitmap> IndicatorBitmap(int index)
{
    // White is the mask colour for the other images, so this white arrow would disappear on a
    // white background; teal is the background and mask here instead.
    if (index == 5) {   // light on a background drawn transparent
        auto b = NewImage(IndicatorSize, IndicatorSize, clTeal);
        Arrow(b->Canvas(), clWhite);
        return b;
    }
    auto b = NewImage(IndicatorSize, IndicatorSize, clWhite);
    TCanvas* c = b->Canvas();
    switch (index) {
    case 0: Arrow(c, clBlack); break;
    case 1:   // a text cursor
        c->MoveTo(5, 1);
        c->LineTo(5, 9);
        c->MoveTo(3, 1);
        c->LineTo(8, 1);
        c->MoveTo(3, 8);
        c->LineTo(8, 8);
        break;
    case 2:   // a star
        c->MoveTo(1, 5);
        c->LineTo(9, 5);
        c->MoveTo(5, 1);
        c->LineTo(5, 9);
        c->MoveTo(2, 2);
        c->LineTo(8, 8);
        c->MoveTo(7, 2);
        c->LineTo(1, 8);
        break;
    case 3: c->Ellipse(3, 3, 7, 7); break;
    case 4:
        Arrow(c, clBlack);
        c->Ellipse(7, 7, 10, 10);
        break;
    // Any other index gives a plain white image, which the white mask makes fully transparent.
    default: break;
    }
    return b;
}

std::unique_ptr<TBitmap> SortMarkerBitmap(bool down)
{
    auto b = NewImage(MarkerWidth, MarkerHeight, clFuchsia);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clGray);
    c->Brush()->SetColor(clGray);
    // Down puts the flat side at y 3 and the apex at (5, 7); up mirrors this with the apex at (5,
    // 3).
    if (down) c->Polygon({Point(1, 3), Point(9, 3), Point(5, 7)});
    else c->Polygon({Point(1, 7), Point(9, 7), Point(5, 3)});
    return b;
}

// The cursors: a thick arrow pointing down, right or left, white edged.
std::unique_ptr<TBitmap> CursorBitmap(int direction)
{
    auto b = std::make_unique<TBitmap>(16, 16);
    // 32-bit pixels, with fuchsia marked as transparent, so only the arrow shows in the cursor.
    b->SetPixelFormat(pf32bit);
    b->Canvas()->Brush()->SetColor(clFuchsia);
    b->Canvas()->FillRect(TRect{0, 0, 16, 16});
    b->SetTransparentColor(clFuchsia);
    TCanvas* c = b->Canvas();
    // A white pen outlines the black fill, which gives the arrow its white edge.
    c->Pen()->SetColor(clWhite);
    c->Brush()->SetColor(clBlack);
    switch (direction) {
    case 0: c->Polygon({Point(5, 0), Point(10, 0), Point(10, 8), Point(14, 8), Point(7, 15), Point(1, 8), Point(5, 8)}); break;
    case 1: c->Polygon({Point(0, 5), Point(8, 5), Point(8, 1), Point(15, 7), Point(8, 14), Point(8, 10), Point(0, 10)}); break;
    default: c->Polygon({Point(15, 5), Point(7, 5), Point(7, 1), Point(0, 7), Point(7, 14), Point(7, 10), Point(15, 10)}); break;
    }
    return b;
}

struct TSharedResources {
    std::unique_ptr<TCustomImageList> Indicators, SortMarkers;
    std::unique_ptr<TFont> SortIndexFont;
    bool CursorsLoaded = false;

    TSharedResources()
    {
        SortIndexFont = std::make_unique<TFont>();
        // A negative height sets the character height in pixels, so -(10 - 1) gives 9-pixel digits
        // that fit the 10-pixel sort marker.
        SortIndexFont->SetHeight(-(MarkerHeight - 1));
        SortIndexFont->SetName("Arial");
        Indicators = std::make_unique<TCustomImageList>(IndicatorSize, IndicatorSize);
        // Images 0 to 4 use white as the mask colour, and image 5 uses teal, matching the
        // background each was drawn on.
        for (int i = 0; i < 5; ++i) Indicators->AddMasked(IndicatorBitmap(i).get(), clWhite);
        Indicators->AddMasked(IndicatorBitmap(5).get(), clTeal);
        RebuildSearch();
        SortMarkers = std::make_unique<TCustomImageList>(MarkerWidth, MarkerHeight);
        SortMarkers->AddMasked(SortMarkerBitmap(true).get(), clFuchsia);
        SortMarkers->AddMasked(SortMarkerBitmap(false).get(), clFuchsia);
    }

    // Image 6: the light arrow in the search colour (teal itself would vanish
    // as the transparent colour, so a teal a shade darker stands in).
    void RebuildSearch()
    {
        TColor colour = DBGridEh::IncSearchColor == clTeal ? TColor(RGB(0, 127, 127)) : DBGridEh::IncSearchColor;
        auto b = NewImage(IndicatorSize, IndicatorSize, clTeal);
        Arrow(b->Canvas(), colour);
        // On a rebuild, the previous search image is removed before the new one is appended, so
        // the search arrow stays at the end of the list rather than piling up.
        if (Indicators->Count() >= DBGridEh::IndicatorImageCount) Indicators->Delete(DBGridEh::IndicatorImageCount - 1);
        Indicators->AddMasked(b.get(), clTeal);
    }

    void LoadCursors()
    {
        // The flag is set only after all three cursors are registered; if creation throws partway,
        // the next call retries and skips ids the screen already holds.
        if (CursorsLoaded || !Screen) return;
        const std::pair<TCursor, int> cursors[] = {
            {ColumnSelectCursorId, 0}, {RowSelectCursorId, 1}, {RowSelectCursorRtlId, 2}};
        for (const auto& [id, direction] : cursors) {
            if (Screen->Cursors(id)) continue;
            auto image = CursorBitmap(direction);
            // Each hot spot is the arrow's tip in its polygon: (7, 15) for down, (15, 7) for
            // right, and (0, 7) for left.
            TPoint hot = direction == 0 ? Point(7, 15) : direction == 1 ? Point(15, 7) : Point(0, 7);
            HCURSOR h = CreateCursorFromBitmap(image.get(), hot);
            if (!h) throw EOutOfResources("无法加载光标资源");
            Screen->SetCursors(id, h);
        }
        CursorsLoaded = true;
    }
};

TSharedResources& Shared()
{
    // The function-local static is built on the first call to any accessor and kept until the
    // program exits.
    static TSharedResources r;
    return r;
}

} // namespace

namespace DBGridEh {

// These return pointers owned by the shared set, so callers must not delete them.
TCustomImageList* IndicatorImages() { return Shared().Indicators.get(); }
TCustomImageList* SortMarkerImages() { return Shared().SortMarkers.get(); }
TFont* SortIndexFont() { return Shared().SortIndexFont.get(); }
void RebuildSearchIndicator() { Shared().RebuildSearch(); }

// Each cursor getter makes sure all three cursors are registered before returning its id, so the
// id is valid to assign to a control.
TCursor ColumnSelectCursor()
{
    Shared().LoadCursors();
    return ColumnSelectCursorId;
}

TCursor RowSelectCursor()
{
    Shared().LoadCursors();
    return RowSelectCursorId;
}

TCursor RowSelectCursorRtl()
{
    Shared().LoadCursors();
    return RowSelectCursorRtlId;
}

} // namespace DBGridEh
