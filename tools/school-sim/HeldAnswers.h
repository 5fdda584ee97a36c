#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace schoolsim {

// The answers that routes with "hold" keep back until a test lets them go,
// so that a test that needs an answer still owed while it looks at the
// client waits for its own step instead of racing a delay. An answer held
// under a name goes once that name is released (a name released before
// the request came holds nothing back), once the routes are reset or once
// the server stops.
class HeldAnswers
{
public:
    // Blocks the answering thread until the name is released; false when
    // the server stopped meanwhile.
    bool waitForRelease(const std::string &name);
    void release(const std::string &name);
    // Lets every held answer go and closes every released name again.
    void reset();
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::set<std::string> m_released;
    std::uint64_t m_resets = 0;
    bool m_stopped = false;
};

} // namespace schoolsim
