// Set-up, join, roles and release of the TRTC engine.

#include "EngineTestSupport.h"

#include "../rycommon/WaitFor.h"

#include "rycommon/IRyCommonLog.h"
#include "trtc/TRTCSimControl.h"

#include <chrono>
#include <thread>

#include <filesystem>

using namespace rtctest;
using rtcsim::control::journalLines;

namespace {

size_t enters()
{
    return journalLines("enterRoom").size();
}

TEST_F(TrtcEngineTest, InitNeedsAnApplicationIdAndMakesTheVendorLogFolder)
{
    RYL::RyLiveInitContext empty;
    empty.eventHandler = &events;
    EXPECT_EQ(engine->init(empty), -10102);
    EXPECT_EQ(lines({"[EV=error]", "[errCode=-10102]", "[errMsg=appId is empty]", "[errType=init]"}).size(), 1u);
    // The refused init stored no handler: a refused join tells nobody.
    engine->join(RYL::RyLiveJoinContext());
    EXPECT_TRUE(events.events().empty());

    initEngine();
    EXPECT_TRUE(std::filesystem::is_directory(logDir.path() + "/liteav"));
    EXPECT_EQ(journalLines("setLogDirPath path=" + logDir.path() + "/liteav").size(), 2u);
    EXPECT_EQ(lines({"[EV=init]", "[appId=1400]"}).size(), 1u);

    // A later init without a handler keeps the one there is.
    RYL::RyLiveInitContext again;
    again.appId = "1401";
    EXPECT_EQ(engine->init(again), 0);
    engine->join(RYL::RyLiveJoinContext());
    EXPECT_TRUE(events.has("onError -10202 Invalid parameter.Please check."));
}

TEST_F(TrtcEngineTest, JoinChecksItsFieldsAndEntersWithThePreviousRoleAndTheProfileScene)
{
    initEngine();
    for (const char *missing : {"userSig", "roomId", "userId", "sdkAppId"}) {
        events.clear();
        RYL::RyLiveJoinContext join = joinContext();
        std::string field = missing;
        (field == "userSig"  ? join.userSig
         : field == "roomId" ? join.roomId
         : field == "userId" ? join.userId
                             : join.sdkAppId) = "";
        engine->join(join);
        EXPECT_EQ(events.events(), std::vector<std::string>{"onError -10202 Invalid parameter.Please check."})
            << missing;
    }
    EXPECT_EQ(enters(), 0u);
    EXPECT_EQ(lines({"[EV=joinFail]", "[errCode=-10202]", "[errMsg=Invalid parameter.Please check]"}).size(), 4u);
    EXPECT_EQ(lines({"[EV=joinFail]", "[channelId=]"}).size(), 4u);

    // setRole(1) shifts audience into the previous role: enter as 21.
    engine->setRole(1);
    RYL::RyLiveJoinContext join = joinContext();
    join.sdkAppId = "1400abc";
    engine->join(join);
    ASSERT_EQ(enters(), 1u);
    EXPECT_NE(journalLines("enterRoom sdkAppId=1400 roomId=880001 userId=s-1 role=21 scene=1").size(), 0u);
    engine->setRole(1);
    engine->setProfile(0);
    engine->join(joinContext());
    EXPECT_EQ(journalLines("role=20 scene=0").size(), 1u);
    // An odd role still shifts: the anchor before it decides.
    engine->setRole(3);
    EXPECT_EQ(journalLines("switchRole").size(), 2u);
    engine->join(joinContext());
    EXPECT_EQ(journalLines("role=20 scene=0").size(), 2u);
    EXPECT_EQ(lines({"[EV=setRole]", "[oldRole=1]", "[newRole=3]"}).size(), 1u);

    // A refused join keeps the channel of the last accepted one.
    engine->join(RYL::RyLiveJoinContext());
    EXPECT_EQ(lines({"[EV=joinFail]", "[channelId=880001]"}).size(), 1u);
}

TEST_F(TrtcEngineTest, ReleaseForgetsHandlerRolesAndProfile)
{
    ASSERT_TRUE(joinRoom());
    engine->setRole(1);
    engine->setRole(1);
    engine->setProfile(0);
    engine->leave();
    EXPECT_TRUE(events.waitFor("onLeave"));
    EXPECT_EQ(engine->release(), 0);
    EXPECT_EQ(lines({"[EV=release]", "[stage=end]"}).size(), 1u);
    const size_t heard = events.events().size();
    engine->join(joinContext());
    EXPECT_EQ(journalLines("role=21 scene=1").size(), 2u);
    engine->join(RYL::RyLiveJoinContext());
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the enter result would come by now
    EXPECT_EQ(events.events().size(), heard);
    // Registered again, the handler hears the next events.
    engine->registerEventHandle(&events);
    engine->leave();
    EXPECT_TRUE(events.waitFor("onLeave"));
    EXPECT_EQ(lines({"[EV=registerEventHandle]", "[stage=end]"}).size(), 1u);
}

} // namespace

