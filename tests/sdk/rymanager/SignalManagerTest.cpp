// The signal manager against the local school server and a mosquitto
// broker: resources, topics, heartbeat, kick-out, init and release.

#include "SignalManagerTest.h"
#include "SdkLogFiles.h"
#include "TempDir.h"

#include "rycommon/IRyCommonLog.h"

#include <future>

using namespace sdktest;

namespace {

TEST_F(SignalManagerTest, ResourcesReplyConfiguresTopicsAndRequestCarriesTheSession)
{
    initAndWait();

    EXPECT_EQ(manager->topicOf(2020201), harness.topic("chat"));
    // A comma list routes every type it names.
    EXPECT_EQ(manager->topicOf(2010405), harness.topic("state"));
    EXPECT_EQ(manager->topicOf(2010401), harness.topic("state"));
    // Types without a topic of their own use the default (empty type) topic;
    // an entry that is neither "send" nor "subscribe" changes nothing.
    EXPECT_EQ(manager->topicOf(2010101), harness.topic("room"));
    EXPECT_EQ(manager->topicOf(2099999), harness.topic("room"));
    EXPECT_EQ(RYL::sessionUserSidCopy(), harness.options().userSid);

    const Json::Value requests = biztest::requests(harness.sim(), "/channel/getSignalResources");
    ASSERT_EQ(requests.size(), 1u);
    const Json::Value query = requests[0]["query"];
    EXPECT_EQ(query["appId"].asString(), "1001");
    EXPECT_EQ(query["roomId"].asString(), std::to_string(harness.options().roomId));
    EXPECT_EQ(query["token"].asString(), "room-token");
    EXPECT_EQ(query["groupId"].asString(), "g-1");
    EXPECT_FALSE(query["requestId"].asString().empty());
}

// A resources reply that comes late, after a release or after a newer init,
// must not take over the session that is connected by then.
TEST_F(SignalManagerTest, LateResourcesReplyOfAnEndedRequestIsDropped)
{
    testsupport::TempDir logDir;
    ASSERT_TRUE(testsupport::startSdkLog(logDir.path()));
    RecordingHandler &room = newHandler();
    manager->registerMessageHandler(2010201, &room);

    struct Case
    {
        const char *name;
        bool releaseBetween;
    };
    const Case cases[] = {{"released", true}, {"superseded", false}};
    // A release forgets the handlers; the next session registers them again.
    auto releaseSession = [&] {
        manager->release();
        manager->registerSignalEventHandler(&events);
        manager->registerMessageHandler(2010201, &room);
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (++round > 1)
            releaseSession();
        std::string stale = harness.resourcesData();
        const std::string own = "\"userSid\":\"" + harness.options().userSid + "\"";
        stale.replace(stale.find(own), own.size(), "\"userSid\":\"sid-stale\"");
        ASSERT_TRUE(harness.sim().addRoute(
            "{\"method\":\"GET\",\"path\":\"/channel/getSignalResources\",\"delayMs\":1500,\"times\":1,"
            "\"json\":{\"success\":true,\"code\":200,\"message\":\"\",\"data\":"
            + stale + "}}"));
        ASSERT_TRUE(harness.sim().clearRequests());
        const int before = events.initialized;
        manager->init();
        // The slow request is at the server before the next one starts.
        ASSERT_TRUE(
            waitFor([&] { return biztest::requests(harness.sim(), "/channel/getSignalResources").size() == 1; }));
        if (c.releaseBetween)
            releaseSession();
        initAndWait();
        connect();
        EXPECT_EQ(events.initialized, before + 1);

        // The late reply has come and gone.
        ASSERT_TRUE(waitFor(
            [&] {
                return events.initialized > before + 1
                       || static_cast<int>(
                              testsupport::sdkLogLines(logDir.path(), {"[EV=onResources]", "[reason=stale reply]"})
                                  .size())
                              >= round;
            },
            15000));
        EXPECT_EQ(events.initialized, before + 1);
        EXPECT_EQ(RYL::sessionUserSidCopy(), harness.options().userSid);
        EXPECT_EQ(manager->connectStateValue(), 2);
        const std::string code = std::string("after-late-") + c.name;
        EXPECT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010201, code, "{}"), [&] {
            const auto list = room.messages();
            return !list.empty() && list.back().code == code;
        }));
    }
}

