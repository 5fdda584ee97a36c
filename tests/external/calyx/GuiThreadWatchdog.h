#pragma once

// How long the GUI thread is kept from handling events by the calls run
// through the watchdog and by the work those calls leave queued for it.

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>

namespace calyxtest {

// A timer ticks on the GUI thread every few milliseconds while the watchdog
// watches (inside call() and waitUntil()); the longest stretch without a
// tick is the longest block. The time the thread spent waiting for a
// processor on a loaded machine is taken off each stretch: only time it ran
// or was blocked counts. Blocks inside a call and blocks in the work a call
// left queued are kept apart: the second also holds what the thread does
// while a session starts (log output, first use of code), which takes
// longer on a loaded machine, though never seconds as a network wait does.
class GuiThreadWatchdog
{
public:
    GuiThreadWatchdog();

    // Runs the call on this (the GUI) thread, watched.
    void call(const QString &what, const std::function<void()> &run);
    // Handles events until `done` holds or the time is up, watched; the
    // stretches count against the last call.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

    // The longest block inside a call, and the call.
    qint64 longestInCallMs() const { return m_inCall.ms; }
    QString longestInCallWhat() const { return m_inCall.what; }
    // The longest block in the work left queued, and the call before it.
    qint64 longestQueuedMs() const { return m_queued.ms; }
    QString longestQueuedWhat() const { return m_queued.what; }
    void reset();

private:
    struct Longest
    {
        qint64 ms = 0;
        QString what;
    };

    void arm(Longest *into);
    void mark();
    void disarm();
    // Nanoseconds this thread has waited for a processor; 0 when unknown.
    static qint64 runQueueWaitNs();

    QTimer m_ticks;
    QElapsedTimer m_clock;
    bool m_armed = false;
    qint64 m_lastNs = 0;
    qint64 m_lastWaitNs = 0;
    Longest *m_into = nullptr;
    QString m_lastCall;
    Longest m_inCall;
    Longest m_queued;
};

} // namespace calyxtest
