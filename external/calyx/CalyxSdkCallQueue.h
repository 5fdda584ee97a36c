#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace calyx {

// Runs the SDK calls that may wait, in the order posted, on a thread of its
// own, so that the bridge's thread never waits for them: the managers'
// releases wait for their requests and threads under way (a silent server
// holds a request up to the HTTP read time-out), and the business service's
// first use waits for its resolver. The thread runs while calls are queued
// and is joined once they are done, or by the object's end. When the
// application object goes, the calls still running are waited for a bounded
// time only: a release that hangs must not keep the process (and its
// single-instance lock) after its window has gone.
class SdkCallQueue : public QObject
{
    Q_OBJECT

public:
    explicit SdkCallQueue(QObject *parent = nullptr);
    ~SdkCallQueue() override;

    void post(std::function<void()> call);
    // Nothing queued and nothing running.
    bool idle() const;
    // Blocks until every call posted has run.
    void wait();
    // The same, for at most `ms` milliseconds; false when calls still run.
    bool waitAtMost(int ms);
    // How long the application's end waits for the calls (3000 ms).
    void setExitWaitMs(int ms) { m_exitWaitMs = ms; }

signals:
    // On this object's thread, after the queue ran dry.
    void drained();

private slots:
    // Invoked by name from the worker (queued): no functor of the worker's
    // crosses to this thread.
    void reap();

private:
    void run();

    mutable std::mutex m_lock;
    std::condition_variable m_ranDry;          // m_running became false
    std::deque<std::function<void()>> m_calls; // guarded by m_lock
    bool m_running = false;                    // guarded by m_lock
    std::thread m_thread;                      // this object's thread only
    int m_exitWaitMs = 3000;
};

} // namespace calyx
