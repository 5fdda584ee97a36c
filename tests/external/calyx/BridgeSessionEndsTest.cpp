// How a session answers and ends: refused logins, logout bounds, second
// calls, and the temporary group of a voice talk.

#include "BridgeSessionSupport.h"
#include "InjectedDelays.h"

#include "QtTestHelpers.h"
#include "SdkLogFiles.h"
#include "TempDir.h"

#include "rycommon/HttpRequest.h"
#include "rymanager/IRySignalManager.h"
#include "rymanager/IRySignalMessageHandler.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using calyxtest::BridgeSession;
using calyxtest::delayedRoute;
using calyxtest::okRoute;
using testsupport::SdkHarness;
using testsupport::waitUntil;

namespace {
std::string failedRoute(const std::string &path, const std::string &extra = std::string())
{
    return "{\"method\":\"GET\",\"path\":\"" + path
           + "\",\"json\":{\"success\":false,\"code\":500,\"message\":\"refused\"}"
           + (extra.empty() ? std::string() : "," + extra) + "}";
}

// A message handler that stays in its call until it is let go (a minute at
// most): the signal manager's release waits for a handler under way.
class BusyHandler : public RYL::IRySignalMessageHandler
{
public:
    void onMessage(RySignalMessage *) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_inside = true;
        m_letGo.wait_for(lock, std::chrono::minutes(1), [this] { return m_free; });
        m_inside = false;
    }
    bool inside() const { return m_inside; }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free = true;
        m_letGo.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_letGo;
    bool m_free = false;
    std::atomic<bool> m_inside{false};
};

// A suite of its own: its case stops the process's school server, so no case
// may come after it in the same process.
class BridgeServerTimeToTheServersEnd : public BridgeSession
{
};

} // namespace

TEST_F(BridgeSession, EachLoginIsAnsweredOnceAndEveryLogoutWithinItsBound)
{
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    // Without a session a logout is answered all the same.
    sdk()->Logout();
    ASSERT_TRUE(waitCount(logout, 1));

    // A logout while the login is under way answers both calls once each,
    // and the late replies of that login change nothing.
    sdk()->Login(loginParam(), false);
    sdk()->Logout();
    ASSERT_TRUE(waitCount(logout, 2));
    ASSERT_EQ(loginStatus->count(), 1);
    EXPECT_EQ(loginStatus->at(0).at(0).toInt(), 1);
    settle(1500);
    EXPECT_EQ(loginStatus->count(), 1);
    EXPECT_EQ(logout.count(), 2);

    const struct
    {
        const char *what;
        std::string route;
    } refusals[] = {
        {"room login refused", failedRoute("/room/login")},
        {"signalling resources refused", failedRoute("/channel/getSignalResources")},
        {"live resources refused", failedRoute("/live/getResources")},
    };
    for (const auto &refusal : refusals) {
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
    // The reply comes long after the bound however slow the run, and before
    // the SDK's own time-out of the request.
    const int replyMs = testsupport::InjectedDelays(RYL::HttpRequest().getTimeoutForRead() * 1000, 5000).ms(5000);
    ASSERT_TRUE(harness().sim().addRoute(delayedRoute(okRoute("/room/logout", "{\"result\":true}"), replyMs)));
    sdk()->setLogoutTimeoutMs(500);
    const int answered = logout.count();
    QElapsedTimer timer;
    timer.start();
    sdk()->Logout();
    sdk()->Logout();
    ASSERT_TRUE(waitCount(logout, answered + 2, 3000));
    EXPECT_LT(timer.elapsed(), replyMs) << "not before the reply could have come";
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
    EXPECT_LT(timer.elapsed(), testsupport::scaledMs(6000));
    EXPECT_FALSE(sdk()->IsInitialized());
}

TEST_F(BridgeSession, TemporaryGroupInitialisesJoinsAndHandsOverLocalPcm)
{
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
    EXPECT_GT(pcm.at(0).at(2).toUInt(), 0u); // sample rate
    EXPECT_GT(pcm.at(0).at(5).toUInt(), 0u); // bytes

    // Leaving the group stops the PCM.
    sdk()->StopTempGroupPreview();
    sdk()->StopPushInTempGroup();
    sdk()->LeaveTempGroup();
    settle(200);
    const int after = pcm.count();
    settle(400);
    EXPECT_EQ(pcm.count(), after);
}

// UnInit closes the SDK's log only once the releases it started have run:
// their lines are in it, down to the room manager's, released last.
TEST_F(BridgeSession, TheSdkLogKeepsTheReleasesOfUnInit)
{
    testsupport::TempDir logs;
    ASSERT_TRUE(sdk()->Init(QString::fromStdString(logs.path()), ESDK_CLIENT_TYPE_STUDENT));
    ASSERT_TRUE(login());
    sdk()->UnInit();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return !testsupport::sdkLogLines(logs.path(), {"[MOD=roomMgr][EV=release][stage=end]"}).empty(); },
        10000));
    EXPECT_FALSE(testsupport::sdkLogLines(logs.path(), {"[MOD=signalMgr][EV=release][stage=end]"}).empty());
}

