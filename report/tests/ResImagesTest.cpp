// The report library's tool pictures: the button and object image lists,
// their disabled forms, and loading further tiles into them.
#include "GuiTesting.h"
#include "Graphics.h"
#include "ImgList.h"
#include "frxRes.h"
#include "frxResImages.h"

#include <gtest/gtest.h>

namespace {

// Every image of a list side by side on white, the way a tool bar shows them.
std::unique_ptr<TBitmap> Sheet(TCustomImageList* list)
{
    const int w = list->Width(), h = list->Height();
    auto bmp = std::make_unique<TBitmap>(w * list->Count(), h);
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(::Rect(0, 0, w * list->Count(), h));
    for (int i = 0; i < list->Count(); ++i) list->Draw(bmp->Canvas(), i * w, 0, i);
    return bmp;
}

int Inked(TCanvas* c, int left, int size)
{
    int n = 0;
    for (int y = 0; y < size; ++y)
        for (int x = left; x < left + size; ++x)
            if (ColorToRGB(c->Pixels(x, y)) != 0xFFFFFF) ++n;
    return n;
}

}  // namespace

TEST(ResImages, ListsHoldTheLibrarysPicturesAtTheirIndexes)
{
    GuiTest::Init();
    TfrxResources& r = frxRes::Resources();
    TCustomImageList* buttons = r.ButtonImageList();
    TCustomImageList* disabled = r.DisabledButtonImageList();
    TCustomImageList* objects = r.ObjectImageList();
    EXPECT_EQ(buttons->Width(), 16);
    EXPECT_EQ(objects->Width(), 22);
    EXPECT_EQ(buttons->Count(), frxResImages::Button::Count);
    EXPECT_EQ(disabled->Count(), frxResImages::Button::Count);
    EXPECT_EQ(objects->Count(), frxResImages::Object::Count);

    auto b = Sheet(buttons), d = Sheet(disabled), o = Sheet(objects);
    GuiTest::SavePng(b.get(), "report-button-images.png");
    GuiTest::SavePng(d.get(), "report-button-images-disabled.png");
    GuiTest::SavePng(o.get(), "report-object-images.png");
    // The named pictures show; the background is transparent.
    for (int i : {53, 54, 66, 75, 76, 77, 78, 79, 80}) {
        EXPECT_GT(Inked(b->Canvas(), i * 16, 16), 10) << i;
        EXPECT_EQ(ColorToRGB(b->Canvas()->Pixels(i * 16, 15)), 0xFFFFFFu) << i;
    }
    for (int i : {0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 23, 31, 32}) EXPECT_GT(Inked(o->Canvas(), i * 22, 22), 10) << i;
    // The disabled forms are grey: no colour left in them.
    for (int y = 0; y < 16; ++y)
        for (int x = 53 * 16; x < 54 * 16; ++x) {
            const uint32_t c = ColorToRGB(d->Canvas()->Pixels(x, y));
            EXPECT_TRUE((c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF)) << x << "," << y;
        }
}

TEST(ResImages, LoadingTilesAppendsOrReplaces)
{
    GuiTest::Init();
    TfrxResources& r = frxRes::Resources();
    const int before = r.ObjectImageList()->Count();
    TBitmap two(44, 22);
    two.Canvas()->Brush()->SetColor(clRed);
    two.Canvas()->FillRect(::Rect(0, 0, 44, 22));
    r.LoadObjectImages(&two, false);
    EXPECT_EQ(r.ObjectImageList()->Count(), before + 2);
    r.LoadObjectImages(&two, true);
    EXPECT_EQ(r.ObjectImageList()->Count(), 2);
    // Button tiles come in pairs: one image and its disabled form per pair.
    TBitmap pair(32, 16);
    pair.Canvas()->Brush()->SetColor(clWhite);
    pair.Canvas()->FillRect(::Rect(0, 0, 32, 16));
    r.LoadButtonImages(&pair, true);
    EXPECT_EQ(r.ButtonImageList()->Count(), 1);
    EXPECT_EQ(r.DisabledButtonImageList()->Count(), 1);
    // Back to the library's own pictures for the tests after this one.
    r.LoadObjectImages(frxResImages::ObjectsBitmap().get(), true);
    r.LoadButtonImages(frxResImages::ButtonsBitmap().get(), true);
    EXPECT_EQ(r.ObjectImageList()->Count(), before);
}
