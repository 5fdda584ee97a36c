// The live manager against the local school server: live resources of the
// room, parent room and sub group, engines and join records, the temporary
// group, the mix stream, live uids, and what a release ends.

#include "LiveTestSupport.h"

#include "rylivertc/RyLiveRtc.h"

#include <chrono>

using namespace livetest;

namespace {

class LiveManagerTest : public LiveManagerFixture
{
};

const std::string kRoomResources = liveReply("rtc_tencent", "[" + rtcResource("1400", "s-1", 880001) + "]");

} // namespace

TEST_F(LiveManagerTest, RoomWithoutParentOrSubGroupAsksOnceAndInitialisesTheEngine)
{
    login();
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources", kRoomResources)));
    initializeAndWait();

    const Json::Value asked = requests("/live/getResources");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["roomId"].asString(), "880001");
    EXPECT_EQ(asked[0]["query"]["appId"].asString(), "1001");
    EXPECT_TRUE(requests("/live/getGroupResources").empty());
    EXPECT_EQ(events.events(), std::vector<std::string>{"onInitialized"});
    // The main engine was there when the caller heard of it.
    EXPECT_EQ(events.engineAtInit.load(), getEngine(RYL::RY_LIVE_ENGINE_TRTC));
    EXPECT_EQ(live->getSubLiveEngine(), nullptr);
    EXPECT_EQ(logLines({"[EV=initLiveEngine]", "[res=0]"}).size(), 1u);

    const RYL::RyLiveJoinContext join = live->getJoinParm();
    EXPECT_EQ(join.sdkAppId, "1400");
    EXPECT_EQ(join.userId, "s-1");
    EXPECT_EQ(join.userSig, "sig-s-1");
    EXPECT_EQ(join.roomId, "880001");

    // Done: a further initialize asks nothing; after release it starts over.
    live->initialize();
    EXPECT_EQ(requests("/live/getResources").size(), 1u);
    live->release();
    EXPECT_EQ(live->getLiveEngine(), nullptr);
    live->registerLiveEventHandler(&events);
    events.clear();
    initializeAndWait();
    EXPECT_EQ(requests("/live/getResources").size(), 2u);
}

TEST_F(LiveManagerTest, RoomParentRoomAndSubGroupEachGetTheirResources)
{
    withParentRoom();
    withSubGroup();
    login();
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getResources", kRoomResources, "{\"roomId\":\"880001\"}", "\"delayMs\":200")));
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources",
                                             liveReply("rtc_tencent", "[" + rtcResource("1500", "p-1", 770001) + "]"),
                                             "{\"roomId\":\"770001\"}")));
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getGroupResources",
                                             liveReply("rtc_tencent", "[" + rtcResource("1600", "g-s-1", 880101) + "]"))));
    ASSERT_TRUE(harness.sim().clearRequests());
    initializeAndWait();

    // The sub group is asked after the room's reply.
    const Json::Value all = biztest::parse(harness.sim().requests());
    std::vector<std::string> order;
    for (const auto &request : all)
        order.push_back(request["path"].asString() + "?" + request["query"]["roomId"].asString());
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[2], "/live/getGroupResources?880001");
    const Json::Value group = requests("/live/getGroupResources");
    EXPECT_EQ(group[0]["query"]["groupId"].asString(), "g-1");
    EXPECT_EQ(group[0]["query"]["subGroupId"].asString(), "sg-1");

    EXPECT_EQ(events.events(), std::vector<std::string>{"onInitialized"});
    EXPECT_EQ(live->getJoinParm().sdkAppId, "1400");
    EXPECT_EQ(live->getParentRoomJoinParm().sdkAppId, "1500");
    EXPECT_EQ(live->getParentRoomJoinParm().roomId, "770001");
    EXPECT_EQ(live->getSubJoinParm().sdkAppId, "1600");
    EXPECT_NE(live->getSubLiveEngine(), nullptr);
}

