#pragma once

#include "rylivertc/RyLiveRecords.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {

class IRyLiveEngineEventHandler;

// The joins of an engine that is in one room at a time. The first join is
// that of the room being entered or in; those behind it wait until that
// room is left (or its join failed). Every join taken in ends exactly one
// way: started, so that the vendor answers it, or refused, so that the
// engine answers it with the refusal's code.
//
// A leave of a room the vendor has answered waits for the vendor's left
// event; it ends the joins of that same room waiting behind it, and a
// further leave ends every join waiting. A leave of a join the vendor has
// not answered yet refuses that join at once; its answer is then owed: the
// next join waits until the vendor gives it (or reports a failure or the
// room left), and that answer is swallowed. The wait is bounded
// (owedBoundMs), so that a vendor that never answers blocks nobody; a
// success naming an ended join's room that comes later is still dropped.
//
// The vendor's join is started with no lock of the queue held, so that a
// slow start does not hold up a leave: a leave during a start refuses the
// join at once and is carried out on the vendor when the start returns.
class RyJoinQueue
{
public:
    struct Refusal
    {
        int code;
        const char *message;
    };
    using Refusals = std::vector<Refusal>;
    // Starts a join on the vendor (no lock of the queue held): a code of 0
    // when it is under way, else the refusal.
    using Start = std::function<Refusal(const RyLiveJoinContext &)>;
    // Whether an answer of the vendor is the current join's own, and the
    // joins refused on the way.
    struct Answer
    {
        bool own = false;
        Refusals refused;
    };

    static constexpr int kNotStarted = -10203;
    static constexpr int kDefaultOwedBoundMs = 5000;

    // Takes a join in; it starts when no room is current and no answer is
    // owed. The joins refused on the way are returned, for the handler to
    // hear with no lock held.
    Refusals add(const RyLiveJoinContext &context, const Start &start);
    // The vendor answered a join of the room with a success.
    Answer joined(const std::string &room, const Start &start);
    // The vendor answered a join with a failure (its room is not named).
    Answer failed(const Start &start);
    // The vendor reports the room left: the next join waiting starts.
    Refusals left(const Start &start);
    // A leave: leaveRoom leaves the room on the vendor (under the queue's
    // lock, so that a join starting meanwhile is either left by it or waits
    // behind it; after the start when one is under way). The joins it ends
    // are refused, and whether an answer is now owed is set in owes.
    Refusals leave(const std::function<void()> &leaveRoom, bool *owes = nullptr);
    // The bound of an owed answer passed (the engine's timer calls this
    // owedBoundMs after a leave that owes one): the next join starts.
    Refusals expire(const Start &start);
    // Forgets every join (a release or a new init: nobody hears them).
    void clear();

    int owedBoundMs() const;
    // Tests shorten the bound.
    void setOwedBoundMs(int ms);

    // Tells the handler of each refusal, in order.
    static void tell(IRyLiveEngineEventHandler *handler, const Refusals &refusals);

private:
    using Clock = std::chrono::steady_clock;
    enum class State { Waiting, Started, Answered };
    // The answer of a join that a leave ended before the vendor answered.
    struct Owed
    {
        std::string room;
        Clock::time_point due;
        // Still holds up the next join (its bound not passed).
        bool blocking = true;
    };
    static constexpr size_t kMaxOwed = 8;

    // Starts the first join when nothing holds it up, dropping those
    // refused; called and returns with m_lock held, drops it meanwhile.
    void startFirst(std::unique_lock<std::mutex> &lock, const Start &start, Refusals &refused);
    bool blocked() const;
    // The bound runs from when the join was ended.
    void owe(const std::string &room, Clock::time_point endedAt);
    // The first join is over: the next one may go.
    void popFirst();
    // Refuses the joins waiting behind the first; only those of its room
    // when sameRoom.
    void refuseBehind(bool sameRoom, Refusals &refused);

    mutable std::mutex m_lock;
    std::deque<RyLiveJoinContext> m_joins;
    State m_first = State::Waiting;
    // The first join's room is being left.
    bool m_leaving = false;
    // The vendor's start of the first join is under way (without m_lock).
    bool m_starting = false;
    // Meanwhile: a leave refused the first join (its answer is owed) and
    // leaves the room once the start returns; the vendor answered it after
    // that leave; the vendor refused it (the handler heard it).
    bool m_firstEnded = false;
    bool m_endedAnswered = false;
    bool m_failedDuringStart = false;
    bool m_leaveDuringStart = false;
    Clock::time_point m_endedAt;
    std::function<void()> m_deferredLeave;
    // Counts clears: a start under way across one leaves the queue alone.
    uint64_t m_epoch = 0;
    std::deque<Owed> m_owed;
    int m_owedBoundMs = kDefaultOwedBoundMs;
};

} // namespace RYL
