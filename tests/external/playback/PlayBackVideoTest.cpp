// The player on a video made by the test (Motion-JPEG in AVI): starts that
// are stopped or replaced before their answer, a seek back while the video
// plays, the toolbar's seek bar used with the mouse, and a lesson of two
// streams played to its end.
#include <playback/PlayBack.h>

#include <QAbstractSlider>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "MjpegAviWriter.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

constexpr qint64 kVideoStart = 1700000000000;

PlayBackPoint videoVotePoint(qint64 offsetMs)
{
    return {kVideoStart + offsetMs, QStringLiteral(R"(1000100|{"body":"{\"code\":1000005,\"data\":{}}"})")};
}

PlayBackPoint chatPoint(qint64 offsetMs)
{
    return {kVideoStart + offsetMs, QStringLiteral(R"(2020201|{"body":"{\"text\":\"hi\"}"})")};
}

// Runs what the event loop has queued so far: everything posted before this
// call is delivered when it returns.
void deliverQueued(QObject *context)
{
    bool delivered = false;
    QMetaObject::invokeMethod(
        context, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return delivered; }, 5000));
}

class PlayBackVideoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QMediaPlayer probe;
        if (probe.availability() != QMultimedia::Available)
            GTEST_SKIP() << "this machine has no media back end";
        video = qstr(tmp.file("lesson.avi"));
        ASSERT_TRUE(testsupport::writeMjpegAvi(video, {6, 10, 160, 120}));
    }

    PlayBackParam videoParam() const { return {4, kVideoStart, video, QString(), kVideoStart + 6000, 0}; }
    PlayBackParam missingFileParam() const
    {
        return {4, kVideoStart, qstr(tmp.file("missing.avi")), QString(), kVideoStart + 6000, 0};
    }

    // The player's courseware stream, as the player's own code sees it.
    QObject *courseware()
    {
        for (QObject *child : player.children())
            if (QByteArray(child->metaObject()->className()) == "playback::PlayBackStream")
                return child;
        return nullptr;
    }

    testsupport::TempDir tmp;
    QString video;
    PlayBack player;
};

TEST_F(PlayBackVideoTest, StopBeforeTheStartAnswerLeavesNoAnswer)
{
    const struct
    {
        const char *what;
        PlayBackParam param;
    } cases[] = {
        {"refused parameters", {4, kVideoStart, QString(), QString(), kVideoStart, 0}},
        {"missing file", missingFileParam()},
        {"the video", videoParam()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy started(&player, &PlayBack::signal_out_start_play);
        player.StartPlay(c.param, {});
        player.StopPlay();
        deliverQueued(&player);
        EXPECT_EQ(started.count(), 0) << "an answer came for a stopped start";

        // The next start is answered for itself alone.
        player.StartPlay(videoParam(), {});
        ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
        ASSERT_TRUE(started.at(0).at(0).toBool()) << player.lastError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return player.positionMs() >= 300; }, 10000));
        EXPECT_EQ(started.count(), 1);
        player.StopPlay();
    }
}

TEST_F(PlayBackVideoTest, ABadStartFollowedAtOnceByAGoodOneAnswersOnlyTheGoodOne)
{
    const struct
    {
        const char *what;
        PlayBackParam param;
    } cases[] = {
        {"no url", {4, kVideoStart, QString(), QString(), kVideoStart, 0}},
        {"unknown type", {9, kVideoStart, video, QString(), kVideoStart, 0}},
        {"missing file", missingFileParam()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy started(&player, &PlayBack::signal_out_start_play);
        player.StartPlay(c.param, {});
        player.StartPlay(videoParam(), {});
        ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
        EXPECT_TRUE(started.at(0).at(0).toBool()) << player.lastError().toStdString();
        EXPECT_TRUE(player.lastError().isEmpty()) << player.lastError().toStdString();
        // The good start plays on and nothing else is answered.
        ASSERT_TRUE(waitUntil([&] { return player.positionMs() >= 300; }, 10000));
        EXPECT_EQ(started.count(), 1);
        EXPECT_TRUE(player.isPlaying());
        player.StopPlay();
    }
}

// After a seek back, a position report from before the seek (the player
// still at the old place) must not replay every message between the target
// and the old position at once; they come again as the video reaches them.
TEST_F(PlayBackVideoTest, SeekBackReplaysTheMessagesInStep)
{
    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    QSignalSpy messages(&player, &PlayBack::signal_playback_msg);
    QSignalSpy cleared(&player, &PlayBack::signal_clean_im);
    QSignalSpy chat(&player, &PlayBack::signal_update_im);
    player.StartPlay(videoParam(), {chatPoint(200), videoVotePoint(1200), videoVotePoint(2000)});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    ASSERT_TRUE(started.at(0).at(0).toBool()) << player.lastError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return messages.count() == 2; }, 15000));
    const qint64 before = player.positionMs();
    ASSERT_GE(before, 2000);

    QWidget host;
    QWidget *bar = player.ToolsBarObj();
    bar->setParent(&host);
    auto *seekBar = bar->findChild<QAbstractSlider *>("seekBar");
    ASSERT_NE(seekBar, nullptr);

    // Where the video is each time a message comes out.
    QList<qint64> positions;
    QObject::connect(&player, &PlayBack::signal_playback_msg, &host, [&] { positions.append(player.positionMs()); });
    player.SeekCWVideo(0);
    EXPECT_EQ(cleared.count(), 1);
    // The report that was on its way when the seek was asked for.
    QObject *stream = courseware();
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(
        QMetaObject::invokeMethod(stream, "positionChanged", Qt::DirectConnection, Q_ARG(qint64, before + 100)));
    EXPECT_EQ(messages.count(), 2) << "messages after the target were replayed at once";
    EXPECT_EQ(seekBar->value(), 0) << "the seek bar went back to the old position";

    // Playing on from the start, each message comes again when its time comes.
    ASSERT_TRUE(waitUntil([&] { return messages.count() == 4; }, 15000));
    ASSERT_EQ(positions.size(), 2);
    EXPECT_GE(positions.at(0), 1100);
    EXPECT_GE(positions.at(1), 1900);
    bar->setParent(nullptr);
    player.StopPlay();
}

