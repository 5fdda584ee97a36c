/*
 * Checks that a wrapper creates its player on first request and then keeps returning it, and that
 * the program-wide player answers a start request by signal.
 */
#include <PlayBack.h>
#include <PlayerWrapper.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(PlayerWrapper, ProgramWideInstanceExistsBeforeFirstUseWithoutAPlayer) {
  PlayerWrapper* wrapper = PlayerWrapper::instance();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper, PlayerWrapper::instance());
  EXPECT_EQ(wrapper->parent(), nullptr);
  // Holds only while nothing earlier in the process has called getPlayBack() on the shared
  // instance, as the last test does.
  EXPECT_FALSE(wrapper->isCreated());
}

TEST(PlayerWrapper, CreatesOnePlayerOnFirstUseAndKeepsIt) {
  PlayerWrapper wrapper;
  EXPECT_FALSE(wrapper.isCreated());
  PlayBack* player = wrapper.getPlayBack();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(wrapper.isCreated());
  EXPECT_EQ(player->parent(), nullptr);
  EXPECT_EQ(wrapper.getPlayBack(), player);
  EXPECT_EQ(wrapper.getPlayBack()->CWPlayerObj(), player->CWPlayerObj());
  delete player;  // the wrapper never deletes it; this test cleans up itself
}

TEST(PlayerWrapper, ProgramWidePlayerIsAWorkingPlayer) {
  PlayBack* player = PlayerWrapper::instance()->getPlayBack();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(PlayerWrapper::instance()->getPlayBack(), player);
  QSignalSpy started(player, &PlayBack::signal_out_start_play);
  player->StartPlay(PlayBackParam{}, {});  // no url: refused
  // wait() succeeds only on a signal emitted while it runs, so the refusal must arrive through the
  // event loop, not inside StartPlay.
  ASSERT_TRUE(started.wait(5000));
  EXPECT_FALSE(started.at(0).at(0).toBool());
}

}  // namespace
