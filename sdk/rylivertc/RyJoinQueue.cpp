#include "rylivertc/RyJoinQueue.h"

#include "rylivertc/IRyLiveEngineEventHandler.h"

#include <algorithm>
#include <utility>

namespace RYL {

namespace {
constexpr const char *kEndedByLeave = "join ended by leave";
constexpr const char *kInTheRoom = "in the room";
} // namespace

RyJoinQueue::RyJoinQueue(bool linePerRoom)
    : m_linePerRoom(linePerRoom)
{
}

RyJoinQueue::Refusals RyJoinQueue::add(const RyLiveJoinContext &context, const Start &start)
{
    Refusals refused;
    std::unique_lock<std::mutex> lock(m_lock);
    m_joins.push_back(context);
    startFirst(lock, start, refused);
    return refused;
}

RyJoinQueue::Answer RyJoinQueue::joined(const std::string &line, const Start &start)
{
    return answer(line, true, start);
}

RyJoinQueue::Answer RyJoinQueue::failed(const std::string &line, const Start &start)
{
    return answer(line, false, start);
}

RyJoinQueue::Answer RyJoinQueue::answer(const std::string &line, bool success, const Start &start)
{
    Answer answer;
    std::unique_lock<std::mutex> lock(m_lock);
    const std::string key = m_linePerRoom ? line : std::string();
    const auto call = std::find_if(m_calls.begin(), m_calls.end(), [&](const Call &c) { return c.line == key; });
    if (call == m_calls.end())
        return answer; // no enter of this queue waits for it
    const uint64_t number = call->number;
    const bool ended = call->ended;
    m_calls.erase(call);
    if (ended || m_joins.empty() || m_first != State::Started || number != m_firstCall) {
        // Owed to a join a leave ended: swallowed; the join behind it may go.
        startFirst(lock, start, answer.refused);
        return answer;
    }
    answer.own = true;
    if (success) {
        m_first = State::Answered;
    } else if (m_starting) {
        // The start's caller ends the join when the vendor's call returns.
        m_failedDuringStart = true;
        return answer;
    } else {
        popFirst();
    }
    startFirst(lock, start, answer.refused);
    return answer;
}

RyJoinQueue::Refusals RyJoinQueue::left(const Start &start)
{
    Refusals refused;
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_leftEvents > 0) {
        // The left event of a leave: the last one asked ends the wait of the
        // room being left.
        if (--m_leftEvents == 0 && m_leaving && m_first == State::Answered && !m_starting)
            popFirst();
    } else if (m_first == State::Answered && !m_starting) {
        // The vendor left the room entered on its own.
        popFirst();
    }
    startFirst(lock, start, refused);
    return refused;
}

RyJoinQueue::Refusals RyJoinQueue::leave(const LeaveRoom &leaveRoom, const Start &start, bool *waits)
{
    Refusals refused;
    bool wait = false;
    std::unique_lock<std::mutex> lock(m_lock);
    const Clock::time_point now = Clock::now();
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
            endCall(m_firstCall, now);
            refused.push_back({kNotStarted, kEndedByLeave});
            refuseBehind(true, refused);
        } else {
            refuseBehind(false, refused);
        }
        m_leaveDuringStart = true;
        m_deferredLeave = leaveRoom;
        if (waits)
            *waits = true;
        return refused;
    }
    bool answered = false;
    if (!m_joins.empty()) {
        switch (m_first) {
        case State::Waiting:
            // Held up by an owed answer: none of them is wanted any more.
            while (!m_joins.empty()) {
                m_joins.pop_front();
                refused.push_back({kNotStarted, kEndedByLeave});
            }
            break;
        case State::Started:
            // Not answered yet: refused now, its answer owed.
            refused.push_back({kNotStarted, kEndedByLeave});
            refuseBehind(true, refused);
            endCall(m_firstCall, now);
            popFirst();
            wait = true;
            break;
        case State::Answered:
            refuseBehind(!m_leaving, refused);
            m_leaving = true;
            answered = true;
            break;
        }
    }
    if (leaveRoom)
        wait = leaveVendorRoom(lock, leaveRoom) || wait;
    if (answered && m_leaving && m_first == State::Answered && !wait)
        popFirst(); // in no room: the leave is over
    startFirst(lock, start, refused);
    if (waits)
        *waits = wait;
    return refused;
}

