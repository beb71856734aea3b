// The report library's own controls (scroll window, flat combo box, font
// chooser with its recent fonts, edit with a button) and its small forms
// (the password prompt, the dialog pages' window).
#include "ExportTestSupport.h"
#include "Buttons.h"
#include "ExtCtrls.h"
#include "GuiTesting.h"
#include "Registry.h"
#include "StdCtrls.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxCtrls.h"
#include "frxDialogForm.h"
#include "frxPassw.h"

#include <gtest/gtest.h>

namespace {

// The scroll window's hooks, watched.
class TWatchedScrollWin : public TfrxScrollWin {
public:
    // Holds the old position passed to each VertPositionChanged call, in call order.
    std::vector<int> Moves;
protected:
    // Records the position before the move instead of reacting to it.
    void VertPositionChanged(int old) override { Moves.push_back(old); }
};

}  // namespace

TEST(ReportControls, ScrollPositionsStayWithinRangeMinusPage)
{
    GuiTest::Init();
    TWatchedScrollWin w;
    w.SetVertScrollRange(1000);
    w.SetVertPageSize(300);
    struct Case {
        int Asked, Got;
    };
    // With a range of 1000 and a page of 300, the largest position is 1000 - 300 = 700. So 800 is
    // clipped to 700 and -5 to 0, and asking for 700 again moves from 0 back to 700.
    const Case cases[] = {{100, 100}, {800, 700}, {-5, 0}, {700, 700}};
    for (const Case& c : cases) {
        w.SetVertScrollPos(c.Asked);
        EXPECT_EQ(w.VertPosition(), c.Got) << c.Asked;
    }
    // Only real moves are told, with the old position.
    EXPECT_EQ(w.Moves, (std::vector<int>{0, 100, 700, 0}));
    // A range smaller than the page pins the position at 0.
    w.SetVertScrollRange(200);
    // Shrinking the range to 200, below the page of 300, drags the existing position from 700 down
    // to 0.
    EXPECT_EQ(w.VertPosition(), 0);
    w.SetVertScrollPos(50);
    EXPECT_EQ(w.VertPosition(), 0);
}

