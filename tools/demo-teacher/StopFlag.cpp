/*
 * Guards one flag with a mutex and a condition variable, so that set() cuts short each sleepFor()
 * under way and makes later ones return false at once.
 */
#include "StopFlag.h"

namespace demoteacher {

bool StopFlag::sleepFor(std::chrono::milliseconds duration) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return !m_wake.wait_for(lock, duration, [this] { return m_set; });
}

void StopFlag::set()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_set = true;
    }
    m_wake.notify_all();
}

bool StopFlag::isSet() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_set;
}

} // namespace demoteacher
