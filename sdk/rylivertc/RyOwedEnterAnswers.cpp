/*
 * Queues the unanswered enters under one lock. Expiry needs no timer: sending, taking an answer,
 * ending a session and asking for ended ones each drop the overdue entries first.
 */
#include "rylivertc/RyOwedEnterAnswers.h"

#include <algorithm>

namespace RYL {

void RyOwedEnterAnswers::forgetExpired(Clock::time_point now)
{
    // The caller holds the lock. Enters of the running session are kept whatever their age, as
    // only ended ones have a due time.
    m_calls.erase(
        std::remove_if(m_calls.begin(), m_calls.end(), [now](const Call &c) { return c.ended && c.due <= now; }),
        m_calls.end());
}

void RyOwedEnterAnswers::sent(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    forgetExpired(now);
    if (m_calls.size() >= kMostCalls)
        m_calls.pop_front();
    m_calls.push_back(Call{});
}

bool RyOwedEnterAnswers::takeIsEnded(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    forgetExpired(now);
    // An answer the engine never asked for (none owed) is passed on as
    // before.
    if (m_calls.empty())
        return false;
    const bool ended = m_calls.front().ended;
    m_calls.pop_front();
    return ended;
}

bool RyOwedEnterAnswers::endSession(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    forgetExpired(now);
    const Clock::time_point due = now + std::chrono::milliseconds(m_boundMs);
    for (Call &c : m_calls) {
        // Enters ended earlier keep their due time: with a bound of 5000 ms, one ended at 0 still
        // expires at 5000 when another session ends at 3000.
        if (!c.ended) {
            c.ended = true;
            c.due = due;
        }
    }
    return !m_calls.empty();
}

bool RyOwedEnterAnswers::awaitsEnded(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    forgetExpired(now);
    return std::any_of(m_calls.begin(), m_calls.end(), [](const Call &c) { return c.ended; });
}

int RyOwedEnterAnswers::boundMs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_boundMs;
}

void RyOwedEnterAnswers::setBoundMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // With 0, an ended enter is already overdue at the next call.
    m_boundMs = ms < 0 ? 0 : ms;
}

} // namespace RYL
