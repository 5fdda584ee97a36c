// The Agora back end as the product has it: no engine object bound.

#include "AgoraTestSupport.h"

#include "rylivertc/RyAgoraContext.h"
#include "rylivertc/RyAgoraUserIds.h"
#include "rylivertc/RyLiveSubEngineAgoraImpl.h"

#include <functional>

using namespace agoratest;
using RYL::RyAgoraUserIds;

namespace {

TEST_F(AgoraEngineTest, UnboundEngineReportsEachFailureWithTheDefaultResult)
{
    RYL::RyLiveInitContext empty;
    empty.eventHandler = &events;
    // A missing app id is told by the result and a log line alone; the handler hears nothing.
    EXPECT_EQ(engine->init(empty), -10102);
    EXPECT_TRUE(events.events().empty());

    // With an app id the missing engine object is what fails. The handler is kept all the same, as
    // the calls below still report to it.
    EXPECT_EQ(initEngine(), -10100);
    EXPECT_EQ(events.events(), std::vector<std::string>{"onError -100000000 Init agora failed"});

    struct Case
    {
        std::function<void()> call;
        const char *event;
    };
    RYL::RyLiveVideoEncoderConfig video;
    // -100000000 is the result used when there is no engine object to ask. The last row differs:
    // 12145 has no window yet, so startRemoteView gives up earlier with -100000.
    const Case cases[] = {
        {[&] { engine->leave(); }, "onError -10301 Leave channel failed:-100000000"},
        {[&] { engine->setRole(3); }, "onError -10401 Set role failed:-100000000"},
        {[&] { engine->publish(); }, "onError -10401 Set role failed:-100000000"},
        {[&] { engine->setProfile(1); }, "onError -10501 Set profile failed:-100000000"},
        {[&] { engine->setVideoEncoderConfiguration(video); },
         "onError -10601 Set video encoder configuration failed:-100000000"},
        {[&] { engine->setAudioEncoderConfiguration(RYL::RyLiveAudioEncoderConfig()); },
         "onError -10602 Set audio encoder configuration failed:-100000000"},
        {[&] { engine->setupLocalVideoHwnd(reinterpret_cast<HWND>(0x10)); },
         "onError -10701 Set up local video failed :-100000000"},
        {[&] { engine->startRemoteView("12145"); }, "onError -10702 Setup remote video failed:-100000"},
    };
    for (const Case &c : cases) {
        // Cleared for each row, so the comparison also fails when a call reports twice.
        events.clear();
        c.call();
        EXPECT_EQ(events.events(), std::vector<std::string>{c.event}) << c.event;
    }
    // Roles are recorded even though setting them failed: setRole(3) came first, then publish()
    // asked for role 1.
    EXPECT_EQ(engine->previousRole(), 3);
    EXPECT_EQ(engine->currentRole(), 1);

    // A valid join only keeps the record; an invalid one keeps the old one.
    events.clear();
    engine->join(joinContext());
    EXPECT_TRUE(events.events().empty());
    // Another room than in the first join, so that the record shows which of the two was kept.
    RYL::RyLiveJoinContext noToken = joinContext("990001");
    noToken.token.clear();
    engine->join(noToken);
    EXPECT_EQ(events.events(), std::vector<std::string>{"onError -10202 Invalid parameter.Please check."});
    EXPECT_EQ(engine->joinRecord().roomId, "880001");
    // The id is empty because leave ran in the table above, before there was a join.
    EXPECT_EQ(lines({"[type=ARTC][EV=leave][channelId=]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=error][channelId=][errCode=-10102][errMsg=appId is empty][errType=init]"}).size(), 1u);
    // The refused join is logged under the room still on record, 880001, not under the 990001 it
    // asked for.
    EXPECT_EQ(lines({"[EV=joinFail][channelId=880001][errCode=-10202]"}).size(), 1u);

    // Screen sharing only reports, and only to a registered handler.
    engine->registerEventHandle(&events);
    events.clear();
    engine->pauseScreenCapture();
    engine->resumeScreenCapture();
    engine->startScreenCapture(reinterpret_cast<HWND>(0x10));
    engine->stopScreenCapture();
    // Four calls, but two events: not every one of them has something to report when no capture is
    // running.
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onError -10801 Start publish failed:-100000000",
                                                         "onError -10801 Start publish failed:-100000000"}));
    EXPECT_FALSE(engine->captureChannel().capturing());
}