TEST_F(SignalManagerTest, HeartbeatsGoOutOnlyWhileConnectedWithTheMemberBody)
{
    RecordingHandler &beat = newHandler();
    manager->registerMessageHandler(2010405, &beat);
    initAndWait();
    ASSERT_TRUE(harness.listen(harness.topic("state")));
    // Not connected yet: no heartbeat thread, so nothing is sent or failed.
    EXPECT_TRUE(beat.failed().empty());

    connect();
    const std::string heard = harness.nextHeard(15000);
    ASSERT_FALSE(heard.empty());
    const std::string prefix = harness.topic("state") + " 2010405|";
    ASSERT_EQ(heard.rfind(prefix, 0), 0u) << heard;
    const Json::Value envelope = biztest::parse(heard.substr(prefix.size()));
    EXPECT_EQ(envelope["body"].asString(), "{\"role\":\"2\",\"roomId\":\"880001\",\"userId\":\"s-1\"}");
    EXPECT_EQ(envelope["user"]["id"].asString(), "s-1");
    EXPECT_EQ(envelope["code"].asString().rfind("s-1_", 0), 0u);
    EXPECT_TRUE(beat.failed().empty());
}

TEST_F(SignalManagerTest, SecondInitAfterReleaseSendsHeartbeatsAgain)
{
    initAndWait();
    connect();
    ASSERT_TRUE(harness.listen(harness.topic("state")));
    ASSERT_FALSE(harness.nextHeard(15000).empty());

    manager->release();
    EXPECT_EQ(manager->getSignalTransceiver(), nullptr);
    manager->registerSignalEventHandler(&events);
    initAndWait();
    connect();
    // Drop anything heard before the release.
    while (!harness.nextHeard(200).empty()) {
    }
    EXPECT_FALSE(harness.nextHeard(15000).empty());
}

TEST_F(SignalManagerTest, InitAfterTheTransceiverWasDisconnectedSendsHeartbeatsAgain)
{
    initAndWait();
    connect();
    // A disconnect reported by the transceiver holds the manager at state 5,
    // which ends the heartbeat thread.
    manager->getSignalTransceiver()->disconnect();
    ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 5; }));

    initAndWait();
    ASSERT_TRUE(harness.listen(harness.topic("state")));
    connect();
    EXPECT_FALSE(harness.nextHeard(15000).empty());
}

TEST_F(SignalManagerTest, KickOutWithAnotherSessionIdEndsInOnKickedOut)
{
    RecordingHandler &kick = newHandler();
    manager->registerMessageHandler(2010403, &kick);
    initAndWait(true);
    connect();

    ASSERT_TRUE(publishUntilHeard(harness.downTopic(),
                                  SdkHarness::teacherText(2010403, "k-1", "{\"userSid\":\"sid-own\"}"),
                                  [&] { return kick.messageCount() == 1; }));
    EXPECT_EQ(events.kickedOut, 0);

    ASSERT_TRUE(
        harness.publish(harness.downTopic(), SdkHarness::teacherText(2010403, "k-2", "{\"userSid\":\"sid-other\"}")));
    ASSERT_TRUE(waitFor([&] { return events.kickedOut == 1; }));
    ASSERT_TRUE(waitFor([&] { return kick.messageCount() == 2; }));
    RYL::IRySignalTransceiver *transceiver = manager->getSignalTransceiver();
    ASSERT_NE(transceiver, nullptr);
    EXPECT_NE(transceiver->getConnectState(), 2);
    EXPECT_FALSE(transceiver->getAutoReconnect());
}

TEST_F(SignalManagerTest, ReleaseFromInsideOnKickedOutDoesNotHang)
{
    RecordingHandler &kick = newHandler();
    manager->registerMessageHandler(2010403, &kick);
    std::promise<void> released;
    events.onKick = [&] {
        manager->release();
        released.set_value();
    };
    initAndWait(true);
    manager->onMessage(harness.downTopic().c_str(),
                       SdkHarness::teacherText(2010403, "k-1", "{\"userSid\":\"sid-other\"}").c_str());
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(manager->getSignalTransceiver(), nullptr);
}

TEST_F(SignalManagerTest, FailedResourcesReachOnError)
{
    ASSERT_TRUE(harness.sim().addRoute("{\"method\":\"GET\",\"path\":\"/channel/getSignalResources\",\"json\":"
                                       "{\"success\":false,\"code\":500,\"message\":\"no resources\"}}"));
    manager->init();
    ASSERT_TRUE(waitFor([&] { return events.errors == 1; }));
    EXPECT_EQ(events.errorCode, -1000101);
    EXPECT_EQ(events.errorMessage, "no resources");
    EXPECT_EQ(events.initialized, 0);
    EXPECT_EQ(manager->getSignalTransceiver(), nullptr);
}

