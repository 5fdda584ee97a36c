// The workers of a connected call: the main-picture report against the
// local school server, and the volume and network events of the
// statistics tick.

#include "XyEngineTestSupport.h"

#include "SchoolSim.h"

#include "rtcsim/RtcSimControl.h"

#include "../rycommon/WaitFor.h"

#include <json/json.h>

#include <atomic>
#include <functional>
#include <future>

using namespace xytest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

// The addRoute scripts below repeat this path in their JSON, so both must change together or
// requests() would count a different route from the one refused.
const char *kPath = "/live/setMainImage";

// Adds a simulated school server to the base fixture and shortens the engine's timing, so that
// several report and statistics periods fit into each test's waits.
class XyWorkersTest : public XyEngineTest
{
protected:
    // The base SetUp has to come first because the server address and the timing are set on the
    // engine it provides. Both are in place before a test joins a call.
    void SetUp() override
    {
        XyEngineTest::SetUp();
        ASSERT_TRUE(sim.ok());
        std::string base = sim.baseUrl();
        base.pop_back(); // no trailing "/"
        engine->setApiBase(base);
        RYL::RyLiveEngineXyImpl::Timing fast;
        fast.mainImageIntervalMs = 50;
        fast.statTickMs = 10;
        engine->setTiming(fast);
    }
    // Takes a new snapshot of what the server received on kPath at each call, so the waits below
    // can poll it for its size.
    Json::Value requests()
    {
        Json::Value list;
        Json::Reader().parse(sim.requests(kPath), list);
        return list;
    }
    testsupport::SchoolSim sim;
};

// An anchor's call tells the service once; the token goes percent-encoded
// and the request is never logged.
TEST_F(XyWorkersTest, AnchorReportsTheMainPictureUntilAccepted)
{
    initEngine();
    RYL::RyLiveJoinContext join = joinContext(1);
    // The space, slash, ampersand and equals sign would each damage a query string if sent raw; an
    // unencoded "&x=1" would arrive as a parameter of its own.
    join.token = "tok secret/42&x=1";
    engine->join(join);
    ASSERT_TRUE(events.waitFor("onJoin 0"));
    ASSERT_TRUE(waitFor([&] { return requests().size() == 1; }));
    const Json::Value request = requests()[0];
    const Json::Value q = request["query"];
    EXPECT_EQ(q["appId"].asString(), "app-7");
    EXPECT_EQ(q["requestId"].asString().size(), 6u);
    EXPECT_EQ(q["roomId"].asString(), "880001");
    EXPECT_EQ(q["deviceType"].asString(), "5");
    EXPECT_GT(std::stoi(q["deviceId"].asString()), 0);
    EXPECT_EQ(q["token"].asString(), "tok secret/42&x=1");
    // The decoded value above proves the round trip, while the raw query proves the encoding
    // itself: space as "+", "/" as %2F, "&" as %26 and "=" as %3D.
    EXPECT_NE(request["rawQuery"].asString().find("token=tok+secret%2F42%26x%3D1"), std::string::npos);
    // 300 ms covers about six report intervals of 50 ms, so a worker that kept going after being
    // accepted would show up here.
    EXPECT_FALSE(waitFor([&] { return requests().size() > 1; }, 300));
    EXPECT_EQ(lines({"[EV=setMainImage]", "[stage=success]"}).size(), 1u);
    EXPECT_EQ(log().find("setMainImage?"), std::string::npos);
    // The word is part of both the token and kPassword, so either of them in the log fails this
    // check.
    EXPECT_EQ(log().find("secret"), std::string::npos);
}

// Refusals make the worker try again, and one error reaches the handler for every four of them.
TEST_F(XyWorkersTest, EveryFourthRefusalIsReported)
{
    ASSERT_TRUE(sim.addRoute(
        R"({"method": "GET", "path": "/live/setMainImage", "json": {"success": false, "code": 500, "message": "busy"}})"));
    ASSERT_TRUE(joinCall(1));
    ASSERT_TRUE(events.waitFor("onError -60102 reset mainhost faile!"));
    EXPECT_GE(requests().size(), 4u);
    EXPECT_FALSE(lines({"[EV=setMainImage]", "[errCode=500][errMsg=busy]"}).empty());
    engine->leave();
    ASSERT_TRUE(events.waitFor("onLeave"));
    const size_t sent = requests().size();
    const size_t errors = events.count("onError -60102");
    // Integer division drops an unfinished group of four: 6 requests give 1 error, 8 give 2. Both
    // counts are taken after onLeave, since a worker still running could change one between the
    // two reads.
    EXPECT_EQ(errors, sent / 4);
    EXPECT_FALSE(waitFor([&] { return requests().size() > sent; }, 300));
}

// Role 2 must send nothing at all; 400 ms would hold eight report intervals.
TEST_F(XyWorkersTest, AudienceNeverReportsTheMainPicture)
{
    ASSERT_TRUE(joinCall(2));
    EXPECT_FALSE(waitFor([&] { return !requests().empty(); }, 400));
}

