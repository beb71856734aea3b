// The designer window's layout as the operator leaves it: the window's state
// and place kept for the next open.
#include "DesignerFormFixture.h"

#include "IniFiles.h"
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

}  // namespace designer_layout
