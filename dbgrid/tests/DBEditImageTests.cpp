// The data-aware edit's image at its left edge, the mark under an empty
// required field while inserting, and the combo box's item images in the
// box and in its list.
#include "DBCtrlsEh.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const TColor Colours[] = {clRed, clLime, clBlue};

// Three solid images (red, green, blue) of size x size.
std::unique_ptr<TImageList> ColourImages(int size)
{
    auto images = std::make_unique<TImageList>(nullptr);
    images->SetSize(size, size);
    for (TColor c : Colours) {
        TBitmap b(size, size);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(Rect(0, 0, size, size));
        images->Add(&b, nullptr);
    }
    return images;
}

// Pupils whose Sex is required.
std::unique_ptr<TDataSet> Pupils()
{
    auto ds = std::make_unique<TDataSet>();
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 20);
    ds->FieldDefs()->Add("Sex", ftString, 1);
    ds->CreateDataSet();
    ds->FieldByName("Sex")->SetRequired(true);
    ds->AppendRecord({1, "王小明", "M"});
    ds->AppendRecord({2, "李华", "F"});
    ds->First();
    return ds;
}

struct THost {
    std::unique_ptr<TDataSet> Ds = Pupils();
    TDataSource Src;
    std::unique_ptr<TForm> Form;
    THost()
    {
        GuiTest::Init();
        Src.SetDataSet(Ds.get());
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 320, 120);
    }
    template <class T> T* Add(const std::string& field, int top = 10)
    {
        T* e = new T(Form.get());
        e->SetParent(Form.get());
        e->SetBounds(10, top, 220, 26);
        if (!field.empty()) {
            e->SetDataSource(&Src);
            e->SetDataField(field);
        }
        return e;
    }
    void Show()
    {
        Form->Show();
        GuiTest::ProcessEvents();
    }
};

TColorRef Pixel(TWinControl* c, TPoint p) { return ColorToRGB(GuiTest::PixelAt(c, p)); }

