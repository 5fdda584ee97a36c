#pragma once

#include <chrono>
#include <thread>

namespace rycommontest {

// How much longer a bounded wait may take in the sanitizers' checking builds,
// where every thread runs several times slower; a wait that is met returns as
// soon as it is, so only a failing wait grows.
#if defined(KWO_SANITIZE_thread)
constexpr int kWaitScale = 3;
#elif defined(KWO_SANITIZE_address)
constexpr int kWaitScale = 2;
#else
constexpr int kWaitScale = 1;
#endif

inline std::chrono::milliseconds waitLimit(int timeoutMs)
{
    return std::chrono::milliseconds(static_cast<long long>(timeoutMs) * kWaitScale);
}

// Polls predicate until it holds or timeoutMs passed; answers predicate().
template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + waitLimit(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}

} // namespace rycommontest
