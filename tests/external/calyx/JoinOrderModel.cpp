#include "JoinOrderModel.h"

namespace calyxtest {

JoinOrderModel::JoinOrderModel(bool groups)
    : m_groups(groups)
{
}

void JoinOrderModel::join(Kind kind)
{
    Join j{kind, m_turn};
    if (!hasRooms(kind) || m_kicked) {
        // Refused at once: after a kick-off a refusal of a kind with rooms.
        j.refusedAtOnce = true;
        m_refusals += hasRooms(kind) ? 1 : 0;
        m_joins.push_back(j);
        return;
    }
    // A further join of a group moves the student to it: the earlier joins
    // end as a leave ends them. A further join of the room is answered as
    // the first was; the first, not answered yet, may be answered as
    // entered or as failed (the room entered again in its place).
    if (kind == Group)
        end(kind);
    for (Join &earlier : m_joins)
        if (kind == Room && earlier.kind == Room && earlier.endedTurn < 0 && !earlier.settled && !earlier.superseded) {
            earlier.superseded = true;
            ++m_refusals;
        }
    m_joins.push_back(j);
    m_last[kind] = Last::In;
}

void JoinOrderModel::end(Kind kind, bool withSession)
{
    for (Join &j : m_joins) {
        if (j.kind == kind && !j.refusedAtOnce && j.endedTurn < 0) {
            j.endedTurn = m_turn;
            j.endedWithSession = withSession;
        }
    }
}

bool JoinOrderModel::heldAnswersEnded() const
{
    for (const Join &j : m_joins)
        if (!j.refusedAtOnce && !j.settled && !(j.endedTurn >= 0 && j.endedWithSession))
            return false;
    return true;
}

void JoinOrderModel::step(char c)
{
    switch (c) {
    case 'J':
    case 'A':
        join(Room);
        if (!m_kicked)
            m_otherRoom = c == 'A';
        break;
    case 'G':
        join(Group);
        break;
    case 'T':
        join(Temp);
        m_tempJoined = true;
        break;
    case 'L':
        end(Room);
        m_last[Room] = Last::Out;
        break;
    case 'g':
        if (m_groups) {
            end(Group);
            m_last[Group] = Last::Out;
        }
        break;
    case 't':
        if (m_groups) {
            end(Temp);
            m_last[Temp] = Last::Out;
        }
        m_tempJoined = false;
        break;
    case 'O':
        for (int kind = 0; kind < kKinds; ++kind) {
            end(Kind(kind), true);
            m_last[kind] = Last::None;
        }
        m_tempJoined = false;
        m_kicked = false;
        m_firstUnended = m_joins.size();
        ++m_turn;
        break;
    case 'K':
        // The kick-off comes while the event loop runs: answers may come
        // before it, none after it.
        ++m_turn;
        if (m_kicked)
            break;
        m_kicked = true;
        m_firstUnended = m_joins.size();
        for (int kind = 0; kind < kKinds; ++kind) {
            end(Kind(kind), true);
            if (m_last[kind] == Last::In)
                m_last[kind] = Last::Out;
        }
        break;
    case 'N':
        m_held = false;
        break;
    case 'C':
        // The runner's clean-up between orders: the rooms let go, every
        // room left.
        m_held = false;
        for (int kind = 0; kind < kKinds; ++kind) {
            end(Kind(kind));
            if (hasRooms(Kind(kind)))
                m_last[kind] = Last::Out;
        }
        m_tempJoined = false;
        m_firstUnended = m_joins.size();
        ++m_turn;
        break;
    case 'W':
        for (Join &j : m_joins)
            if (j.endedTurn < 0)
                j.settled = true;
        ++m_turn;
        break;
    case 'E':
        ++m_turn;
        break;
    case 'H':
        m_held = true;
        break;
    case 'R':
        m_held = false;
        break;
    case 'X':
    case 'Y':
        ++m_refusals;
        break;
    default:
        break;
    }
}

int JoinOrderModel::least(Kind kind) const
{
    int n = 0;
    for (const Join &j : m_joins)
        if (j.kind == kind && (j.refusedAtOnce || j.settled || j.endedTurn < 0))
            ++n;
    return n;
}

int JoinOrderModel::leastSinceAllEnded(Kind kind) const
{
    int n = 0;
    for (size_t i = m_firstUnended; i < m_joins.size(); ++i) {
        const Join &j = m_joins[i];
        if (j.kind == kind && (j.refusedAtOnce || j.settled || j.endedTurn < 0))
            ++n;
    }
    return n;
}

int JoinOrderModel::most(Kind kind) const
{
    int n = least(kind);
    for (const Join &j : m_joins)
        if (j.kind == kind && !j.refusedAtOnce && !j.settled && j.endedTurn > j.turn)
            ++n;
    return n;
}

} // namespace calyxtest