// The centre of the image area.
TPoint ImageCentre(TCustomDBEditEh* e)
{
    TRect a = e->ImageArea();
    return Point((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2);
}

TEST(DBEditImage, TheImageTakesTheLeftEdgeAndFollowsTheHandler)
{
    THost h;
    auto images = ColourImages(16);
    auto* e = h.Add<TDBEditEh>("");
    e->SetText("学员编号 1024");
    h.Show();
    const int plainLeft = e->GetTextRect().Left;
    e->EditImage()->SetImages(images.get());
    EXPECT_EQ(e->ImageAreaWidth(), 0) << "not visible yet";
    e->EditImage()->SetVisible(true);
    EXPECT_EQ(e->ImageAreaWidth(), 16 + 4);
    EXPECT_EQ(e->GetTextRect().Left, plainLeft + 20) << "the text starts after the image";
    EXPECT_EQ(e->EditImage()->ImageIndex(), -1) << "an edit's own choice is no image";
    EXPECT_NE(Pixel(e, ImageCentre(e)), ColorToRGB(clRed));
    e->EditImage()->SetImageIndex(0);
    GuiTest::ProcessEvents();
    EXPECT_EQ(Pixel(e, ImageCentre(e)), ColorToRGB(clRed));
    // The handler decides, at once when assigned and again with every change.
    int asked = 0;
    e->SetOnGetImageIndex([&](TObject* sender, int& index) {
        EXPECT_EQ(sender, e);
        ++asked;
        index = e->Text() == "x" ? 1 : 2;
    });
    EXPECT_EQ(asked, 1);
    const int first = e->EditImage()->ImageIndex();
    e->SetFocus();
    GuiTest::ProcessEvents();
    e->SelectAll();
    GuiTest::TypeText("x");
    EXPECT_GT(asked, 1);
    EXPECT_NE(e->EditImage()->ImageIndex(), first);
    GuiTest::ProcessEvents();
    EXPECT_EQ(Pixel(e, ImageCentre(e)), ColorToRGB(Colours[e->EditImage()->ImageIndex()]));
    GuiTest::SavePng(e, "dbedit-image.png");
    // A click on the image leaves the caret where it is.
    e->SetText("abcdef");
    e->SetSelStart(3);
    e->SetSelLength(0);
    GuiTest::Click(e, ImageCentre(e));
    EXPECT_EQ(e->SelStart(), 3);
    EXPECT_EQ(e->SelLength(), 0);
    // A fixed width; copying; the list freed under the edit.
    e->EditImage()->SetWidth(30);
    EXPECT_EQ(e->ImageAreaWidth(), 34);
    TEditImageEh copy;
    copy.Assign(e->EditImage());
    EXPECT_EQ(copy.Images(), images.get());
    EXPECT_EQ(copy.Width(), 30);
    EXPECT_TRUE(copy.Visible());
    EXPECT_EQ(copy.ImageIndex(), e->EditImage()->ImageIndex());
    images.reset();
    EXPECT_EQ(e->EditImage()->Images(), nullptr);
    EXPECT_EQ(e->ImageAreaWidth(), 0);
    EXPECT_EQ(e->GetTextRect().Left, plainLeft);
    e->Invalidate();
    GuiTest::ProcessEvents();   // paints without the list
}

// Whether the bottom pixel row under the text holds red dots.
bool RedMarkShows(TCustomDBEditEh* e)
{
    const TRect text = e->GetTextRect();
    int red = 0;
    for (int x = text.Left + 2; x < text.Right - 3; ++x)
        if (ColorToRGB(GuiTest::PixelAt(e, Point(x, e->ClientHeight() - 1))) == ColorToRGB(clRed)) ++red;
    return red > (text.Right - text.Left) / 4;
}

TEST(DBEditRequiredMark, ShowsUnderAnEmptyRequiredFieldWhileInserting)
{
    THost h;
    auto* sex = h.Add<TDBEditEh>("Sex");
    auto* name = h.Add<TDBEditEh>("Name", 50);
    sex->SetHighlightRequired(true);
    name->SetHighlightRequired(true);
    h.Show();
    struct TCase {
        const char* Name;
        std::function<void()> Step;
        bool Sex;
    } cases[] = {
        {"browsing", [] {}, false},
        {"inserting, empty", [&] { h.Ds->Insert(); }, true},
        {"inserting, with a value", [&] { h.Ds->FieldByName("Sex")->SetAsString("F"); }, false},
        {"inserting, emptied again", [&] { h.Ds->FieldByName("Sex")->Clear(); }, true},
        {"mark switched off", [&] { sex->SetHighlightRequired(false); }, false},
        {"back on", [&] { sex->SetHighlightRequired(true); }, true},
        {"cancelled", [&] { h.Ds->Cancel(); }, false},
        {"editing an existing record", [&] { h.Ds->Edit(); h.Ds->FieldByName("Sex")->Clear(); }, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        k.Step();
        GuiTest::ProcessEvents();
        EXPECT_EQ(sex->RequiredMarkShown(), k.Sex);
        EXPECT_EQ(RedMarkShows(sex), k.Sex);
        EXPECT_FALSE(name->RequiredMarkShown()) << "Name is not required";
        if (std::string(k.Name) == "inserting, empty") GuiTest::SavePng(h.Form.get(), "dbedit-required.png");
    }
    h.Ds->Cancel();
    // The handler has the last word, both ways.
    bool force = true;
    name->OnCheckDrawRequiredState = [&](TObject* sender, bool& draw) {
        EXPECT_EQ(sender, name);
        draw = force;
    };
    EXPECT_TRUE(name->RequiredMarkShown());
    h.Ds->Insert();
    sex->OnCheckDrawRequiredState = [](TObject*, bool& draw) { draw = false; };
    name->Invalidate();
    sex->Invalidate();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(sex->RequiredMarkShown());
    EXPECT_FALSE(RedMarkShows(sex));
    EXPECT_TRUE(RedMarkShows(name));
    h.Ds->Cancel();
}

TEST(DBComboBoxItemImages, TheBoxAndItsListShowTheItemsImages)
{
    THost h;
    auto images = ColourImages(24);
    auto* box = h.Add<TDBComboBoxEh>("Sex");
    box->Items()->SetText("男\n女\n未知");
    box->KeyItems()->SetText("M\nF\nU");
    // Images in reverse order of the items.
    std::vector<int> asked;
    box->OnGetItemImageIndex = [&](TObject* sender, int item, int& image) {
        EXPECT_EQ(sender, box);
        asked.push_back(item);
        image = item < 0 ? -1 : 2 - item;
    };
    box->SetImages(images.get());
    EXPECT_TRUE(box->EditImage()->Visible()) << "setting the list shows the image";
    h.Show();
    struct TCase {
        int Item, Image;
    } cases[] = {{0, 2}, {1, 1}, {2, 0}, {-1, -1}};
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Item);
        box->SetItemIndex(k.Item);
        EXPECT_EQ(box->ItemImageIndex(), k.Image);
        EXPECT_EQ(box->EditImage()->ImageIndex(), k.Image);
    }
    h.Ds->Cancel();
    // The field's key chooses the item and so the image: the first pupil is M.
    h.Ds->First();
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->EditImage()->ImageIndex(), 2);
    GuiTest::ProcessEvents();
    EXPECT_EQ(Pixel(box, ImageCentre(box)), ColorToRGB(clBlue));
    GuiTest::SavePng(box, "dbcombo-item-image.png");

    // The list: rows as high as the images, each row its item's image.
    box->DropDownBox()->SetWidth(-1);
    box->OpenDropDown();
    ASSERT_TRUE(box->ListVisible());
    GuiTest::ProcessEvents();
    TCustomControl* list = box->ListControl();
    const int rowHeight = (list->ClientHeight()) / 3;
    EXPECT_EQ(rowHeight, 24);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        TPoint centre = Point((24 + 4) / 2, row * rowHeight + rowHeight / 2);
        EXPECT_EQ(Pixel(list, centre), ColorToRGB(Colours[2 - row]));
    }
    GuiTest::SavePng(list, "dbcombo-list-images.png");
    box->CloseUp(false);
    // Rows keep the text height when the images are not used for it.
    box->EditImage()->SetUseImageHeight(false);
    box->OpenDropDown();
    EXPECT_LT(list->ClientHeight() / 3, 24);
    box->CloseUp(false);
    // Without images the list is as wide as the text needs, narrower than with them.
    box->Items()->SetText("一个比编辑框宽得多的很长的选项文字，再长一些，还要再长一些\n女\n未知");
    box->OpenDropDown();
    const int withImages = list->Width();
    box->CloseUp(false);
    box->SetImages(nullptr);
    EXPECT_FALSE(box->EditImage()->Visible());
    EXPECT_EQ(box->ImageAreaWidth(), 0);
    box->OpenDropDown();
    EXPECT_EQ(list->Width(), withImages - (24 + 4));
    box->CloseUp(false);
}

} // namespace
