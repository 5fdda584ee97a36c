// Whose each enter answer of the shared cloud is: the oldest enter still
// unanswered, an ended session's swallowed, and an answer that never comes
// given up at its bound rather than taken from every later session.

#include "rylivertc/RyOwedEnterAnswers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using RYL::RyOwedEnterAnswers;

// Steps, one letter each: S an enter is sent; E the session ends; T the
// bound passes; A an answer comes and is the current session's own; X an
// answer comes and is an ended session's; w an ended session's answer is
// still awaited; n none is.
struct AnswerCase
{
    const char *name;
    const char *steps;
};

const AnswerCase kAnswerCases[] = {
    {"each answer is its own enter's", "SASSAAn"},
    {"an ended session's answers reach none of the next", "SSEwXwXnSAn"},
    {"an answer that comes within the bound is still the ended enter's", "SEwXnSA"},
    {"an answer never given holds up the next session only until its bound", "SEwTnSAn"},
    {"an answer never given in one session is taken from none of the later ones", "SSEXwTnSAESAnSAn"},
    {"an answer the engine never asked for is passed on", "AnSA"},
    {"a session that ends owing nothing awaits nothing", "SAEnSA"},
    {"two ended sessions: the first's answers, then the second's", "SESEwXwXnSA"},
};

TEST(OwedEnterAnswers, EachAnswerIsItsEntersAndANeverGivenOneIsGivenUpAtItsBound)
{
    for (const AnswerCase &c : kAnswerCases) {
        RyOwedEnterAnswers answers;
        answers.setBoundMs(1000);
        auto now = RyOwedEnterAnswers::Clock::time_point() + std::chrono::hours(1);
        const std::string steps = c.steps;
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string at = std::string(c.name) + ", step " + std::to_string(i + 1) + " " + steps[i];
            now += std::chrono::milliseconds(10);
            switch (steps[i]) {
            case 'S':
                answers.sent(now);
                break;
            case 'E':
                answers.endSession(now);
                break;
            case 'T':
                now += std::chrono::milliseconds(1000);
                break;
            case 'A':
            case 'X':
                EXPECT_EQ(answers.takeIsEnded(now), steps[i] == 'X') << at;
                break;
            case 'w':
            case 'n':
                EXPECT_EQ(answers.awaitsEnded(now), steps[i] == 'w') << at;
                break;
            default:
                FAIL() << "no step " << steps[i];
            }
        }
    }
}

} // namespace
