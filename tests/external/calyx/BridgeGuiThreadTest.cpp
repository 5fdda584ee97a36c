// The bridge never waits for the network on the GUI thread: a school server
// that answers slowly, or not within the bridge's bounds, delays answers,
// never the thread.

#include "BridgeSessionSupport.h"

#include "QtTestHelpers.h"

#include <QSignalSpy>

#include <string>
#include <vector>

using namespace calyxtest;

namespace {
const std::string kRoomLogin = okRoute("/room/login", "{\"result\":true,\"token\":\"room-token\"}");
const std::string kLogout = okRoute("/room/logout", "{\"result\":true}");
const std::string kMediaReport = okRoute("/user/synMediaStatus", "null");

// A suite of its own: its case stops the process's school server, so no case
// may come after it in the same process.
class BridgeSessionEndingTheServer : public BridgeSession
{
};
} // namespace

// A login right after a logout that the server left unanswered: the room
// manager's release, which waits for that request, is not the GUI thread's
// wait, and not the login's time either.
TEST_F(BridgeSession, LoginAfterAnUnansweredLogoutNeitherBlocksNorTimesOut)
{
    ASSERT_TRUE(login());
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    ASSERT_TRUE(harness().sim().addRoute(delayedRoute(kLogout, 8000)));
    sdk()->setLogoutTimeoutMs(300);
    watchdog.call("Logout", [&] { sdk()->Logout(); });
    ASSERT_TRUE(watchdog.waitUntil([&] { return logout.count() == 1; }));

    // Shorter than what is left of the logout's silence.
    sdk()->setLoginTimeoutMs(5000);
    const int before = loginStatus->count();
    watchdog.call("Login", [&] { sdk()->Login(loginParam(), false); });
    ASSERT_TRUE(watchdog.waitUntil([&] { return loginStatus->count() > before; }, 30000));
    EXPECT_EQ(loginStatus->last().at(0).toInt(), 0);
    expectGuiThreadFree();
    sdk()->setLoginTimeoutMs(30000);
    sdk()->setLogoutTimeoutMs(5000);
}

// A whole session per behaviour of the server: Login, Join, a mute, Leave,
// Logout, UnInit, each watched.
TEST_F(BridgeSession, NoBridgeCallBlocksTheGuiThreadWhileTheServerIsSlowOrSilent)
{
    // Silence is a delay past the bridge's bounds, shortened here; the
    // requests it holds end a few seconds later. A call held by the logout's
    // bound would take it whole, well above what the calls may take (the
    // release of a joined session takes a while in the checking builds).
    constexpr int kLoginBoundMs = 1500;
    constexpr int kInCallMs = 600;
    const int kLogoutBoundMs = testsupport::scaledMs(2000);
    const int kSilenceMs = 2 * kLogoutBoundMs;
    const std::vector<std::string> sessionRequests = {
        kRoomLogin, kLogout, kMediaReport,
        okRoute("/live/getResources",
                "{\"live\":{\"appId\":1,\"platform\":\"rtc_tencent\",\"roomId\":880001,\"status\":1},"
                "\"liveSolution\":{\"resources\":[{\"role\":\"audience\",\"sdkAppId\":\"1400\",\"userSig\":\"sig-s-1\","
                "\"userId\":\"tav_s_1\",\"roomId\":880001,\"expire\":1765652400}]}}")};
    const struct
    {
        const char *what;
        std::vector<std::string> routes;
        int delayMs;
        bool loginAnswered;
    } cases[] = {
        {"every session request answered late", sessionRequests, 1000, true},
        {"the logout and the media reports never answered", {kLogout, kMediaReport}, kSilenceMs, true},
        {"the room login never answered", {kRoomLogin}, kSilenceMs, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const std::string &route : c.routes)
            ASSERT_TRUE(harness().sim().addRoute(delayedRoute(route, c.delayMs)));
        sdk()->setLoginTimeoutMs(c.loginAnswered ? 30000 : kLoginBoundMs);
        sdk()->setLogoutTimeoutMs(kLogoutBoundMs);
        watchdog.reset();
        QSignalSpy joined(sdk(), &CSDKManager::sigOnJoin);
        QSignalSpy logout(sdk(), &CSDKManager::sigLogout);

        const int before = loginStatus->count();
        watchdog.call("Login", [&] { sdk()->Login(loginParam(), false); });
        ASSERT_TRUE(watchdog.waitUntil([&] { return loginStatus->count() > before; }, 40000));
        EXPECT_EQ(loginStatus->last().at(0).toInt(), c.loginAnswered ? 0 : 1);
        if (c.loginAnswered) {
            watchdog.call("Join", [&] { sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false); });
            EXPECT_TRUE(watchdog.waitUntil([&] { return joined.count() > 0; }));
            watchdog.call("MuteLocalAudioStream", [&] { sdk()->MuteLocalAudioStream(true, false); });
            watchdog.call("Leave", [&] { sdk()->Leave(); });
        }
        watchdog.call("Logout", [&] { sdk()->Logout(); });
        EXPECT_TRUE(watchdog.waitUntil([&] { return logout.count() > 0; }, kLogoutBoundMs + 10000));
        watchdog.call("UnInit", [&] { sdk()->UnInit(); });
        watchdog.waitUntil([] { return false; }, 200);
        expectGuiThreadFree(kInCallMs);
    }
    sdk()->setLoginTimeoutMs(30000);
    sdk()->setLogoutTimeoutMs(5000);
}

// A media-status report that the server leaves unanswered: the session's
// end lets it go, so that neither the logout nor the next login waits.
TEST_F(BridgeSessionEndingTheServer, AnUnansweredMediaReportHoldsUpNeitherTheLogoutNorTheNextLogin)
{
    ASSERT_TRUE(harness().sim().addRoute(delayedRoute(kMediaReport, 600000)));
    ASSERT_TRUE(login());
    QSignalSpy joined(sdk(), &CSDKManager::sigOnJoin);
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    watchdog.call("Join", [&] { sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false); });
    ASSERT_TRUE(watchdog.waitUntil([&] { return joined.count() > 0; }));
    watchdog.call("MuteLocalAudioStream", [&] { sdk()->MuteLocalAudioStream(true, false); });
    ASSERT_TRUE(watchdog.waitUntil(
        [&] { return testsupport::jsonArray(harness().sim().requests("/user/synMediaStatus")).size() > 0; }));
    watchdog.call("Leave", [&] { sdk()->Leave(); });
    watchdog.call("Logout", [&] { sdk()->Logout(); });
    EXPECT_TRUE(watchdog.waitUntil([&] { return logout.count() > 0; }));

    const int before = loginStatus->count();
    watchdog.call("Login", [&] { sdk()->Login(loginParam(), false); });
    EXPECT_TRUE(watchdog.waitUntil([&] { return loginStatus->count() > before; }, 15000));
    EXPECT_EQ(loginStatus->last().at(0).toInt(), 0);
    // A Logout held by the report would wait for its 5 s bound at least; the
    // release of a joined session takes a while in the checking builds.
    expectGuiThreadFree(800);
    // The report ends with the server; the process's end waits for nothing.
    harness().sim().stop();
    markServerStopped();
}
