// The player widget on videos made by the test (Motion-JPEG in AVI): loading,
// the start and hold sequences of the pause flag, stop, and a missing file.
#include <vireo/Vireo.h>

#include <QMediaPlayer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "MjpegAviWriter.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Runs the player widget against a real media back end, using a short video that SetUp() writes
// into a temporary folder for each test. The tests drive the player through setFile(), load(),
// seek(), pause(), play() and stop(), then poll with waitUntil() because loading and seeking
// finish later. Positions and lengths are in milliseconds and are compared with tolerances.
// Members are destroyed in reverse order, so the player goes before the folder holding its file.
class VireoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QMediaPlayer probe;
        // A skip in SetUp() also keeps the test body from running, so no test meets an empty video
        // path.
        if (probe.availability() != QMultimedia::Available)
            GTEST_SKIP() << "this machine has no media back end";
        video = qstr(tmp.file("lesson.avi"));
        ASSERT_TRUE(testsupport::writeMjpegAvi(video, {12, 5, 64, 48}));
    }

    // Loads the video; true once LoadedMedia came.
    bool loadVideo()
    {
        // The spy exists before load(), so a status emitted during that call counts too.
        QSignalSpy statuses(&player, &Vireo::mediaStatusChanged);
        player.setFile(video);
        player.load();
        return waitUntil([&] { return player.isLoaded(); }, 20000) && statuses.count() > 0;
    }

    testsupport::TempDir tmp;
    QString video;
    Vireo player;
};

TEST_F(VireoTest, LoadedOnlyOnceTheLengthIsKnown)
{
    QList<KWOMediaStatus> seen;
    QObject::connect(&player, &Vireo::mediaStatusChanged, [&](KWOMediaStatus s) {
        if (s == LoadedMedia) {
            // Checked inside the signal handler: after the wait, a length that arrived late would
            // pass unnoticed.
            EXPECT_GT(player.duration(), 0) << "LoadedMedia before the length";
        }
        seen << s;
    });
    EXPECT_FALSE(player.isLoaded());
    ASSERT_TRUE(loadVideo());
    EXPECT_EQ(seen.count(LoadedMedia), 1);
    EXPECT_NEAR(player.duration(), 12000, 500);
    EXPECT_EQ(player.state(), KWOStoppedState);
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(Vireo::mediaStatusName(LoadedMedia), "LoadedMedia");
    EXPECT_EQ(Vireo::mediaStatusName(InvalidMedia), "InvalidMedia");
}

TEST_F(VireoTest, StartSequenceShowsTheTargetThenPlaysFromIt)
{
    ASSERT_TRUE(loadVideo());
    // Made after loading, so position signals from the load are not counted.
    QSignalSpy positions(&player, &Vireo::positionChanged);
    player.seek(6000);
    player.pause(false);
    ASSERT_TRUE(waitUntil([&] { return qAbs(player.position() - 6000) < 300; }, 10000)) << player.position();
    EXPECT_NE(player.state(), KWOPlayingState) << "a never-started player only shows the target";
    EXPECT_EQ(positions.count(), 0) << "no play position while not playing";

    player.play();
    // Right after play() this flag does not hold the player: the checks below expect it to be
    // playing. After a seek during playback, the same call holds it.
    player.pause(true);
    player.setVolume(100);
    // The earlier wait accepts positions up to 6299, so passing 6300 proves that playback moved
    // on.
    ASSERT_TRUE(waitUntil([&] { return player.position() > 6300; }, 10000)) << player.position();
    EXPECT_EQ(player.state(), KWOPlayingState);
    EXPECT_EQ(player.volume(), 100);
    EXPECT_LT(player.position(), 9000) << "plays from the target, not from elsewhere";
    ASSERT_TRUE(waitUntil([&] { return positions.count() > 0; }, 5000));
}

TEST_F(VireoTest, ResyncSequenceHoldsAtTheTargetUntilResumed)
{
    ASSERT_TRUE(loadVideo());
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.position() > 200; }, 10000));
    ASSERT_EQ(player.state(), KWOPlayingState);

    player.seek(5000);
    player.pause(true);
    ASSERT_TRUE(waitUntil([&] { return qAbs(player.position() - 5000) < 300; }, 10000)) << player.position();
    EXPECT_NE(player.state(), KWOPlayingState) << "held after the seek";
    // The seek may land up to 299 ms off 5000, so later checks compare with the position actually
    // reached.
    const qint64 held = player.position();
    testsupport::processEventsFor(400); // some playing time, were it not held
    // Playing through the 400 ms wait would exceed this tolerance of 100.
    EXPECT_NEAR(player.position(), held, 100) << "stays where it was held";

    player.pause(false);
    ASSERT_TRUE(waitUntil([&] { return player.position() > held + 200; }, 10000));
    EXPECT_EQ(player.state(), KWOPlayingState);

    player.stop();
    EXPECT_EQ(player.state(), KWOStoppedState);
    // The state must change at once, while the position may return to 0 later.
    ASSERT_TRUE(waitUntil([&] { return player.position() == 0; }, 5000));
    EXPECT_TRUE(player.isLoaded()) << "stop keeps the media";
}

TEST_F(VireoTest, PlaysAVideoServedOverHttp)
{
    // The simulated school is given the test's folder, so the file from SetUp() is reachable under
    // /files/.
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, tmp.path()});
    ASSERT_TRUE(sim.ok());
    player.setFile(testsupport::qstr(sim.url("/files/lesson.avi")));
    player.load();
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, 20000));
    EXPECT_NEAR(player.duration(), 12000, 500);
    player.seek(4000);
    player.pause(false);
    player.play();
    // The seek is not awaited before play(), so state and position must hold together.
    ASSERT_TRUE(waitUntil([&] { return player.state() == KWOPlayingState && player.position() > 4200; }, 10000))
        << player.position();
    EXPECT_LT(player.position(), 7000);
}

TEST_F(VireoTest, MissingFileOrNoFileIsNeverLoaded)
{
    QSignalSpy statuses(&player, &Vireo::mediaStatusChanged);
    player.setFile(qstr(tmp.file("missing.avi")));
    player.load();
    // The count is tested first because last() needs a non-empty list.
    ASSERT_TRUE(waitUntil(
        [&] { return statuses.count() > 0 && statuses.last().at(0).value<KWOMediaStatus>() == InvalidMedia; }, 20000));
    EXPECT_FALSE(player.isLoaded());

    player.setFile(QString());
    // An empty name is refused by load() itself, so there is nothing to wait for.
    EXPECT_FALSE(player.load());
    EXPECT_FALSE(player.isLoaded());
}

} // namespace
