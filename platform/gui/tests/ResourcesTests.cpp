// Image lists, the clipboard, JPEG images and the common dialogs.
#include "Clipbrd.h"
#include "Dialogs.h"
#include "GuiTesting.h"
#include "ImgList.h"
#include "Jpeg.h"
#include "Streams.h"

#include <QIcon>
#include <QStringList>

#include <set>

#include <gtest/gtest.h>

namespace {

// Tests image lists, the clipboard, JPEG images and the common dialogs, each against its visible
// result. Strip builds a 9 by 4 bitmap holding two 4 by 4 glyphs on a fuchsia background. The
// masked-add, embossed-draw and change-notification tests slice it into an image list and check
// single pixels after drawing. The clipboard tests put text, a registered format or a bitmap on
// the clipboard and read them back. The JPEG tests round-trip a picture through a stream, then
// damage the stream in several ways and expect EInvalidGraphic with the old image kept. File and
// print dialogs get their answers queued on a recording host, with no window shown.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { GuiTest::Init(); }
};

// A strip of two 4×4 glyphs on fuchsia: a blue square and a black one.
std::unique_ptr<TBitmap> Strip()
{
    // With 4-pixel images, columns 0 to 7 make two images and column 8 is dropped.
    auto b = std::make_unique<TBitmap>(9, 4);   // the odd ninth column is no whole image
    b->Canvas()->Brush()->SetColor(clFuchsia);
    b->Canvas()->FillRect(Rect(0, 0, 9, 4));
    b->Canvas()->Brush()->SetColor(clBlue);
    // The blue glyph fills columns 1 and 2, rows 1 and 2, of the first image; the black one fills
    // the same spots in the second.
    b->Canvas()->FillRect(Rect(1, 1, 3, 3));
    b->Canvas()->Brush()->SetColor(clBlack);
    b->Canvas()->FillRect(Rect(5, 1, 7, 3));
    return b;
}

TEST_F(ResourcesTest, MaskedAddSlicesTheStripAndDrawsOnlyTheGlyph)
{
    TImageList il(4, 4);
    auto strip = Strip();
    // AddMasked returns the index of the first image it added and slices the whole strip, adding
    // two images.
    EXPECT_EQ(il.AddMasked(strip.get(), clFuchsia), 0);
    EXPECT_EQ(il.Count(), 2);
    TBitmap dst(8, 4);
    dst.Canvas()->Brush()->SetColor(clGreen);
    dst.Canvas()->FillRect(Rect(0, 0, 8, 4));
    il.Draw(dst.Canvas(), 0, 0, 0);
    // The second image drawn at x 4 puts its black glyph at columns 5 and 6; (7, 3) is fuchsia in
    // the image and stays green.
    il.Draw(dst.Canvas(), 4, 0, 1);
    EXPECT_EQ(dst.Canvas()->Pixels(0, 0), clGreen);   // masked out
    EXPECT_EQ(dst.Canvas()->Pixels(1, 1), clBlue);
    EXPECT_EQ(dst.Canvas()->Pixels(5, 1), clBlack);
    EXPECT_EQ(dst.Canvas()->Pixels(7, 3), clGreen);
    // A bad index draws nothing and raises nothing; editing one raises.
    il.Draw(dst.Canvas(), 0, 0, 5);
    EXPECT_THROW(il.Delete(5), EInvalidOperation);
}

