/*
 * Measures the stretches between marks on the thread that owns the timer. arm() picks the record
 * to fill and takes the starting times, each tick or loop pass calls mark() to close one stretch
 * and begin the next, and disarm() closes the last. Only one record is filled at a time.
 */
#include "GuiThreadWatchdog.h"

#include <QCoreApplication>
#include <QFile>

namespace calyxtest {

namespace {
constexpr int kTickMs = 2;
}

GuiThreadWatchdog::GuiThreadWatchdog()
{
    m_clock.start();
    m_ticks.setTimerType(Qt::PreciseTimer);
    m_ticks.setInterval(kTickMs);
    QObject::connect(&m_ticks, &QTimer::timeout, [this] { mark(); });
}

void GuiThreadWatchdog::call(const QString &what, const std::function<void()> &run)
{
    m_lastCall = what;
    arm(&m_inCall);
    // If the call never runs the event loop, no tick fires and disarm() measures it as one
    // stretch.
    run();
    disarm();
}

bool GuiThreadWatchdog::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    arm(&m_queued);
    QElapsedTimer timer;
    timer.start();
    // A condition that already holds returns without handling events.
    bool reached = done();
    // The armed ticks wake the loop every 2 ms; between events it sleeps.
    while (!reached && timer.elapsed() <= timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        mark();
        reached = done();
    }
    disarm();
    return reached;
}

void GuiThreadWatchdog::reset()
{
    m_inCall = Longest();
    m_queued = Longest();
    m_lastCall.clear();
}

void GuiThreadWatchdog::arm(Longest *into)
{
    m_into = into;
    m_armed = true;
    m_lastNs = m_clock.nsecsElapsed();
    m_lastWaitNs = runQueueWaitNs();
    m_ticks.start();
}

void GuiThreadWatchdog::mark()
{
    if (!m_armed)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 wait = runQueueWaitNs();
    // With 50 ms gone by, 30 of them waiting for a processor, the block counts as 20 ms.
    const qint64 blockedMs = ((now - m_lastNs) - (wait - m_lastWaitNs)) / 1000000;
    if (blockedMs > m_into->ms) {
        m_into->ms = blockedMs;
        m_into->what = m_lastCall;
    }
    m_lastNs = now;
    m_lastWaitNs = wait;
}

void GuiThreadWatchdog::disarm()
{
    // Must come before m_armed is cleared, or mark() would return early and lose the last stretch.
    mark();
    m_armed = false;
    m_ticks.stop();
}

qint64 GuiThreadWatchdog::runQueueWaitNs()
{
    // "<ns on a processor> <ns waiting for one> <time slices>"
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
}

} // namespace calyxtest
