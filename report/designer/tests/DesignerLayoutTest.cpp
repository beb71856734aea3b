// The designer window's layout as the operator leaves it: the window's state
// and place kept for the next open, and the dock sites beside the page,
// which give their room to the page while no tool window shows in them.
#include "DesignerFormFixture.h"

#include "IniFiles.h"
#include "Menus.h"
#include "frxDataTree.h"
#include "frxDock.h"
#include "frxInsp.h"
#include "Waiting.h"

#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace designer_layout {

using Fixture = TDesignerFormFixture;

QWindow* WindowOf(TWinControl* c)
{
    return c->HandleAllocated() ? c->Widget()->window()->windowHandle() : nullptr;
}

// What the settings store holds of the designer window, as its text has it.
struct TStoredWindow {
    std::string Maximized;
    TRect Bounds;
};
TStoredWindow StoredWindow(const std::string& file)
{
    TIniFile store(file);
    const char* s = "Form.TfrxDesignerForm";
    return {store.ReadString(s, "Maximized", "?"),
            Bounds(store.ReadInteger(s, "Left", -1), store.ReadInteger(s, "Top", -1), store.ReadInteger(s, "Width", -1),
                   store.ReadInteger(s, "Height", -1))};
}

TRect Of(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// The operator restores the maximized designer with its title bar, moves and
// sizes it, maximizes it again or not, and closes it with the window's close
// button; the next open shows it as it was left, and a window left maximized
// goes back to where it stood once restored again.
TEST_F(Fixture, TheDesignerOpensAgainInTheStateAndPlaceItWasLeftIn)
{
    const TRect placed = Bounds(120, 90, 640, 480);
    struct Case {
        const char* What;
        bool MaximizedAgain;
    };
    for (const Case c : {Case{"left restored", false}, Case{"maximized again", true}}) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove(Report->IniFile);
        TfrxDesignerForm* f = Open();
        f->Show();
        GuiTest::ProcessEvents();
        ASSERT_EQ(f->WindowState(), wsMaximized);   // the first start
        QWindow* w = WindowOf(f);
        ASSERT_NE(w, nullptr);
        w->showNormal();
        GuiTest::ProcessEvents();
        w->setGeometry(QRect(placed.Left, placed.Top, placed.Width(), placed.Height()));
        GuiTest::ProcessEvents();
        ASSERT_EQ(f->WindowState(), wsNormal);
        if (c.MaximizedAgain) {
            w->showMaximized();
            GuiTest::ProcessEvents();
            ASSERT_EQ(f->WindowState(), wsMaximized);
        }
        w->close();
        GuiTest::ProcessEvents();
        ASSERT_TRUE(f->Closed);
        Window.reset();

        // The stored layout says so, and keeps the place the window stood at
        // restored, not the screen's.
        const TStoredWindow stored = StoredWindow(Report->IniFile);
        EXPECT_EQ(stored.Maximized, c.MaximizedAgain ? "1" : "0");
        EXPECT_EQ(stored.Bounds, placed);

        f = Open();
        f->Show();
        GuiTest::ProcessEvents();
        w = WindowOf(f);
        EXPECT_EQ(f->WindowState(), c.MaximizedAgain ? wsMaximized : wsNormal);
        EXPECT_EQ(w->windowStates().testFlag(Qt::WindowMaximized), c.MaximizedAgain);
        // Maximized, it was shown from that place, which the window system
        // gives back when it restores the window.
        EXPECT_EQ(Of(f->Widget()->normalGeometry()), placed);
        if (!c.MaximizedAgain) EXPECT_EQ(Of(w->geometry()), placed);
        Window.reset();
    }
}

