// The join queue when the SDK answers, refuses or is left while its start of
// a join is still under way (the start runs without the queue's lock).

#include "rylivertc/RyJoinQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using RYL::RyJoinQueue;

RYL::RyLiveJoinContext joinOf(const std::string &room)
{
    RYL::RyLiveJoinContext context;
    context.roomId = room;
    return context;
}

struct Case
{
    const char *name;
    // What happens while the SDK starts the join of room A; adds to the
    // answers the handler would hear.
    std::function<void(RyJoinQueue &, std::vector<std::string> &)> duringStart;
    int startCode;
    // The answers the handler hears for the join of A.
    std::vector<std::string> answers;
    // The room is left on the SDK, after the start returned.
    int leaves;
    // A join of B starts at once (no answer of A still owed, no room in).
    bool nextStartsAtOnce;
};

void note(std::vector<std::string> &answers, const RyJoinQueue::Refusals &refused)
{
    for (const auto &r : refused)
        answers.push_back(std::to_string(r.code));
}

TEST(JoinQueue, WhatHappensDuringTheSdksStartIsSettledOnceItReturns)
{
    const auto noStart = [](const RYL::RyLiveJoinContext &) { return RyJoinQueue::Refusal{0, ""}; };
    const auto answer = [noStart](RyJoinQueue &q, std::vector<std::string> &out) {
        if (q.joined(std::string(), noStart).own)
            out.push_back("joined");
    };
    const auto fail = [noStart](RyJoinQueue &q, std::vector<std::string> &out) {
        if (q.failed(std::string(), noStart).own)
            out.push_back("failed");
    };
    int leaves = 0;
    const auto leave = [&leaves, noStart](RyJoinQueue &q, std::vector<std::string> &out) {
        note(out, q.leave(
                      [&leaves] {
                          ++leaves;
                          return true;
                      },
                      noStart));
    };
    const std::vector<Case> cases{
        {"answered, then left",
         [&](auto &q, auto &out) {
             answer(q, out);
             leave(q, out);
         },
         0,
         {"joined"},
         1,
         false},
        {"left, then answered",
         [&](auto &q, auto &out) {
             leave(q, out);
             answer(q, out);
         },
         0,
         {"-10203"},
         1,
         true},
        {"left, start refused", [&](auto &q, auto &out) { leave(q, out); }, -10202, {"-10203"}, 1, true},
        {"left, not answered", [&](auto &q, auto &out) { leave(q, out); }, 0, {"-10203"}, 1, false},
        {"refused by the SDK", [&](auto &q, auto &out) { fail(q, out); }, 0, {"failed"}, 0, true},
        {"start refused", [](auto &, auto &) {}, -10202, {"-10202"}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        leaves = 0;
        RyJoinQueue queue;
        std::vector<std::string> answers;
        std::vector<std::string> started;
        const RyJoinQueue::Start start = [&](const RYL::RyLiveJoinContext &context) {
            started.push_back(context.roomId);
            if (context.roomId == "A")
                c.duringStart(queue, answers);
            return RyJoinQueue::Refusal{context.roomId == "A" ? c.startCode : 0, "start refused"};
        };
        note(answers, queue.add(joinOf("A"), start));
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(leaves, c.leaves);
        note(answers, queue.add(joinOf("B"), start));
        EXPECT_EQ(started.size() == 2, c.nextStartsAtOnce);
        EXPECT_EQ(answers, c.answers) << "the join of B is answered by the SDK, not by the queue";
    }
}

} // namespace

namespace {

// A queue whose starts succeed and are counted by room.
struct StartedJoins
{
    std::vector<std::string> rooms;
    RyJoinQueue::Start start()
    {
        return [this](const RYL::RyLiveJoinContext &context) {
            rooms.push_back(context.roomId);
            return RyJoinQueue::Refusal{0, ""};
        };
    }
};

} // namespace

// The answers belong to the enters by the order sent: the left event of a
// leave that ended a join before its answer does not forget that answer, so
// the next join of the same room waits for it, and its own refusal is its
// own (the room's answers held, a join, a leave, a join refused).
TEST(JoinQueue, AnEndedJoinsLateAnswerIsNotTheNextJoins)
{
    RyJoinQueue queue;
    StartedJoins started;
    std::vector<std::string> told;
    const auto leaveRoom = [] { return true; };
    note(told, queue.add(joinOf("A"), started.start()));
    note(told, queue.leave(leaveRoom, started.start()));
    EXPECT_EQ(told, (std::vector<std::string>{"-10203"}));
    note(told, queue.left(started.start()));
    note(told, queue.add(joinOf("A"), started.start()));
    EXPECT_EQ(started.rooms.size(), 1u) << "the ended join's answer is still owed";
    EXPECT_FALSE(queue.joined(std::string(), started.start()).own);
    EXPECT_EQ(started.rooms.size(), 2u);
    EXPECT_TRUE(queue.failed(std::string(), started.start()).own);
    EXPECT_EQ(told, (std::vector<std::string>{"-10203"}));
}

// A leave the SDK answers with "in no room" (no left event follows) is over
// at once; one with a left event is over at that event or at the bound.
TEST(JoinQueue, ALeaveIsOverAtItsLeftEventOrAtOnceWhenNoRoomWasLeft)
{
    for (const bool leftFollows : {false, true}) {
        SCOPED_TRACE(leftFollows ? "left event follows" : "in no room");
        RyJoinQueue queue;
        queue.setWaitBoundMs(60000);
        StartedJoins started;
        std::vector<std::string> told;
        note(told, queue.add(joinOf("A"), started.start()));
        ASSERT_TRUE(queue.joined(std::string(), started.start()).own);
        bool waits = false;
        note(told, queue.leave([leftFollows] { return leftFollows; }, started.start(), &waits));
        EXPECT_EQ(waits, leftFollows);
        note(told, queue.add(joinOf("B"), started.start()));
        EXPECT_EQ(started.rooms.size(), leftFollows ? 1u : 2u);
        note(told, queue.left(started.start()));
        EXPECT_EQ(started.rooms.size(), 2u);
        EXPECT_TRUE(told.empty());
    }
}
