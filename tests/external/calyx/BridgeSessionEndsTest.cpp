// How a session answers and ends: refused logins, logout bounds, second
// calls, and the temporary group of a voice talk.

#include "BridgeSessionSupport.h"

#include "QtTestHelpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using calyxtest::BridgeSession;
using calyxtest::okRoute;
using testsupport::waitUntil;

namespace {
std::string failedRoute(const std::string& path, const std::string& extra = std::string()) {
  return "{\"method\":\"GET\",\"path\":\"" + path +
         "\",\"json\":{\"success\":false,\"code\":500,\"message\":\"refused\"}" +
         (extra.empty() ? std::string() : "," + extra) + "}";
}
}  // namespace

TEST_F(BridgeSession, EachLoginIsAnsweredOnceAndEveryLogoutWithinItsBound) {
  QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
  // Without a session a logout is answered all the same.
  sdk()->Logout();
  ASSERT_TRUE(waitCount(logout, 1));

  const struct {
    const char* what;
    std::string route;
  } refusals[] = {
      {"room login refused", failedRoute("/room/login")},
      {"signalling resources refused", failedRoute("/channel/getSignalResources")},
      {"live resources refused", failedRoute("/live/getResources")},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    ASSERT_TRUE(harness().sim().addRoute(refusal.route));
    const int before = loginStatus->count();
    sdk()->Login(loginParam(), false);
    ASSERT_TRUE(waitCount(*loginStatus, before + 1, 30000));
    settle(500);
    ASSERT_EQ(loginStatus->count(), before + 1);
    EXPECT_EQ(loginStatus->last().at(0).toInt(), 1);
    ASSERT_TRUE(harness().sim().resetRoutes());
    ASSERT_TRUE(harness().serveResources());
  }

  // After the failures a login works again; a room logout that the server
  // does not answer in time still ends with one sigLogout within the bound.
  SetUp();
  ASSERT_TRUE(login());
  ASSERT_TRUE(harness().sim().addRoute(
      okRoute("/room/logout", "{\"result\":true}").insert(1, "\"delayMs\":5000,")));
  sdk()->setLogoutTimeoutMs(500);
  const int answered = logout.count();
  QElapsedTimer timer;
  timer.start();
  sdk()->Logout();
  sdk()->Logout();
  ASSERT_TRUE(waitCount(logout, answered + 2, 3000));
  EXPECT_LT(timer.elapsed(), 3000);
  settle(300);
  EXPECT_EQ(logout.count(), answered + 2);
  sdk()->setLogoutTimeoutMs(5000);

  // UnInit in a session logs out and returns within the bound.
  ASSERT_TRUE(harness().sim().resetRoutes());
  ASSERT_TRUE(harness().serveResources());
  SetUp();
  ASSERT_TRUE(login());
  timer.restart();
  sdk()->UnInit();
  EXPECT_LT(timer.elapsed(), 6000);
  EXPECT_FALSE(sdk()->IsInitialized());
}

TEST_F(BridgeSession, TemporaryGroupInitialisesJoinsAndHandsOverLocalPcm) {
  ASSERT_TRUE(harness().sim().addRoute(okRoute(
      "/live/getTempResources",
      "{\"live\":{\"appId\":1,\"platform\":\"rtc_tencent\"},\"liveSolution\":{\"resources\":[{\"sdkAppId\":\"1400\","
      "\"userSig\":\"sig-t\",\"userId\":\"tav_s_1\",\"roomId\":990001}]}}")));
  ASSERT_TRUE(login());
  QSignalSpy initialised(sdk(), &CSDKManager::sigLiveTempGroupInitialized);
  QSignalSpy joined(sdk(), &CSDKManager::sigOnJoinTempGroup);
  QSignalSpy pcm(sdk(), &CSDKManager::sigReceiveAudioData);
  sdk()->initTempLiveEngine(880001, QStringLiteral("temp-1"));
  ASSERT_TRUE(waitCount(initialised, 1));
  EXPECT_EQ(initialised.at(0).at(0).toInt(), 0);
  sdk()->JoinTempGroup();
  ASSERT_TRUE(waitCount(joined, 1));
  EXPECT_EQ(joined.at(0).at(0).toInt(), 0);
  sdk()->StartTempGroupPreview();
  sdk()->StartPushInTempGroup();
  sdk()->EnableLocalAudio(true);
  sdk()->MuteTempLocalVideoStream(true);
  sdk()->MuteTempLocalAudioStream(true);
  ASSERT_TRUE(waitCount(pcm, 3));
  EXPECT_EQ(pcm.at(0).at(0).toString(), QString());
  EXPECT_GT(pcm.at(0).at(2).toUInt(), 0u);  // sample rate
  EXPECT_GT(pcm.at(0).at(5).toUInt(), 0u);  // bytes

  // Leaving the group stops the PCM.
  sdk()->StopTempGroupPreview();
  sdk()->StopPushInTempGroup();
  sdk()->LeaveTempGroup();
  settle(200);
  const int after = pcm.count();
  settle(400);
  EXPECT_EQ(pcm.count(), after);
}
