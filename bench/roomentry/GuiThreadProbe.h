#pragma once

// What the GUI thread went through over a stretch of the program: a timer
// ticks on it every 2 ms, and the longest time between two ticks is its
// longest block. The time it waited for a processor (a busy machine) is
// taken off each stretch, so that the figure is the time the thread ran or
// was blocked itself. Its own processor time is read beside it. Each block
// over kReportMs is written to stderr with its start and end on the
// machine's monotonic clock, for a profile taken beside the run
// (perf record -k CLOCK_MONOTONIC).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class GuiThreadProbe : public QObject
{
public:
    static constexpr qint64 kReportMs = 50;

    explicit GuiThreadProbe(QObject *parent = nullptr);

    // Starts a new stretch (ticks from now on).
    void start();
    // The stretch so far: longest block and processor time, in ms.
    qint64 longestBlockMs();
    double cpuMs() const;
    // Processor time of the calling thread, ms.
    static double threadCpuMs();

private:
    void mark();
    static qint64 runQueueWaitNs();

    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_lastWaitNs = 0;
    qint64 m_longestNs = 0;
    double m_cpuStartMs = 0;
};