TEST(ReportControls, FlatComboGeometry)
{
    GuiTest::Init();
    TForm form(nullptr);
    TfrxComboBox combo(&form);
    combo.SetParent(&form);
    combo.SetBounds(10, 10, 120, 22);
    form.Show();
    // The events are processed so the form and the box are painted before any pixel is read.
    GuiTest::ProcessEvents();
    // The box shows inside its form (its window was once made before it had
    // a parent, and never showed).
    EXPECT_NE(GuiTest::PixelAt(&form, Point(60, 21)), GuiTest::PixelAt(&form, Point(300, 200)));
    // The expected rectangles below are worked out from this button width of 11.
    EXPECT_EQ(combo.ButtonWidth(), 11);
    // Typing allowed unless read-only, which leaves the choice to the list.
    EXPECT_EQ(combo.Style(), csDropDown);
    combo.SetReadOnly(true);
    EXPECT_EQ(combo.Style(), csOwnerDrawFixed);
    combo.SetReadOnly(false);
    // The edit area starts 3 pixels in. Its right edge is 3 + 120 - 11 - 0 - 7 = 105, and its
    // bottom is 22 - 3 = 19.
    EXPECT_EQ(combo.EditRect(), Rect(3, 3, 3 + 120 - 11 - 0 - 7, 19));
    // The button is 11 wide and ends 2 pixels inside the 120-pixel box, from x 107 to 118.
    EXPECT_EQ(combo.ButtonRect(), Rect(107, 2, 118, 20));
    // The arrow origin works out to 5 + 120 - 11 - 4 = 110 across and 10 down.
    EXPECT_EQ(combo.ArrowOrigin(), Point(5 + 120 - 11 - 4, 10));
    // The edit offset pushes the left edge from 3 to 19 and narrows the area by 16, to 120 - 11 -
    // 16 - 7 = 86.
    combo.SetEditOffset(16);
    EXPECT_EQ(combo.EditRect().Left, 19);
    EXPECT_EQ(combo.EditRect().Width(), 120 - 11 - 16 - 7);

    struct Case {
        int ListWidth, Items, DropDownCount, Width, Height;
    };
    const int h = combo.ItemHeight();
    // A list width of 0 gives the box width less one, 119. The height is the item count capped by
    // DropDownCount, at least one row, plus 4. For example, 20 items with a count of 8 give 8 * h
    // + 4, and no items or a count of 0 give one row.
    const Case cases[] = {{0, 3, 8, 119, 3 * h + 4},
                          {200, 20, 8, 200, 8 * h + 4},
                          {0, 0, 8, 119, h + 4},
                          {0, 5, 0, 119, h + 4}};
    for (const Case& c : cases) {
        combo.SetListWidth(c.ListWidth);
        combo.Items()->Clear();
        // The item texts include non-ASCII characters.
        for (int i = 0; i < c.Items; ++i) combo.Items()->Add("行 " + std::to_string(i));
        combo.SetDropDownCount(c.DropDownCount);
        const TSize s = combo.ListSize();
        EXPECT_EQ(s.cx, c.Width) << c.Items;
        EXPECT_EQ(s.cy, c.Height) << c.Items;
    }
    // A bigger font makes taller rows.
    combo.Font()->SetSize(24);
    // ItemHeight follows the font, so the height cases above are only valid at the default size.
    EXPECT_GT(combo.ItemHeight(), h);

    // Near the bottom of the screen the list opens upward.
    const TPoint below = combo.ClientToScreen(Point(0, combo.Height()));
    // The argument is the bottom edge allowed for the list. It opens downward when the list's
    // lower edge, its screen top plus its height, fits exactly, and upward when one pixel is
    // short.
    EXPECT_FALSE(combo.ListOpensUpward(below.Y + combo.ListSize().cy));
    EXPECT_TRUE(combo.ListOpensUpward(below.Y + combo.ListSize().cy - 1));
}

namespace {

// Each test gets its own scratch registry store, so the recent fonts start empty. The store is
// shared by every chooser created within that one test.
struct TFontChooserFixture : ::testing::Test {
    void SetUp() override
    {
        GuiTest::Init();
        Store = std::make_unique<exporttest::TScratch>("mrufonts");
        TRegistry::SetStoreFileName(Store->Dir + "registry.ini");
        TStrings* fonts = Screen->Fonts();
        // Picks up to seven distinct installed fonts whose names are shorter than 32 characters.
        // Tests skip when too few are found.
        for (int i = 0; i < fonts->Count() && int(Installed.size()) < 7; ++i) {
            const std::string n = (*fonts)[i];
            if (n.size() < 32 && std::find(Installed.begin(), Installed.end(), n) == Installed.end())
                Installed.push_back(n);
        }
    }
    // Resets the store file name so later tests do not use this test's scratch file.
    void TearDown() override { TRegistry::SetStoreFileName(""); }
    // Chooses a font from the list below the recent ones, as the user does.
    static void Choose(TfrxFontComboBox& c, const std::string& name)
    {
        // Starts past the recent entries at the head of the list, so the installed entry is
        // chosen.
        for (int i = c.MRUCount(); i < c.Items()->Count(); ++i)
            if ((*c.Items())[i] == name) {
                c.SetItemIndex(i);
                // CloseUp is what records the choice as a recent font.
                c.CloseUp();
                return;
            }
        ADD_FAILURE() << name << " not listed";
    }
    static std::vector<std::string> Stored()
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        std::vector<std::string> r;
        // Returns an empty vector when the key does not exist. Otherwise it reads the five slots
        // Font0 to Font4 in order.
        if (!reg.OpenKey("\\Software\\ZavaZerazo\\MRUFont", false)) return r;
        for (int n = 0; n < 5; ++n) r.push_back(reg.ReadString("Font" + std::to_string(n)));
        return r;
    }
    std::unique_ptr<exporttest::TScratch> Store;
    std::vector<std::string> Installed;
};

}  // namespace

