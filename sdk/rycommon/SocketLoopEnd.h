#pragma once

#include <condition_variable>
#include <mutex>

namespace RYL {
namespace ryc {

// Tells whoever ends a socket client or server that a work loop run on a
// caller's thread has returned. Shared, so that it outlives its owner.
class SocketLoopEnd
{
public:
    void finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_ended.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait(lock, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};

} // namespace ryc
} // namespace RYL