namespace {

// The cloud answers an ended session's enters after the engine's release;
// one it never answers (or one the engine missed while it was no callback)
// holds up the next session's joins only until its bound, and every later
// session's answers are their own.
TEST_F(TrtcEngineTest, AnEnterAnswerNeverGivenAtAReleaseHoldsUpOnlyTheNextJoinAndOnlyForItsBound)
{
    RYL::RyLiveEngineTRTCImpl::Delays delays = engine->delays();
    delays.endedAnswersMs = 300;
    engine->setDelays(delays);
    initEngine();
    rtcsim::control::holdEnterAnswers(true);
    engine->join(joinContext());
    ASSERT_TRUE(rycommontest::waitFor([] { return enters() == 1; }));
    EXPECT_EQ(engine->release(), 0);
    // The room never gives the answer it held.
    rtcsim::control::dropEnterAnswers();
    for (int session = 2; session <= 4; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        events.clear();
        engine->registerEventHandle(&events);
        const auto asked = std::chrono::steady_clock::now();
        engine->join(joinContext());
        ASSERT_TRUE(events.waitFor("onJoin 0"));
        const auto waited = std::chrono::steady_clock::now() - asked;
        // Only the session right after the lost answer waits for it.
        if (session == 2)
            EXPECT_GE(waited, std::chrono::milliseconds(300));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a second answer would come by now
        EXPECT_EQ(events.count("onJoin"), 1u);
        engine->leave();
        ASSERT_TRUE(events.waitFor("onLeave"));
        EXPECT_EQ(engine->release(), 0);
    }
}

// A leave of a join held back for an ended session's answers refuses it:
// its enter never goes to the cloud.
TEST_F(TrtcEngineTest, ALeaveRefusesAJoinHeldBackForAnEndedSessionsAnswers)
{
    initEngine();
    rtcsim::control::holdEnterAnswers(true);
    engine->join(joinContext());
    ASSERT_TRUE(rycommontest::waitFor([] { return enters() == 1; }));
    EXPECT_EQ(engine->release(), 0);
    engine->registerEventHandle(&events);
    engine->join(joinContext());
    engine->leave();
    EXPECT_EQ(events.count("onError -10203"), 1u);
    // The ended session's answer comes and reaches nobody; no enter follows.
    rtcsim::control::holdEnterAnswers(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(enters(), 1u);
    EXPECT_EQ(events.count("onJoin"), 0u);
    // The next join enters at once.
    engine->join(joinContext());
    EXPECT_TRUE(events.waitFor("onJoin 0"));
}

TEST_F(TrtcEngineTest, WithoutALogFolderNoVendorFolderIsMadeAtTheRoot)
{
    getRyCommonLogInstance()->release();
    getRyCommonLogInstance()->setLogPath("");
    initEngine();
    EXPECT_EQ(journalLines("setLogDirPath path=").size(), 1u);
    EXPECT_TRUE(journalLines("setLogDirPath path=/").empty());
}

TEST_F(TrtcEngineTest, DestroyingTheEngineDropsPendingChecksAndRequests)
{
    ASSERT_TRUE(joinRoom());
    engine->publish();            // a publish check ten seconds away
    engine->startRemoteView("t"); // a play check ten seconds away
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const size_t requests = journalLines("MuteBypassStreamAudioReq").size();
    EXPECT_LT(requests, 10u);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(journalLines("MuteBypassStreamAudioReq").size(), requests);
}

} // namespace

// Without the SDK's cloud no room can be entered: each join is answered at
// once, with the refusal of a join that was not started.
TEST_F(TrtcEngineTest, AJoinWithoutTheCloudIsRefusedOnce)
{
    engine.reset(); // ends the cloud: nothing holds it
    trtcsim::refuseShareInstance(true);
    std::shared_ptr<void> letGo(nullptr, [](void *) { trtcsim::refuseShareInstance(false); });
    engine = std::make_unique<RYL::RyLiveEngineTRTCImpl>();
    initEngine();
    engine->join(joinContext());
    engine->join(joinContext());
    EXPECT_EQ(events.count("onError -10203"), 2u);
    EXPECT_EQ(events.count("onJoin"), 0u);
    EXPECT_TRUE(journalLines("enterRoom").empty());
}
