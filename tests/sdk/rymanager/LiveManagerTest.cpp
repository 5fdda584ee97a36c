// The live manager against the local school server: live resources of the
// room, parent room and sub group, engines and join records, the temporary
// group, the mix stream, live uids, and what a release ends.

#include "LiveTestSupport.h"

#include "rylivertc/RyLiveRtc.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace livetest;

namespace {

class LiveManagerTest : public LiveManagerFixture
{
};

const std::string kRoomResources = liveReply("rtc_tencent", "[" + rtcResource("1400", "s-1", 880001) + "]");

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
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getGroupResources", liveReply("rtc_tencent", "[" + rtcResource("1600", "g-s-1", 880101) + "]"))));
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
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getResources",
              liveReply("svc_xylink",
                        "[{\"enterpriseId\":\"ent\",\"xyLinkRoomId\":\"xy-1\",\"xyLinkRoomPassword\":\"pw\","
                        "\"cloudServer\":\"cloud.example\",\"userId\":\"xy-s-1\"}]",
                        7))));
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getGroupResources", liveReply("svc_xylink", "[{\"xyLinkRoomId\":\"xy-sub\"}]"))));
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
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getResources",
              liveReply("rtc_agora", "[{\"uid\":\"12\",\"sdkAppId\":\"ag\",\"roomId\":\"ch\",\"token\":\"t\"}]"))));
    ASSERT_TRUE(harness.sim().addRoute(
        route("/room/getUserInfo", "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"users\":[]}}")));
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

// Agora resources make the server the one to ask for live uids; it names
// 9_11 (after a while, so that the callers meet the request under way),
// fails for 9_22 and answers 9_33 only after 3 s.
class LiveUidServerTest : public LiveManagerTest
{
protected:
    void SetUp() override
    {
        LiveManagerTest::SetUp();
        login();
        ASSERT_TRUE(harness.sim().addRoute(
            route("/live/getResources",
                  liveReply("rtc_agora", "[{\"uid\":\"12\",\"sdkAppId\":\"ag\",\"roomId\":\"ch\",\"token\":\"t\"}]"))));
        ASSERT_TRUE(harness.sim().addRoute(
            route("/room/getUserInfo",
                  "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"users\":[{\"userId\":\"tav_s_11\"}]}}",
                  "{\"targetUserCode\":\"9_11\"}", "\"delayMs\":500")));
        ASSERT_TRUE(
            harness.sim().addRoute(route("/room/getUserInfo", failure("busy"), "{\"targetUserCode\":\"9_22\"}")));
        ASSERT_TRUE(harness.sim().addRoute(
            route("/room/getUserInfo",
                  "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"users\":[{\"userId\":\"tav_s_33\"}]}}",
                  "{\"targetUserCode\":\"9_33\"}", "\"delayMs\":3000")));
        initializeAndWait();
        ASSERT_TRUE(harness.sim().clearRequests());
    }

    // The requests that asked for uid.
    std::size_t asked(const std::string &uid)
    {
        std::size_t count = 0;
        for (const auto &request : requests("/room/getUserInfo"))
            count += request["query"]["targetUserCode"].asString() == uid ? 1 : 0;
        return count;
    }

    // The answers callers got, in the order they came.
    struct Answers
    {
        std::mutex lock;
        std::vector<std::string> got;
        std::size_t size()
        {
            std::lock_guard<std::mutex> guard(lock);
            return got.size();
        }
        std::vector<std::string> all()
        {
            std::lock_guard<std::mutex> guard(lock);
            return got;
        }
    };
    std::function<void(const std::string &)> into(const std::shared_ptr<Answers> &answers)
    {
        return [answers](const std::string &userId) {
            std::lock_guard<std::mutex> guard(answers->lock);
            answers->got.push_back(userId);
        };
    }
};