// A press on the seek bar's groove seeks to that point, as a drag does.
TEST_F(PlayBackVideoTest, ClickOnTheGrooveSeeks)
{
    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    QWidget host;
    host.resize(640, 60);
    QWidget *bar = player.ToolsBarObj();
    bar->setParent(&host);
    bar->setGeometry(0, 0, 640, 60);
    host.show();
    auto *seekBar = bar->findChild<QAbstractSlider *>("seekBar");
    ASSERT_NE(seekBar, nullptr);

    player.StartPlay(videoParam(), {});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    ASSERT_TRUE(started.at(0).at(0).toBool()) << player.lastError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return seekBar->maximum() >= 5; }, 10000));
    player.SetPlayPause(); // paused: only the seek can move the video
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }, 5000));
    ASSERT_LT(player.positionMs(), 2000);

    // Four fifths along the groove.
    const QPoint at(seekBar->width() * 4 / 5, seekBar->height() / 2);
    QTest::mouseClick(seekBar, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_GE(seekBar->value(), 4);
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() >= 3500; }, 10000))
        << "the video stayed at " << player.positionMs() << " ms";
    bar->setParent(nullptr);
    player.StopPlay();
}

// A lesson of two streams from the school server (courseware and camera,
// each shown, as the sit layout shows them; the camera's recording ends two
// seconds before the courseware's) played to its end from a seek near it:
// what the camera reports once the lesson has ended is no playback error,
// and the play button plays the lesson again from its start.
TEST_F(PlayBackVideoTest, TwoStreamsPlayedToTheEndOfferPlayAgainAndNoError)
{
    testsupport::TempDir files;
    ASSERT_TRUE(testsupport::writeMjpegAvi(qstr(files.file("courseware.avi")), {60, 2, 320, 180}));
    ASSERT_TRUE(testsupport::writeMjpegAvi(qstr(files.file("camera.avi")), {58, 2, 160, 120}));
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options({}, files.path()));
    ASSERT_TRUE(sim.ok());
    const QString courseware = QString::fromStdString(sim.url("files/courseware.avi"));
    const QString camera = QString::fromStdString(sim.url("files/camera.avi"));
    QWidget room;
    player.CWPlayerObj()->setParent(&room);
    player.CamPlayerObj()->setParent(&room);
    player.CamPlayerObj()->move(320, 0);
    room.resize(480, 180);
    room.show();

    QSignalSpy answers(&player, &PlayBack::signal_out_start_play);
    QSignalSpy errors(&player, &PlayBack::signal_play_error);
    QSignalSpy ended(&player, &PlayBack::signal_play_ended);
    player.StartPlay({PlayBackParam::TwoStreams, kVideoStart, courseware, camera, kVideoStart + 60000, 0}, {});
    ASSERT_TRUE(waitUntil([&] { return answers.count() >= 1; }, 20000));
    ASSERT_TRUE(answers.at(0).at(0).toBool()) << player.lastError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > 500; }, 20000));
    player.SeekCWVideo(57);
    ASSERT_TRUE(waitUntil([&] { return ended.count() >= 1; }, 20000)) << "the lesson did not end";
    EXPECT_TRUE(ended.at(0).at(0).toBool());

    // The camera, paused past its end, breaks within a second or two: the
    // player waits out twice the streams' stall time and more.
    testsupport::processEventsFor(2 * 3000 + 1000);
    EXPECT_EQ(errors.count(), 0) << errors.value(0).value(0).toString().toStdString();
    EXPECT_TRUE(player.isStarted());

    // Play again starts the lesson over, and it moves.
    player.SetPlayPause();
    EXPECT_EQ(ended.count(), 2);
    EXPECT_FALSE(ended.last().at(0).toBool());
    EXPECT_TRUE(waitUntil([&] { return player.isPlaying() && player.positionMs() > 500; }, 20000))
        << "the lesson does not play again";
    EXPECT_EQ(errors.count(), 0) << errors.value(0).value(0).toString().toStdString();
}

} // namespace
