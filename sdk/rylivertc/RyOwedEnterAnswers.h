#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

namespace RYL {

// The enters a cloud that outlives the engine's sessions has not answered
// yet, in the order sent, each marked with whether its session ended. The
// cloud answers every enter once, in the order sent, also after the engine
// was released, and its answers name no enter: an answer is that of the
// oldest enter still unanswered. The answers of an ended session's enters
// reach no handler of the next one.
//
// An ended session's enter whose answer has not come within the bound of
// that session's end is forgotten: an answer the cloud never gave (or one
// the engine never heard) holds up the next session for that long at most
// and is never taken from it afterwards. Meanwhile an enter of the new
// session would be answered after the ended ones, so the engine sends none
// while awaitsEnded() holds.
class RyOwedEnterAnswers
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kDefaultBoundMs = 5000;

    // An enter of the current session goes to the cloud.
    void sent(Clock::time_point now = Clock::now());
    // An answer came: true when it is that of an ended session's enter.
    bool takeIsEnded(Clock::time_point now = Clock::now());
    // The session ends: the enters still unanswered are its own, and their
    // answers are awaited until the bound from now. True when some are.
    bool endSession(Clock::time_point now = Clock::now());
    // Whether an ended session's answer is still awaited.
    bool awaitsEnded(Clock::time_point now = Clock::now());

    int boundMs() const;
    // Tests shorten the bound.
    void setBoundMs(int ms);

private:
    struct Call
    {
        bool ended = false;
        // For an ended session's enter: when its answer is given up.
        Clock::time_point due;
    };
    // Bounds the enters of a cloud that answers none.
    static constexpr size_t kMostCalls = 64;

    void forgetExpired(Clock::time_point now);

    mutable std::mutex m_lock;
    std::deque<Call> m_calls;
    int m_boundMs = kDefaultBoundMs;
};

} // namespace RYL
