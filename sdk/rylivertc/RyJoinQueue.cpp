#include "rylivertc/RyJoinQueue.h"

#include "rylivertc/IRyLiveEngineEventHandler.h"

#include <utility>

namespace RYL {

namespace {
constexpr const char *kEndedByLeave = "join ended by leave";
}

RyJoinQueue::Refusals RyJoinQueue::add(const RyLiveJoinContext &context, const Start &start)
{
    Refusals refused;
    std::unique_lock<std::mutex> lock(m_lock);
    m_joins.push_back(context);
    startFirst(lock, start, refused);
    return refused;
}

RyJoinQueue::Answer RyJoinQueue::joined(const std::string &room, const Start &start)
{
    Answer answer;
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_joins.empty() && m_first == State::Started && m_joins.front().roomId == room) {
        if (m_firstEnded) {
            // Refused by a leave during its start: the answer is swallowed.
            m_endedAnswered = true;
            return answer;
        }
        m_first = State::Answered;
        answer.own = true;
        // The vendor answers in the order asked: no earlier answer follows.
        m_owed.clear();
        return answer;
    }
    for (auto it = m_owed.begin(); it != m_owed.end(); ++it) {
        if (it->room == room) {
            m_owed.erase(it);
            startFirst(lock, start, answer.refused);
            return answer;
        }
    }
    // Owed to nobody (a room no join of this queue waits for).
    return answer;
}

RyJoinQueue::Answer RyJoinQueue::failed(const Start &start)
{
    Answer answer;
    std::unique_lock<std::mutex> lock(m_lock);
    // A failure names no room; the vendor answers in the order asked, so an
    // ended join's owed answer comes before that of any join after it.
    if (!m_owed.empty()) {
        m_owed.pop_front();
        startFirst(lock, start, answer.refused);
        return answer;
    }
    if (m_joins.empty() || m_first != State::Started)
        return answer;
    if (m_firstEnded) {
        m_endedAnswered = true;
        return answer;
    }
    answer.own = true;
    if (m_starting) {
        // The start's caller ends the join when the vendor's call returns.
        m_failedDuringStart = true;
        return answer;
    }
    popFirst();
    startFirst(lock, start, answer.refused);
    return answer;
}

RyJoinQueue::Refusals RyJoinQueue::left(const Start &start)
{
    Refusals refused;
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_starting)
        return refused;
    if (!m_joins.empty() && m_first == State::Started) {
        // The vendor leaves no room before it reports it entered: the room
        // left is that of a join a leave ended.
        if (!m_owed.empty())
            m_owed.pop_front();
        return refused;
    }
    if (!m_joins.empty() && m_first == State::Answered)
        popFirst();
    else
        m_owed.clear(); // the ended joins' rooms are left: nothing more is waited for
    startFirst(lock, start, refused);
    return refused;
}

RyJoinQueue::Refusals RyJoinQueue::leave(const std::function<void()> &leaveRoom, bool *owes)
{
    Refusals refused;
    bool owed = false;
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_starting && !m_joins.empty()) {
        // The vendor is starting the first join: the room is left once the
        // start returns.
        if (m_first == State::Answered) {
            // Answered during the start: left as a room entered.
            const bool first = !m_leaving;
            m_leaving = true;
            refuseBehind(first, refused);
        } else if (!m_firstEnded) {
            m_firstEnded = true;
            m_endedAt = Clock::now();
            refused.push_back({kNotStarted, kEndedByLeave});
            refuseBehind(true, refused);
        } else {
            refuseBehind(false, refused);
        }
        m_leaveDuringStart = true;
        m_deferredLeave = leaveRoom;
        if (owes)
            *owes = true;
        return refused;
    }
    if (leaveRoom)
        leaveRoom();
    if (!m_joins.empty()) {
        switch (m_first) {
        case State::Waiting:
            // Held up by an owed answer: none of them is wanted any more.
            while (!m_joins.empty()) {
                m_joins.pop_front();
                refused.push_back({kNotStarted, kEndedByLeave});
            }
            break;
        case State::Started: {
            // Not answered yet: refused now, its answer owed.
            refused.push_back({kNotStarted, kEndedByLeave});
            refuseBehind(true, refused);
            const std::string room = m_joins.front().roomId;
            popFirst();
            owe(room, Clock::now());
            owed = true;
            break;
        }
        case State::Answered: {
            const bool first = !m_leaving;
            m_leaving = true;
            refuseBehind(first, refused);
            break;
        }
        }
    }
    if (owes)
        *owes = owed;
    return refused;
}