// Pictures by their freedesktop names, at the list's size: the desktop's
// icon theme, else the copies that come with the program; an unknown name
// adds nothing.
TEST_F(ResourcesTest, ThemeIconsComeFromTheDesktopOrTheCopiesCompiledIn)
{
    // Seen through: the corners of the picture are clear, its middle is not,
    // and it is more than one colour.
    auto looksLikeAPicture = [](TImageList& il, int i) {
        // The image is drawn once over white and once over black; a pixel that comes out the same
        // on both is opaque, one that differs is at least partly see-through.
        TBitmap a(il.Width(), il.Height()), b(il.Width(), il.Height());
        a.Canvas()->Brush()->SetColor(clWhite);
        a.Canvas()->FillRect(Rect(0, 0, il.Width(), il.Height()));
        b.Canvas()->Brush()->SetColor(clBlack);
        b.Canvas()->FillRect(Rect(0, 0, il.Width(), il.Height()));
        il.Draw(a.Canvas(), 0, 0, i);
        il.Draw(b.Canvas(), 0, 0, i);
        int opaque = 0;
        std::set<TColor> colours;
        for (int y = 0; y < il.Height(); ++y)
            for (int x = 0; x < il.Width(); ++x) {
                const TColor pa = a.Canvas()->Pixels(x, y), pb = b.Canvas()->Pixels(x, y);
                if (pa == pb) {
                    ++opaque;
                    colours.insert(pa);
                }
            }
        // Over one eighth of the pixels must be opaque (32 of 256 at 16 by 16), there must be more
        // than three opaque colours, and the top-left corner must show each background unchanged.
        return opaque > il.Width() * il.Height() / 8 && colours.size() > 3 &&
               a.Canvas()->Pixels(0, 0) == clWhite && b.Canvas()->Pixels(0, 0) == clBlack;
    };
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        TImageList il(size, size);
        // A known name gives index 0; an unknown or empty name returns -1 and adds nothing, so the
        // count stays 1.
        EXPECT_EQ(il.AddThemeIcon("document-open"), 0);
        EXPECT_EQ(il.AddThemeIcon("no-such-picture-anywhere"), -1);
        EXPECT_EQ(il.AddThemeIcon(""), -1);
        ASSERT_EQ(il.Count(), 1);
        EXPECT_TRUE(looksLikeAPicture(il, 0));
    }
    // A desktop without the theme: the copies compiled in.
    const QStringList paths = QIcon::themeSearchPaths();
    // An empty search path leaves no desktop theme to find, so the picture must come from the
    // copies built into the program.
    QIcon::setThemeSearchPaths({});
    TImageList il(16, 16);
    const int print = il.AddThemeIcon("document-print");
    // The paths are restored before any assertion, so a failed ASSERT cannot leave later tests
    // without the theme.
    QIcon::setThemeSearchPaths(paths);
    ASSERT_EQ(print, 0);
    EXPECT_TRUE(looksLikeAPicture(il, 0));
    // Only when a folder for pictures is set is the icon saved over the button face colour for
    // inspection.
    if (!GuiTest::KeepPicturesDir().empty()) {
        TBitmap shown(16, 16);
        shown.Canvas()->Brush()->SetColor(clBtnFace);
        shown.Canvas()->FillRect(Rect(0, 0, 16, 16));
        il.Draw(shown.Canvas(), 0, 0, 0);
        GuiTest::SavePng(&shown, "theme-icon-compiled-in.png");
    }
}