TEST_F(TFontChooserFixture, TheFiveFontsChosenLastHeadTheListNewestFirst)
{
    if (Installed.size() < 7) GTEST_SKIP() << "fewer than seven fonts installed";
    TForm form(nullptr);
    TfrxFontComboBox combo(&form);
    combo.SetParent(&form);
    combo.Populate();
    EXPECT_EQ(combo.MRUCount(), 0);
    const int all = combo.Items()->Count();
    // Six fonts are chosen, one more than the five recent slots.
    for (int i = 0; i < 6; ++i) Choose(combo, Installed[size_t(i)]);
    // The sixth drops the oldest.
    EXPECT_EQ(combo.MRUCount(), 5);
    // Each recent font is an extra entry above the installed ones, so the list grows by exactly
    // five.
    EXPECT_EQ(combo.Items()->Count(), all + 5);
    const std::vector<std::string> newest = {Installed[5], Installed[4], Installed[3], Installed[2], Installed[1]};
    EXPECT_EQ(Stored(), newest);
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*combo.Items())[i], newest[size_t(i)]);
    EXPECT_EQ(combo.ItemIndex(), 0);

    // A recent font chosen again moves to the top, not copied.
    combo.SetItemIndex(3);
    combo.CloseUp();
    EXPECT_EQ(Stored(), (std::vector<std::string>{Installed[2], Installed[5], Installed[4], Installed[3], Installed[1]}));
    EXPECT_EQ(combo.Items()->Count(), all + 5);

    // A chooser made later reads them back, in that order.
    TfrxFontComboBox again(&form);
    again.SetParent(&form);
    again.Populate();
    EXPECT_EQ(again.MRUCount(), 5);
    EXPECT_EQ((*again.Items())[0], Installed[2]);
    EXPECT_EQ((*again.Items())[4], Installed[1]);
    // Fonts are marked TrueType.
    EXPECT_EQ(int(reinterpret_cast<intptr_t>(again.Items()->Objects(0))), TfrxFontComboBox::TrueTypeFont);
}

TEST_F(TFontChooserFixture, ARecentFontNoLongerInstalledIsForgotten)
{
    if (Installed.size() < 2) GTEST_SKIP() << "fewer than two fonts installed";
    {
        // Seeds one recent font that is installed and one that is not, each with a type value.
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("\\Software\\ZavaZerazo\\MRUFont", true));
        reg.WriteString("Font0", Installed[0]);
        reg.WriteInteger("FontType0", 4);
        reg.WriteString("Font1", "没有这个字体");
        reg.WriteInteger("FontType1", 4);
    }
    TForm form(nullptr);
    TfrxFontComboBox combo(&form);
    combo.SetParent(&form);
    combo.Populate();
    // Only the installed entry survives Populate.
    EXPECT_EQ(combo.MRUCount(), 1);
    EXPECT_EQ((*combo.Items())[0], Installed[0]);
    EXPECT_LT(combo.Items()->IndexOf("没有这个字体"), 0);
    // The missing font's slot is rewritten empty, with its type set to 0.
    EXPECT_EQ(Stored()[1], "");
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZavaZerazo\\MRUFont", false));
    EXPECT_EQ(reg.ReadInteger("FontType1"), 0);

    // Without recent fonts shown, the list is the installed fonts only.
    TfrxFontComboBox plain(&form);
    // Must be set before Populate, which builds the list.
    plain.ShowMRU = false;
    plain.SetParent(&form);
    plain.Populate();
    EXPECT_EQ(plain.MRUCount(), 0);
    // The plain list lacks only the one recent entry that combo shows above its installed fonts.
    EXPECT_EQ(plain.Items()->Count() + 1, combo.Items()->Count());
}

