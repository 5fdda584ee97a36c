/*
 * Waits on a condition variable for a given time or until trigger() sets the flag; nothing clears
 * that flag, so later waits return false at once.
 */
#include "school-sim/ShutdownSignal.h"

namespace schoolsim {

bool ShutdownSignal::sleepFor(std::chrono::milliseconds duration) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, duration, [this] { return m_triggered; });
}

void ShutdownSignal::trigger()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_triggered = true;
    }
    m_wake.notify_all();
}

bool ShutdownSignal::triggered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_triggered;
}

} // namespace schoolsim
