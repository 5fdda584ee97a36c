/*
 * Finds the longest time for which a thread's event loop was held up. The timer calls mark(),
 * which takes the time since the last mark, less the wait for a processor, as one block and keeps
 * the largest. start() and the readings belong on the watched thread, since the processor figures
 * are those of the calling thread.
 */
#include "GuiThreadProbe.h"

#include <QFile>

#include <cstdio>
#include <ctime>

GuiThreadProbe::GuiThreadProbe(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_ticks.setTimerType(Qt::PreciseTimer);
    m_ticks.setInterval(2);
    connect(&m_ticks, &QTimer::timeout, this, [this] { mark(); });
}

void GuiThreadProbe::start()
{
    m_longestNs = 0;
    m_lastNs = m_clock.nsecsElapsed();
    m_lastWaitNs = runQueueWaitNs();
    m_cpuStartMs = threadCpuMs();
    m_ticks.start();
}

qint64 GuiThreadProbe::longestBlockMs()
{
    // Closes the stretch still open, so that a block with no tick after it yet counts.
    mark();
    return m_longestNs / 1000000;
}

double GuiThreadProbe::cpuMs() const
{
    return threadCpuMs() - m_cpuStartMs;
}

double GuiThreadProbe::threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void GuiThreadProbe::mark()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 wait = runQueueWaitNs();
    // With 80 ms between two marks and 30 ms of waiting, the block is 50 ms, which is not over
    // kReportMs and is not printed.
    const qint64 block = (now - m_lastNs) - (wait - m_lastWaitNs);
    m_longestNs = qMax(m_longestNs, block);
    if (block > kReportMs * 1000000) {
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        const double endS = double(end.tv_sec) + double(end.tv_nsec) / 1e9;
        std::fprintf(stderr, "room_entry_driver: block %lld ms from %.6f to %.6f\n", block / 1000000,
                     endS - double(now - m_lastNs) / 1e9, endS);
    }
    m_lastNs = now;
    m_lastWaitNs = wait;
}

qint64 GuiThreadProbe::runQueueWaitNs()
{
    // "<ns on a processor> <ns waiting for one> <time slices>"
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
}
