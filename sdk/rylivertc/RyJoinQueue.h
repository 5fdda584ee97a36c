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
// room is left (or its join failed), but a join of the room entered and not
// being left is in it already and answered so at once. Every join taken in
// ends exactly one way: started, so that the vendor answers it, or answered
// by the queue (refused with the refusal's code, or told it is in the
// room).
//
// Whose an answer of the vendor is, the queue knows from its own books: the
// vendor answers the enters sent on one line (the engine's one room, or one
// connection of a room) once each, in the order sent, so an answer is that
// of the oldest enter of its line still unanswered. Neither the answer's
// room nor the joins waiting decide it.
//
// A leave of a join the vendor has not answered refuses that join at once;
// its enter's answer is then owed: the next join waits until the vendor gives
// it, and it is swallowed. A leave of a room the vendor has answered waits
// for the vendor's left event, unless the vendor said it was in no room. A
// left event ends that wait and nothing else. Both waits are bounded
// (waitBoundMs), so that a vendor that never answers blocks nobody for long;
// an owed answer that comes after its bound is still its enter's own.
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
    // Leaves the vendor's room: true when the vendor reports the room left
    // later (false when it said it was in none).
    using LeaveRoom = std::function<bool()>;
    // Whether an answer of the vendor is the current join's own, and the
    // joins refused on the way.
    struct Answer
    {
        bool own = false;
        Refusals refused;
    };

    static constexpr int kNotStarted = -10203;
    static constexpr int kDefaultWaitBoundMs = 5000;

    // linePerRoom: each room's enters are answered on a line of their own
    // (an engine with a connection per room), else all on one.
    explicit RyJoinQueue(bool linePerRoom = false);

    // Takes a join in; it starts when no room is current and no answer is
    // owed. The joins refused on the way are returned, for the handler to
    // hear with no lock held.
    Refusals add(const RyLiveJoinContext &context, const Start &start);
    // The vendor answered an enter of the line (the room of the connection
    // it came on; any for an engine with one line).
    Answer joined(const std::string &line, const Start &start);
    Answer failed(const std::string &line, const Start &start);
    // The vendor reports the room left: a leave's wait ends, and the next
    // join waiting starts.
    Refusals left(const Start &start);
    // A leave: leaveRoom leaves the room on the vendor (under the queue's
    // lock, so that a join starting meanwhile is either left by it or waits
    // behind it; after the start when one is under way). The joins it ends
    // are refused; `waits` is set when the next join now waits for the
    // vendor (an owed answer, a left event): the engine calls expire() once
    // waitBoundMs passed.
    Refusals leave(const LeaveRoom &leaveRoom, const Start &start, bool *waits = nullptr);
    // The bound of the waits passed (the engine's timer): the next join
    // starts.
    Refusals expire(const Start &start);
    // Forgets every join (a release or a new init: nobody hears them).
    void clear();

    int waitBoundMs() const;
    // Tests shorten the bound.
    void setWaitBoundMs(int ms);

    // Tells the handler of each answer of the queue, in order: a code of 0
    // as a join answered, any other as a refusal.
    static void tell(IRyLiveEngineEventHandler *handler, const Refusals &refusals);

private:
    using Clock = std::chrono::steady_clock;
    enum class State { Waiting, Started, Answered };
    // An enter sent to the vendor and not answered yet.
    struct Call
    {
        uint64_t number;
        std::string line;
        // Its join was ended (by a leave): the answer is owed, and holds up
        // the next join until `due`.
        bool ended = false;
        Clock::time_point due;
    };
    static constexpr size_t kMostCalls = 16;

    Answer answer(const std::string &line, bool success, const Start &start);
    // Starts the first join when nothing holds it up, dropping those
    // refused; called and returns with m_lock held, drops it meanwhile.
    void startFirst(std::unique_lock<std::mutex> &lock, const Start &start, Refusals &refused);
    // Leaves the vendor's room with no lock held (no join starts meanwhile);
    // true when the first join's room is now being left and its left event
    // waited for.
    bool leaveVendorRoom(std::unique_lock<std::mutex> &lock, const LeaveRoom &leaveRoom);
    bool blocked() const;
    // The first join's enter is now owed (its bound runs from endedAt).
    void endCall(uint64_t number, Clock::time_point endedAt);
    // The first join is over: the next one may go.
    void popFirst();
    // Refuses the joins waiting behind the first; only those of its room
    // when sameRoom.
    void refuseBehind(bool sameRoom, Refusals &refused);

    const bool m_linePerRoom;
    mutable std::mutex m_lock;
    std::deque<RyLiveJoinContext> m_joins;
    State m_first = State::Waiting;
    // The first join's enter, while started.
    uint64_t m_firstCall = 0;
    uint64_t m_lastCall = 0;
    std::deque<Call> m_calls;
    // The first join's room is being left; the wait for the vendor's left
    // event ends by then.
    bool m_leaving = false;
    Clock::time_point m_leftDue;
    // Left events the vendor owes for leaves asked of it.
    int m_leftEvents = 0;
    // The vendor's leaveRoom is under way (without m_lock): nothing starts.
    bool m_inLeave = false;
    // The vendor's start of the first join is under way (without m_lock).
    bool m_starting = false;
    // Meanwhile: a leave refused the first join (its answer is owed) and
    // leaves the room once the start returns; the vendor refused it (the
    // handler heard it).
    bool m_firstEnded = false;
    bool m_failedDuringStart = false;
    bool m_leaveDuringStart = false;
    Clock::time_point m_endedAt;
    LeaveRoom m_deferredLeave;
    // Counts clears: a start under way across one leaves the queue alone.
    uint64_t m_epoch = 0;
    int m_waitBoundMs = kDefaultWaitBoundMs;
};

} // namespace RYL
