// The wheel over the designer's page scrolls the page, with the focus in the
// page or in a box of the tool bars.
#include "DesignerFormFixture.h"

#include "GuiTesting.h"
#include "StdCtrls.h"
#include "frxDesgnCtrls.h"
#include "frxDesgnWorkspace1.h"

namespace {

using Fixture = TDesignerFormFixture;

TEST_F(Fixture, TheWheelOverThePageScrollsItWhereverTheFocusIs)
{
    TfrxDesignerForm* f = Open();
    f->SetBounds(0, 0, 900, 600);
    f->Show();
    GuiTest::ProcessEvents();
    // Scale 1 shows the page at 100%, which the range check below relies on to leave the bar room
    // to scroll.
    f->SetScale(1);
    GuiTest::ProcessEvents();
    TControlScrollBar* bar = f->ScrollBox->VertScrollBar();
    ASSERT_GT(bar->Range(), f->ScrollBox->ClientHeight()) << "an A4 page at 100% is taller than the box";
    // Starting at the top means any scroll down shows up as a position above zero.
    bar->SetPosition(0);
    f->ScaleCB->SetFocus();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(f->ScaleCB->Focused());
    const TPoint middle = Point(f->ScrollBox->ClientWidth() / 2, f->ScrollBox->ClientHeight() / 2);
    // The page must be the control under the box's middle, so the wheel lands on the page and not
    // on another child.
    TControl* under = f->ScrollBox->ControlAtPos(middle, false, true);
    ASSERT_EQ(under, f->Workspace);
    const TPoint at = f->Workspace->ScreenToClient(f->ScrollBox->ClientToScreen(middle));
    // One notch with a negative delta rolls toward the operator, which scrolls the page down.
    GuiTest::Wheel(f->Workspace, at, -WHEEL_DELTA);
    const int once = bar->Position();
    EXPECT_GT(once, 0) << "focus in the scale box";
    EXPECT_TRUE(f->ScaleCB->Focused());
    f->Workspace->SetFocus();
    GuiTest::ProcessEvents();
    // This second notch starts from the first one's position, so it must go further.
    GuiTest::Wheel(f->Workspace, at, -WHEEL_DELTA);
    EXPECT_GT(bar->Position(), once) << "focus in the page";
}

} // namespace
