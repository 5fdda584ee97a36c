#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace schoolsim {

// Lets every deliberate wait of the server (delays, stalls, paced bodies)
// end at once when the server shuts down, so that stopping never waits for
// a long stall to run out.
class ShutdownSignal
{
public:
    // Waits for the given time; false when shutdown was requested before or
    // during the wait.
    bool sleepFor(std::chrono::milliseconds duration) const;
    void trigger();
    bool triggered() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    bool m_triggered = false;
};

} // namespace schoolsim
