#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace demoteacher {

// Set once when the teacher is asked to end; every deliberate wait of its
// threads ends at once when it is set.
class StopFlag
{
public:
    // Waits for the given time; false when the flag was set before or during
    // the wait.
    bool sleepFor(std::chrono::milliseconds duration) const;
    void set();
    bool isSet() const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_wake;
    bool m_set = false;
};

} // namespace demoteacher
