// The input method switch: a control whose ImeMode switches the input method
// off tells the window system so through its widget, and takes it back when
// the mode allows it again.
#include "Imm.h"

#include "GuiTesting.h"
#include "StdCtrls.h"

#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// What the window system asks a widget before it sends it composed text.
bool AcceptsInputMethod(TWinControl* c)
{
    QInputMethodQueryEvent q(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(c->Widget(), &q);
    return q.value(Qt::ImEnabled).toBool() && !(q.value(Qt::ImHints).toInt() & Qt::ImhLatinOnly);
}

TEST(InputMethodSwitch, ModesThatSwitchItOffKeepTheInputMethodAway)
{
    GuiTest::Init();
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    auto* idNumber = new TEdit(&form);
    idNumber->SetParent(&form);
    // Set before the window exists: it applies when the window is made.
    idNumber->SetImeMode(imClose);
    form.Show();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(ImeEnabledFor(idNumber));
    EXPECT_FALSE(AcceptsInputMethod(idNumber));
    struct TCase {
        TImeMode Mode;
        bool Accepts;
    } cases[] = {{imDontCare, true}, {imDisable, false}, {imChinese, true}, {imSAlpha, false},
                 {imAlpha, false},   {imOpen, true},     {imClose, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        idNumber->SetImeMode(c.Mode);
        EXPECT_EQ(ImeEnabledFor(idNumber), c.Accepts);
        EXPECT_EQ(AcceptsInputMethod(idNumber), c.Accepts);
    }
    // A window made again keeps the mode.
    idNumber->RecreateWnd();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(AcceptsInputMethod(idNumber));
}

}  // namespace
