#include "BusyWait.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

namespace BusyWait {

void Tick(bool waiting)
{
    static bool cursorShown = false;
    if (!QCoreApplication::instance()) return;
    if (!waiting) {
        if (cursorShown) QApplication::restoreOverrideCursor();
        cursorShown = false;
        return;
    }
    if (!cursorShown) QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorShown = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

}  // namespace BusyWait
