// The drawing routines of the report library's utilities.
#include "frxUtils.h"
#include "frxGraphicData.h"

#include "Graphics.h"
#include "ImgList.h"
#include "Metafile.h"

namespace frxUtils {

void SliceBitmapToImageList(TBitmap* bitmap, int width, int height, TCustomImageList* disabled,
                            TCustomImageList* list)
{
    // Nothing is added for a missing bitmap or list, or for a tile size below one. Rows go on
    // while y lies inside the bitmap, so a partial last row still gives tiles; within a row only
    // whole tiles are taken.
    if (!bitmap || !list || width <= 0 || height <= 0) return;
    bool second = false;
    for (int y = 0; y < bitmap->Height(); y += height)
        for (int x = 0; x + width <= bitmap->Width(); x += width) {
            TBitmap tile(width, height);
            tile.Canvas()->CopyRect(Rect(0, 0, width, height), bitmap->Canvas(), Rect(x, y, x + width, y + height));
            if (disabled && second) {
                for (int ty = 0; ty < height; ++ty)
                    for (int tx = 0; tx < width; ++tx)
                        if ((ColorToRGB(tile.Canvas()->Pixels(tx, ty)) & 0xFFFFFF) == 0xFFFFFF)
                            tile.Canvas()->SetPixels(tx, ty, TColor(0xE0E0E0));
                disabled->AddMasked(&tile, tile.TransparentColor());
            } else {
                list->AddMasked(&tile, tile.TransparentColor());
            }
            // The flip carries across rows. With disabled, four tiles go list, disabled, list,
            // disabled; without it every tile goes to list.
            if (disabled) second = !second;
        }
}

void DrawBitmapTransparent(TCanvas* canvas, int x, int y, TBitmap* bitmap)
{
    if (!canvas || !bitmap || bitmap->Empty()) return;
    // A one-image list of the bitmap's size makes the mask from the transparent colour, so Draw
    // leaves those canvas pixels untouched.
    TImageList list(nullptr);
    list.SetWidth(bitmap->Width());
    list.SetHeight(bitmap->Height());
    list.AddMasked(bitmap, bitmap->TransparentColor());
    list.Draw(canvas, x, y, 0);
}

void StretchDrawBitmap(TCanvas* canvas, const TRect& r, TBitmap* bitmap)
{
    if (!canvas || !bitmap || bitmap->Empty()) return;
    canvas->StretchDraw(r, bitmap);
}

void DrawGraphic(TCanvas* canvas, const TRect& r, TGraphic* graphic)
{
    if (!canvas || !graphic || graphic->Empty()) return;
    if (graphic->InheritsFrom(TMetafile::StaticClass())) {
        canvas->StretchDraw(r, graphic);
        return;
    }
    TBitmap bmp(graphic->Width(), graphic->Height());
    bmp.SetPixelFormat(pf32bit);
    // The white fill shows wherever the graphic draws nothing, so its transparent parts come out
    // white after the stretch.
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, graphic->Width(), graphic->Height()));
    bmp.Canvas()->Draw(0, 0, graphic);
    StretchDrawBitmap(canvas, r, &bmp);
}

void CopyFont(const TfrxFont* from, TFont* to)
{
    to->SetPixelsPerInch(from->PixelsPerInch());
    to->SetName(from->Name());
    to->SetHeight(from->Height());
    to->SetColor(from->Color());
    to->SetStyle(TFontStyles::FromInt(uint64_t(from->Style())));
    to->SetCharset(TFontCharset(from->Charset()));
}

}  // namespace frxUtils