TEST_F(AgoraEngineTest, ViewsAreKeptPerUserAndScreenShare)
{
    engine->setupRemoteVideoView("12145", reinterpret_cast<HWND>(0x21));
    // The window is filed under the share user's id, which is the given id with its third digit
    // set to 0: 12345 becomes 12045. "123" is too short to have such an id, so its window is not
    // kept.
    engine->setupRemoteSubStreamView("12345", reinterpret_cast<HWND>(0x22));
    engine->setupRemoteSubStreamView("123", reinterpret_cast<HWND>(0x23));
    EXPECT_EQ(engine->remoteWindow("12145"), reinterpret_cast<HWND>(0x21));
    EXPECT_EQ(engine->remoteWindow("12045"), reinterpret_cast<HWND>(0x22));
    EXPECT_EQ(engine->remoteWindow("123"), nullptr);

    // Without a share id the call ends before it writes its log line.
    engine->startRemoteSubStreamView("123");
    EXPECT_TRUE(lines({"[EV=startRemoteSubStreamView]", "[remoteUserId=123]"}).empty());
    // A window without an engine object is not shown either.
    engine->registerEventHandle(&events);
    // A window is on file for 12045, so this gets as far as the engine object and fails with
    // -100000000 instead of the -100000 of a missing window.
    engine->startRemoteSubStreamView("12345");
    EXPECT_EQ(events.events(), std::vector<std::string>{"onError -10702 Setup remote video failed:-100000000"});
}

TEST(AgoraUserIds, NumbersAndScreenShareIds)
{
    // number() reads as far as it can and stays within the int range, so "+7x" gives 7 and
    // 2147483648 gives 2147483647. isNumber() tells whether that value stands for the whole text;
    // leading blanks are allowed, while cut-off, empty or too large input is not.
    const struct
    {
        const char *id;
        int number;
        bool whole;
    } numbers[] = {{"55155", 55155, true},
                   {"  -42", -42, true},
                   {"+7x", 7, false},
                   {"abc", 0, false},
                   {"", 0, false},
                   {"2147483647", 2147483647, true},
                   {"2147483648", 2147483647, false},
                   {"99999999999999999999", 2147483647, false}};
    for (const auto &n : numbers) {
        EXPECT_EQ(RyAgoraUserIds::number(n.id), n.number) << n.id;
        EXPECT_EQ(RyAgoraUserIds::isNumber(n.id), n.whole) << n.id;
    }
    EXPECT_EQ(RyAgoraUserIds::subStreamId("12145"), "12045");
    // Three characters are not enough for a share id, even when the third is already a 0 as in
    // "120".
    EXPECT_EQ(RyAgoraUserIds::subStreamId("121"), "");
    EXPECT_TRUE(RyAgoraUserIds::isSubStreamId("12045"));
    EXPECT_FALSE(RyAgoraUserIds::isSubStreamId("120"));
    // The owner always gets a 1 as third digit. That brings 12145 back, but not 12345, which
    // shares the id 12045.
    EXPECT_EQ(RyAgoraUserIds::ownerId("12045"), "12145");
}

TEST(AgoraEngineFrameRate, MapsTheWantedRateOntoTheSteps)
{
    // Up to 30 a rate is raised to the next step: 2 becomes 7, 16 becomes 24, 25 becomes 30. Above
    // that it is lowered, so 60 still gives 30 and 61 is the first to give 60. Zero and negative
    // rates end at 1.
    const std::pair<int, int> rates[] = {{-5, 1},  {0, 1},   {1, 1},   {2, 7},   {7, 7},   {8, 10},
                                         {10, 10}, {11, 15}, {15, 15}, {16, 24}, {20, 24}, {24, 24},
                                         {25, 30}, {60, 30}, {61, 60}, {100, 60}};
    for (const auto &rate : rates)
        EXPECT_EQ(RYL::RyLiveEngineAgoraImpl::frameRate(rate.first), rate.second) << rate.first;
}