TEST_F(LiveManagerTest, FailedRepliesAreReportedAndKeepTheInitialisationOpen)
{
    // Before the room data there is no login to speak of.
    live->initialize();
    EXPECT_TRUE(events.has("onError -1030101 登录未成功!"));
    EXPECT_TRUE(requests("/live/getResources").empty());

    login();
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources", failure("x"))));
    live->initialize();
    ASSERT_TRUE(events.waitFor("onError -1030101 x_500"));
    // No parent room and the sub group is only asked after the room: the
    // initialisation cannot complete.
    EXPECT_TRUE(requests("/live/getGroupResources").empty());
    EXPECT_FALSE(events.has("onInitialized"));
    EXPECT_EQ(live->getLiveEngine(), nullptr);

    // A reply without a resource of the platform.
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources", liveReply("rtc_tencent", "[]"))));
    live->initialize();
    ASSERT_TRUE(events.waitFor("onError -1030101 livesolution size less than 1"));
    EXPECT_FALSE(events.has("onInitialized"));
}

struct EngineFault
{
    const char *name;
    std::string reply;
};

void PrintTo(const EngineFault &fault, std::ostream *out)
{
    *out << fault.name;
}

class LiveEngineFaultTest : public LiveManagerFixture, public ::testing::WithParamInterface<EngineFault>
{
};

TEST_P(LiveEngineFaultTest, AFailedEngineIsReportedAndInitialisationStillCompletes)
{
    withSubGroup();
    login();
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources", GetParam().reply)));
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getGroupResources", liveReply("", "[" + rtcResource("1600", "g-s-1", 1) + "]"))));
    initializeAndWait();
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onError -1030001 初始房间直播失败", "onInitialized"}));
    // Without a main engine the sub group is not set up.
    EXPECT_EQ(live->getSubLiveEngine(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, LiveEngineFaultTest,
    ::testing::Values(
        // The HRTC engine fails: its vendor library is not beside the test program.
        EngineFault{"Hrtc", liveReply("rtc_huawei", "[" + rtcResource("1400", "s-1", 880001) + "]")},
        // The TRTC engine refuses an empty application id.
        EngineFault{"TrtcWithoutAppId", liveReply("rtc_tencent", "[" + rtcResource("", "s-1", 880001) + "]")}),
    [](const ::testing::TestParamInfo<EngineFault> &info) { return std::string(info.param.name); });

TEST_F(LiveManagerTest, XylinkGetsItsLogConfigurationFirstAndNoSubEngine)
{
    withSubGroup();
    login();
    ASSERT_TRUE(harness.sim().addRoute(route(
        "/live/getResources",
        liveReply("svc_xylink",
                  "[{\"enterpriseId\":\"ent\",\"xyLinkRoomId\":\"xy-1\",\"xyLinkRoomPassword\":\"pw\","
                  "\"cloudServer\":\"cloud.example\",\"userId\":\"xy-s-1\"}]",
                  7))));
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getGroupResources",
                                             liveReply("svc_xylink", "[{\"xyLinkRoomId\":\"xy-sub\"}]"))));
    initializeAndWait();

    EXPECT_EQ(events.engineAtInit.load(), getEngine(RYL::RY_LIVE_ENGINE_XYLINK));
    EXPECT_EQ(live->getSubLiveEngine(), nullptr);
    // Its vendor library is not beside the test program: the failed init
    // is reported.
    EXPECT_TRUE(events.has("onError -1030001 初始房间直播失败"));
    const std::string log = testsupport::sdkLogText(logDir);
    const size_t configured = log.find("[EV=initXylinkEngine][stage=setLogConfiguration]");
    const size_t initialised = log.find("[EV=initXylinkEngine][stage=init]");
    ASSERT_NE(configured, std::string::npos);
    ASSERT_NE(initialised, std::string::npos);
    EXPECT_LT(configured, initialised);

    const RYL::RyLiveJoinContext join = live->getJoinParm();
    EXPECT_EQ(join.sdkAppId, "7");
    EXPECT_EQ(join.roomId, "xy-1");
    EXPECT_EQ(join.token, "demo-room-token");
    EXPECT_EQ(join.userRoomId, 880001);
    EXPECT_EQ(live->getSubJoinParm().roomId, "xy-sub");
}