// Levels 0..127 become volumes 0..100; a participant not in the call is
// "unknown"; the local level comes last under "".
TEST_F(XyWorkersTest, VolumesReachTheCallerWhileEvaluationRuns)
{
    teacherPresent("t1");
    ASSERT_TRUE(joinCall());
    ASSERT_TRUE(events.waitFor("onUserJoined t1 0"));
    // The participant is already in the call, yet no volumes may arrive before evaluation is
    // switched on.
    EXPECT_EQ(events.count("onUserVoiceVolume"), 0u);
    engine->enableAudioVolumeEvaluation(300);
    control::inject(kUser, simEvent(rtcsim::EventKind::UserVoiceVolume, "t1", 127));
    control::inject(kUser, simEvent(rtcsim::EventKind::UserVoiceVolume, "ghost", 64));
    control::inject(kUser, simEvent(rtcsim::EventKind::UserVoiceVolume, "", 127));
    // Level 127 gives 100, and 64 gives 64 * 100 / 127 = 50 after rounding down. The leading 3
    // counts the entries, the local one included.
    ASSERT_TRUE(events.waitFor("onUserVoiceVolume 3 100 t1=100 unknown=50 =100"));

    engine->enableAudioVolumeEvaluation(0);
    ASSERT_TRUE(control::waitJournal("nemo enableAudioLevels(0)", 1, 1000));
    const size_t reports = events.count("onUserVoiceVolume");
    // One report may already be on its way when evaluation stops, so a single extra one is
    // tolerated and only a second fails.
    EXPECT_FALSE(waitFor([&] { return events.count("onUserVoiceVolume") > reports + 1; }, 300));
}

// The first tick reports; later ticks report only what changed.
TEST_F(XyWorkersTest, NetworkReportsFollowTheLink)
{
    teacherPresent("t1");
    ASSERT_TRUE(joinCall());
    ASSERT_TRUE(waitFor([&] { return !events.lastNetwork().empty(); }));
    // Comparing the digit together with the space after it keeps a longer number starting with 1
    // from matching.
    EXPECT_EQ(events.lastNetwork().substr(0, 2), "1 ");
    control::inject(kUser, simEvent(rtcsim::EventKind::NetworkQuality, "", 5));
    ASSERT_TRUE(waitFor([&] { return events.lastNetwork().substr(0, 2) == "2 "; }));
    control::inject(kUser, simEvent(rtcsim::EventKind::NetworkQuality, "", 0, 1));
    ASSERT_TRUE(waitFor([&] { return events.lastNetwork().substr(0, 2) == "3 "; }));
    EXPECT_EQ(lines({"[EV=onNetworkTypeChanged]", "[preState=1][curState=2]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=onNetworkTypeChanged]", "[preState=2][curState=3]"}).size(), 1u);

    // A changed figure alone reports without a log line.
    const size_t before = events.count("onNetworkQualityChanged");
    // The role change makes the figures move while the type stays 3, so a report must come
    // although the count of type-change lines remains two.
    engine->setRole(1);
    ASSERT_TRUE(waitFor([&] { return events.count("onNetworkQualityChanged") > before; }));
    EXPECT_EQ(lines({"[EV=onNetworkTypeChanged]"}).size(), 2u);
    const std::string figures = events.lastNetwork();
    EXPECT_EQ(figures.substr(0, 2), "3 ");
    EXPECT_NE(figures.substr(2), "0 0");
}

// Leaves from inside the main-picture report's error, once the call's end
// is under way on the SDK's thread, as a caller giving up may.
class LeavingHandler : public XyEventRecorder
{
public:
    LeavingHandler(RYL::RyLiveEngineXyImpl &engine, std::function<bool()> ending)
        : m_engine(engine)
        , m_ending(std::move(ending))
    {
    }
    // Records first, so waits on the handler see every error. The exchange lets only the first
    // -60102 go on to leave; later ones are just recorded. The wait is bounded at five seconds and
    // leave() is called whatever its outcome.
    void onError(int code, const char *message) override
    {
        XyEventRecorder::onError(code, message);
        if (code != -60102 || inside.exchange(true))
            return;
        rycommontest::waitFor(m_ending, 5000);
        m_engine.leave();
        leftFromInside = true;
    }
    // Both flags are set inside the callback and polled from the test's thread, hence atomic. The
    // second is set only once the nested leave() has returned.
    std::atomic<bool> inside{false};
    std::atomic<bool> leftFromInside{false};

private:
    RYL::RyLiveEngineXyImpl &m_engine;
    std::function<bool()> m_ending;
};

// If leave() held the call lock while waiting for the worker, and the worker's own leave() needed
// that lock, neither could finish. The test puts the worker inside the handler first and then ends
// the call from another thread.
TEST_F(XyWorkersTest, AWorkerCallingTheEngineWhileTheCallEndsIsNotWaitedForUnderTheCallLock)
{
    ASSERT_TRUE(sim.addRoute(
        R"({"method": "GET", "path": "/live/setMainImage", "json": {"success": false, "code": 500, "message": "busy"}})"));
    LeavingHandler handler(*engine, [this] { return !lines({"[EV=onLeave]"}).empty(); });
    initEngine();
    // Replaces the recorder that initEngine registered, so from here on the waits go to handler
    // and not to events.
    engine->registerEventHandle(&handler);
    engine->join(joinContext(1));
    ASSERT_TRUE(handler.waitFor("onJoin 0"));
    ASSERT_TRUE(waitFor([&] { return handler.inside.load(); }, 5000));
    // The call ends on the SDK's thread while the worker is in the handler.
    auto leave = std::async(std::launch::async, [this] { engine->leave(); });
    // Twenty seconds leave ample room for the five that the handler may spend waiting for the
    // call's end.
    ASSERT_EQ(leave.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_TRUE(waitFor([&] { return handler.leftFromInside.load(); }, 20000));
    EXPECT_TRUE(handler.waitFor("onLeave"));
    EXPECT_EQ(engine->release(), 0);
}

} // namespace
