// The live manager over a real broker: the teacher's live messages change
// the session's publish flags and reach the caller's handlers; the member's
// co-host requests go to the business API.

#include "LiveTestSupport.h"

using namespace livetest;
using testsupport::SdkHarness;

namespace {

class LiveSignallingTest : public LiveManagerFixture
{
protected:
    // Logged in with parent room and sub group, live resources loaded and
    // the signalling connected.
    void startSession()
    {
        withParentRoom();
        withSubGroup();
        ASSERT_TRUE(harness.sim().addRoute(route(
            "/live/getGroupResources", liveReply("rtc_tencent", "[" + rtcResource("1600", "g-s-1", 880101) + "]"))));
        ASSERT_NO_FATAL_FAILURE(connectSignal());
        ASSERT_NO_FATAL_FAILURE(login());
        initializeAndWait();
        events.clear();
    }

    bool teacher(int type, const std::string &code, const std::string &body)
    {
        return harness.publish(harness.downTopic(), SdkHarness::teacherText(type, code, body));
    }
};

TEST_F(LiveSignallingTest, StreamStateMessagesChangeTheFlagsTheyName)
{
    ASSERT_NO_FATAL_FAILURE(startSession());

    // The parent room's video only.
    ASSERT_TRUE(teacher(2030301, "m-1", "{\"roomId\":770001,\"enableVideo\":0}"));
    ASSERT_TRUE(events.waitFor("onStreamStateChanged 0"));
    RYL::RyLiveStreamState state = events.state();
    EXPECT_EQ(state.parentRoomVideo, 0);
    EXPECT_EQ(state.parentRoomAudio, 1);
    EXPECT_EQ(state.roomVideo, 1);
    EXPECT_EQ(live->getStreamState().parentRoomVideo, 0);

    // The own member, then one that is not in the list.
    ASSERT_TRUE(teacher(2030501, "m-2", "{\"userId\":\"s-1\",\"enableAudio\":0,\"enableVideo\":1}"));
    ASSERT_TRUE(events.waitFor("onStreamStateChanged 3"));
    EXPECT_EQ(events.state().userAudio, 0);
    EXPECT_EQ(events.state().userVideo, 1);
    ASSERT_TRUE(teacher(2030501, "m-3", "{\"userId\":\"x-9\",\"enableAudio\":1,\"enableVideo\":0}"));
    ASSERT_TRUE(events.waitFor("onLiveUserStreamStateChanged 0 1 x-9"));

    // The group, and its sub group named with it.
    ASSERT_TRUE(teacher(2030401, "m-4", "{\"groupId\":\"g-1\",\"subGroupId\":\"sg-other\",\"enableAudio\":0}"));
    ASSERT_TRUE(events.waitFor("onStreamStateChanged 1"));
    EXPECT_EQ(events.state().groupAudio, 0);
    ASSERT_TRUE(teacher(2030401, "m-5", "{\"groupId\":\"g-1\",\"subGroupId\":\"sg-1\",\"enableVideo\":0}"));
    ASSERT_TRUE(events.waitFor("onStreamStateChanged 2"));
    EXPECT_EQ(events.state().subGroupVideo, 0);
    EXPECT_EQ(events.state().subGroupAudio, 1);

    // Another room changes nothing; the next message shows it was passed.
    ASSERT_TRUE(teacher(2030301, "m-6", "{\"roomId\":990001,\"enableVideo\":0}"));
    ASSERT_TRUE(teacher(2030202, "m-7", "{}"));
    ASSERT_TRUE(events.waitFor("onInviteMessage"));
    EXPECT_EQ(events.events(),
              (std::vector<std::string>{"onStreamStateChanged 0", "onStreamStateChanged 3",
                                        "onLiveUserStreamStateChanged 0 1 x-9", "onStreamStateChanged 1",
                                        "onStreamStateChanged 2", "onInviteMessage"}));
    EXPECT_EQ(live->getStreamState().roomVideo, 1);
}

TEST_F(LiveSignallingTest, MovingTheMemberFetchesItsNewSubGroup)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    ASSERT_TRUE(harness.sim().clearRequests());
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getGroupResources",
                                             liveReply("rtc_tencent", "[" + rtcResource("1800", "g-s-2", 880102) + "]"),
                                             "{\"subGroupId\":\"sg-2\"}")));

    // Another member's move is not ours.
    ASSERT_TRUE(teacher(2010501, "g-1", "{\"userId\":\"s-2\",\"roomId\":880001,\"subGroupId\":\"sg-9\"}"));
    ASSERT_TRUE(teacher(2010501, "g-2", "{\"userId\":\"s-1\",\"roomId\":880001,\"subGroupId\":\"sg-2\"}"));
    ASSERT_TRUE(events.waitFor("onSubGroupChanged"));
    const Json::Value asked = requests("/live/getGroupResources");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["subGroupId"].asString(), "sg-2");
    EXPECT_EQ(asked[0]["query"]["groupId"].asString(), "g-1");
    const RYL::RyLiveJoinContext join = live->getSubJoinParm();
    EXPECT_EQ(join.sdkAppId, "1800");
    EXPECT_EQ(join.roomId, "880102");

    // A sub group without resources is reported.
    ASSERT_TRUE(harness.sim().addRoute(route("/live/getGroupResources", liveReply("rtc_tencent", "[]"))));
    ASSERT_TRUE(teacher(2010501, "g-3", "{\"userId\":\"s-1\",\"roomId\":880001,\"subGroupId\":\"sg-3\"}"));
    ASSERT_TRUE(events.waitFor("onError -1030103 "));
    EXPECT_EQ(live->getSubJoinParm().sdkAppId, "1800");
}

