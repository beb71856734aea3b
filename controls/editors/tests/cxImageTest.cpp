// The image editor: stored values and their decoding, the picture routines,
// the context menu, the clipboard keys, scrolling and painting.
#include "cxEditDBRegisteredRepositoryItems.h"
#include "cxImage.h"

#include "EditOnForm.h"
#include "EditSurface.h"
#include "RecordingHost.h"

#include "Clipbrd.h"
#include "Jpeg.h"
#include "Menus.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// A w x h bitmap of colour c with a black top-left pixel.
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, TColor c)
{
    // The fill covers the whole w x h area first; the black pixel is set after it so the fill
    // cannot overwrite it, and the bitmap is then not a single colour.
    auto b = std::make_unique<TBitmap>(w, h);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(TRect{0, 0, w, h});
    b->Canvas()->SetPixels(0, 0, clBlack);
    return b;
}

std::string BytesOf(TGraphic* g)
{
    TMemoryStream s;
    g->SaveToStream(&s);
    // The length is passed explicitly, so the string keeps every saved byte, including zero bytes
    // that a C string would cut off.
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

std::string BmpBytes(int w, int h, TColor c = clRed) { return BytesOf(MakeBitmap(w, h, c).get()); }

std::string JpegBytes(int w, int h)
{
    // A blue bitmap is the source, so a decoded JPEG is told apart from the red default of
    // BmpBytes by class and size, not colour.
    auto b = MakeBitmap(w, h, clBlue);
    TJPEGImage j;
    j.Assign(b.get());
    // JPEGNeeded compresses the assigned bitmap now, so SaveToStream writes JPEG data rather than
    // nothing.
    j.JPEGNeeded();
    return BytesOf(&j);
}

// The 8-byte header a graphic field may put before a picture's bytes.
std::string WithHeader(const std::string& bytes, int sizeDelta = 0)
{
    // sizeDelta makes the stored length disagree with the real byte count; for example 100 picture
    // bytes with sizeDelta 1 store 101.
    const uint32_t n = uint32_t(bytes.size()) + uint32_t(sizeDelta);
    // Four fixed bytes, then the length in little-endian order: 101 becomes 0x65, 0, 0, 0.
    std::string h = {1, 0, 0, 1, char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
    return h + bytes;
}

// Each case is checked three ways: which class DecodingClass picks, whether LoadPictureFromValue
// succeeds and with what class and width, and whether the saved result reloads the same. The By
// column shows that recognised bytes choose the class (a truncated JPEG still goes to the JPEG
// class and then fails), while bytes that match nothing fall back to the class asked for, or to
// the bitmap class when none is given.
TEST(ImagePictureRoutines, StoredValuesDecodeByWhatTheirBytesAre)
{
    struct Case {
        const char* Name;
        std::string Value;
        TGraphicClass GraphicClass;
        bool Decodes;
        TClass Expected;
        int Width;
        TClass By;   // the class the value is decoded by
    };
    const std::string bmp = BmpBytes(7, 5), jpeg = JpegBytes(9, 4);
    const Case cases[] = {
        {"bitmap", bmp, TBitmap::StaticClass(), true, TBitmap::StaticClass(), 7, TBitmap::StaticClass()},
        {"bitmap after a field header", WithHeader(bmp), TBitmap::StaticClass(), true, TBitmap::StaticClass(), 7,
         TBitmap::StaticClass()},
        // A size one off is no header: the bytes are read from the start, and they are no picture.
        {"header with a wrong size", WithHeader(bmp, 1), TBitmap::StaticClass(), false, nullptr, 0, TBitmap::StaticClass()},
        {"JPEG after a header under the icon class", WithHeader(jpeg), TIcon::StaticClass(), true, TJPEGImage::StaticClass(), 9,
         TJPEGImage::StaticClass()},
        // The class asked for does not decide: JPEG bytes stay readable under the bitmap class.
        {"JPEG under the bitmap class", jpeg, TBitmap::StaticClass(), true, TJPEGImage::StaticClass(), 9,
         TJPEGImage::StaticClass()},
        {"JPEG without a class", WithHeader(jpeg), nullptr, true, TJPEGImage::StaticClass(), 9, TJPEGImage::StaticClass()},
        {"bitmap under the JPEG class", bmp, TJPEGImage::StaticClass(), true, TBitmap::StaticClass(), 7,
         TBitmap::StaticClass()},
        {"broken JPEG", jpeg.substr(0, 40), TBitmap::StaticClass(), false, nullptr, 0, TJPEGImage::StaticClass()},
        {"text", std::string("not a picture at all"), TBitmap::StaticClass(), false, nullptr, 0, TBitmap::StaticClass()},
        {"text without a class", std::string("not a picture at all"), nullptr, false, nullptr, 0, TBitmap::StaticClass()},
        {"text under the icon class", std::string("not a picture at all"), TIcon::StaticClass(), false, nullptr, 0,
         TIcon::StaticClass()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture picture;
        // Starting from a 3x3 picture shows that a failed load does not leave the old graphic
        // behind: the failing cases expect no graphic and width 0.
        picture.Assign(MakeBitmap(3, 3, clGreen).get());   // something to replace
        std::string error;
        EXPECT_EQ(cxImage::DecodingClass(Variant(c.Value), c.GraphicClass), c.By);
        EXPECT_EQ(cxImage::LoadPictureFromValue(&picture, c.GraphicClass, Variant(c.Value), &error), c.Decodes);
        // The error text is filled exactly when decoding fails, so an empty message and a
        // successful load always go together.
        EXPECT_EQ(error.empty(), c.Decodes);
        EXPECT_EQ(picture.Graphic() ? picture.Graphic()->ClassType() : nullptr, c.Expected);
        EXPECT_EQ(picture.Width(), c.Width);
        if (c.Decodes) {   // what is saved reads back the same
            TPicture again;
            // Reloading under the same requested class checks that SavePictureToString writes
            // bytes that identify their own format; JPEG saved from a bitmap-class field comes
            // back as JPEG.
            ASSERT_TRUE(cxImage::LoadPictureFromValue(&again, c.GraphicClass,
                                                      Variant(cxImage::SavePictureToString(&picture))));
            EXPECT_EQ(again.Graphic()->ClassType(), c.Expected);
            EXPECT_EQ(again.Height(), picture.Height());
        }
    }
    // Values of any other type, and empty ones, are no picture and no error.
    for (const Variant& v : {Null(), Variant(5), Variant::FromWide(bmp), Variant(std::string())}) {
        TPicture picture;
        picture.Assign(MakeBitmap(3, 3, clGreen).get());
        // These loads report success, yet the green picture is cleared, so a non-string or empty
        // value means "no picture" rather than an error.
        EXPECT_TRUE(cxImage::LoadPictureFromValue(&picture, nullptr, v));
        EXPECT_TRUE(cxImage::IsPictureBlank(&picture));
    }
    // A null picture saves as an empty string instead of failing.
    EXPECT_EQ(cxImage::SavePictureToString(nullptr), "");
}

TEST(ImagePictureRoutines, FitPictureRectKeepsProportionsAtTheTopLeft)
{
    struct Case {
        TRect R;
        int W, H;
        TRect Expected;
    };
    // The picture is scaled by the smaller of the two ratios and anchored at the rectangle's
    // top-left. For 300x100 in 100x100 the factor is 1/3, giving 100 by 33 with the fraction
    // dropped. For 50x50 in 200x100 the factor is 2, so small pictures are enlarged too.
    const Case cases[] = {
        {{0, 0, 100, 100}, 300, 100, {0, 0, 100, 33}},
        {{10, 20, 110, 120}, 100, 300, {10, 20, 43, 120}},
        {{0, 0, 200, 100}, 50, 50, {0, 0, 100, 100}},
        {{0, 0, 40, 30}, 4, 3, {0, 0, 40, 30}},
        {{5, 5, 5, 50}, 10, 10, {5, 5, 5, 50}},   // an empty rectangle stays
    };
    for (const Case& c : cases) EXPECT_EQ(cxImage::FitPictureRect(c.R, c.W, c.H), c.Expected);
}

TEST(ImagePictureRoutines, GraphicClassesAreFoundByName)
{
    // Lookup ignores letter case.
    EXPECT_EQ(cxImage::FindGraphicClass("tjpegimage"), TJPEGImage::StaticClass());
    EXPECT_EQ(cxImage::FindGraphicClass("TBitmap"), TBitmap::StaticClass());
    // TPicture is a container, not a registered graphic class, so it is not found.
    EXPECT_EQ(cxImage::FindGraphicClass("TPicture"), nullptr);
    EXPECT_EQ(cxImage::GraphicClassList().front(), TBitmap::StaticClass());
    const size_t n = cxImage::GraphicClassList().size();
    // Adding a class already in the list leaves the size unchanged; TIcon is already registered by
    // default.
    cxImage::AddGraphicClass(TIcon::StaticClass());   // listed already
    EXPECT_EQ(cxImage::GraphicClassList().size(), n);
}

TEST(ImageProperties, GraphicClassNameAndItsEmptyMark)
{
    TcxImageProperties p;
    // The bitmap class is the default, and a default name is not written when the properties are
    // stored.
    EXPECT_EQ(p.GraphicClass(), TBitmap::StaticClass());
    EXPECT_FALSE(p.IsGraphicClassNameStored());
    p.SetGraphicClassName("TJPEGImage");
    EXPECT_EQ(p.GraphicClass(), TJPEGImage::StaticClass());
    // An unknown name leaves the previous class in place rather than clearing it.
    p.SetGraphicClassName("TNoSuchGraphic");   // ignored
    EXPECT_EQ(p.GraphicClass(), TJPEGImage::StaticClass());
    // Only the empty name clears the class, and a null class is then a valid state distinct from
    // the default.
    p.SetGraphicClassName("");
    EXPECT_EQ(p.GraphicClass(), nullptr);
    // With no class set, pasting still needs a concrete class and gets the bitmap class; other
    // uses get null.
    EXPECT_EQ(p.GetGraphicClass(true), TBitmap::StaticClass());   // pasting makes a bitmap
    EXPECT_EQ(p.GetGraphicClass(false), nullptr);
}

TEST(ImageProperties, AnEmptyGraphicClassSurvivesStoringThroughItsMark)
{
    GuiTest::Init();
    for (const char* name : {"", "TJPEGImage", "TBitmap"}) {
        SCOPED_TRACE(name);
        TMemoryStream stream;
        {
            // The source lives in its own scope so it is destroyed before reading, and nothing
            // read can come from it.
            TcxImage source(nullptr);
            source.SetName("Photo");
            source.Properties()->SetGraphicClassName(name);
            stream.WriteComponent(&source);
        }
        stream.SetPosition(0);
        TcxImage read(nullptr);
        // The reader starts with the icon class, so a name that was not written shows up as the
        // icon class staying.
        read.Properties()->SetGraphicClass(TIcon::StaticClass());
        stream.ReadComponent(&read);
        const std::string expected = *name ? name : "";
        // Not stored when it is the default: the reader's own class stays then.
        EXPECT_EQ(read.Properties()->GraphicClassName(), std::string(name) == "TBitmap" ? "TIcon" : expected);
    }
}

TEST(ImageProperties, CopiedWithoutTheFocusRectangle)
{
    TcxImageProperties p;
    p.SetGraphicClassName("");
    TcxImageProperties copy;
    p.SetCaption("无照片");
    p.SetStretch(true);
    p.SetShowFocusRect(false);
    // Assign copies the caption, stretching and even a null graphic class.
    copy.Assign(&p);
    EXPECT_EQ(copy.Caption(), "无照片");
    EXPECT_TRUE(copy.Stretch());
    EXPECT_EQ(copy.GraphicClass(), nullptr);
    EXPECT_TRUE(copy.ShowFocusRect());   // not copied
    // A null value shows no text; any non-null value shows the caption, whatever the value is.
    EXPECT_EQ(copy.GetDisplayText(Null()), "");
    EXPECT_EQ(copy.GetDisplayText(Variant(std::string("x"))), "无照片");
}

TEST(ImageUnit, RegistersTheEditorAndThePictureFieldDefault)
{
    // The repository items must be initialised before cxImage::Initialize, which registers the
    // image editor with them and maps graphic fields to it.
    cxEditDBRegisteredRepositoryItems::Initialize();
    cxImage::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    int i = r->IndexOfClass(TcxImageProperties::StaticClass());
    ASSERT_GE(i, 0);
    EXPECT_EQ(r->GetDescription(i), "Image|Represents an image editor");
    TcxEditRepositoryItem* item =
        cxEditDBRegisteredRepositoryItems::GetDefaultEditDBRepositoryItems()->GetItemByFieldType(ftGraphic);
    ASSERT_NE(item, nullptr);
    // The default item for graphic fields is the image repository item, and its properties are
    // image properties.
    EXPECT_EQ(item->ClassType(), TcxEditRepositoryImageItem::StaticClass());
    EXPECT_EQ(item->Properties()->ClassType(), TcxImageProperties::StaticClass());
}

// ---- the edit on a form ----------------------------------------------------------------------------------

class ImageTest : public TEditOnForm<TcxImage> {
protected:
    void SetUp() override
    {
        // The base SetUp creates the form and the edit; cxImage::Initialize then registers the
        // graphic classes the tests decode with.
        TEditOnForm<TcxImage>::SetUp();
        cxImage::Initialize();
        Edit->SetBounds(10, 10, 120, 120);
        // Processing events lets the new bounds be laid out before a test reads view info or
        // scroll bars.
        GuiTest::ProcessEvents();
    }
    void SetBitmapValue(int w, int h, TColor c = clRed) { Edit->SetEditValue(Variant(BmpBytes(w, h, c))); }
    // Visible and enabled states of the menu's items, by position.
    std::vector<std::pair<bool, bool>> MenuStates()
    {
        // PrepareContextMenu updates each item's visible and enabled flags; without it the states
        // would be stale.
        Edit->PrepareContextMenu();
        std::vector<std::pair<bool, bool>> r;
        TMenuItem* root = Edit->ContextMenu()->Items();
        // The first flag of each pair is Visible, the second is Enabled.
        for (int i = 0; i < root->Count(); ++i) r.emplace_back(root->Items(i)->Visible(), root->Items(i)->Enabled());
        return r;
    }
};

TEST_F(ImageTest, AValueNoDecoderTakesIsReportedAndKeptUntilReplaced)
{
    const std::string broken = "BM this is no bitmap";
    // The bytes start with "BM", which names the bitmap format, but the rest is not a bitmap, so
    // decoding fails.
    Edit->SetEditValue(Variant(broken));
    EXPECT_TRUE(cxImage::IsPictureBlank(Edit->Picture()));
    EXPECT_FALSE(Edit->LoadError().empty());
    // Posting the edit's value gives back the stored bytes, not an empty picture.
    EXPECT_EQ(VarToStr(Edit->EditValue()), broken);
    EXPECT_FALSE(Edit->Modified());
    // The reason shows where the picture would be.
    GuiTest::ProcessEvents();
    // The view info gets the same message when it is calculated for painting, so the reason can be
    // drawn in place of the picture.
    EXPECT_EQ(Edit->ImageViewInfo()->LoadError, Edit->LoadError());
    // Changing how the edit shows things keeps the bytes.
    Edit->Properties()->SetCaption("照片");
    Edit->Properties()->SetStretch(true);
    EXPECT_EQ(VarToStr(Edit->EditValue()), broken);

    // The user's delete drops the bytes.
    Edit->MenuCommand(3);
    EXPECT_TRUE(Edit->EditValue().IsNull());
    EXPECT_TRUE(Edit->LoadError().empty());
    // Delete is a user change, so the edit counts as modified since it was entered.
    EXPECT_TRUE(Edit->ModifiedAfterEnter());

    // A good value after a bad one shows and saves normally.
    SetBitmapValue(4, 6);
    // Setting a decodable value clears the previous load error.
    EXPECT_TRUE(Edit->LoadError().empty());
    EXPECT_EQ(Edit->Picture()->Width(), 4);
    TPicture back;
    ASSERT_TRUE(cxImage::LoadPictureFromValue(&back, nullptr, Edit->EditValue()));
    EXPECT_EQ(back.Height(), 6);
    Edit->SetEditValue(Null());
    EXPECT_TRUE(Edit->EditValue().IsNull());
}

TEST_F(ImageTest, ContextMenuItemsFollowTheEditsState)
{
    // Positions: cut, copy, paste, delete, line, load, save, line, custom.
    Clipboard()->Clear();
    struct Case {
        const char* Name;
        bool ReadOnly, Blank;
        TGraphicClass GraphicClass;
        std::vector<bool> Enabled;   // cut, copy, paste, delete, load, save
    };
    const Case cases[] = {
        {"editable with a picture", false, false, TBitmap::StaticClass(), {1, 1, 0, 1, 1, 1}},
        {"editable and blank", false, true, TBitmap::StaticClass(), {0, 0, 0, 0, 1, 0}},
        {"read-only with a picture", true, false, TBitmap::StaticClass(), {0, 1, 0, 0, 0, 1}},
        {"icons", false, false, TIcon::StaticClass(), {0, 0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Edit->Properties()->SetReadOnly(c.ReadOnly);
        Edit->Properties()->SetGraphicClass(c.GraphicClass);
        if (c.Blank) Edit->SetEditValue(Null());
        else SetBitmapValue(5, 5);
        auto s = MenuStates();
        ASSERT_EQ(s.size(), 9u);
        // These menu positions skip the separator at position 4, so the six flags in Enabled line
        // up with cut, copy, paste, delete, load and save.
        const int positions[] = {0, 1, 2, 3, 5, 6};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(s[size_t(positions[k])].second, c.Enabled[size_t(k)]) << k;
    }
    Edit->Properties()->SetReadOnly(false);
    Edit->Properties()->SetGraphicClass(TBitmap::StaticClass());
    // Paste follows the clipboard.
    Clipboard()->Assign(MakeBitmap(2, 2, clLime).get());
    // With a bitmap on the clipboard and an editable bitmap-class edit, paste becomes enabled.
    EXPECT_TRUE(MenuStates()[2].second);
    // Visibility follows the layout; the lines go with what they separate.
    TcxPopupMenuLayout* layout = Edit->Properties()->PopupMenuLayout();
    layout->SetMenuItems(TcxPopupMenuItems{pmiCopy, pmiCustom});
    layout->SetCustomMenuItemCaption("自定义");
    auto s = MenuStates();
    // Only copy (position 1), the custom item (8) and its separator (7) are visible; the separator
    // at 4 hides because load and save are hidden.
    const bool visible[] = {false, true, false, false, false, false, false, true, true};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(s[i].first, visible[i]) << i;
    EXPECT_EQ(Edit->ContextMenu()->Items()->Items(8)->Caption(), "自定义");
    EXPECT_EQ(Edit->ContextMenu()->Items()->Items(0)->Caption(), "剪切(&T)");
    int custom = 0;
    // The handler receives the edit itself as sender.
    Edit->Properties()->OnCustomClick = [&](TObject* s) {
        EXPECT_EQ(s, Edit);
        ++custom;
    };
    // Command 6 is the custom item, though it sits at menu position 8.
    Edit->MenuCommand(6);
    EXPECT_EQ(custom, 1);
}

TEST_F(ImageTest, AKeyboardMenuOpensAtTenTenAndItsCommandsRun)
{
    SetBitmapValue(8, 8);
    Edit->SetFocus();
    GuiTest::ProcessEvents();
    std::vector<GuiTest::TShownMenuItem> shown;
    // The callback is queued before the menu opens, so it runs while the popup is up, records the
    // shown items and picks delete to close it.
    GuiTest::Later([&] {
        shown = GuiTest::ShownPopupMenu();
        GuiTest::ChoosePopupMenuItem("删除(&D)");
    });
    // Through the control's context-menu path, as the keyboard's menu key does.
    Edit->Perform(WM_CONTEXTMENU, WPARAM(Edit->Handle()), LPARAM(-1));
    GuiTest::ProcessEvents();
    ASSERT_NE(Edit->ContextMenu(), nullptr);
    // A keyboard-opened menu appears 10 pixels right and down from the edit's client origin.
    EXPECT_EQ(Edit->ContextMenu()->PopupPoint(), Edit->ClientToScreen(TPoint{10, 10}));
    // The custom command and its line are hidden by default.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0].Caption, "剪切(&T)");
    EXPECT_EQ(shown[6].Caption, "另存为(&A)...");
    EXPECT_TRUE(Edit->EditValue().IsNull());   // the delete ran
}

TEST_F(ImageTest, ClipboardKeysCopyCutAndPaste)
{
    Clipboard()->Clear();
    SetBitmapValue(6, 3, clYellow);
    Edit->SetFocus();
    GuiTest::ProcessEvents();
    // Ctrl+Insert, Shift+Delete and Shift+Insert are the classic Windows clipboard keys, checked
    // here alongside Ctrl+C, Ctrl+V and Ctrl+X.
    GuiTest::KeyPress(VK_INSERT, TShiftState{ssCtrl});   // copy
    GuiTest::ProcessEvents();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    GuiTest::KeyPress(VK_DELETE, TShiftState{ssShift});   // cut
    GuiTest::ProcessEvents();
    EXPECT_TRUE(Edit->EditValue().IsNull());
    EXPECT_TRUE(Edit->ModifiedAfterEnter());
    GuiTest::KeyPress(VK_INSERT, TShiftState{ssShift});   // paste
    GuiTest::ProcessEvents();
    EXPECT_EQ(Edit->Picture()->Width(), 6);
    EXPECT_EQ(Edit->Picture()->Height(), 3);

    // Pasted into the JPEG class, the picture is stored as JPEG and reads back.
    Edit->Properties()->SetGraphicClass(TJPEGImage::StaticClass());
    Edit->SetEditValue(Null());
    // The clipboard still holds the 6x3 bitmap copied above; the JPEG class converts it on paste.
    GuiTest::KeyPress('V', TShiftState{ssCtrl});
    GuiTest::ProcessEvents();
    ASSERT_NE(Edit->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Edit->Picture()->Graphic()->ClassType(), TJPEGImage::StaticClass());
    TPicture back;
    // Loading under the bitmap class still works because the stored bytes identify themselves as
    // JPEG.
    ASSERT_TRUE(cxImage::LoadPictureFromValue(&back, TBitmap::StaticClass(), Edit->EditValue()));
    EXPECT_EQ(back.Width(), 6);

    // Icons: nothing pastes, but Ctrl+C still copies what is there.
    Edit->Properties()->SetGraphicClass(TIcon::StaticClass());
    // With the icon class, paste is refused even though the clipboard holds a bitmap.
    EXPECT_FALSE(Edit->CanPasteFromClipboard());
    Clipboard()->Clear();
    GuiTest::KeyPress('C', TShiftState{ssCtrl});
    GuiTest::ProcessEvents();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));

    // A read-only edit keeps its picture.
    Edit->Properties()->SetGraphicClass(TBitmap::StaticClass());
    // Setting the value again resets the modified state, so the read-only check starts from an
    // unmodified edit.
    SetBitmapValue(6, 3, clYellow);   // unmodified again
    Edit->Properties()->SetReadOnly(true);
    GuiTest::KeyPress('X', TShiftState{ssCtrl});
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Edit->EditValue().IsNull());
}

TEST_F(ImageTest, LoadAndSaveGoThroughTheFileDialogs)
{
    // The recording host answers file dialogs from queued replies and records each request;
    // THostScope installs it only for this test's scope.
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    char dir[] = "/tmp/qz-image-XXXXXX";
    // mkdtemp replaces the X characters with a unique name and creates the directory, so parallel
    // runs do not clash.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string jpg = std::string(dir) + "/photo.jpg", saved = std::string(dir) + "/saved.jpg";
    {
        TFileStream f(jpg, fmCreate);
        std::string bytes = JpegBytes(12, 10);
        f.WriteBuffer(bytes.data(), int(bytes.size()));
    }
    // The bitmap class does not keep a JPEG file from being loaded and stored readably.
    host->QueueOpenFile({jpg});
    // Command 4 opens the load dialog; the queued path answers it.
    Edit->MenuCommand(4);
    ASSERT_EQ(host->CallsOf(THostCallKind::OpenFile).size(), 1u);
    // The open filter lists bitmap files, yet a JPEG file loads because its bytes decide the
    // class.
    EXPECT_NE(host->CallsOf(THostCallKind::OpenFile)[0].Request.Filter.find("bmp"), std::string::npos);
    EXPECT_EQ(Edit->Picture()->Width(), 12);
    TPicture back;
    ASSERT_TRUE(cxImage::LoadPictureFromValue(&back, TBitmap::StaticClass(), Edit->EditValue()));
    EXPECT_EQ(back.Height(), 10);
    // Saving offers the picture's own format.
    Edit->Properties()->SetCustomFilter("");
    host->QueueSaveFile({saved});
    Edit->MenuCommand(5);
    ASSERT_EQ(host->CallsOf(THostCallKind::SaveFile).size(), 1u);
    EXPECT_EQ(host->CallsOf(THostCallKind::SaveFile)[0].Request.DefaultExt, "jpg");
    TPicture file;
    file.LoadFromFile(saved);
    EXPECT_EQ(file.Width(), 12);
    // Cancelling changes nothing.
    host->QueueOpenFile({});
    Edit->MenuCommand(4);
    EXPECT_EQ(Edit->Picture()->Width(), 12);
    std::remove(jpg.c_str());
    std::remove(saved.c_str());
    // The files are removed first because rmdir only removes an empty directory.
    rmdir(dir);
}

TEST_F(ImageTest, ScrollBarsOnlyForALargePictureAtItsOwnSize)
{
    SetBitmapValue(400, 300);
    GuiTest::ProcessEvents();
    // A centred picture gets no scroll bars even though 400x300 exceeds the 120x120 edit.
    EXPECT_FALSE(Edit->HScrollBar()->Visible());   // centred: no bars
    Edit->Properties()->SetCenter(false);
    GuiTest::ProcessEvents();
    ASSERT_TRUE(Edit->HScrollBar()->Visible());
    ASSERT_TRUE(Edit->VScrollBar()->Visible());
    Edit->VScrollBar()->Scroll(scLineDown);
    GuiTest::ProcessEvents();
    // One line down scrolls by 8 pixels.
    EXPECT_EQ(Edit->ImageViewInfo()->ScrollOffset.Y, 8);
    // The far end stops at the last page.
    Edit->HScrollBar()->Scroll(scBottom);
    GuiTest::ProcessEvents();
    // Scrolling to the end sets the offset so the last page shows whole: the picture width minus
    // the visible page.
    EXPECT_EQ(Edit->ImageViewInfo()->ScrollOffset.X, 400 - Edit->HScrollBar()->PageSize());
    Edit->Properties()->SetStretch(true);
    GuiTest::ProcessEvents();
    // Stretching fits the picture, so both bars go and the offset returns to the origin.
    EXPECT_FALSE(Edit->HScrollBar()->Visible());
    EXPECT_EQ(Edit->ImageViewInfo()->ScrollOffset, (TPoint{0, 0}));
}

TEST_F(ImageTest, AStretchedPictureKeepsItsProportionsOnTheBackground)
{
    Edit->Style()->SetColor(clWhite);
    Edit->Properties()->SetStretch(true);
    // Without the focus rectangle no frame is drawn over the probed pixels.
    Edit->Properties()->SetShowFocusRect(false);
    // The border takes 2 pixels on each side, leaving 100x100 for content.
    Edit->SetBounds(10, 10, 104, 104);   // a 100 by 100 client area inside the border
    // Stretched into 100x100, a 300x100 picture becomes 100 by 33, as FitPictureRect computes.
    SetBitmapValue(300, 100, clRed);
    GuiTest::ProcessEvents();
    const TRect c = Edit->ImageViewInfo()->ContentRect;
    ASSERT_EQ(c.Width(), 100);
    ASSERT_EQ(c.Height(), 100);
    for (bool center : {false, true}) {
        Edit->Properties()->SetCenter(center);
        GuiTest::ProcessEvents();
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(Edit));
        ASSERT_TRUE(shot);
        // When centred the picture starts (100 - 33) / 2 = 33 pixels down; otherwise at the
        // content top.
        const int top = c.Top + (center ? (100 - 33) / 2 : 0);
        auto at = [&](int x, int y) { return ColorToRGB(shot->Canvas()->Pixels(x, y)); };
        // The middle of the scaled picture is red; the black source pixel at the corner does not
        // reach this probe.
        EXPECT_EQ(at(c.Left + 50, top + 16), ColorToRGB(clRed)) << center;
        // Below the 33-pixel-high picture the white background shows, so stretching keeps the
        // proportions instead of filling the square.
        EXPECT_EQ(at(c.Left + 50, top + 40), ColorToRGB(clWhite)) << center;
        // When centred, 3 pixels above the picture are background; when not, so is the area near
        // the bottom.
        EXPECT_EQ(at(c.Left + 50, center ? top - 3 : c.Bottom - 2), ColorToRGB(clWhite)) << center;
    }
}

TEST(ImageViewData, AHostPaintsAValueWithoutAnEdit)
{
    GuiTest::Init();
    cxImage::Initialize();
    TcxImageProperties p;
    p.SetCaption("空");
    TcxEditStyle style(nullptr, true);
    auto data = p.CreateViewData(&style, true);
    TcxImageViewInfo vi;
    TEditTestSurface s(60, 40);
    // Calculate lays out the view info for a 60x40 area first; PrepareDrawValue then decodes the
    // value into that view info.
    data->Calculate(s.Canvas.get(), TRect{0, 0, 60, 40}, TPoint{-1, -1}, 0, {}, &vi, false);
    data->PrepareDrawValue(s.Canvas.get(), Variant(BmpBytes(20, 10, clBlue)), &vi);
    ASSERT_NE(vi.Picture(), nullptr);
    EXPECT_EQ(vi.Picture()->Width(), 20);
    vi.Paint(s.Canvas.get());
    // The 20x10 picture covers 200 pixels, so well over 150 of them must be blue.
    EXPECT_GT(s.Count(clBlue), 150);
    // A value that is no picture paints its caption; bytes no decoder takes report why.
    data->PrepareDrawValue(s.Canvas.get(), Variant(std::string("BMxx")), &vi);
    EXPECT_TRUE(cxImage::IsPictureBlank(vi.Picture()));
    EXPECT_FALSE(vi.LoadError.empty());
    data->PrepareDrawValue(s.Canvas.get(), Null(), &vi);
    // A null value is no picture and no error, so the previous load error is cleared.
    EXPECT_TRUE(vi.LoadError.empty());
    // Measuring in place: the picture's size, or the caption's when there is none.
    TEditTestSurface m(10, 10);
    TSize size = data->GetEditSize(m.Canvas.get(), Variant(BmpBytes(30, 12)), TcxEditSizeProperties{});
    TRect border = data->GetBorderExtent();
    // Without stretching, the height inside the border is the picture's own 12 pixels.
    EXPECT_EQ(size.cy - border.Top - border.Bottom, 12);
    p.SetStretch(true);
    auto stretched = p.CreateViewData(&style, true);
    // The second size field, 60, against the picture's 30 pixels gives a factor of 2, so the
    // stretched height is 24.
    size = stretched->GetEditSize(m.Canvas.get(), Variant(BmpBytes(30, 12)), TcxEditSizeProperties{0, 60});
    EXPECT_EQ(size.cy - border.Top - border.Bottom, 24);
}

TEST_F(ImageTest, PictureWithChineseCaptionForTheEye)
{
    // Not checked by pixels: saved for a person to look at.
    auto b = MakeBitmap(160, 100, clSkyBlue);
    b->Canvas()->Brush()->SetColor(clGreen);
    b->Canvas()->Ellipse(20, 20, 140, 90);
    b->Canvas()->Brush()->SetColor(clYellow);
    b->Canvas()->Ellipse(110, 8, 140, 38);
    Edit->SetEditValue(Variant(BytesOf(b.get())));
    Edit->Properties()->SetStretch(true);
    // The form owns these edits and frees them with itself.
    auto* empty = new TcxImage(Form);
    empty->SetParent(Form);
    empty->SetBounds(140, 10, 120, 120);
    empty->Properties()->SetCaption("暂无照片");
    auto* broken = new TcxImage(Form);
    broken->SetParent(Form);
    broken->SetBounds(270, 10, 120, 120);
    broken->SetEditValue(Variant(std::string("BM broken")));
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(Form));
    ASSERT_TRUE(shot);
    // The screenshot is written only when the environment variable names a directory.
    if (const char* dir = getenv("QZ_KEEP_PICTURES")) GuiTest::SavePng(shot.get(), std::string(dir) + "/editors_image.png");
}

}  // namespace