TEST_F(AgoraEngineTest, ContextWithoutEngineObjectOnlyLogs)
{
    RYL::RyAgoraContext &context = RYL::RyAgoraContext::getInstance();
    context.setRemoteVideoStreamType("", 1, 0);
    context.setRemoteVideoStreamType("12145", 1, 0);
    EXPECT_EQ(lines({"[EV=setupRemoteVideoStreamType][channelId=][UID=][streamtype=1]"}).size(), 1u);
    const auto twice = lines({"[EV=setupRemoteVideoStreamType][channelId=][UID=12145][streamtype=1]"});
    // An ASSERT, because the next line reads the second entry. An empty user id stops after one
    // log line; a real one gets a second line with the reason.
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_NE(twice[1].find("[reason=engine=null]"), std::string::npos);

    RYL::RyLiveVideoFrameObserver &observer = context.frameObserver();
    rtctest::FrameRecorder first, second;
    // A null callback is accepted with result 0 but adds no entry, so empty() stays true.
    EXPECT_EQ(observer.addRenderCallback("12145", 0, nullptr), 0);
    EXPECT_TRUE(observer.empty());
    observer.addRenderCallback("12145", 0, &first);
    // The same user and key again: the later callback replaces the earlier one.
    observer.addRenderCallback("12145", 0, &second);
    observer.setRemoteStreamType("12145", -1, 1);
    EXPECT_EQ(observer.renderCallback(0, "12145"), &second);
    EXPECT_EQ(observer.remoteStreamType(-1, "12145"), 1);
    // Without an engine object the engine registers nothing.
    engine->setRemoteVideoRenderCallback("12146", 1, 1, &first);
    EXPECT_EQ(observer.renderCallback(0, "12146"), nullptr);
    // The engine's release empties the tables.
    engine->release();
    EXPECT_TRUE(observer.empty());
}

TEST_F(AgoraEngineTest, UnboundSubEngineAcceptsInitAndFailsToPublish)
{
    RYL::RyLiveSubEngineAgoraImpl sub;
    RYL::RyLiveInitContext init;
    init.eventHandler = &events;
    EXPECT_EQ(sub.init(init), -10102);
    init.appId = "agora-app";
    // Unlike the main engine, which answers -10100 here, the sub engine accepts init without an
    // engine object.
    EXPECT_EQ(sub.init(init), 0);
    EXPECT_EQ(sub.handler(), &events);
    EXPECT_TRUE(events.events().empty());

    sub.join(joinContext());
    sub.leave();
    sub.setRole(1);
    // These three calls stay silent when nothing is bound; with a bound engine object the same
    // calls report -10203, -10301 and -10401.
    EXPECT_TRUE(events.events().empty());
    sub.publish();
    sub.unpublish();
    sub.muteLocalAudioStream(true);
    // Muting the local audio reports with the same code and text as publish, so the message alone
    // does not tell the two apart.
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onError -10801 Start publish camera failed:-100000000",
                                                         "onError -10801 Stop publish failed:-100000000",
                                                         "onError -10801 Start publish camera failed:-100000000"}));

    sub.startRemoteSubStreamView("12345");
    // Read once, so that both positions below refer to the same text.
    const std::string text = log();
    const size_t outer = text.find("[EV=startRemoteSubPreview][UID=12345]");
    const size_t inner = text.find("[EV=startRemotePreview][UID=12045][renderModel=selfrender]");
    ASSERT_NE(outer, std::string::npos);
    EXPECT_LT(outer, inner);
    // Needed besides the comparison above: npos is the largest size_t, so a missing inner line
    // would pass as coming later.
    EXPECT_NE(inner, std::string::npos);
    SIZE size;
    EXPECT_EQ(sub.getScreenCaptureSources(size, size), nullptr);
    EXPECT_EQ(sub.getAudioCaptureVolume(), -1);
    EXPECT_EQ(sub.observerKey(), -1);
    EXPECT_EQ(sub.release(), 0);
    // The handler is dropped on release, so the sub engine keeps no pointer to a recorder that may
    // be gone.
    EXPECT_EQ(sub.handler(), nullptr);
}

} // namespace
