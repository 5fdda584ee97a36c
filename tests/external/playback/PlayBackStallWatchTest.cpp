// The stall watch of a playing stream: a stream that should play but whose
// position stands still (the media back end left its pipeline paused at the
// start while reporting it plays) is reported once per stall time; a moving,
// paused or buffering stream never is.
#include <playback/PlayBackStallWatch.h>

#include <gtest/gtest.h>

#include <vector>

using playback::PlayBackStallWatch;

namespace {

struct Look
{
    bool shouldMove;
    qint64 positionMs;
    qint64 nowMs;
};

// The looks at which the watch said the stream stalls, by index.
std::vector<int> stallsAt(const std::vector<Look> &looks, qint64 stallMs = 3000)
{
    PlayBackStallWatch watch;
    watch.setStallMs(stallMs);
    std::vector<int> stalls;
    for (int i = 0; i < static_cast<int>(looks.size()); ++i)
        if (watch.stalled(looks[i].shouldMove, looks[i].positionMs, looks[i].nowMs))
            stalls.push_back(i);
    return stalls;
}

TEST(PlayBackStallWatch, AStreamStandingWhilePlayingIsReportedOncePerStallTime)
{
    const struct
    {
        const char *what;
        std::vector<Look> looks;
        std::vector<int> stalls;
    } cases[] = {
        {"stands at 0 from the start",
         {{true, 0, 0}, {true, 0, 1000}, {true, 0, 2999}, {true, 0, 3000}, {true, 0, 4000}, {true, 0, 6000}},
         {3, 5}},
        {"stands later on",
         {{true, 0, 0}, {true, 500, 500}, {true, 1000, 1000}, {true, 1000, 3500}, {true, 1000, 4000}},
         {4}},
        {"moves on every look", {{true, 0, 0}, {true, 200, 2000}, {true, 400, 4000}, {true, 600, 6000}}, {}},
        {"a seek back counts as moving", {{true, 5000, 0}, {true, 0, 2500}, {true, 0, 5000}, {true, 0, 5500}}, {3}},
        {"paused by the user", {{false, 700, 0}, {false, 700, 5000}, {false, 700, 10000}}, {}},
        {"a pause starts the wait over",
         {{true, 700, 0},
          {true, 700, 2500},
          {false, 700, 2600},
          {true, 700, 2700},
          {true, 700, 5600},
          {true, 700, 5700}},
         {5}},
        {"buffering, then standing after the buffer filled",
         {{false, 0, 0}, {false, 0, 4000}, {true, 0, 4500}, {true, 0, 7000}, {true, 0, 7500}},
         {4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stallsAt(c.looks), c.stalls);
    }
}

TEST(PlayBackStallWatch, TheStallTimeIsSettableAndAtLeastOneMillisecond)
{
    EXPECT_EQ(stallsAt({{true, 0, 0}, {true, 0, 99}, {true, 0, 100}}, 100), std::vector<int>({2}));
    PlayBackStallWatch watch;
    EXPECT_EQ(watch.stallMs(), PlayBackStallWatch::kDefaultStallMs);
    watch.setStallMs(0);
    EXPECT_EQ(watch.stallMs(), 1);
    EXPECT_FALSE(watch.stalled(true, 0, 0));
    EXPECT_TRUE(watch.stalled(true, 0, 1));
}

} // namespace
