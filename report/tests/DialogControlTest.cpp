// Controls of dialog pages: the layout object hands its geometry, state and
// font to the control it wraps, parents it as the object is parented, draws
// it, and gives it the focus when a script asks.
#include "Controls.h"
#include "Forms.h"
#include "GuiTesting.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "Streams.h"
#include "StringLists.h"
#include "TestDialogControls.h"
#include "frxClass.h"
#include "frxDialogForm.h"
#include "fs_iinterpreter.h"

#include <gtest/gtest.h>

namespace {

struct DialogFixture {
    TfrxReport Report{nullptr};
    TfrxDialogPage* Page;
    TfrxTestPanelControl* Panel;
    TfrxTestButtonControl* Button;

    DialogFixture()
    {
        GuiTest::Init();
        frxClass::Initialize();
        Report.EngineOptions()->SilentMode = true;
        Page = new TfrxDialogPage(&Report);
        Page->SetName("DialogPage1");
        Page->SetBounds(100, 50, 320, 240);
        Panel = new TfrxTestPanelControl(Page);
        Panel->SetName("Panel1");
        Panel->SetBounds(10, 10, 200, 120);
        Button = new TfrxTestButtonControl(Panel);
        Button->SetName("Button1");
    }
};

TRect BoundsOf(TControl* c) { return ::Rect(c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()); }

}  // namespace

TEST(DialogControl, GeometryStateAndFontReachTheControl)
{
    DialogFixture f;
    f.Button->SetBounds(10.6, 20.4, 80, 30.5);
    EXPECT_EQ(BoundsOf(f.Button->Control()), ::Rect(11, 20, 91, 50));
    EXPECT_DOUBLE_EQ(f.Button->Left(), 10.6);   // the object keeps the exact value
    // Positions count from the dialog page, not from the form's place on the screen.
    EXPECT_DOUBLE_EQ(f.Button->AbsLeft(), 20.6);
    EXPECT_DOUBLE_EQ(f.Panel->AbsTop(), 10);

    f.Button->SetVisible(false);
    EXPECT_FALSE(f.Button->Control()->Visible());
    f.Button->SetEnabled(false);
    EXPECT_FALSE(f.Button->Control()->Enabled());
    // Enabled is read from the control, so a change made there shows.
    f.Button->Control()->SetEnabled(true);
    EXPECT_TRUE(f.Button->Enabled());

    // The page's Tahoma 8 flows down; a font change of the panel reaches the
    // button's control, which follows its parent's font.
    EXPECT_EQ(f.Button->Control()->Font()->Name(), "Tahoma");
    f.Panel->Font()->SetSize(12);
    EXPECT_EQ(f.Button->Control()->Font()->Size(), 12);
    f.Button->Font()->SetStyle(TfrxFont::Bold);
    EXPECT_TRUE(f.Button->Control()->Font()->Style().Contains(fsBold));
    EXPECT_FALSE(f.Button->ParentFont());
}

TEST(DialogControl, TheControlIsParentedAsTheObjectIs)
{
    DialogFixture f;
    TfrxDialogForm* form = f.Page->Form();
    EXPECT_EQ(BoundsOf(form), ::Rect(100, 50, 420, 290));
    f.Page->SetWidth(400);
    EXPECT_EQ(form->Width(), 400);
    EXPECT_EQ(f.Panel->Control()->Parent(), form);
    EXPECT_EQ(f.Button->Control()->Parent(), f.Panel->Control());
    f.Button->SetParent(f.Page);
    EXPECT_EQ(f.Button->Control()->Parent(), form);
    // Outside any dialog page the control still has a window to live in,
    // one hidden form shared by all such controls.
    TfrxTestLabelControl loose(nullptr);
    TfrxTestButtonControl other(nullptr);
    ASSERT_NE(loose.Control()->Parent(), nullptr);
    EXPECT_EQ(loose.Control()->Parent(), other.Control()->Parent());
    EXPECT_NE(loose.Control()->Parent(), form);
    EXPECT_FALSE(loose.Control()->Parent()->Visible());
    // Freeing the page frees its controls before its window: nothing dangles.
    delete f.Page;
    EXPECT_EQ(f.Report.PagesCount(), 0);
}