TEST_F(ResourcesTest, DisabledDrawIsEmbossedInHighlightAndShadow)
{
    TImageList il(4, 4);
    auto strip = Strip();
    // clDefault takes the mask colour from the strip's bottom-left pixel, which is fuchsia.
    il.AddMasked(strip.get(), clDefault);   // the bottom-left pixel: fuchsia
    TBitmap dst(4, 4);
    dst.Canvas()->Brush()->SetColor(clGreen);
    dst.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // The false argument draws the second image disabled.
    il.Draw(dst.Canvas(), 0, 0, 1, false);
    // The glyph pixel (1, 1) comes out in the shadow colour, (3, 3) in the highlight colour, and
    // (0, 0), outside both, stays green.
    EXPECT_EQ(TColorRef(dst.Canvas()->Pixels(1, 1)), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(TColorRef(dst.Canvas()->Pixels(3, 3)), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(dst.Canvas()->Pixels(0, 0), clGreen);
}

TEST_F(ResourcesTest, ChangeLinksHearOfChangesOnceAfterAnUpdate)
{
    TImageList il(4, 4);
    int heard = 0;
    {
        TChangeLink link;
        link.OnChange = [&](TObject* s) {
            EXPECT_EQ(s, &il);
            ++heard;
        };
        il.RegisterChanges(&link);
        auto strip = Strip();
        // The add and the delete between BeginUpdate and EndUpdate produce a single notification.
        il.BeginUpdate();
        il.AddMasked(strip.get(), clFuchsia);
        il.Delete(0);
        il.EndUpdate();
        EXPECT_EQ(heard, 1);
        // A change of size clears the images and notifies once more.
        il.SetSize(8, 8);   // empties the list
        EXPECT_EQ(il.Count(), 0);
        EXPECT_EQ(heard, 2);
    }
    // The link was destroyed at the end of the block, so it must no longer be registered and Clear
    // calls nothing.
    il.Clear();   // the link is gone: nothing calls it
    EXPECT_EQ(heard, 2);
}

TEST_F(ResourcesTest, ClipboardKeepsTextAndTheProgramsOwnFormats)
{
    TClipboard* cb = Clipboard();
    cb->SetAsText("学员 A-01");
    EXPECT_TRUE(cb->HasFormat(CF_TEXT));
    EXPECT_EQ(cb->AsText(), "学员 A-01");
    TClipboardFormat mine = RegisterClipboardFormat("Report objects");
    // Registering the same name again gives the same number, and registered numbers start at
    // 0xC000, above the built-in formats.
    EXPECT_EQ(RegisterClipboardFormat("Report objects"), mine);
    EXPECT_GE(mine, 0xC000u);
    // Several formats at once belong to one content.
    cb->Open();
    cb->Clear();
    cb->SetAsText("#FR3 clipboard#");
    // The length form of the string constructor keeps the embedded zero byte, so all 3 bytes are
    // stored.
    cb->SetBuffer(mine, std::string("\x01\x00\x02", 3));
    cb->Close();
    EXPECT_TRUE(cb->HasFormat(mine));
    EXPECT_EQ(cb->GetBuffer(mine), std::string("\x01\x00\x02", 3));
    EXPECT_EQ(cb->AsText(), "#FR3 clipboard#");
    // Setting text outside Open replaces the whole content, so the program's own format is gone.
    cb->SetAsText("plain");
    EXPECT_FALSE(cb->HasFormat(mine));
    TBitmap b;
    // With only text on the clipboard, a bitmap cannot be filled from it and EConvertError is
    // raised.
    EXPECT_THROW(b.Assign(cb), EConvertError);
}

TEST_F(ResourcesTest, ClipboardCarriesPictures)
{
    TBitmap b(3, 2);
    b.Canvas()->SetPixels(2, 1, clRed);
    // A bitmap placed on the clipboard is offered both as CF_BITMAP and as the picture format.
    Clipboard()->Assign(&b);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_PICTURE()));
    TPicture p;
    p.Assign(Clipboard());
    EXPECT_EQ(p.Width(), 3);
    EXPECT_EQ(p.Bitmap()->Canvas()->Pixels(2, 1), clRed);
}

TEST_F(ResourcesTest, JpegRoundTripKeepsTheSizeAndRoughlyTheColours)
{
    TBitmap src(16, 8);
    src.Canvas()->Brush()->SetColor(clRed);
    src.Canvas()->FillRect(Rect(0, 0, 8, 8));
    src.Canvas()->Brush()->SetColor(clBlue);
    src.Canvas()->FillRect(Rect(8, 0, 16, 8));
    TJPEGImage j;
    j.Assign(&src);
    // A high quality keeps the lossy colours close enough for the limits checked below.
    j.SetCompressionQuality(95);
    TMemoryStream m;
    j.SaveToStream(&m);
    m.SetPosition(0);
    std::string head = m.ReadString(2);
    // Every JPEG stream starts with the start-of-image marker FF D8.
    EXPECT_EQ(uint8_t(head[0]), 0xFF);
    EXPECT_EQ(uint8_t(head[1]), 0xD8);
    m.SetPosition(0);
    TJPEGImage k;
    k.LoadFromStream(&m);
    EXPECT_EQ(k.Width(), 16);
    EXPECT_EQ(k.Height(), 8);
    TBitmap back;
    back.Assign(&k);
    // Pixels well inside each half are sampled, away from the red–blue edge where compression
    // blurs colours.
    TColorRef left = ColorToRGB(back.Canvas()->Pixels(2, 4)), right = ColorToRGB(back.Canvas()->Pixels(13, 4));
    EXPECT_GT(GetRValue(left), 200);
    EXPECT_LT(GetBValue(left), 60);
    EXPECT_GT(GetBValue(right), 200);
    EXPECT_LT(GetRValue(right), 60);
}