TEST(ReportControls, EditWithAButtonAndTheFormsKeys)
{
    GuiTest::Init();
    TForm form(nullptr);
    form.SetClientSize(300, 120);
    auto* edit = new TfrxComboEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 200, 21);
    auto* other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 40, 100, 21);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetBounds(10, 80, 75, 25);
    ok->SetDefault(true);
    int okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    auto* cancel = new TButton(&form);
    cancel->SetParent(&form);
    cancel->SetBounds(100, 80, 75, 25);
    cancel->SetCancel(true);
    cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    form.Show();
    GuiTest::ProcessEvents();

    // The button sits at the right end and follows the size.
    EXPECT_EQ(edit->ButtonPanel()->BoundsRect(), Rect(200 - 21 + 2, 2, 200 - 21 + 2 + 17, 19));
    edit->SetWidth(250);
    // After widening to 250, the panel is moved to 250 - 21 + 2 = 231.
    EXPECT_EQ(edit->ButtonPanel()->Left(), 250 - 21 + 2);

    // A click focuses the edit first, then reports.
    other->SetFocus();
    bool focusedFirst = false;
    int clicks = 0;
    edit->OnButtonClick = [&](TObject*) {
        ++clicks;
        focusedFirst = edit->Focused();
    };
    edit->Button()->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(focusedFirst);
    edit->SetButtonEnabled(false);
    EXPECT_FALSE(edit->Button()->Enabled());
    edit->SetButtonEnabled(true);
    // Disabling the edit disables its button as well, and enabling the edit brings the button
    // back.
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->Button()->Enabled());
    edit->SetEnabled(true);
    EXPECT_TRUE(edit->Button()->Enabled());

    // Enter and Esc in the edit reach the form's default and cancel buttons.
    edit->SetFocus();
    // The keys are sent while the edit has focus. Enter clicks only the default button, and Esc
    // clicks only the cancel button, so okClicks stays at 1.
    GuiTest::KeyDown(VK_RETURN);
    GuiTest::ProcessEvents();
    EXPECT_EQ(okClicks, 1);
    GuiTest::KeyDown(VK_ESCAPE);
    GuiTest::ProcessEvents();
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(okClicks, 1);
}

TEST(SmallForms, ThePasswordFormAsksWithItsOwnTexts)
{
    GuiTest::Init();
    TfrxPasswordForm form(nullptr);
    EXPECT_EQ(form.Caption(), "密码");
    EXPECT_EQ(form.PasswordL->Caption(), "输入口令:");
    EXPECT_EQ(form.OkB->Caption(), "确定");
    EXPECT_EQ(form.CancelB->Caption(), "取消");
    EXPECT_EQ(form.PasswordE->PasswordChar(), '*');
    // The expected client size of the form.
    EXPECT_EQ(form.ClientWidth(), 249);
    EXPECT_EQ(form.ClientHeight(), 99);

    // Typed and confirmed; cancelled gives nothing.
    std::string typed = "unchanged";
    // Execute shows the form modally, so the typing and clicking are scheduled to run once it is
    // open. The loop finds the prompt among the screen's forms.
    GuiTest::Later([] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TfrxPasswordForm*>(Screen->Forms(i))) {
                f->PasswordE->SetText("secret");
                GuiTest::SavePng(f, std::string(QZ_BINARY_DIR) + "/report_password_form.png");
                f->OkB->Click();
            }
    });
    EXPECT_TRUE(frxPassw::Execute(typed));
    EXPECT_EQ(typed, "secret");
    GuiTest::Later([] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TfrxPasswordForm*>(Screen->Forms(i))) f->CancelB->Click();
    });
    typed = "unchanged";
    // On cancel, Execute returns false and leaves the caller's string untouched.
    EXPECT_FALSE(frxPassw::Execute(typed));
    EXPECT_EQ(typed, "unchanged");

    // A layout stored with a password opens with the right one typed in the form.
    exporttest::TScratch dir("passw");
    {
        TfrxReport r;
        r.ReportOptions()->Password = "secret";
        r.SaveToFile(dir.Dir + "locked.fr3");
    }
    // The prompt hook is saved before Initialize replaces it with the password form, and it is
    // restored at the end of the test.
    auto oldPrompt = frxClass::PasswordPrompt;
    frxPassw::Initialize();
    // Schedules one answer for the next prompt that opens.
    auto answer = [](const std::string& text) {
        GuiTest::Later([text] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* f = dynamic_cast<TfrxPasswordForm*>(Screen->Forms(i))) {
                    f->PasswordE->SetText(text);
                    f->OkB->Click();
                }
        });
    };
    TfrxReport r;
    r.EngineOptions()->SilentMode = true;
    answer("wrong");
    // A wrong answer makes the load throw EfrxWrongPassword rather than return false.
    EXPECT_THROW(r.LoadFromFile(dir.Dir + "locked.fr3"), EfrxWrongPassword);
    answer("secret");
    EXPECT_TRUE(r.LoadFromFile(dir.Dir + "locked.fr3"));
    frxClass::PasswordPrompt = oldPrompt;
}