// UnInit ends the room's session off the GUI thread, and that ending cancels
// the business requests under way: a server time asked right after UnInit
// is the server's all the same.
TEST_F(BridgeSession, AServerTimeAskedRightAfterUnInitIsTheServers)
{
    QSignalSpy time(sdk(), &CSDKManager::sigServerTime);
    // Each time, not only as the process's first ask.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round > 1)
            SetUp();
        ASSERT_TRUE(login());
        // The answer takes a while, so that the request is still under way when
        // the ending of the room's session runs.
        ASSERT_TRUE(harness().sim().addRoute(delayedRoute(okRoute("/system/time", "{\"time\":1765566000000}"), 1000)));
        sdk()->UnInit();
        sdk()->GetServerTime();
        ASSERT_TRUE(waitCount(time, round));
        EXPECT_EQ(time.at(round - 1).at(0).toString(), "1765566000000");
    }
}

TEST_F(BridgeServerTimeToTheServersEnd, ServerTimeIsAnsweredExactlyOnce)
{
    QSignalSpy time(sdk(), &CSDKManager::sigServerTime);
    const auto ask = [&](const char *what) -> QString {
        SCOPED_TRACE(what);
        const int before = time.count();
        sdk()->GetServerTime();
        EXPECT_TRUE(waitCount(time, before + 1));
        settle(100);
        EXPECT_EQ(time.count(), before + 1);
        return time.count() > before ? time.last().at(0).toString() : QStringLiteral("-");
    };
    EXPECT_EQ(ask("served"), "1765566000000");
    ASSERT_TRUE(harness().sim().addRoute(failedRoute("/system/time")));
    EXPECT_EQ(ask("refused"), "");
    // A time that is not a number never reaches the client (it becomes part of
    // a file name there).
    ASSERT_TRUE(harness().sim().addRoute(okRoute("/system/time", "{\"time\":\"../../x\"}")));
    EXPECT_EQ(ask("not a number"), "");

    // Silence past the bound: one "", and the late reply adds nothing.
    ASSERT_TRUE(harness().sim().addRoute(delayedRoute(okRoute("/system/time", "{\"time\":1765566000000}"), 1500)));
    sdk()->setServerTimeTimeoutMs(300);
    EXPECT_EQ(ask("silent"), "");
    settle(1800);
    EXPECT_EQ(time.count(), 4);
    sdk()->setServerTimeTimeoutMs(10000);

    // The server gone: one "". The server of this process stays stopped, so
    // this comes last.
    harness().sim().stop();
    calyxtest::markServerStopped();
    EXPECT_EQ(ask("server stopped"), "");
}

// The classroom ends the session from inside the bridge's own signals: a
// logout from the kick-off slot, and a logout from the login answer's slot
// followed by a new login. Each ends with one answer and the bridge works on.
TEST_F(BridgeSession, SessionEndedFromInsideItsOwnSignals)
{
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    ASSERT_TRUE(login());
    QMetaObject::Connection onKick = QObject::connect(sdk(), &CSDKManager::sigKickOff, sdk(),
                                                      [this] { sdk()->Logout(); });
    ASSERT_TRUE(publishUntil(SdkHarness::teacherText(2010403, "kick-1", "{\"userSid\":\"sid-other\"}"),
                             [&] { return logout.count() > 0; }));
    settle(500);
    EXPECT_EQ(logout.count(), 1);
    QObject::disconnect(onKick);

    const int answered = loginStatus->count();
    QMetaObject::Connection onLogin = QObject::connect(sdk(), &CSDKManager::sigLoginStatus, sdk(),
                                                       [this](int) { sdk()->Logout(); });
    sdk()->Login(loginParam(), false);
    ASSERT_TRUE(waitCount(logout, 2, 30000));
    QObject::disconnect(onLogin);
    EXPECT_EQ(loginStatus->count(), answered + 1);

    ASSERT_TRUE(login());
    EXPECT_EQ(loginStatus->last().at(0).toInt(), 0);
    settle(300);
    EXPECT_EQ(logout.count(), 2);
}