// The same under a real window manager, which maximizes and restores the
// window itself, moves it to the screen's bounds before it says it maximized
// it, and puts a window it restores back where it stood.
TEST_F(Fixture, UnderAWindowManagerTheDesignerOpensAgainAsItWasLeft)
{
    if (!getenv("QZ_GUI_UNDER_WM")) {
        std::string out;
        const int rc =
            GuiTest::RunUnderWindowManager("Fixture.UnderAWindowManagerTheDesignerOpensAgainAsItWasLeft", out);
        if (rc == -1) GTEST_SKIP() << "no X server with a window manager to start";
        EXPECT_EQ(rc, 0) << out;
        return;
    }
    const TRect placed = Bounds(120, 90, 640, 480);
    auto waitFor = [](const std::function<bool()>& done) {
        return TestWait::Until(done, TestWait::kBound, GuiTest::ProcessEvents);
    };
    auto closeAndReopen = [&](TfrxDesignerForm*& f, QWindow*& w) {
        w->close();
        ASSERT_TRUE(waitFor([&] { return bool(f->Closed); }));
        Window.reset();
        f = Open();
        f->Show();
        w = WindowOf(f);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return w->isExposed(); }));
    };
    TfrxDesignerForm* f = Open();
    f->Show();
    QWindow* w = WindowOf(f);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->isExposed() && f->WindowState() == wsMaximized; }));

    // Restored by the window manager, put at its place and closed: it opens
    // there, restored.
    w->showNormal();
    ASSERT_TRUE(waitFor([&] { return f->WindowState() == wsNormal; }));
    w->setGeometry(QRect(placed.Left, placed.Top, placed.Width(), placed.Height()));
    ASSERT_TRUE(waitFor([&] { return f->BoundsRect() == placed; }));
    ASSERT_NO_FATAL_FAILURE(closeAndReopen(f, w));
    TStoredWindow stored = StoredWindow(Report->IniFile);
    EXPECT_EQ(stored.Maximized, "0");
    EXPECT_EQ(stored.Bounds, placed);
    EXPECT_TRUE(waitFor([&] { return f->BoundsRect() == placed; }));
    EXPECT_EQ(f->WindowState(), wsNormal);

    // Maximized by the window manager and closed: it opens maximized, and
    // restored it goes back to that place.
    w->showMaximized();
    ASSERT_TRUE(waitFor([&] { return f->WindowState() == wsMaximized && f->Width() > placed.Width(); }));
    ASSERT_NO_FATAL_FAILURE(closeAndReopen(f, w));
    stored = StoredWindow(Report->IniFile);
    EXPECT_EQ(stored.Maximized, "1");
    EXPECT_EQ(stored.Bounds, placed);
    EXPECT_TRUE(waitFor([&] { return f->WindowState() == wsMaximized && f->Width() > placed.Width(); }));
    w->showNormal();
    EXPECT_TRUE(waitFor([&] { return f->WindowState() == wsNormal && f->BoundsRect() == placed; }))
        << f->Left() << "," << f->Top() << " " << f->Width() << "x" << f->Height();
    Window.reset();
}

// Nothing stands between the page and the right edge of the tab area.
void ExpectPageReachesTheRightEdge(TfrxDesignerForm* f)
{
    EXPECT_EQ(f->RightDockSite->Width(), 0);
    EXPECT_FALSE(f->RightDockSite->Splitter()->Visible());
    EXPECT_EQ(f->ScrollBoxPanel->BoundsRect().Right, f->RightDockSite->BoundsRect().Right);
}

void ExpectDataTreeDockedRight(TfrxDesignerForm* f, int width)
{
    EXPECT_EQ(f->DataTreeForm->HostDockSite(), f->RightDockSite);
    EXPECT_EQ(f->RightDockSite->Width(), width);
    EXPECT_TRUE(f->RightDockSite->Splitter()->Visible());
    EXPECT_TRUE(f->DataTreeForm->Showing());
    EXPECT_EQ(f->DataTreeForm->Width(), width);
    EXPECT_LT(f->ScrollBoxPanel->BoundsRect().Right, f->RightDockSite->Left());
}

// 查看 → 数据树: the first click hides the tree, the second shows it floating.
void ToggleDataTree(TfrxDesignerForm* f)
{
    f->ToolbarsMI->Click();
    f->ToolWindowItems[6]->Click();
    GuiTest::ProcessEvents();
}

