#include "Imm.h"

#include "QzGuiPrivate.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QWidget>

namespace {

constexpr Qt::InputMethodHints kLatin = Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText;

// Answers the window system's questions for every widget of a control whose
// mode switches the input method off (also for windows made after the mode
// was set, and made again), and drops composed text that reaches one.
class TImeSwitchFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::InputMethodQuery && e->type() != QEvent::InputMethod) return false;
        auto* w = qobject_cast<QWidget*>(o);
        TWinControl* c = w ? qzgui::ControlOfWidget(w) : nullptr;
        if (!c || !ImeModeSwitchesOff(c->ImeMode())) return false;
        if (e->type() == QEvent::InputMethod) {
            e->accept();
            return true;
        }
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, false);
        if (q->queries() & Qt::ImHints) q->setValue(Qt::ImHints, int(w->inputMethodHints() | kLatin));
        q->accept();
        return true;
    }
};

void InstallFilter()
{
    static bool installed = false;
    if (installed || !qApp) return;
    qApp->installEventFilter(new TImeSwitchFilter(qApp));
    installed = true;
}

}  // namespace

bool ImeModeSwitchesOff(TImeMode mode)
{
    return mode == imDisable || mode == imClose || mode == imSAlpha || mode == imAlpha;
}

void ApplyImeMode(TWinControl* control)
{
    if (!control) return;
    if (ImeModeSwitchesOff(control->ImeMode())) InstallFilter();
    if (!control->HandleAllocated() || !control->Window() || !control->Window()->W) return;
    // The window system asks again: a focused control changes at once.
    if (qApp && QApplication::focusWidget() && qzgui::ControlOfWidget(QApplication::focusWidget()) == control)
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

bool ImeEnabledFor(TWinControl* control)
{
    if (!control || !control->HandleAllocated() || !control->Window() || !control->Window()->W) return false;
    QInputMethodQueryEvent q(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(control->Window()->W, &q);
    const QVariant enabled = q.value(Qt::ImEnabled);
    return (!enabled.isValid() || enabled.toBool()) && !(q.value(Qt::ImHints).toInt() & Qt::ImhLatinOnly);
}

void TWinControl::SetImeMode(TImeMode v)
{
    FImeMode = v;
    ApplyImeMode(this);
}