TEST_F(LiveManagerTest, LiveUidsAreParsedOrAskedAndCached)
{
    std::string answer = "-";
    const auto keep = [&answer](const std::string &userId) { answer = userId; };
    // Mode 1 (TRTC): the uid is parsed and kept.
    live->getUserIdByLiveUid("s_123_screen", keep);
    EXPECT_EQ(answer, "123");
    EXPECT_EQ(live->parseUserIdFromLiveUid("a_b_c_d"), "b_c");

    // Agora resources make the server the one to ask.
    login();
    ASSERT_TRUE(harness.sim().addRoute(route(
        "/live/getResources",
        liveReply("rtc_agora", "[{\"uid\":\"12\",\"sdkAppId\":\"ag\",\"roomId\":\"ch\",\"token\":\"t\"}]"))));
    ASSERT_TRUE(harness.sim().addRoute(route(
        "/room/getUserInfo", "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"users\":[]}}")));
    initializeAndWait();
    ASSERT_TRUE(harness.sim().clearRequests());

    // A cached uid is answered at once, without a request.
    answer = "-";
    live->getUserIdByLiveUid("s_123_screen", keep);
    EXPECT_EQ(answer, "123");

    std::atomic<bool> answered{false};
    std::string asked = "-";
    live->getUserIdByLiveUid("9_77", [&](const std::string &userId) {
        asked = userId;
        answered = true;
    });
    ASSERT_TRUE(waitFor([&] { return answered.load(); }));
    EXPECT_EQ(asked, "");
    const Json::Value users = requests("/room/getUserInfo");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]["query"]["targetUserCode"].asString(), "9_77");
}

TEST_F(LiveManagerTest, TemporaryGroup)
{
    login();
    RYL::RyTempLiveParam param;
    param.tempLiveId = "tmp-1";
    live->initTempLiveEngine(param);
    EXPECT_TRUE(events.has("onError -1030004 scopeRoomId is not init"));
    EXPECT_TRUE(requests("/live/getTempResources").empty());

    param.scopeRoomId = 880001;
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getTempResources",
                                             liveReply("rtc_tencent", "[" + rtcResource("1700", "t-s-1", 880201) + "]"))));
    live->initTempLiveEngine(param);
    ASSERT_TRUE(events.waitFor("onLiveTempGroupInitialized 0"));
    const Json::Value asked = requests("/live/getTempResources");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["tempLiveId"].asString(), "tmp-1");
    EXPECT_EQ(asked[0]["query"]["roomId"].asString(), "880001");
    EXPECT_EQ(live->getTempGroupJoinParm().sdkAppId, "1700");
    RYL::IRyLiveEngine *const engine = live->getTempLiveEngine();
    ASSERT_NE(engine, nullptr);

    // A failed request and an empty list report their result only.
    events.clear();
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getTempResources", failure("x"), "", "\"times\":1")));
    live->initTempLiveEngine(param);
    ASSERT_TRUE(events.waitFor("onLiveTempGroupInitialized 1"));
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getTempResources", liveReply("rtc_tencent", "[]"), "", "\"times\":1")));
    live->initTempLiveEngine(param);
    ASSERT_TRUE(events.waitFor("onLiveTempGroupInitialized 2"));
    EXPECT_EQ(events.events().size(), 2u);
    EXPECT_EQ(live->getTempLiveEngine(), engine);

    // A reply that names another back end leaves no engine to initialise.
    events.clear();
    ASSERT_TRUE(harness.sim().addRoute(route(
        "/live/getTempResources",
        liveReply("rtc_agora", "[{\"uid\":\"12\",\"sdkAppId\":\"ag\",\"roomId\":\"ch\",\"token\":\"t\"}]"), "",
        "\"times\":1")));
    live->release();
    live->registerLiveEventHandler(&events);
    live->initTempLiveEngine(param);
    ASSERT_TRUE(events.waitFor("onLiveTempGroupInitialized 3"));
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onError -1030004 初始temp子房间直播失败！",
                                                         "onLiveTempGroupInitialized 3"}));
    EXPECT_EQ(live->getTempLiveEngine(), nullptr);

    // Only the TRTC and HRTC back ends have temporary groups.
    events.clear();
    live->initTempLiveEngine(param);
    EXPECT_EQ(events.events(), std::vector<std::string>{"onError -1030004 only support tencent"});
}

