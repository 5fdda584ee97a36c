#pragma once

#include "WaitScale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <string>

class QWidget;

namespace testsupport {

// Runs the event loop until pred() holds or exactly ms passed; returns
// pred(). Between events the loop sleeps: a tick wakes it every 10 ms to
// look again, for conditions that change on another thread without an event
// here (a finer tick kept a processor busy while tests waited, with the
// conditions that ask a server each time), and a timer wakes it at the end.
template <typename Pred>
bool waitUntilFor(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(10);
    QTimer end;
    end.setTimerType(Qt::PreciseTimer);
    end.setSingleShot(true);
    end.start(std::max(ms, 0) + 1);
    while (!pred()) {
        if (timer.elapsed() > ms)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop until pred() holds or the bound passed; returns
// pred(). The bound grows on a loaded machine (KWO_TEST_LOAD, WaitScale.h);
// a wait that is met returns as soon as it is.
template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs = 10000)
{
    return waitUntilFor(pred, loadScaledMs(timeoutMs));
}

// QSignalSpy::wait (spy is one) within a bound that grows on a loaded machine and in the
// sanitizers' builds (scaledMs): whether spy caught one signal more. A wait
// for a signal that must not come keeps QSignalSpy::wait and its length.
template <typename Spy>
bool waitForSignal(Spy &spy, int timeoutMs = 5000)
{
    return spy.wait(scaledMs(timeoutMs));
}

// Runs the event loop for about ms milliseconds.
inline void processEventsFor(int ms)
{
    waitUntilFor([] { return false; }, ms);
}

QJsonObject jsonObject(const std::string &text);
QJsonArray jsonArray(const std::string &text);
inline QString qstr(const std::string &s)
{
    return QString::fromStdString(s);
}

// Texts of the labels below root (root included when it is one) that Qt
// renders as markup: rich text, or automatic text that looks like markup.
QStringList labelsShowingMarkup(const QWidget *root);
// What a tool tip shows to the user (its markup rendered, if any).
QString shownToolTip(const QString &tip);

// The widget that a click at the centre of w reaches in w's window (null
// when that point is outside the window).
QWidget *clickTarget(const QWidget *w);
// True when a click at the centre of w reaches w (or a child of it).
bool clickReaches(const QWidget *w);
// A left click at the centre of w given to its window as the window system
// gives a pointer's click: the window picks the widget under the point.
void clickThroughWindow(const QWidget *w);

// This process's environment for a program run below root: offscreen, no
// display, its temporary, home, configuration, cache and desktop folders
// below root (root + "/tmp", "/home", ...).
QProcessEnvironment ownFoldersEnvironment(const QString &root);

// A program run to its end on an X server: finished is false when it did not
// end within the time given; output holds its standard output and error.
struct ProgramRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
    // For a failed check: the GoogleTest failures the output holds (each
    // with the lines that follow it), then the output's last lines.
    std::string failureReport() const;
};
// Runs program with args on the X server at display (the "xcb" platform),
// with $HOME set to home unless home is empty, and waits for its end (the
// bound grows on a loaded machine, as waitUntil's).
ProgramRun runOnDisplay(const std::string &display, const QString &program, const QStringList &args,
                        const QString &home = QString(), int timeoutMs = 60000);

} // namespace testsupport