bool RyJoinQueue::leaveVendorRoom(std::unique_lock<std::mutex> &lock, const LeaveRoom &leaveRoom)
{
    // The vendor may report the room left before leaveRoom returns: that
    // event is counted as owed before the call.
    ++m_leftEvents;
    m_inLeave = true;
    const uint64_t epoch = m_epoch;
    lock.unlock();
    const bool follows = leaveRoom();
    lock.lock();
    if (epoch != m_epoch)
        return false;
    m_inLeave = false;
    if (!follows && m_leftEvents > 0)
        --m_leftEvents;
    if (!follows || !m_leaving || m_first != State::Answered)
        return false;
    m_leftDue = Clock::now() + std::chrono::milliseconds(m_waitBoundMs);
    return true;
}

RyJoinQueue::Refusals RyJoinQueue::expire(const Start &start)
{
    Refusals refused;
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_leaving && m_first == State::Answered && !m_starting && !m_inLeave && m_leftDue <= Clock::now())
        popFirst(); // no left event came: the room counts as left
    startFirst(lock, start, refused);
    return refused;
}

void RyJoinQueue::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_joins.clear();
    m_calls.clear();
    m_first = State::Waiting;
    m_firstCall = 0;
    m_leaving = m_starting = m_inLeave = false;
    m_leftEvents = 0;
    m_firstEnded = m_failedDuringStart = m_leaveDuringStart = false;
    m_deferredLeave = nullptr;
    ++m_epoch;
}

int RyJoinQueue::waitBoundMs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_waitBoundMs;
}

void RyJoinQueue::setWaitBoundMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_waitBoundMs = ms < 0 ? 0 : ms;
}

bool RyJoinQueue::blocked() const
{
    const Clock::time_point now = Clock::now();
    for (const Call &c : m_calls)
        if (c.ended && c.due > now)
            return true;
    return false;
}

void RyJoinQueue::endCall(uint64_t number, Clock::time_point endedAt)
{
    for (Call &c : m_calls) {
        if (c.number == number) {
            c.ended = true;
            c.due = endedAt + std::chrono::milliseconds(m_waitBoundMs);
        }
    }
}

void RyJoinQueue::popFirst()
{
    if (!m_joins.empty())
        m_joins.pop_front();
    m_first = State::Waiting;
    m_firstCall = 0;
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
    while (!m_starting && !m_inLeave && !m_joins.empty() && !blocked()) {
        if (m_first == State::Answered && !m_leaving) {
            // The joins of the room entered, behind it, are in it already.
            const std::string room = m_joins.front().roomId;
            for (auto it = m_joins.begin() + 1; it != m_joins.end();) {
                if (it->roomId != room) {
                    ++it;
                    continue;
                }
                it = m_joins.erase(it);
                refused.push_back({0, kInTheRoom});
            }
        }
        if (m_first != State::Waiting)
            return;
        m_first = State::Started;
        m_starting = true;
        const RyLiveJoinContext context = m_joins.front();
        m_firstCall = ++m_lastCall;
        if (m_calls.size() >= kMostCalls)
            m_calls.pop_front();
        m_calls.push_back({m_firstCall, m_linePerRoom ? context.roomId : std::string()});
        const uint64_t call = m_firstCall;
        const uint64_t epoch = m_epoch;
        lock.unlock();
        const Refusal result = start(context);
        lock.lock();
        if (epoch != m_epoch)
            return; // cleared meanwhile: nobody hears of this join
        m_starting = false;
        const bool ended = std::exchange(m_firstEnded, false);
        const bool failed = std::exchange(m_failedDuringStart, false);
        const bool leaving = std::exchange(m_leaveDuringStart, false);
        const LeaveRoom leaveRoom = std::exchange(m_deferredLeave, nullptr);
        if (result.code != 0) {
            // Not under way: no answer follows.
            m_calls.erase(
                std::remove_if(m_calls.begin(), m_calls.end(), [call](const Call &c) { return c.number == call; }),
                m_calls.end());
            if (!ended && !failed)
                refused.push_back(result);
            popFirst();
        } else if (failed || ended) {
            popFirst();
        }
        if (leaving && leaveRoom && !leaveVendorRoom(lock, leaveRoom) && m_leaving && m_first == State::Answered)
            popFirst(); // answered during the start, then left: in no room now
    }
}

void RyJoinQueue::tell(IRyLiveEngineEventHandler *handler, const Refusals &refusals)
{
    if (!handler)
        return;
    for (const Refusal &r : refusals) {
        if (r.code == 0)
            handler->onJoin(0);
        else
            handler->onError(r.code, r.message);
    }
}

} // namespace RYL