TEST_F(LiveManagerTest, MixStreamIsRetriedUntilAccepted)
{
    login();
    ASSERT_TRUE(harness.sim().addRoute(route("/room/setMixStream", failure("busy"), "", "\"times\":2")));
    ASSERT_TRUE(harness.sim().clearRequests());
    const auto start = std::chrono::steady_clock::now();
    live->setMixStream();
    ASSERT_TRUE(waitForLog({"[EV=setmixstream][stage=success]"}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(requests("/room/setMixStream").size(), 3u);
    // Two pauses of a second between the three attempts.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_EQ(logLines({"[EV=setmixstream ][time :="}).size(), 2u);
    const Json::Value first = requests("/room/setMixStream")[0]["query"];
    EXPECT_EQ(first["roomId"].asString(), "880001");
    EXPECT_EQ(first["userId"].asString(), "s-1");
}

TEST_F(LiveManagerTest, MixStreamGivesUpAfterTenRefusals)
{
    login();
    live->setMixStreamRetryDelayMs(20);
    ASSERT_TRUE(harness.sim().addRoute(route("/room/setMixStream", failure("busy"))));
    ASSERT_TRUE(harness.sim().clearRequests());
    live->setMixStream();
    ASSERT_TRUE(waitForLog({"[EV=setmixstream][stage=retry 10 times, please check your network]"}));
    EXPECT_EQ(requests("/room/setMixStream").size(), 10u);

    // A new call starts a fresh series.
    live->setMixStream();
    ASSERT_TRUE(waitFor([&] { return logLines({"[stage=retry 10 times, please check your network]"}).size() == 2; }));
    EXPECT_EQ(requests("/room/setMixStream").size(), 20u);
}

// Release while requests are under way: their replies are dropped, nothing
// reaches a handler, no engine is made; the mix-stream worker waiting for
// its attempt ends at once and makes no further attempt.
TEST_F(LiveManagerTest, ReleaseEndsWhatIsUnderWay)
{
    withSubGroup();
    login();
    // The replies are held long enough that the release comes while they
    // are under way, also on a busy machine.
    const std::string held = "\"delayMs\":5000";
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources", kRoomResources, "", held)));
    ASSERT_TRUE(harness.sim().addRoute(route(
        "/live/getTempResources", liveReply("rtc_tencent", "[" + rtcResource("1700", "t-s-1", 1) + "]"), "", held)));
    ASSERT_TRUE(harness.sim().addRoute(route("/room/setMixStream", failure("busy"))));
    RYL::RyTempLiveParam param;
    param.scopeRoomId = 880001;
    live->initialize();
    live->initTempLiveEngine(param);
    live->setMixStream();
    // The mix-stream worker makes its attempt from a thread of its own, which
    // on a busy machine may start well after the resource requests are out;
    // the attempt waits behind them for a free HTTP worker.
    ASSERT_TRUE(waitFor([&] {
        return requests("/live/getResources").size() == 1 && requests("/live/getTempResources").size() == 1;
    }));
    ASSERT_TRUE(waitForLog({"[MOD=http][requestUrl=", "/room/setMixStream?"}));
    live->release();

    ASSERT_TRUE(waitForLog({"[EV=getRoomResource][stage=released]"}, 30000));
    ASSERT_TRUE(waitForLog({"[EV=getTempGroupJoinParm]", "[res=released]"}, 30000));
    ASSERT_TRUE(waitForLog({"[EV=setmixstream callback]"}, 30000));
    EXPECT_TRUE(events.events().empty());
    EXPECT_EQ(live->getLiveEngine(), nullptr);
    EXPECT_EQ(live->getTempLiveEngine(), nullptr);
    EXPECT_TRUE(requests("/live/getGroupResources").empty());
    EXPECT_EQ(requests("/room/setMixStream").size(), 1u);
    EXPECT_TRUE(logLines({"[EV=setmixstream ]"}).empty());
}

// Deleting the manager with replies under way: they arrive at nobody.
TEST_F(LiveManagerTest, DeletingTheManagerWithRepliesUnderWay)
{
    login();
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources", kRoomResources, "", "\"delayMs\":200")));
    live->initialize();
    live->setMixStream();
    ASSERT_TRUE(waitFor([&] { return requests("/live/getResources").size() == 1; }));
    live.reset();
    // The service ends its clients: every reply under way completes now.
    biz->releaseHttpClient();
    EXPECT_TRUE(events.events().empty());
}
