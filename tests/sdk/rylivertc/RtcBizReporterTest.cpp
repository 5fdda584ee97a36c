// The media-status reports against the local school server.

#include "EngineTestSupport.h"

#include "rylivertc/RyRtcBizReporter.h"

#include "SchoolSim.h"

#include "../rycommon/WaitFor.h"

#include <json/json.h>

#include <filesystem>
#include <thread>

using namespace rtctest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

// Runs the media-status reporter against a local HTTP server, first through the engine's mute
// calls and then directly. The reporter is one instance for the whole process: setContext gives it
// a session, synMediaStatus sends a report and release ends the session. Sending happens in the
// background, so the tests poll the requests the server recorded, or the SDK log for failures,
// before they check contents. The last two tests are about release while reports are still under
// way.
const char *kPath = "/user/synMediaStatus";

// Each call takes a new snapshot from the server, so a polling lambda that calls it sees requests
// that came since the last poll.
Json::Value requests(testsupport::SchoolSim &sim)
{
    Json::Value list;
    Json::Reader().parse(sim.requests(kPath), list);
    return list;
}

class RtcBizReporterTest : public TrtcEngineTest
{
protected:
    void SetUp() override
    {
        TrtcEngineTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its server.
        ASSERT_TRUE(sim.ok());
        std::string base = sim.baseUrl();
        base.pop_back(); // no trailing "/"
        // The reporter outlives a single test while the server does not, so the address has to be
        // set anew for each one.
        RYL::RyRtcBizReporter::getInstance().setApiBase(base);
    }
    testsupport::SchoolSim sim;
};

TEST_F(RtcBizReporterTest, MutingAfterTheJoinReportsTheAudioStatus)
{
    initEngine();
    engine->muteLocalAudioStream(true); // before any join: nothing is sent
    control::setEnterResult("s-1", 850);
    engine->join(joinContext());
    ASSERT_TRUE(events.waitFor("onJoin 0"));
    engine->muteLocalAudioStream(true);
    // Counts add up over the test: one request here, two after the video call and still two at the
    // end. That leaves no room for a request from the mute before the join.
    ASSERT_TRUE(waitFor([&] { return requests(sim).size() == 1; }));
    const Json::Value q = requests(sim)[0]["query"];
    // A muted stream is sent as "2" and an unmuted one as "1", as the video call below shows. A
    // report carries the status of the changed medium alone.
    EXPECT_EQ(q["audioStatus"].asString(), "2");
    EXPECT_FALSE(q.isMember("videoStatus"));
    EXPECT_EQ(q["requestId"].asString().size(), 6u);
    // With the six characters checked above, this puts the id between 100000 and 999999, so it has
    // no leading zero.
    EXPECT_GE(std::stoi(q["requestId"].asString()), 100000);
    EXPECT_EQ(q["appId"].asString(), "app-7");
    EXPECT_EQ(q["roomId"].asString(), "880001");
    EXPECT_EQ(q["parentRoomId"].asString(), "880000");
    EXPECT_EQ(q["userId"].asString(), "s-1");
    EXPECT_EQ(q["token"].asString(), "tok-secret-42");
    EXPECT_NE(requests(sim)[0]["rawQuery"].asString().find("&audioStatus=2"), std::string::npos);

    engine->muteLocalVideoStream(false);
    ASSERT_TRUE(waitFor([&] { return requests(sim).size() == 2; }));
    EXPECT_EQ(requests(sim)[1]["query"]["videoStatus"].asString(), "1");

    // After release the reports stop until the next join.
    engine->release();
    engine->muteLocalAudioStream(false);
    // A request that must not come cannot be polled for, so the test gives it 100 ms to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(requests(sim).size(), 2u);
}

