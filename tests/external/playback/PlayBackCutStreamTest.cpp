// The player on a stream that the local school server cuts while it plays:
// the start is answered once, and the break comes as a playback error.
#include <playback/PlayBack.h>

#include <QMediaPlayer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "PcmSignal.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

using testsupport::waitUntil;

namespace {

constexpr qint64 kCutStart = 1700000000000;

TEST(PlayBackCutStreamTest, AStreamCutWhilePlayingIsAPlaybackErrorNotASecondAnswer)
{
    QMediaPlayer probe;
    if (probe.availability() != QMultimedia::Available)
        GTEST_SKIP() << "this machine has no media back end";

    // Ten seconds of sound (160 KB) sent as fast as it plays; once it plays,
    // the server goes away, so that the stream breaks and cannot go on.
    testsupport::TempDir files;
    files.write("lesson.wav", testsupport::PcmSignal(8000).tone(10000, 3000, 440.0).wav());
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options({}, files.path()));
    ASSERT_TRUE(sim.ok());
    const QString url = QString::fromStdString(sim.url("files/lesson.wav?chunk=4000&chunkDelayMs=250"));

    PlayBack player;
    player.setStartTimeoutMs(20000);
    QSignalSpy answers(&player, &PlayBack::signal_out_start_play);
    QSignalSpy errors(&player, &PlayBack::signal_play_error);
    player.StartPlay({4, kCutStart, url, QString(), kCutStart + 10000, 0}, {});
    ASSERT_TRUE(waitUntil([&] { return answers.count() >= 1; }, 30000));
    ASSERT_TRUE(answers.at(0).at(0).toBool()) << player.lastError().toStdString();
    sim.stop();

    ASSERT_TRUE(waitUntil([&] { return errors.count() >= 1 || answers.count() >= 2; }, 30000));
    EXPECT_EQ(answers.count(), 1) << "the break was answered as a second start";
    ASSERT_EQ(errors.count(), 1);
    EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(player.isStarted());
    EXPECT_FALSE(player.isPlaying());
}

} // namespace