TEST_F(LiveSignallingTest, CoHostMessagesReachTheMessageHandlerOnceAfterEachInitialisation)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    // A second initialisation after a release registers again, without
    // doubling the entries.
    live->release();
    live->registerLiveEventHandler(&events);
    live->registerMessageHandler(&events);
    initializeAndWait();
    events.clear();

    ASSERT_TRUE(teacher(2030201, "c-1", "{}"));
    ASSERT_TRUE(teacher(2030203, "c-2", "{}"));
    ASSERT_TRUE(teacher(2030204, "c-3", "{}"));
    ASSERT_TRUE(teacher(2030205, "c-4", "{}"));
    ASSERT_TRUE(events.waitFor("onCancelApplyMessage t-1"));
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onApplyMessage t-1", "onStopMessage", "onApplyAgreeMessage",
                                                         "onCancelApplyMessage t-1"}));

    // After release nothing reaches the handlers; the next initialisation
    // brings them back.
    live->release();
    ASSERT_TRUE(teacher(2030202, "c-5", "{}"));
    ASSERT_TRUE(waitForLog({"[EV=onInviteMessage]"}));
    EXPECT_FALSE(events.has("onInviteMessage"));
}

TEST_F(LiveSignallingTest, RegistrationSurvivesTheSignalManagersRelease)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    // The signal manager's release empties its lists; the next session's
    // initialisation registers the live codes again.
    signal->release();
    live->release();
    live->registerLiveEventHandler(&events);
    live->registerMessageHandler(&events);
    ASSERT_NO_FATAL_FAILURE(connectSignal());
    initializeAndWait();
    ASSERT_TRUE(teacher(2030202, "r-1", "{}"));
    ASSERT_TRUE(events.waitFor("onInviteMessage"));
}

TEST_F(LiveSignallingTest, CoHostRequestsGoToTheBusinessApi)
{
    withParentRoom();
    ASSERT_NO_FATAL_FAILURE(login());
    live->sendInviteMessage("u9");
    ASSERT_TRUE(waitFor([&] { return requests("/liveConnect/invite").size() == 1; }));
    const Json::Value invite = requests("/liveConnect/invite")[0]["query"];
    EXPECT_EQ(invite["users"].asString(), "u9");
    EXPECT_EQ(invite["roomId"].asString(), "880001");
    EXPECT_EQ(invite["parentRoomId"].asString(), "770001");

    // Every kind of request reports its own code when refused.
    for (const char *path : {"/liveConnect/apply", "/liveConnect/cancelApply", "/liveConnect/stop",
                             "/liveConnect/invite", "/liveConnect/agree"})
        ASSERT_TRUE(harness.sim().addRoute(route(path, failure("refused"))));
    live->sendApplyMessage();
    live->sendCancelApplyMessage();
    live->sendStopMessage("u9");
    live->sendInviteMessage("u9");
    live->sendApplyAgreeMessage("u9");
    for (const char *error : {"onError -1030201 refused", "onError -1030204 refused", "onError -1030203 refused",
                              "onError -1030202 refused", "onError -1030205 refused"})
        EXPECT_TRUE(events.waitFor(error)) << error;
}

TEST_F(LiveSignallingTest, CoHostRequestWithoutParentRoomGoesWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(login());
    live->sendApplyMessage();
    ASSERT_TRUE(waitFor([&] { return requests("/liveConnect/apply").size() == 1; }));
    EXPECT_FALSE(requests("/liveConnect/apply")[0]["query"].isMember("parentRoomId"));
}

} // namespace
