/*
 * Checks that a PlayerWrapper makes its PlayBack only at the first getPlayBack call and hands out
 * the same one from then on. The first test expects the program-wide instance to have no player
 * yet, so it has to run before the tests further down that call getPlayBack on it. Those tests
 * share that one player, and learn how a start went from the first argument of
 * signal_out_start_play.
 */
#include <playback/PlayBack.h>
#include "shell/PlayerWrapper.h"

#include <MjpegAviWriter.h>
#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QMediaPlayer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(PlayerWrapper, ProgramWideInstanceExistsBeforeFirstUseWithoutAPlayer)
{
    PlayerWrapper *wrapper = PlayerWrapper::instance();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper, PlayerWrapper::instance());
    EXPECT_EQ(wrapper->parent(), nullptr);
    EXPECT_FALSE(wrapper->isCreated());
}

TEST(PlayerWrapper, CreatesOnePlayerOnFirstUseAndKeepsIt)
{
    PlayerWrapper wrapper;
    EXPECT_FALSE(wrapper.isCreated());
    PlayBack *player = wrapper.getPlayBack();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(wrapper.isCreated());
    EXPECT_EQ(player->parent(), nullptr);
    EXPECT_EQ(wrapper.getPlayBack(), player);
    EXPECT_EQ(wrapper.getPlayBack()->CWPlayerObj(), player->CWPlayerObj());
    delete player; // the wrapper never deletes it; this test cleans up itself
}

TEST(PlayerWrapper, ProgramWidePlayerIsAWorkingPlayer)
{
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(PlayerWrapper::instance()->getPlayBack(), player);
    // The spy is connected before StartPlay, so an answer sent during the call itself would be
    // caught too.
    QSignalSpy started(player, &PlayBack::signal_out_start_play);
    player->StartPlay(PlayBackParam{}, {}); // no url: refused
    ASSERT_TRUE(testsupport::waitForSignal(started, 5000));
    EXPECT_FALSE(started.at(0).at(0).toBool());
}

// The one player serves every replay of the run: a replay left before its
// start was answered (refused here) gives the next replay no stale answer.
TEST(PlayerWrapper, ProgramWidePlayerAnswersEachReplayForItself)
{
    // Without a media back end the good video could not start either, and the test would say
    // nothing about stale answers.
    QMediaPlayer probe;
    if (probe.availability() != QMultimedia::Available)
        GTEST_SKIP() << "no media back end";
    testsupport::TempDir tmp;
    const QString video = testsupport::qstr(tmp.file("lesson.avi"));
    ASSERT_TRUE(testsupport::writeMjpegAvi(video, {3, 10, 160, 120}));

    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    QSignalSpy started(player, &PlayBack::signal_out_start_play);
    // The empty url makes this start a refusal, and StopPlay leaves the replay before the test has
    // waited for any answer.
    player->StartPlay(PlayBackParam{4, 0, QString(), QString(), 0, 0}, {});
    player->StopPlay();
    player->StartPlay(PlayBackParam{4, 0, video, QString(), 3000, 0}, {});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    EXPECT_TRUE(started.at(0).at(0).toBool()) << player->lastError().toStdString();
    // Waiting for the position to reach 300 ms shows that the video really plays, and gives a late
    // answer time to arrive. A leftover refusal would either come first and fail the check above,
    // or come second and make the count 2.
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->positionMs() >= 300; }, 10000));
    EXPECT_EQ(started.count(), 1);
    player->StopPlay();
}

} // namespace
