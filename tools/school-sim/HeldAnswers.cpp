/*
 * Blocks answering threads on one condition variable until their name is released, the set is
 * reset or the server stops.
 */
#include "school-sim/HeldAnswers.h"

namespace schoolsim {

bool HeldAnswers::waitForRelease(const std::string &name)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // reset() empties the released names, so a waiter knows it by the changed count; one that
    // arrives after the reset blocks as usual.
    const std::uint64_t resets = m_resets;
    m_wake.wait(lock, [&] { return m_stopped || m_resets != resets || m_released.count(name) > 0; });
    return !m_stopped;
}

void HeldAnswers::release(const std::string &name)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released.insert(name);
    }
    m_wake.notify_all();
}

void HeldAnswers::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released.clear();
        ++m_resets;
    }
    m_wake.notify_all();
}

void HeldAnswers::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
}

} // namespace schoolsim
