#include "calyx/CalyxSdkCallQueue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <chrono>

#include <pthread.h>

namespace calyx {

SdkCallQueue::SdkCallQueue(QObject *parent)
    : QObject(parent)
{
    // The bridge lives as long as the process: the application's end is the
    // last moment to join calls still running, and it waits for them a
    // bounded time only.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(
            app, &QObject::destroyed, this,
            [this] {
                if (!waitAtMost(m_exitWaitMs))
                    qWarning() << "CSDKManager: SDK calls still running at exit after" << m_exitWaitMs
                               << "ms; not waited for";
            },
            Qt::DirectConnection);
}

SdkCallQueue::~SdkCallQueue()
{
    wait();
}

void SdkCallQueue::post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(std::move(call));
        if (m_running)
            return;
        m_running = true;
    }
    // A thread that found the queue empty is on its way out.
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([this] { run(); });
}

bool SdkCallQueue::idle() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_running;
}

void SdkCallQueue::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool SdkCallQueue::waitAtMost(int ms)
{
    if (!m_thread.joinable())
        return true;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_ranDry.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_running; }))
            return false;
    }
    // The thread has left its calls: it ends at once.
    m_thread.join();
    return true;
}

void SdkCallQueue::run()
{
    pthread_setname_np(pthread_self(), "calyx-sdk-calls");
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_calls.empty()) {
                m_running = false;
                m_ranDry.notify_all();
                break;
            }
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call();
    }
    QMetaObject::invokeMethod(this, "reap", Qt::QueuedConnection);
}

void SdkCallQueue::reap()
{
    // A later post may have started the thread again (after joining this
    // one), or a wait() joined it: then the queue is not dry or was drained
    // already.
    if (!idle())
        return;
    wait();
    emit drained();
}

} // namespace calyx