TEST_F(Fixture, TheRightDockSiteTakesNoRoomOnceTheDataTreeLeavesIt)
{
    struct Case {
        const char* What;
        void (*Leave)(TfrxDesignerForm*);
        bool OnTheLeft;   // docked on the left site, which takes its width
    };
    const Case cases[] = {
        {"hidden", [](TfrxDesignerForm* f) { ToggleDataTree(f); }, false},
        {"floating",
         [](TfrxDesignerForm* f) {
             ToggleDataTree(f);
             ToggleDataTree(f);
         },
         false},
        {"docked on the left", [](TfrxDesignerForm* f) { f->DataTreeForm->ManualDock(f->LeftDockSite1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove(Report->IniFile);
        TfrxDesignerForm* f = Open();
        f->SetWindowState(wsNormal);
        f->SetBounds(0, 0, 780, 560);
        f->Show();
        GuiTest::ProcessEvents();
        ExpectDataTreeDockedRight(f, 143);   // as wide as the first start's layout says
        EXPECT_EQ(f->LeftDockSite1->Width(), 0);   // holds nothing from the start

        c.Leave(f);
        GuiTest::ProcessEvents();
        ExpectPageReachesTheRightEdge(f);
        EXPECT_EQ(f->LeftDockSite1->Width(), c.OnTheLeft ? 143 : 0);

        // Docked there again, the tree and its site take their width again.
        if (!f->DataTreeForm->Visible()) ToggleDataTree(f);
        f->DataTreeForm->ManualDock(f->RightDockSite);
        GuiTest::ProcessEvents();
        ExpectDataTreeDockedRight(f, 143);
        EXPECT_EQ(f->LeftDockSite1->Width(), 0);
        Window.reset();
    }
}

TEST_F(Fixture, ADockSiteWidenedByItsSplitterTakesThatWidthAgain)
{
    TfrxDesignerForm* f = Open();
    f->SetWindowState(wsNormal);
    f->SetBounds(0, 0, 780, 560);
    f->Show();
    GuiTest::ProcessEvents();
    // The splitter left of the right site dragged to the left.
    TControl* splitter = f->RightDockSite->Splitter();
    GuiTest::MouseDown(splitter, mbLeft, Point(1, 50));
    GuiTest::MouseMove(splitter, Point(-39, 50), {ssLeft});
    GuiTest::MouseUp(splitter, mbLeft, Point(-39, 50));
    GuiTest::ProcessEvents();
    const int widened = f->RightDockSite->Width();
    ASSERT_GT(widened, 143);
    ToggleDataTree(f);
    ToggleDataTree(f);
    ExpectPageReachesTheRightEdge(f);
    f->DataTreeForm->ManualDock(f->RightDockSite);
    GuiTest::ProcessEvents();
    ExpectDataTreeDockedRight(f, widened);
}

TEST_F(Fixture, ADockSiteKeepsItsWidthWhileAnyOfItsToolWindowsShows)
{
    TfrxDesignerForm* f = Open();
    f->Show();
    GuiTest::ProcessEvents();
    TfrxDockSite* site = f->LeftDockSite2;
    const int width = site->Width();
    ASSERT_GT(width, 0);
    // 查看 → 报表树 twice floats the report tree; the inspector stays.
    f->ToolbarsMI->Click();
    f->ToolWindowItems[7]->Click();
    f->ToolWindowItems[7]->Click();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(f->ReportTreeForm->Floating());
    EXPECT_EQ(site->Width(), width);
    EXPECT_TRUE(site->Splitter()->Visible());
    EXPECT_EQ(f->Inspector->Width(), width);
    // 查看 → 对象查看器 twice: the site is empty.
    f->ToolWindowItems[5]->Click();
    f->ToolWindowItems[5]->Click();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(f->Inspector->Floating());
    EXPECT_EQ(site->Width(), 0);
    EXPECT_FALSE(site->Splitter()->Visible());
    EXPECT_EQ(f->ScrollBoxPanel->Left(), site->Left());
    f->Inspector->ManualDock(site);
    GuiTest::ProcessEvents();
    EXPECT_EQ(site->Width(), width);
    EXPECT_EQ(f->Inspector->Width(), width);
    EXPECT_TRUE(site->Splitter()->Visible());
}

TEST_F(Fixture, TheNextOpenGivesTheSitesTheRoomTheStoredLayoutLeavesThem)
{
    // Closed with the data tree floating, the next open keeps the right site
    // empty, and the page reaches the window's edge.
    TfrxDesignerForm* f = Open();
    f->Show();
    GuiTest::ProcessEvents();
    ToggleDataTree(f);
    ToggleDataTree(f);
    ASSERT_TRUE(f->DataTreeForm->Floating());
    Window.reset();
    f = Open();
    f->SetWindowState(wsNormal);
    f->SetBounds(0, 0, 780, 560);
    f->Show();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(f->DataTreeForm->Floating());
    ExpectPageReachesTheRightEdge(f);
    EXPECT_EQ(f->LeftDockSite1->Width(), 0);
    GuiTest::SavePng(f, "designer-data-tree-floating.png");

    // Closed with it docked again, the next open gives it its width.
    f->DataTreeForm->ManualDock(f->RightDockSite);
    GuiTest::ProcessEvents();
    ExpectDataTreeDockedRight(f, 143);
    Window.reset();
    f = Open();
    f->Show();
    GuiTest::ProcessEvents();
    ExpectDataTreeDockedRight(f, 143);
}

}  // namespace designer_layout
