#pragma once

#include "rylivertc/RyLiveRecords.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace RYL {

class IRyLiveEngineEventHandler;

// The joins of an engine that is in one room at a time. The first join is
// that of the room being entered or in; those behind it wait until that
// room is left (or its join failed). Every join taken in ends exactly one
// way: started, so that the vendor answers it, or refused, so that the
// engine answers it with the refusal's code. The first leave of the room
// ends the joins of that same room waiting behind it (the room is being
// left); the others then go next. A further leave before the room is left
// ends every join waiting: the caller no longer wants them.
class RyJoinQueue
{
public:
    struct Refusal
    {
        int code;
        const char *message;
    };
    using Refusals = std::vector<Refusal>;
    // Starts a join on the vendor (under the queue's lock): a code of 0 when
    // it is under way, else the refusal.
    using Start = std::function<Refusal(const RyLiveJoinContext &)>;

    static constexpr int kNotStarted = -10203;

    // Takes a join in; it starts when no room is current. The joins refused
    // on the way are returned, for the handler to hear with no lock held.
    Refusals add(const RyLiveJoinContext &context, const Start &start);
    // The current room's join is over (its room left, or it failed): the
    // next one waiting starts.
    Refusals next(const Start &start);
    // A leave of the current room: leaveRoom leaves it on the vendor (under
    // the queue's lock, so that a join the last room's end starts meanwhile
    // is either left by it or waits behind it); the joins it ends are
    // refused.
    Refusals leave(const std::function<void()> &leaveRoom);
    // Forgets every join (a release or a new init: nobody hears them).
    void clear();

    // Tells the handler of each refusal, in order.
    static void tell(IRyLiveEngineEventHandler *handler, const Refusals &refusals);

private:
    // Starts the first join, dropping those refused; under m_lock.
    void startFirst(const Start &start, Refusals &refused);

    std::mutex m_lock;
    std::deque<RyLiveJoinContext> m_joins;
    // The first join's room is being left.
    bool m_leaving = false;
};

} // namespace RYL
