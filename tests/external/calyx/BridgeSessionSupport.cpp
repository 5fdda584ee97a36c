/*
 * Puts a student's bridge session on top of one simulated school server per process and gives the
 * tests the steps they share. SetUpTestSuite obtains the harness and writes its port into the ini
 * file, then SetUp rebuilds the routes and simulated rooms before each test, and TearDown logs out
 * again. The free functions build JSON route strings by plain concatenation, which the tests and
 * SetUp pass to the simulator's addRoute. Waiting helpers run on spies and conditions, so answers
 * are observed through the bridge's signals. Two file-level variables, the harness pointer and the
 * stopped flag, outlive single tests.
 */
#include "BridgeSessionSupport.h"

#include "OwnProgramFolder.h"
#include "QtTestHelpers.h"
#include "WaitScale.h"

#include "rtcsim/RtcSimControl.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <fstream>

namespace calyxtest {

namespace {
// Points at the harness that SdkHarness::shared returns by reference, so nothing here deletes it.
// Null until the first suite is set up.
testsupport::SdkHarness *g_harness = nullptr;
bool g_serverStopped = false;

testsupport::SdkHarness::Options harnessOptions()
{
    testsupport::SdkHarness::Options options;
    options.userId = kStudent;
    // The recorded lessons of the playback manager's own tests.
    options.sim.dataDirs = {std::string(CALYX_PLAYBACK_FIXTURES) + "/routes"};
    options.sim.filesDir = std::string(CALYX_PLAYBACK_FIXTURES) + "/files";
    return options;
}
} // namespace

// The data and query arguments are pasted in as raw JSON, unescaped, so they must already be valid
// JSON values. An empty query leaves the "query" key out altogether.
std::string okRoute(const std::string &path, const std::string &data, const std::string &query)
{
    return "{\"method\":\"GET\",\"path\":\"" + path
           + "\",\"json\":{\"success\":true,\"code\":200,\"message\":\"\",\"data\":" + data + "}"
           + (query.empty() ? std::string() : ",\"query\":" + query) + "}";
}

std::string liveResources(const std::string &platform, int room, const std::string &sig)
{
    // The live part names room 880001 whatever the argument; the room argument only reaches the
    // resource entry, so a group's resources can point to another room of the same lesson.
    const std::string live = "{\"live\":{\"appId\":1,\"platform\":\"" + platform
                             + "\",\"roomId\":880001,\"status\":1},\"liveSolution\":{\"resources\":[{";
    // This platform's entry has its own fields: the room becomes a string such as "xy-880001", and
    // sig is not used.
    if (platform == "svc_xylink")
        return live + "\"enterpriseId\":\"ent\",\"xyLinkRoomId\":\"xy-" + std::to_string(room)
               + "\",\"xyLinkRoomPassword\":\"pw\",\"cloudServer\":\"127.0.0.1\",\"userId\":\"tav_s_1\"}]}}";
    return live + "\"role\":\"audience\",\"sdkAppId\":\"1400\",\"userSig\":\"" + sig
           + "\",\"userId\":\"tav_s_1\",\"roomId\":" + std::to_string(room) + "}]}}";
}

// Inserts the delay just behind the opening brace, so the route must start with "{" and hold at
// least one member, or the added comma breaks the JSON. With 250, {"method":"GET"} becomes
// {"delayMs":250,"method":"GET"}.
std::string delayedRoute(std::string route, int ms)
{
    return route.insert(1, "\"delayMs\":" + std::to_string(ms) + ",");
}

// Adds one description route per recording and then the list route that refers to them. It stops
// at the first refusal, and routes added before that stay in place.
bool serveRecordings(testsupport::SdkHarness &h, const std::vector<Recording> &recordings)
{
    const auto compact = [](const QJsonObject &json) {
        return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
    };
    QJsonArray list;
    for (const Recording &recording : recordings) {
        QJsonArray media;
        // Media ids derive from the recording id: recording 7 gets 71, 72 and so on. They stay
        // distinct between neighbouring ids up to ten videos each, since an eleventh would be 81,
        // the first of recording 8.
        int mediaId = recording.id * 10;
        for (const Recording::Video &video : recording.videos) {
            media.append(QJsonObject{{"id", ++mediaId},
                                     {"userId", "t-1"},
                                     {"url", QUrl::fromLocalFile(video.file).toString()},
                                     {"startTime", double(kRecordStart)},
                                     {"endTime", double(kRecordStart + kRecordLengthMs)},
                                     {"duration", double(kRecordLengthMs)},
                                     {"streamType", video.stream}});
        }
        const QJsonObject meta{{"mateData", QJsonObject{{"duration", double(kRecordLengthMs)},
                                                        {"startTime", double(kRecordStart)},
                                                        {"endTime", double(kRecordStart + kRecordLengthMs)}}},
                               {"mediaList", media}};
        const std::string path = "/recorded/" + std::to_string(recording.id) + ".json";
        if (!h.sim().addRoute("{\"method\":\"GET\",\"path\":\"" + path + "\",\"json\":" + compact(meta) + "}"))
            return false;
        list.append(QJsonObject{{"id", recording.id},
                                {"roomId", 880001},
                                {"startTime", double(kRecordStart)},
                                {"endTime", double(kRecordStart + kRecordLengthMs)},
                                {"filePath", QString::fromStdString("{{SIM_BASE}}" + path)},
                                {"playbackVersion", "2.0"}});
    }
    // An empty vector still serves the route, with an empty recordMappings list.
    return h.sim().addRoute(okRoute("/playback/records", compact(QJsonObject{{"recordMappings", list}})));
}

void BridgeSession::SetUpTestSuite()
{
    // Later suites in the same process reuse the harness and the ini file already written. SetUp
    // checks ok() again, so a harness that failed to start fails those tests too.
    if (g_harness)
        return;
    g_harness = &testsupport::SdkHarness::shared(harnessOptions());
    ASSERT_TRUE(g_harness->ok());
    const std::string folder = programFolder();
    ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
    std::ofstream ini(folder + "/RyCommon.ini");
    // The port is known only once the harness runs, so the file is written after the ok() check.
    // The stream closes when the function returns, before any test logs in.
    ini << "[Profile]\nHost=http://127.0.0.1:" << g_harness->sim().port() << "\n";
}

testsupport::SdkHarness &BridgeSession::harness()
{
    return *g_harness;
}

bool takeJoinStep(CSDKManager *sdk, char step, const std::string &roomUser, const std::string &groupUser)
{
    switch (step) {
    case 'J':
        sdk->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
        return true;
    case 'L':
        sdk->Leave();
        return true;
    case 'G':
        sdk->JoinGroup();
        return true;
    case 'g':
        sdk->LeaveGroup();
        return true;
    case 'T':
        sdk->JoinTempGroup();
        return true;
    case 't':
        sdk->LeaveTempGroup();
        return true;
    // Both letters reach the same call: H passes true and R passes false.
    case 'H':
    case 'R':
        rtcsim::control::holdEnterAnswers(step == 'H');
        return true;
    case 'N':
        rtcsim::control::dropEnterAnswers();
        return true;
    case 'X':
    case 'Y': {
        const std::string &user = step == 'X' ? roomUser : groupUser;
        if (!user.empty())
            rtcsim::control::setEnterResult(user, -3);
        return true;
    }
    default:
        return false;
    }
}

void markServerStopped()
{
    g_serverStopped = true;
}

// Leaves each test with fresh routes and a logged-out bridge; the test itself decides when to call
// login().
void BridgeSession::SetUp()
{
    // Skipping here leaves loginStatus null, which is how TearDown knows there is no session to
    // end.
    if (g_serverStopped)
        GTEST_SKIP() << "an earlier test of this process stopped its school server";
    ASSERT_TRUE(g_harness && g_harness->ok());
    rtcsim::control::reset();
    testsupport::SdkHarness &h = harness();
    ASSERT_TRUE(h.sim().resetRoutes());
    ASSERT_TRUE(h.serveResources());
    ASSERT_TRUE(h.sim().addRoute(okRoute(
        "/room/getUserInfo",
        "{\"pageNo\":1,\"pageSize\":50,\"pages\":1,\"total\":2,\"users\":["
        "{\"roomId\":880001,\"userId\":\"tav_t_1\",\"userName\":\"王老师\",\"role\":11,\"status\":1,"
        "\"enableAudio\":1,\"enableVideo\":1},"
        "{\"roomId\":880001,\"userId\":\"tav_s_1\",\"userName\":\"小明\",\"role\":12,\"status\":1,\"groupId\":\"g-1\","
        "\"subGroupId\":\"sg-1\",\"groupFlag\":\"mine\",\"enableAudio\":1,\"enableVideo\":0}]}")));
    ASSERT_TRUE(h.sim().addRoute(
        okRoute("/live/getResources",
                "{\"live\":{\"appId\":1,\"platform\":\"rtc_tencent\",\"roomId\":880001,\"status\":1},"
                "\"liveSolution\":{\"resources\":[{\"role\":\"audience\",\"sdkAppId\":\"1400\",\"userSig\":\"sig-s-1\","
                "\"userId\":\"tav_s_1\",\"roomId\":880001,\"expire\":1765652400}]}}")));
    // The group resources name room 880101 and their own signature, so entering the group can be
    // told apart from entering the main room 880001.
    ASSERT_TRUE(h.sim().addRoute(
        okRoute("/live/getGroupResources",
                "{\"liveSolution\":{\"resources\":[{\"sdkAppId\":\"1400\",\"userSig\":\"sig-g\",\"userId\":\"tav_s_1\","
                "\"roomId\":880101}]}}")));
    ASSERT_TRUE(h.sim().clearRequests());
    sdk()->UnInit();
    sdk()->RegisterSignalType({1000101, 1000001});
    sdk()->EnableOfflineMessages(true);
    loginStatus = std::make_unique<QSignalSpy>(sdk(), &CSDKManager::sigLoginStatus);
}

void BridgeSession::TearDown()
{
    if (!loginStatus)
        return; // skipped
    // The spy must exist before Logout, or an answer emitted during the call would be missed and
    // the wait would run out.
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    sdk()->Logout();
    EXPECT_TRUE(waitCount(logout, 1));
    sdk()->UnInit();
    sdk()->EnableOfflineMessages(false);
    settle(50);
}

CRyRoomLoginParam BridgeSession::loginParam()
{
    CRyRoomLoginParam param;
    param.appId = 1001;
    param.requestId = QStringLiteral("req-login");
    param.roomId = 880001;
    param.userFlag = QString::fromLatin1(kStudent);
    param.userName = QStringLiteral("小明");
    param.sign = QStringLiteral("room-signature");
    param.role = 2;
    return param;
}

bool BridgeSession::login(const std::function<void()> &whileWaiting)
{
    // The spy keeps counting across logins within a test, so success is judged against this
    // starting count.
    const int before = loginStatus->count();
    sdk()->Login(loginParam(), false);
    const bool answered = testsupport::waitUntil(
        [&] {
            if (whileWaiting)
                whileWaiting();
            return loginStatus->count() > before;
        },
        30000);
    if (!answered)
        return false;
    // Exactly one new answer is accepted: with one earlier answer, a count of 2 passes if its code
    // is 0, while 3 fails even if the last code is 0.
    return loginStatus->count() == before + 1 && loginStatus->last().at(0).toInt() == 0;
}

bool BridgeSession::publishUntil(const std::string &text, const std::function<bool()> &heard)
{
    return publishUntil(text, harness().downTopic(), heard);
}

bool BridgeSession::publishUntil(const std::string &text, const std::string &topic, const std::function<bool()> &heard)
{
    // The harness chooses how long to wait between publications and hands it over as ms. Since the
    // text may go out more than once, conditions should accept repeats.
    return harness().publishUntil(topic, text, [&](int ms) { return testsupport::waitUntil(heard, ms); });
}

void BridgeSession::expectGuiThreadFree(int inCallMs) const
{
    // Only the in-call limit scales with a slow run; the limit for queued work below stays at 1000
    // ms.
    EXPECT_LE(watchdog.longestInCallMs(), testsupport::scaledMs(inCallMs))
        << "in " << watchdog.longestInCallWhat().toStdString();
    EXPECT_LE(watchdog.longestQueuedMs(), 1000) << "after " << watchdog.longestQueuedWhat().toStdString();
}

void BridgeSession::settle(int ms)
{
    testsupport::processEventsFor(ms);
}

// Returns as soon as the count is reached, so a larger count also passes. Tests that need an exact
// number settle first and compare afterwards.
bool BridgeSession::waitCount(QSignalSpy &spy, int count, int timeoutMs)
{
    return testsupport::waitUntil([&] { return spy.count() >= count; }, timeoutMs);
}

} // namespace calyxtest