// Many callers of one uid make one request; the answer, or a failure for
// its hold time, is then given at once without asking again.
TEST_F(LiveUidServerTest, EachUidIsAskedOnceAndItsAnswerOrFailureIsKept)
{
    struct Case
    {
        std::string uid;
        std::string answer;
    };
    for (const Case &c : {Case{"9_11", "tav_s_11"}, Case{"9_22", ""}}) {
        SCOPED_TRACE(c.uid);
        const auto answers = std::make_shared<Answers>();
        for (int i = 0; i < 20; ++i)
            live->getUserIdByLiveUid(c.uid, into(answers));
        ASSERT_TRUE(waitFor([&] { return answers->size() == 20; }, 30000));
        EXPECT_EQ(answers->all(), std::vector<std::string>(20, c.answer));
        EXPECT_EQ(asked(c.uid), 1u);

        // Later callers are answered at once from what was kept.
        const auto later = std::make_shared<Answers>();
        live->getUserIdByLiveUid(c.uid, into(later));
        EXPECT_EQ(later->all(), std::vector<std::string>(1, c.answer));
        EXPECT_EQ(asked(c.uid), 1u);
    }
    // The failure was reported once, for its one request.
    std::size_t errors = 0;
    for (const auto &event : events.events())
        errors += event == "onError -1010401 busy" ? 1 : 0;
    EXPECT_EQ(errors, 1u);

    // Once its hold time is over, the failed uid is asked again; the answer
    // of 9_11 stays.
    live->setLiveUidFailureHoldMs(0);
    const auto again = std::make_shared<Answers>();
    live->getUserIdByLiveUid("9_22", into(again));
    live->getUserIdByLiveUid("9_11", into(again));
    ASSERT_TRUE(waitFor([&] { return again->size() == 2; }, 30000));
    EXPECT_EQ(asked("9_22"), 2u);
    EXPECT_EQ(asked("9_11"), 1u);
}

// A release while a uid is asked: the late answer reaches nobody and is not
// kept; what was kept before is forgotten, and the uids are asked afresh.
TEST_F(LiveUidServerTest, ReleaseWhileAUidIsAskedForgetsTheQuestionAndTheAnswers)
{
    const auto known = std::make_shared<Answers>();
    live->getUserIdByLiveUid("9_11", into(known));
    ASSERT_TRUE(waitFor([&] { return known->size() == 1; }, 30000));

    const auto pending = std::make_shared<Answers>();
    live->getUserIdByLiveUid("9_33", into(pending));
    ASSERT_TRUE(waitFor([&] { return asked("9_33") == 1; }));
    live->release();

    // A new caller does not wait for the question of before the release.
    const auto fresh = std::make_shared<Answers>();
    live->getUserIdByLiveUid("9_33", into(fresh));
    ASSERT_TRUE(waitFor([&] { return asked("9_33") == 2; }));
    ASSERT_TRUE(waitFor([&] { return fresh->size() == 1; }, 30000));
    EXPECT_EQ(fresh->all(), std::vector<std::string>(1, "tav_s_33"));
    // The reply of before the release has come too.
    ASSERT_TRUE(waitFor([&] { return logLines({"[EV=getUser][stage=ResponseSuccess]"}).size() == 3; }, 30000));
    EXPECT_EQ(pending->size(), 0u);

    live->getUserIdByLiveUid("9_11", into(known));
    ASSERT_TRUE(waitFor([&] { return known->size() == 2; }, 30000));
    EXPECT_EQ(asked("9_11"), 2u);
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
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getTempResources", liveReply("rtc_tencent", "[" + rtcResource("1700", "t-s-1", 880201) + "]"))));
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
    ASSERT_TRUE(
        harness.sim().addRoute(route("/live/getTempResources", liveReply("rtc_tencent", "[]"), "", "\"times\":1")));
    live->initTempLiveEngine(param);
    ASSERT_TRUE(events.waitFor("onLiveTempGroupInitialized 2"));
    EXPECT_EQ(events.events().size(), 2u);
    EXPECT_EQ(live->getTempLiveEngine(), engine);

    // A reply that names another back end leaves no engine to initialise.
    events.clear();
    ASSERT_TRUE(harness.sim().addRoute(
        route("/live/getTempResources",
              liveReply("rtc_agora", "[{\"uid\":\"12\",\"sdkAppId\":\"ag\",\"roomId\":\"ch\",\"token\":\"t\"}]"), "",
              "\"times\":1")));
    live->release();
    live->registerLiveEventHandler(&events);
    live->initTempLiveEngine(param);
    ASSERT_TRUE(events.waitFor("onLiveTempGroupInitialized 3"));
    EXPECT_EQ(events.events(),
              (std::vector<std::string>{"onError -1030004 初始temp子房间直播失败！", "onLiveTempGroupInitialized 3"}));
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
    ASSERT_TRUE(waitFor(
        [&] { return requests("/live/getResources").size() == 1 && requests("/live/getTempResources").size() == 1; }));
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
    // Late enough to be under way when the manager goes, on a busy machine too.
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getResources", kRoomResources, "", "\"delayMs\":5000")));
    live->initialize();
    live->setMixStream();
    ASSERT_TRUE(waitFor([&] { return requests("/live/getResources").size() == 1; }));
    live.reset();
    // The service ends its clients: every reply under way completes now.
    biz->releaseHttpClient();
    EXPECT_TRUE(events.events().empty());
}

} // namespace