TEST_F(ResourcesTest, BadJpegDataRaisesAndKeepsThePicture)
{
    TBitmap src(64, 64);
    // Eight nested rectangles in alternating colours give the image enough detail to produce more
    // compressed data than a flat fill would.
    for (int i = 0; i < 8; ++i) {
        src.Canvas()->Brush()->SetColor(i % 2 ? clBlue : clYellow);
        src.Canvas()->FillRect(Rect(i * 8, i * 5, 64 - i * 3, 64 - i * 4));
    }
    TJPEGImage j;
    j.Assign(&src);
    TStringStream good;
    j.SaveToStream(&good);
    const std::string photo = good.DataString();
    // The same picture with its frame header claiming 60000 x 60000 pixels.
    std::string huge = photo;
    const size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // Past the FF C0 marker come 2 length bytes and 1 precision byte; the next 4 bytes are the
    // height and width, each 2 bytes big-endian, here 0xEA60 = 60000.
    huge.replace(frame + 5, 4, "\xEA\x60\xEA\x60");
    // The halfway cut below falls inside the picture's rows, past every header.
    ASSERT_LT(photo.find("\xFF\xDA"), photo.size() / 2);

    struct Case { const char* what; std::string data; };
    const Case cases[] = {
        {"garbage after the start marker", std::string("\xFF\xD8\xFF\xE0garbage", 10)},
        {"no data", ""},
        {"a size too large to hold", huge},
        {"data ending before the picture does", photo.substr(0, photo.size() - 40)},
        {"data ending halfway through the rows", photo.substr(0, photo.size() / 2 + 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream bad;
        bad.WriteString(c.data);
        bad.SetPosition(0);
        // Each bad stream must raise EInvalidGraphic and leave j holding its previous 64 by 64
        // picture.
        EXPECT_THROW(j.LoadFromStream(&bad), EInvalidGraphic);
        EXPECT_EQ(j.Width(), 64);
        EXPECT_EQ(j.Height(), 64);
    }
}

TEST_F(ResourcesTest, JpegWithoutItsEndMarkerStillLoads)
{
    // Some devices write every row but leave off the closing marker.
    TBitmap src(40, 30);
    src.Canvas()->Brush()->SetColor(clRed);
    src.Canvas()->FillRect(Rect(0, 0, 20, 30));
    TJPEGImage j;
    j.Assign(&src);
    TStringStream good;
    j.SaveToStream(&good);
    std::string photo = good.DataString();
    // The encoder ends the stream with the end-of-image marker FF D9, and that marker is cut off
    // below.
    ASSERT_EQ(photo.substr(photo.size() - 2), "\xFF\xD9");
    TMemoryStream cut;
    cut.WriteString(photo.substr(0, photo.size() - 2));
    cut.SetPosition(0);
    TJPEGImage back;
    back.LoadFromStream(&cut);
    EXPECT_EQ(back.Width(), 40);
    EXPECT_EQ(back.Height(), 30);
}

TEST_F(ResourcesTest, PicturesReadJpegFilesByExtension)
{
    TBitmap src(5, 3);
    TJPEGImage j;
    j.Assign(&src);
    // Saved in the build folder with a .jpg name, so LoadFromFile has only the extension to choose
    // the graphic class.
    std::string file = std::string(QZ_BINARY_DIR) + "/gui_test_photo.jpg";
    j.SaveToFile(file);
    TPicture p;
    p.LoadFromFile(file);
    ASSERT_NE(DynamicCast<TJPEGImage>(p.Graphic()), nullptr);
    EXPECT_EQ(p.Width(), 5);
    // The filter built for all graphic classes must offer *.jpg.
    EXPECT_NE(GraphicFilter(nullptr).find("*.jpg"), std::string::npos);
}

TEST_F(ResourcesTest, FileDialogsAskTheHostAndKeepTheAnswer)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TSaveDialog d;
    d.DefaultExt = "flt";
    d.Filter = "Filters (*.flt)|*.flt";
    d.Options = {ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    // The host's queued answer is the file the user would pick; Execute returns true and stores
    // it.
    host->QueueSaveFile({"/tmp/a.flt"});
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(d.FileName, "/tmp/a.flt");
    auto calls = host->CallsOf(THostCallKind::SaveFile);
    ASSERT_EQ(calls.size(), 1u);
    // The request the host received carries the default extension and the options set on the
    // dialog.
    EXPECT_EQ(calls[0].Request.DefaultExt, "flt");
    EXPECT_TRUE(calls[0].Request.Options.Contains(ofOverwritePrompt));
    // An empty answer acts as cancel: Execute returns false and FileName keeps the earlier path.
    host->QueueSaveFile({});
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.FileName, "/tmp/a.flt");   // cancel keeps the last answer
}

} // namespace