TEST_F(RtcBizReporterTest, AFailedReplyIsLoggedOnceWithoutTheToken)
{
    // The transfer itself succeeds here; the failure lies in the reply's JSON. The logged errCode
    // 500 is its "code", and errMsg is empty because the body has no message.
    ASSERT_TRUE(
        sim.addRoute(R"({"method":"GET","path":"/user/synMediaStatus","json":{"success":false,"code":"500"}})"));
    RYL::RyLiveBizContext biz;
    // Sent raw, the "&" would end the value at "r" and begin another parameter.
    biz.roomId = "r&1 x";
    biz.token = "tok-secret-42";
    RYL::RyRtcBizReporter &reporter = RYL::RyRtcBizReporter::getInstance();
    reporter.setContext(biz);
    reporter.synMediaStatus(true, RYL::RyRtcBizReporter::kVideo);
    ASSERT_TRUE(waitFor([&] { return lines({"[MOD=RTCBiz]"}).size() == 1; }));
    EXPECT_EQ(lines({"[MOD=RTCBiz]", "[errCode=500]", "[errMsg=]", "synMediaStatus?appId="}).size(), 1u);
    EXPECT_EQ(log().find("tok-secret-42"), std::string::npos);
    // Query values are encoded.
    EXPECT_EQ(requests(sim)[0]["query"]["roomId"].asString(), "r&1 x");

    // An unreadable body and a refused transfer are failures too.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/user/synMediaStatus","body":"<html>"})"));
    reporter.synMediaStatus(false, RYL::RyRtcBizReporter::kAudio);
    ASSERT_TRUE(waitFor([&] { return lines({"[MOD=RTCBiz]"}).size() == 2; }));
    // So is a body nested deeper than the reader goes.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/user/synMediaStatus","body":")" + std::string(200, '[')
                             + std::string(200, ']') + R"("})"));
    reporter.synMediaStatus(false, RYL::RyRtcBizReporter::kAudio);
    ASSERT_TRUE(waitFor([&] { return lines({"[MOD=RTCBiz]"}).size() == 3; }));
    // JsonCpp throws when its nesting limit is passed, instead of returning false. The deep body
    // must therefore end as an ordinary failure line, not as a task's exception.
    EXPECT_EQ(log().find("taskException"), std::string::npos);
    // With the server gone there is no reply to read a code from, so the line carries -1 and the
    // connection error's text.
    sim.stop();
    reporter.synMediaStatus(false, RYL::RyRtcBizReporter::kAudio);
    ASSERT_TRUE(waitFor([&] { return lines({"[MOD=RTCBiz]"}).size() == 4; }));
    EXPECT_EQ(lines({"[MOD=RTCBiz]", "[errCode=-1]", "connect"}).size(), 1u);
}

TEST_F(RtcBizReporterTest, ReleaseDuringSendsLeavesNoClientInUse)
{
    // Replies take 20 ms but each release comes about 2 ms after setContext, so releases meet
    // requests that are still waiting for an answer.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/user/synMediaStatus","delayMs":20,"json":{"success":true}})"));
    RYL::RyRtcBizReporter &reporter = RYL::RyRtcBizReporter::getInstance();
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop) {
            reporter.synMediaStatus(false, RYL::RyRtcBizReporter::kVideo);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int i = 0; i < 20; ++i) {
        reporter.setContext(RYL::RyLiveBizContext());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        reporter.release();
    }
    // The flag must be set before the join, or the sender's loop would never end.
    stop = true;
    sender.join();
    EXPECT_GT(requests(sim).size(), 0u);
}

// The release of a session's reporter ends its reports under way: its
// client's workers do not live on until a silent server's reply.
TEST_F(RtcBizReporterTest, ReleaseEndsTheReportsUnderWay)
{
    // Linux lists one entry per thread of the process in this folder.
    const auto threads = [] {
        size_t n = 0;
        for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
            (void)entry;
            ++n;
        }
        return n;
    };
    // The reply takes 8 s and the wait below at most 3 s, so workers that end in time were ended
    // by the release, not by the reply.
    ASSERT_TRUE(
        sim.addRoute(R"({"method":"GET","path":"/user/synMediaStatus","delayMs":8000,"json":{"success":true}})"));
    RYL::RyRtcBizReporter &reporter = RYL::RyRtcBizReporter::getInstance();
    const size_t before = threads();
    reporter.setContext(RYL::RyLiveBizContext());
    reporter.synMediaStatus(true, RYL::RyRtcBizReporter::kAudio);
    ASSERT_TRUE(waitFor([&] { return requests(sim).size() == 1; }));
    // Shows that the count does notice the client's threads; without that the final check could
    // pass for nothing.
    ASSERT_GT(threads(), before);
    reporter.release();
    // Its eight workers end; the library's one thread that frees a client
    // ended from its own completion may have started meanwhile.
    EXPECT_TRUE(waitFor([&] { return threads() <= before + 1; }, 3000))
        << threads() << " threads, " << before << " before";
}

} // namespace