TEST(DialogControl, NamesPublishedPropertiesAndLayoutRoundTrip)
{
    DialogFixture f;
    RegisterClasses({TfrxTestPanelControl::StaticClass(), TfrxTestButtonControl::StaticClass()});
    auto* b2 = new TfrxTestButtonControl(f.Page);
    b2->MakeUniqueName();
    EXPECT_EQ(b2->Name(), "TestButton1");
    std::vector<std::string> names;
    for (PPropInfo p : GetPropList(TfrxDialogControl::StaticClass())) names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Left", "Top", "Width", "Height", "Font", "GroupIndex",
                                               "ParentFont", "Enabled", "Visible"}));

    f.Button->SetBounds(30, 40, 90, 28);
    f.Button->SetEnabled(false);
    f.Button->OnClick = "Button1Click";
    TMemoryStream ms;
    f.Report.SaveToStream(&ms);
    ms.SetPosition(0);
    TfrxReport copy(nullptr);
    copy.LoadFromStream(&ms);
    auto* b = DynamicCast<TfrxTestButtonControl>(copy.FindObject("Button1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Parent()->Name(), "Panel1");
    EXPECT_EQ(BoundsOf(b->Control()), ::Rect(30, 40, 120, 68));
    EXPECT_FALSE(b->Control()->Enabled());
    EXPECT_EQ(b->OnClick, "Button1Click");
    EXPECT_TRUE(b->HasControlEventHandler());
    EXPECT_FALSE(DynamicCast<TfrxDialogControl>(copy.FindObject("Panel1"))->HasControlEventHandler());
}

TEST(DialogControl, DrawsTheControlAtItsPageIgnoringScaleAndOffset)
{
    DialogFixture f;
    f.Button->SetBounds(20, 30, 100, 40);
    f.Button->SetCaption("确定");
    auto* label = new TfrxTestLabelControl(f.Page);
    label->SetBounds(10, 150, 60, 20);
    TBitmap bmp(320, 240);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(::Rect(0, 0, 320, 240));
    // Scale and offset are those of a report page; a dialog is drawn as it is.
    f.Panel->Draw(c, 2, 2, 50, 50);
    f.Button->Draw(c, 2, 2, 50, 50);
    label->Draw(c, 2, 2, 50, 50);
    GuiTest::SavePng(&bmp, "dialog-controls.png");
    // The panel's face fills its rectangle and nothing beyond it.
    EXPECT_EQ(c->Pixels(15, 125), ColorToRGB(clBtnFace));
    EXPECT_EQ(c->Pixels(215, 60), clWhite);
    EXPECT_EQ(c->Pixels(5, 5), clWhite);
    // The button (at 30, 40 on the page) shows its caption: some dark pixels in its middle.
    auto darkIn = [&](TRect r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if ((ColorToRGB(c->Pixels(x, y)) & 0xFF) < 0x60) ++n;
        return n;
    };
    EXPECT_GT(darkIn(::Rect(50, 50, 110, 70)), 10);
    // The label has no window of its own and is painted through its paint message.
    EXPECT_GT(darkIn(::Rect(10, 150, 70, 170)), 5);
    EXPECT_EQ(c->Pixels(68, 168), ColorToRGB(clBtnFace));
}

TEST(DialogControl, ScriptSetFocusFocusesAWindowAndIgnoresTheRest)
{
    DialogFixture f;
    // The kinds of control come with their script classes, as the real kinds would.
    TfsScript* global = fs_iinterpreter::GetGlobalScript();
    for (TClass c : {TfrxTestPanelControl::StaticClass(), TfrxTestButtonControl::StaticClass(),
                     TfrxTestLabelControl::StaticClass()})
        if (!global->Find(c->Name)) global->AddClass(c, "TfrxDialogControl");
    auto* other = new TfrxTestButtonControl(f.Page);
    other->SetName("Button2");
    other->SetBounds(10, 150, 75, 25);
    auto* label = new TfrxTestLabelControl(f.Page);
    label->SetName("Label1");
    f.Page->Form()->Show();
    f.Report.ScriptText()->SetStrings({"begin", "  Label1.SetFocus;", "  Button1.SetFocus;", "end."});
    ASSERT_TRUE(f.Report.SetupScript()) << f.Report.Script()->ErrorMessage;
    f.Report.Script()->Execute();
    EXPECT_EQ(f.Page->Form()->ActiveControl(), f.Button->Control());
    // A hidden control cannot take the focus: the script goes on unharmed.
    other->SetVisible(false);
    f.Report.ScriptText()->SetStrings({"begin", "  Button2.SetFocus;", "end."});
    ASSERT_TRUE(f.Report.SetupScript()) << f.Report.Script()->ErrorMessage;
    EXPECT_NO_THROW(f.Report.Script()->Execute());
    EXPECT_EQ(f.Page->Form()->ActiveControl(), f.Button->Control());
    f.Page->Form()->Hide();
}
