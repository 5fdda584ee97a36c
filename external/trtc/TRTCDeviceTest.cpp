/*
 * Runs a tick function periodically on a worker thread, with m_lock guarding the stop flag and the
 * thread handle, and m_wake cutting the wait short on stop.
 */
#include "trtc/TRTCDeviceTest.h"

#include <pthread.h>

#include <chrono>

namespace trtcsim {

// Linux limits thread names to 15 characters plus the terminator; pthread_setname_np rejects
// longer ones.
TRTCDeviceTest::TRTCDeviceTest(std::string threadName)
    : m_name(threadName.substr(0, 15))
{
}

TRTCDeviceTest::~TRTCDeviceTest()
{
    stop();
}

void TRTCDeviceTest::start(uint32_t intervalMs, std::function<void()> tick)
{
    stop();
    const auto interval = std::chrono::milliseconds(intervalMs < 10 ? 10 : intervalMs);
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = false;
    m_thread = std::thread([this, interval, tick = std::move(tick)] {
        pthread_setname_np(pthread_self(), m_name.c_str());
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_wake.wait_for(lock, interval, [this] { return m_stop; })) {
            // Unlocked during the tick, so that the tick itself may call running() or stop()
            // without deadlocking.
            lock.unlock();
            tick();
            lock.lock();
        }
    });
}

void TRTCDeviceTest::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    // A thread cannot join itself, so a stop() made from within the tick detaches instead.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    else if (thread.joinable())
        thread.detach();
}

bool TRTCDeviceTest::running() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_thread.joinable();
}

} // namespace trtcsim
