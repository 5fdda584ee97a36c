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
