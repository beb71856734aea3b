/*
 * Keeps the user-interface thread's windows painted during a long wait and shows the busy cursor.
 * For waits on another workstation it can also show a small window that the operator can cancel.
 * Tick and ForOtherWorkstation share the cursor flag. ForOtherWorkstation also keeps one
 * process-wide wait record holding the start time and a guarded pointer to the window. Each call
 * with waiting true paints pending events, and the window appears once the wait has lasted
 * GWindowDelay milliseconds; a call with false deletes the window, clears the record and restores
 * the cursor.
 */
#include "BusyWait.h"

#include "QzGuiPrivate.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace BusyWait {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds a wait must last before its window is created. It is compared with the elapsed time
// on every call, so a change takes effect at the next call, even in a wait already under way.
int GWindowDelay = 3000;

// Mirrors whether an override cursor is pushed, so pushes and restores stay paired: Qt stacks
// override cursors, and each set needs exactly one restore.
bool GCursorShown = false;

void ShowCursor(bool busy)
{
    // Repeated calls with the same value do nothing; ten Tick(true) calls push one cursor and a
    // single Tick(false) removes it.
    if (busy == GCursorShown) return;
    GCursorShown = busy;
    // The window system sends the cursor to the display at once (the desktop
    // test reads it from the X server while the thread is held).
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

// The small window of a long wait for another workstation.
class TWaitWindow : public QDialog {
public:
    // Application-modal so that, while it is up, input reaches only this window; it is not deleted
    // on close because ForOtherWorkstation deletes it itself when the wait ends.
    explicit TWaitWindow(QWidget* owner) : QDialog(owner)
    {
        setWindowTitle(QString::fromUtf8(WindowCaption));
        setWindowModality(Qt::ApplicationModal);
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* text = new QLabel(QString::fromUtf8("另一台工作站正在保存数据,本机正在等候数据库空出.\n"
                                                  "等候结束后这次操作会接着完成;按“取消”则放弃这次操作,"
                                                  "已输入的内容仍然保留."),
                                this);
        text->setWordWrap(true);
        text->setFixedWidth(340);
        FWaited = new QLabel(this);
        auto* cancel = new QPushButton(QString::fromUtf8(CancelCaption), this);
        cancel->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The cancel button and closing the window both end in reject, so either sets GaveUp,
        // which ForOtherWorkstation reads after painting.
        connect(this, &QDialog::rejected, this, [this] { GaveUp = true; });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
        layout->addWidget(FWaited);
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    void ShowWaited(int seconds)
    {
        // Relabels only when the whole-second count changes; FSeconds starts at -1, so the first
        // call, even with 0, always sets the text.
        if (seconds == FSeconds) return;
        FSeconds = seconds;
        FWaited->setText(QString::fromUtf8("已等候 %1 秒").arg(seconds));
    }
    bool GaveUp = false;

private:
    QLabel* FWaited = nullptr;
    int FSeconds = -1;
};

// Going marks that Start holds this wait's beginning; Window is a QPointer, so it reads null once
// the dialog is destroyed by any path.
struct TOtherWorkstationWait {
    bool Going = false;
    Clock::time_point Start;
    QPointer<TWaitWindow> Window;
};

TOtherWorkstationWait& Current()
{
    static TOtherWorkstationWait w;
    return w;
}

void Paint(bool takeInput)
{
    // Socket notifiers and timers are left for later, so code they would run cannot reach the
    // waiting connection; user input is excluded as well unless takeInput.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    if (!takeInput) flags |= QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(flags);
}

}  // namespace

void Tick(bool waiting)
{
    if (!QCoreApplication::instance()) return;
    ShowCursor(waiting);
    if (waiting) Paint(false);
}

bool ForOtherWorkstation(bool waiting)
{
    // Without a widget application there is no window or cursor to show, so the wait simply goes
    // on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    TOtherWorkstationWait& w = Current();
    // Ending the wait: the window is hidden and deleted at once, the QPointer then reads null, and
    // the next wait starts with a fresh start time and no window.
    if (!waiting) {
        if (w.Window) {
            w.Window->hide();
            delete w.Window.data();
        }
        w.Going = false;
        ShowCursor(false);
        return true;
    }
    // Start is set only on the first call of a wait, so elapsed time accumulates across calls;
    // with a 3000 ms delay, a call at 3200 ms creates the window showing 3 seconds.
    if (!w.Going) {
        w.Going = true;
        w.Start = Clock::now();
    }
    ShowCursor(true);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - w.Start);
    if (!w.Window && waited.count() >= GWindowDelay) {
        w.Window = new TWaitWindow(qzgui::OwnerWindow());
        w.Window->ShowWaited(int(waited.count() / 1000));
        w.Window->adjustSize();
        w.Window->show();
    }
    if (w.Window) w.Window->ShowWaited(int(waited.count() / 1000));
    // While the window is up it takes the operator's input (the windows it
    // blocks take none); before, input waits for the end of the wait.
    Paint(bool(w.Window));
    // False only after the operator cancelled; before the window appears, and while it is up and
    // not cancelled, the wait goes on.
    return !(w.Window && w.Window->GaveUp);
}

// No range check: a delay of 0 or less makes the window appear on the first waiting call.
void SetWindowDelay(int milliseconds) { GWindowDelay = milliseconds; }
int WindowDelay() { return GWindowDelay; }

}  // namespace BusyWait
