#pragma once

// The sound outcome of an order of joins and leaves through the bridge, as
// far as the order alone decides it. The steps run in one turn of the GUI
// thread each until a step lets the event loop run (W, E, O); an answer can
// only reach the classroom at such a step. Each join is, in the end:
//   open     no leave ended it: answered exactly once;
//   settled  answered at a wait (W waits for every join open then), then
//            perhaps left: its one answer stays;
//   ended    a leave, a further join of the group or the session's end ended
//            it in the turn it was asked: no answer reaches the classroom;
//            ended in a later turn, its answer may have come meanwhile (at
//            most one).
// A join of the other room (A) is one of the room kind; the classroom
// switches rooms with a leave first. A back end without groups refuses every
// join of a group at once. A kick-off leaves every
// room and ends the joins open then; after it (until the next session) every
// join is refused at once and enters no room. Answers never given (N) are only those of joins a session's
// end or a kick-off ended, as a sound engine answers every open join.

#include <string>
#include <vector>

namespace calyxtest {

class JoinOrderModel
{
public:
    enum Kind { Room, Group, Temp, kKinds };
    // Where the classroom last sent the kind: nowhere this session, into its
    // room (its last join is open: its answer is the kind's last), or out
    // (a leave, or the kick-off's).
    enum class Last { None, In, Out };

    explicit JoinOrderModel(bool groups);

    // Takes one step (letters as in the order table, and C the runner's
    // clean-up between orders; unknown ones are no steps of this model).
    void step(char c);

    // The number of answers of a kind the classroom has by now, at least and
    // at most (W waits for the least).
    int least(Kind kind) const;
    int most(Kind kind) const;
    // The answers of a kind at least from the joins asked since the last end
    // of every join (a new session, a kick-off or the clean-up, after which
    // no answer of an earlier join comes): with the answers that came until
    // that end, what W waits for, as the answers that the ended joins may
    // still have given until then are not among least().
    int leastSinceAllEnded(Kind kind) const;
    Last last(Kind kind) const { return m_last[kind]; }
    // Whether the back end has rooms of that kind (where it has none, each
    // join of it is refused at once and no room is checked).
    bool hasRooms(Kind kind) const { return kind == Room || m_groups; }
    // The most refusals of joins of kinds with rooms: one per injected
    // refusal and per join of the room that a further one overtook.
    int refusalsAllowed() const { return m_refusals; }
    bool held() const { return m_held; }
    // Whether the room's last join (J or A) was one of the other room (the
    // teacher's room, which the classroom joins for a switch).
    bool otherRoom() const { return m_otherRoom; }
    bool kicked() const { return m_kicked; }
    // Whether every join whose answer the rooms may hold was ended by a
    // session's end or a kick-off, so that dropping those answers (N) leaves
    // no join of the classroom unanswered.
    bool heldAnswersEnded() const;
    bool tempJoined() const { return m_tempJoined; }

private:
    struct Join
    {
        Kind kind;
        int turn;
        bool settled = false;
        int endedTurn = -1;
        bool refusedAtOnce = false;
        bool superseded = false;
        // Ended by a session's end or a kick-off.
        bool endedWithSession = false;
    };
    void join(Kind kind);
    void end(Kind kind, bool withSession = false);

    bool m_groups;
    std::vector<Join> m_joins;
    int m_turn = 0;
    // The first join after the last end of every join.
    size_t m_firstUnended = 0;
    bool m_held = false;
    bool m_tempJoined = false;
    bool m_kicked = false;
    bool m_otherRoom = false;
    int m_refusals = 0;
    Last m_last[kKinds] = {Last::None, Last::None, Last::None};
};

} // namespace calyxtest
