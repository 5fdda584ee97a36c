#include "E2eWaits.h"

#include "WaitScale.h"

#include <chrono>
#include <thread>

namespace {

// The sanitizers' checking builds (scripts/sanitize.sh e2e) run the client
// several times slower, and a loaded machine slower too (KWO_TEST_LOAD,
// WaitScale.h): what it has to show gets longer to appear.
constexpr double kSlowdown = testsupport::sanitizerScale(8, 2);

} // namespace

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int scaled(int timeoutMs)
{
    return testsupport::loadScaledMs(static_cast<int>(timeoutMs * kSlowdown));
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled(timeoutMs));
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        sleepMs(stepMs);
    }
}
