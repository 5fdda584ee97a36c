#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace trtcsim {

// One running device test: calls `tick` every interval on its own named
// thread until stopped. stop (and the destructor) waits for the thread.
class TRTCDeviceTest
{
public:
    explicit TRTCDeviceTest(std::string threadName);
    ~TRTCDeviceTest();

    // Replaces a test under way.
    void start(uint32_t intervalMs, std::function<void()> tick);
    void stop();
    bool running() const;

private:
    std::string m_name;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace trtcsim
