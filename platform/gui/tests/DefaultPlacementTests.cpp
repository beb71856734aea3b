// Forms at the default position are placed by the window manager: the
// program gives their size and no position, so a window manager puts them
// where their title bar shows; forms of other positions go where the
// program says. Headless, the window's own record tells whether a position
// was given; under a real X server with a window manager, where the window
// ends up.
#include "Forms.h"
#include "GuiTesting.h"
#include "Waiting.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(DefaultPlacement, OnlyTheSizeOfADefaultPlacedFormIsGiven)
{
    GuiTest::Init();
    struct Case {
        TPosition position;
        bool placedByTheProgram;
    };
    for (const Case c : {Case{poDefaultPosOnly, false}, Case{poDefault, false}, Case{poDesigned, true},
                         Case{poScreenCenter, true}}) {
        TForm f(nullptr);
        f.SetPosition(c.position);
        f.SetBounds(0, 0, 320, 200);
        f.Show();
        GuiTest::ProcessEvents();
        QWidget* w = f.Widget();
        EXPECT_EQ(w->testAttribute(Qt::WA_Moved), c.placedByTheProgram) << int(c.position);
        EXPECT_EQ(w->size(), QSize(320, 200)) << int(c.position);
        // Once shown, the program moves it where it says.
        f.SetLeft(40);
        GuiTest::ProcessEvents();
        EXPECT_EQ(w->geometry().x(), 40) << int(c.position);
    }
}

TEST(DefaultPlacement, TheWindowManagerShowsTheTitleBarOfADefaultPlacedForm)
{
    if (getenv("QZ_GUI_UNDER_WM")) {
        GuiTest::Init();
        TForm main(nullptr);
        main.SetBounds(0, 0, 1024, 700);
        main.Show();
        TForm list(nullptr);
        list.SetPosition(poDefaultPosOnly);
        list.SetFormStyle(fsStayOnTop);
        list.SetClientSize(750, 523);
        list.Show();
        // The window manager places the window when it maps it.
        QWidget* w = list.Widget();
        TestWait::Until([&] { return w->geometry().top() > 0; }, TestWait::kBound, GuiTest::ProcessEvents);
        EXPECT_GT(w->geometry().top(), 0);
        EXPECT_GE(w->frameGeometry().top(), 0);   // the title bar on the screen
        EXPECT_GE(w->frameGeometry().left(), 0);
        EXPECT_EQ(list.Top(), w->geometry().top());   // the form knows where it is
        return;
    }
    std::string out;
    const int rc = GuiTest::RunUnderWindowManager("DefaultPlacement.TheWindowManagerShowsTheTitleBarOfADefaultPlacedForm", out);
    if (rc == -1) GTEST_SKIP() << "no X server with a window manager to start";
    EXPECT_EQ(rc, 0) << out;
}
