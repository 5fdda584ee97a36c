#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the calling thread's event loop until done() is called or a bound
// passes; a benchmark never waits without a limit.
class BenchEventWait
{
public:
    // True when done() ended the wait, false when the bound passed first.
    bool run(int timeoutMs)
    {
        if (m_done)
            return true;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(timeoutMs);
        m_loop.exec();
        return m_done;
    }

    void done()
    {
        m_done = true;
        m_loop.quit();
    }

    void reset() { m_done = false; }

private:
    QEventLoop m_loop;
    bool m_done = false;
};
