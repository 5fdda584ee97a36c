#pragma once

#include <chrono>
#include <thread>

namespace rycommontest {

// Polls predicate until it holds or timeoutMs passed; answers predicate().
template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}

} // namespace rycommontest