// Signalling resources that name a broker no connection can be made to
// fail the login at once, not when the login's 30 s run out; the next login
// with sound resources succeeds.
TEST_F(BridgeSession, UnusableSignallingResourcesFailTheLoginAtOnce)
{
    std::string resources = harness().resourcesData();
    const std::string address = harness().broker().address();
    ASSERT_NE(resources.find(address), std::string::npos);
    resources.replace(resources.find(address), address.size(), "http://127.0.0.1:1883");
    ASSERT_TRUE(harness().sim().addRoute(okRoute("/channel/getSignalResources", resources)));
    QElapsedTimer timer;
    timer.start();
    sdk()->Login(loginParam(), false);
    ASSERT_TRUE(waitCount(*loginStatus, 1, 30000));
    EXPECT_EQ(loginStatus->at(0).at(0).toInt(), 1);
    EXPECT_LT(timer.elapsed(), 15000);

    SetUp();
    EXPECT_TRUE(login());
}

// The classroom logs in again from the logout's own slot while the ended
// session's topic is busy, kick-offs included: the ended session's
// signalling still arriving while its managers are released reaches nobody,
// and the next login (on topics of its own) succeeds and hears its own.
TEST_F(BridgeSession, AnEndedSessionsSignallingNeverReachesTheNextLogin)
{
    QSignalSpy messages(sdk(), &CSDKManager::sigSignalMessageEx);
    QSignalSpy kickOff(sdk(), &CSDKManager::sigKickOff);
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    ASSERT_TRUE(login());
    const std::string oldDown = harness().downTopic();
    ASSERT_TRUE(publishUntil(SdkHarness::teacherText(1000101, "before", "{}"), [&] { return messages.count() > 0; }));
    // What the ended session's topic carries from its logout on: messages,
    // and every tenth a kick-off.
    std::vector<std::string> busy;
    for (int i = 0; i < 20000; ++i)
        busy.push_back(i % 10 == 0 ? SdkHarness::teacherText(2010403, "old-kick-" + std::to_string(i),
                                                             "{\"userSid\":\"sid-other\"}")
                                   : SdkHarness::teacherText(1000101, "old-" + std::to_string(i), "{}"));

    // The next session's signalling has topics of its own.
    std::string resources = harness().resourcesData();
    for (size_t at; (at = resources.find("kwo/880001/")) != std::string::npos;)
        resources.replace(at, 11, "kwo/880002/");
    const std::string newDown = "kwo/880002/down";
    std::unique_ptr<testsupport::ChildProcess> busyPub;
    QMetaObject::Connection again = QObject::connect(sdk(), &CSDKManager::sigLogout, sdk(), [&] {
        EXPECT_TRUE(harness().sim().addRoute(okRoute("/channel/getSignalResources", resources)));
        sdk()->Login(loginParam(), false);
        // The ended session's managers are still being released meanwhile.
        busyPub = harness().startPublishingLines(oldDown, busy);
    });
    sdk()->Logout();
    const int heardBefore = messages.count();
    ASSERT_TRUE(waitCount(logout, 1));
    ASSERT_TRUE(busyPub);
    QObject::disconnect(again);
    ASSERT_TRUE(waitCount(*loginStatus, 2, 30000));
    EXPECT_EQ(loginStatus->at(1).at(0).toInt(), 0);

    ASSERT_TRUE(publishUntil(SdkHarness::teacherText(1000101, "new-1", "{}"), newDown, [&] {
        return messages.count() > heardBefore
               && messages.last().at(0).value<CSignalMessageInfo>().code == QStringLiteral("new-1");
    }));
    busyPub->stop();
    settle(300);
    int fromEnded = 0;
    for (int i = heardBefore; i < messages.count(); ++i)
        if (messages.at(i).at(0).value<CSignalMessageInfo>().code.startsWith("old-"))
            ++fromEnded;
    EXPECT_EQ(fromEnded, 0);
    EXPECT_EQ(kickOff.count(), 0);
    EXPECT_EQ(loginStatus->count(), 2);
}