// Resources that name a broker no connection can be made to fail the
// session at once, with their own code, rather than leave the caller's
// connection retried until its time runs out. The log tells why, without
// the resources' credentials.
TEST_F(SignalManagerTest, ResourcesWithAnUnusableBrokerFailAtOnce)
{
    testsupport::TempDir logDir;
    ASSERT_TRUE(testsupport::startSdkLog(logDir.path()));
    const std::string resources = harness.resourcesData();
    const std::string brokerMember = "\"brokenUrl\":\"" + harness.broker().address() + "\"";
    ASSERT_NE(resources.find(brokerMember), std::string::npos);
    const struct
    {
        const char *address; // null: no broker member at all
        const char *fault;
    } cases[] = {
        {nullptr, "no broker address"},
        {"", "no broker address"},
        {"http://127.0.0.1:1883", "broker address of an unknown scheme"},
        {"tcp://", "broker address without a host"},
        {"tcp://:1883", "broker address without a host"},
        {"tcp://127.0.0.1:0", "broker address with a port outside 1 to 65535"},
        {"tcp://127.0.0.1:99999", "broker address with a port outside 1 to 65535"},
        {"tcp://127.0.0.1:mqtt", "broker address with a port that is no number"},
        {"tcp://127.0.0.1 :1883", "broker address with spaces or control characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(none)");
        std::string broken = resources;
        broken.replace(broken.find(brokerMember), brokerMember.size(),
                       c.address ? "\"brokenUrl\":\"" + std::string(c.address) + "\"" : "\"brokenUrlMissing\":1");
        ASSERT_TRUE(harness.sim().addRoute("{\"method\":\"GET\",\"path\":\"/channel/getSignalResources\",\"json\":"
                                           "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":"
                                           + broken + "}}"));
        const int errors = events.errors;
        manager->init();
        ASSERT_TRUE(waitFor([&] { return events.errors > errors; }));
        EXPECT_EQ(events.errorCode, -1000102);
        EXPECT_EQ(events.errorMessage, std::string("signal resources unusable: ") + c.fault);
        EXPECT_EQ(events.initialized, 0);
        EXPECT_EQ(manager->getSignalTransceiver(), nullptr);
        // The next session starts from a release, as the caller's does.
        manager->release();
        manager->registerSignalEventHandler(&events);
    }
    manager.reset();
    getRyCommonLogInstance()->release();
    EXPECT_EQ(
        testsupport::sdkLogLines(logDir.path(), {"[EV=error]", "[errCode=-1000102]", "[errType=GetRecourse]"}).size(),
        std::size(cases));
    EXPECT_EQ(testsupport::sdkLogText(logDir.path()).find(harness.broker().password()), std::string::npos);
}

TEST_F(SignalManagerTest, InitWithoutACurrentUserRequestsNothing)
{
    RYL::sessionCurrentUser = nullptr;
    manager->init();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(biztest::requests(harness.sim(), "/channel/getSignalResources").empty());
    EXPECT_EQ(events.initialized, 0);
    EXPECT_EQ(events.errors, 0);
}

TEST_F(SignalManagerTest, ReleaseDuringAReconnectReturns)
{
    initAndWait();
    manager->getSignalTransceiver()->setAutoReconnect(true);
    connect();
    harness.broker().stop();
    ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 3; }));

    auto done = std::async(std::launch::async, [&] { manager->release(); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(manager->connectStateValue(), 5);
}

TEST_F(SignalManagerTest, SecondInitWithoutReleaseFollowsTheConnectionOnce)
{
    // Registered once per init, the manager would see each state change
    // twice and take the first connection for a reconnection (an offline
    // request, and live signalling held for a merge).
    RecordingHandler &offline = newHandler();
    RecordingHandler &room = newHandler();
    manager->registerOfflineMessageHandler(&offline);
    manager->registerMessageHandler(2010101, &room);
    initAndWait();
    initAndWait();
    connect();
    // Published until one arrives: the subscription follows the connection.
    bool arrived = false;
    for (int i = 0; i < 10 && !arrived; ++i) {
        ASSERT_TRUE(harness.publish(harness.downTopic(),
                                    SdkHarness::teacherText(2010101, "live-" + std::to_string(i), "live")));
        arrived = waitFor([&] { return room.messageCount() >= 1; }, 1000);
    }
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(waitFor([&] { return !biztest::requests(harness.sim(), "/message/getOfflineMessage").empty(); }, 500));
}

} // namespace