RyJoinQueue::Refusals RyJoinQueue::expire(const Start &start)
{
    Refusals refused;
    std::unique_lock<std::mutex> lock(m_lock);
    const Clock::time_point now = Clock::now();
    for (Owed &o : m_owed)
        if (o.due <= now)
            o.blocking = false;
    startFirst(lock, start, refused);
    return refused;
}

void RyJoinQueue::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_joins.clear();
    m_owed.clear();
    m_first = State::Waiting;
    m_leaving = false;
    m_starting = false;
    m_firstEnded = m_endedAnswered = m_failedDuringStart = m_leaveDuringStart = false;
    m_deferredLeave = nullptr;
    ++m_epoch;
}

int RyJoinQueue::owedBoundMs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_owedBoundMs;
}

void RyJoinQueue::setOwedBoundMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_owedBoundMs = ms < 0 ? 0 : ms;
}

bool RyJoinQueue::blocked() const
{
    for (const Owed &o : m_owed)
        if (o.blocking)
            return true;
    return false;
}

void RyJoinQueue::owe(const std::string &room, Clock::time_point endedAt)
{
    if (m_owed.size() >= kMaxOwed)
        m_owed.pop_front();
    m_owed.push_back({room, endedAt + std::chrono::milliseconds(m_owedBoundMs), true});
}

void RyJoinQueue::popFirst()
{
    if (!m_joins.empty())
        m_joins.pop_front();
    m_first = State::Waiting;
    m_leaving = false;
}

void RyJoinQueue::refuseBehind(bool sameRoom, Refusals &refused)
{
    if (m_joins.empty())
        return;
    const std::string room = m_joins.front().roomId;
    for (auto it = m_joins.begin() + 1; it != m_joins.end();) {
        if (sameRoom && it->roomId != room) {
            ++it;
            continue;
        }
        it = m_joins.erase(it);
        refused.push_back({kNotStarted, kEndedByLeave});
    }
}

void RyJoinQueue::startFirst(std::unique_lock<std::mutex> &lock, const Start &start, Refusals &refused)
{
    while (!m_starting && !m_joins.empty() && m_first == State::Waiting && !blocked()) {
        m_first = State::Started;
        m_starting = true;
        const RyLiveJoinContext context = m_joins.front();
        const uint64_t epoch = m_epoch;
        lock.unlock();
        const Refusal result = start(context);
        lock.lock();
        if (epoch != m_epoch)
            return; // cleared meanwhile: nobody hears of this join
        m_starting = false;
        const bool ended = std::exchange(m_firstEnded, false);
        const bool answered = std::exchange(m_endedAnswered, false);
        const bool failed = std::exchange(m_failedDuringStart, false);
        const bool leaving = std::exchange(m_leaveDuringStart, false);
        const std::function<void()> leaveRoom = std::exchange(m_deferredLeave, nullptr);
        if (result.code != 0 || failed) {
            // Not under way: no answer follows (or it came already).
            if (result.code != 0 && !ended && !failed)
                refused.push_back(result);
            popFirst();
        } else if (ended) {
            popFirst();
            if (!answered)
                owe(context.roomId, m_endedAt);
        } else if (leaving) {
            // Answered during the start, then left.
            m_leaving = true;
        }
        if (leaving && leaveRoom)
            leaveRoom();
    }
}

void RyJoinQueue::tell(IRyLiveEngineEventHandler *handler, const Refusals &refusals)
{
    if (!handler)
        return;
    for (const Refusal &r : refusals)
        handler->onError(r.code, r.message);
}

} // namespace RYL