// The ended session's release hangs in the SDK calls' queue (the signal
// manager's release waits for a classroom handler still in its call): a
// Login meanwhile is answered, with a failure, within the login's bound and
// while the release still hangs; once it has ended, a login works again.
TEST_F(BridgeSession, ALoginBehindAHungReleaseIsAnsweredWithinItsBound)
{
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    ASSERT_TRUE(login());
    constexpr int kCode = 1000101;
    BusyHandler busy;
    RYL::IRySignalManager *signal = getSignalManager();
    signal->registerMessageHandler(kCode, &busy);
    // However the test ends, the handler is let go and forgotten before it goes.
    const std::unique_ptr<BusyHandler, std::function<void(BusyHandler *)>> letGo(&busy, [signal](BusyHandler *h) {
        h->letGo();
        signal->unregisterMessageHandler(kCode, h);
    });
    ASSERT_TRUE(publishUntil(SdkHarness::teacherText(kCode, "busy-1", "{}"), [&] { return busy.inside(); }));
    sdk()->Logout();
    ASSERT_TRUE(waitCount(logout, 1));

    constexpr int kBoundMs = 1000;
    sdk()->setLoginTimeoutMs(kBoundMs);
    const int before = loginStatus->count();
    QElapsedTimer timer;
    timer.start();
    sdk()->Login(loginParam(), false);
    ASSERT_TRUE(waitCount(*loginStatus, before + 1, 10 * kBoundMs)) << "no answer while the release hangs";
    // Not before the bound (which a coarse timer may end a twentieth early).
    EXPECT_GE(timer.elapsed(), kBoundMs * 9 / 10);
    EXPECT_EQ(loginStatus->last().at(0).toInt(), 1);
    EXPECT_TRUE(busy.inside()) << "the answer waited for the release";
    sdk()->setLoginTimeoutMs(30000);

    busy.letGo();
    ASSERT_TRUE(login());
    settle(300);
    EXPECT_EQ(loginStatus->count(), before + 2);
}

// A session taken over elsewhere is in no room and enters none again: the
// kick-off leaves every room at once, a join under way included (its room
// holds its answer), and the classroom's room switch after it (a leave and a
// join) is refused at once, so that the other device is not thrown out.
TEST_F(BridgeSession, AKickOffLeavesEveryRoomAndNoJoinEntersOneAgain)
{
    const auto inRoom = [] { return !rtcsim::control::memberRooms(kStudent).empty(); };
    int run = 0;
    for (const bool underWay : {false, true}) {
        for (const std::string platform : {"rtc_tencent", "rtc_huawei"}) {
            SCOPED_TRACE(platform + (underWay ? ", a join under way" : ""));
            ASSERT_TRUE(harness().sim().addRoute(okRoute("/live/getResources", liveResources(platform, 880001, "s"))));
            ASSERT_TRUE(login());
            QSignalSpy joined(sdk(), &CSDKManager::sigOnJoin);
            QSignalSpy kickOff(sdk(), &CSDKManager::sigKickOff);
            sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
            ASSERT_TRUE(waitCount(joined, 1));
            ASSERT_EQ(joined.last().at(0).toInt(), 0);
            if (underWay) {
                rtcsim::control::holdEnterAnswers(true);
                sdk()->Leave();
                sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
                ASSERT_TRUE(waitUntil(inRoom, 5000));
            }
            const std::string kick = "kick-" + std::to_string(++run);
            ASSERT_TRUE(publishUntil(SdkHarness::teacherText(2010403, kick, "{\"userSid\":\"sid-other\"}"),
                                     [&] { return kickOff.count() > 0; }));
            EXPECT_TRUE(waitUntil([&] { return !inRoom(); }, 2000)) << "in the room after the kick-off";
            rtcsim::control::holdEnterAnswers(false);
            sdk()->Leave();
            sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
            ASSERT_TRUE(waitCount(joined, 2));
            EXPECT_LT(joined.last().at(0).toInt(), 0);
            settle(300);
            EXPECT_FALSE(inRoom()) << "entered again after the kick-off";
            EXPECT_EQ(joined.count(), 2) << "the join under way was answered after the kick-off";
            if (run == 4)
                break; // the fixture's tear-down logs out
            QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
            sdk()->Logout();
            ASSERT_TRUE(waitCount(logout, 1));
        }
    }
}
