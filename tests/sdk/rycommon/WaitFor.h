#pragma once

#include "../../support/WaitScale.h"

#include <chrono>
#include <thread>

namespace rycommontest {

// A bound as this run allows it: longer in the sanitizers' checking builds
// and on a loaded machine (see WaitScale.h).
inline std::chrono::milliseconds waitLimit(int timeoutMs)
{
    return std::chrono::milliseconds(testsupport::scaledMs(timeoutMs));
}

// Polls predicate until it holds or timeoutMs passed; answers predicate().
// It looks every 10 ms: many predicates ask the school server for its
// recorded requests, and in the sanitizers' builds each look costs both
// processes more than the few milliseconds it could save.
template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + waitLimit(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return predicate();
}

} // namespace rycommontest
