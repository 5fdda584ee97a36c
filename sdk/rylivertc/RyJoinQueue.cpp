#include "rylivertc/RyJoinQueue.h"

#include "rylivertc/IRyLiveEngineEventHandler.h"

namespace RYL {

RyJoinQueue::Refusals RyJoinQueue::add(const RyLiveJoinContext &context, const Start &start)
{
    Refusals refused;
    std::lock_guard<std::mutex> lock(m_lock);
    m_joins.push_back(context);
    if (m_joins.size() == 1)
        startFirst(start, refused);
    return refused;
}

RyJoinQueue::Refusals RyJoinQueue::next(const Start &start)
{
    Refusals refused;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_joins.empty())
        return refused;
    m_joins.pop_front();
    m_leaving = false;
    startFirst(start, refused);
    return refused;
}

RyJoinQueue::Refusals RyJoinQueue::leave(const std::function<void()> &leaveRoom)
{
    Refusals refused;
    std::lock_guard<std::mutex> lock(m_lock);
    if (leaveRoom)
        leaveRoom();
    if (m_joins.empty())
        return refused;
    const bool first = !m_leaving;
    m_leaving = true;
    const std::string room = m_joins.front().roomId;
    for (auto it = m_joins.begin() + 1; it != m_joins.end();) {
        if (first && it->roomId != room) {
            ++it;
            continue;
        }
        it = m_joins.erase(it);
        refused.push_back({kNotStarted, "join ended by leave"});
    }
    return refused;
}

void RyJoinQueue::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_joins.clear();
    m_leaving = false;
}

void RyJoinQueue::startFirst(const Start &start, Refusals &refused)
{
    while (!m_joins.empty()) {
        const Refusal result = start(m_joins.front());
        if (result.code == 0)
            return;
        refused.push_back(result);
        m_joins.pop_front();
        m_leaving = false;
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