TEST(SmallForms, TheDialogPagesWindowStaysUntilItsPageLetsItGo)
{
    GuiTest::Init();
    TfrxDialogForm form(nullptr);
    EXPECT_EQ(form.Caption(), " ");
    EXPECT_TRUE(form.KeyPreview());
    EXPECT_EQ(form.Font()->Name(), "Tahoma");
    EXPECT_EQ(form.Perform(WM_GETDLGCODE, 0, 0), 3);
    form.Show();
    form.Close();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(form.Visible());   // no page handler: refused
    // Once a close-query handler allows closing, Close hides the form.
    form.OnCloseQuery = [](TObject*, bool& canClose) { canClose = true; };
    form.Close();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(form.Visible());
    int moved = 0;
    form.OnModify = [&](TObject*) { ++moved; };
    // The end of a move or resize fires OnModify once.
    form.Perform(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(moved, 1);
}

TEST(ReportControls, TheFontSampleStandsBesideTheChooser)
{
    GuiTest::Init();
    TForm form(nullptr);
    form.SetClientSize(400, 200);
    TfrxFontComboBox combo(&form);
    combo.SetParent(&form);
    combo.SetBounds(100, 50, 150, 22);
    form.Show();
    GuiTest::ProcessEvents();
    ASSERT_NE(combo.PreviewWindow(), nullptr);
    EXPECT_FALSE(combo.PreviewWindow()->Visible());
    // The sample window is 200 wide, which sets the room needed on the right.
    EXPECT_EQ(combo.PreviewWindow()->ClientWidth(), 200);
    const TPoint corner = combo.ClientToScreen(Point(150, 22));
    // corner is the box's bottom-right point on screen. When the right limit leaves exactly 200
    // pixels, the sample sits at that corner.
    EXPECT_EQ(combo.PreviewPosition(corner.X + 200), corner);
    // No room on the right: left of the control, one pixel apart.
    const TPoint left = combo.ClientToScreen(Point(0, 0));
    // One pixel short, the sample moves to the left of the box, ending one pixel before the box's
    // left edge, at the same height.
    EXPECT_EQ(combo.PreviewPosition(corner.X + 199), Point(left.X - combo.PreviewWindow()->Width() - 1, corner.Y));
    combo.Populate();
    // Drawing is only checked when some fonts are installed.
    if (combo.Items()->Count() > 0) {
        // The chosen font with its TrueType mark, drawn by the control.
        GuiTest::ProcessEvents();
        GuiTest::SavePng(&form, std::string(QZ_BINARY_DIR) + "/report_font_chooser.png");
        // The point is 6 pixels into the box at mid-height, where the mark is drawn. It is
        // compared with the blank far corner of the form.
        const TPoint mark{combo.Left() + 6, combo.Top() + combo.Height() / 2};
        EXPECT_NE(GuiTest::PixelAt(&form, mark), GuiTest::PixelAt(&form, Point(390, 190)));
    }
    // ShowFont puts the name in the panel's caption and uses it as the panel's font, at size 18.
    combo.PreviewWindow()->ShowFont("宋体");
    EXPECT_EQ(combo.PreviewWindow()->Panel()->Caption(), "宋体");
    EXPECT_EQ(combo.PreviewWindow()->Panel()->Font()->Name(), "宋体");
    EXPECT_EQ(combo.PreviewWindow()->Panel()->Font()->Size(), 18);
}
