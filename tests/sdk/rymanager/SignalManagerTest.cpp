// The signal manager against the local school server and a mosquitto
// broker: resources, topics, heartbeat, dispatch with duplicate removal,
// kick-out, offline merge and release.

#include "rymanager/RySignalManagerImpl.h"
#include "SdkLogFiles.h"
#include "SdkSessionSupport.h"
#include "TempDir.h"

#include "rycommon/IRyCommonLog.h"
#include "rysignal/IRySignalTransceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <list>
#include <future>
#include <utility>

using namespace sdktest;
using testsupport::SdkHarness;

namespace {

class SignalManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.ok());
        biz = bizFor(harness);
        manager = std::make_unique<RYL::RySignalManagerImpl>();
        manager->setBizService(biz.get());
        manager->setHeartBeatCheckPeriodMs(100);
        manager->registerSignalEventHandler(&events);
    }

    void TearDown() override
    {
        if (manager)
            manager->release();
        manager.reset();
        harness.stopListening();
    }

    // init, then the resources reply configures the transceiver.
    void initAndWait(bool check = false)
    {
        const int before = events.initialized;
        manager->init(check);
        ASSERT_TRUE(waitFor([&] { return events.initialized > before; }));
        ASSERT_NE(manager->getSignalTransceiver(), nullptr);
    }

    void connect()
    {
        RYL::IRySignalTransceiver *transceiver = manager->getSignalTransceiver();
        ASSERT_NE(transceiver, nullptr);
        transceiver->connect();
        ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 2; }));
    }

    // Published until it is heard: the subscription follows the connection,
    // and the repeats of the one code are dropped as the same message.
    bool publishUntilHeard(const std::string &topic, const std::string &payload, const std::function<bool()> &heard)
    {
        return harness.publishUntil(topic, payload, [&](int ms) { return waitFor(heard, ms); });
    }

    // A message handler that stays registered until TearDown has released
    // the manager: a dispatch may still be inside it when the test body ends.
    RecordingHandler &newHandler() { return handlers.emplace_back(); }
    // Connects with `offline` as the offline handler, then loses the broker
    // and gets it back: the reconnection asks for one held room message.
    void reconnectWithOfflineList(RecordingHandler &offline)
    {
        manager->registerOfflineMessageHandler(&offline);
        manager->registerMessageHandler(2010101, &newHandler());
        initAndWait();
        manager->getSignalTransceiver()->setAutoReconnect(true);
        connect();
        ASSERT_TRUE(harness.serveOfflineMessages(
            {SdkHarness::teacherText(2010101, "off-1", "held", "\"receiveTime\":1765566000100")}));
        harness.broker().stop();
        ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 3; }));
        ASSERT_TRUE(harness.broker().restart());
    }

    SdkHarness &harness = SdkHarness::shared();
    StudentSession session{harness.options()};
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    SignalEvents events;
    std::list<RecordingHandler> handlers;
    std::unique_ptr<RYL::RySignalManagerImpl> manager;
};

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

TEST_F(SignalManagerTest, TeacherMessagesOnSubscribedTopicsReachTheirHandlers)
{
    RecordingHandler &room = newHandler();
    RecordingHandler &other = newHandler();
    manager->registerMessageHandler(2010201, &room);
    manager->registerMessageHandler(2010202, &other);
    initAndWait();
    connect();

    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010201, "down-1", "{\"status\":2}"),
                                  [&] { return room.messageCount() >= 1; }));
    ASSERT_TRUE(harness.publish(harness.p2pTopic(), SdkHarness::teacherText(2010201, "p2p-1", "{\"status\":3}")));
    ASSERT_TRUE(waitFor([&] { return room.messageCount() == 2; }));
    const auto messages = room.messages();
    EXPECT_EQ(messages[0].code, "down-1");
    EXPECT_EQ(messages[0].body, "{\"status\":2}");
    EXPECT_EQ(messages[0].userId, "t-1");
    EXPECT_EQ(messages[1].code, "p2p-1");
    EXPECT_EQ(other.messageCount(), 0u);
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

TEST_F(SignalManagerTest, RepeatedChatCodeIsDroppedUntilHundredFurtherChatMessages)
{
    RecordingHandler &chat = newHandler();
    RecordingHandler &room = newHandler();
    manager->registerMessageHandler(2020201, &chat);
    manager->registerMessageHandler(2010201, &room);
    initAndWait();
    connect();
    // The lines go out once the subscription is in place.
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010201, "ready", "{}"),
                                  [&] { return room.messageCount() >= 1; }));

    std::vector<std::string> texts;
    texts.push_back(SdkHarness::teacherText(2020201, "chat-0", "hello"));
    texts.push_back(SdkHarness::teacherText(2020201, "chat-0", "hello again"));
    for (int i = 1; i <= 100; ++i)
        texts.push_back(SdkHarness::teacherText(2020201, "chat-" + std::to_string(i), "n"));
    texts.push_back(SdkHarness::teacherText(2020201, "chat-0", "accepted again"));
    ASSERT_TRUE(harness.publishLines(harness.downTopic(), texts));

    ASSERT_TRUE(waitFor([&] { return chat.messageCount() == 102; }, 20000)) << chat.messageCount();
    const auto messages = chat.messages();
    EXPECT_EQ(messages[0].body, "hello");
    EXPECT_EQ(messages[1].code, "chat-1");
    EXPECT_EQ(messages[101].code, "chat-0");
    EXPECT_EQ(messages[101].body, "accepted again");
}

TEST_F(SignalManagerTest, NonChatCodesAreSharedAcrossTypesAndUnhandledTypesDoNotCount)
{
    RecordingHandler &a = newHandler();
    RecordingHandler &b = newHandler();
    manager->registerMessageHandler(2010201, &a);
    manager->registerMessageHandler(2010202, &b);
    initAndWait();

    // Dispatch does not need the connection: texts are given to the
    // transceiver side directly.
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2099999, "x-1", "nobody").c_str());
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010201, "x-1", "first").c_str());
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010202, "x-1", "same code").c_str());
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010202, "x-2", "new code").c_str());
    // Wrong member type: dropped, and the worker goes on.
    manager->onMessage(harness.downTopic().c_str(), "2010201|{\"code\":5}");
    // Not JSON: delivered with the type only.
    manager->onMessage(harness.downTopic().c_str(), "2010202|not json");

    ASSERT_TRUE(waitFor([&] { return b.messageCount() == 2; }));
    EXPECT_EQ(a.messageCount(), 1u);
    EXPECT_EQ(b.messages()[0].code, "x-2");
    EXPECT_EQ(b.messages()[1].code, "");
    EXPECT_EQ(b.messages()[1].type, 2010202);
}

TEST_F(SignalManagerTest, SubGroupFilterKeepsMessagesOfTheMembersSubGroup)
{
    session.user.subGroupId = "sg-2";
    RecordingHandler &handler = newHandler();
    manager->registerMessageHandler(2010201, &handler);
    manager->enableSubGroupMessageFilter(true);
    initAndWait();

    struct Case
    {
        const char *subGroupId;
        bool delivered;
    };
    const Case cases[] = {{"", true},      {"sg-2", true},   {"sg-1,sg-2", true}, {"sg-2,", true},
                          {"sg-1", false}, {",sg-2", false}, {"sg-1,", false},    {"sg-22", false}};
    int n = 0;
    for (const Case &c : cases) {
        const std::string extra = std::string("\"target\":{\"subGroupId\":\"") + c.subGroupId + "\"}";
        manager->onMessage(harness.downTopic().c_str(),
                           SdkHarness::teacherText(2010201, "sg-" + std::to_string(n++), c.subGroupId, extra).c_str());
    }
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010201, "end", "end").c_str());
    ASSERT_TRUE(waitFor([&] {
        const auto m = handler.messages();
        return !m.empty() && m.back().code == "end";
    }));
    std::vector<std::string> delivered;
    for (const auto &m : handler.messages())
        if (m.code != "end")
            delivered.push_back(m.body);
    std::vector<std::string> expected;
    for (const Case &c : cases)
        if (c.delivered)
            expected.push_back(c.subGroupId);
    EXPECT_EQ(delivered, expected);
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

TEST_F(SignalManagerTest, OfflineMessagesAfterAReconnectionArriveAsOneSortedList)
{
    RecordingHandler &offline = newHandler();
    RecordingHandler &room = newHandler();
    RecordingHandler &chat = newHandler();
    manager->registerOfflineMessageHandler(&offline);
    manager->registerMessageHandler(2010101, &room);
    manager->registerMessageHandler(2020201, &chat);
    initAndWait();
    manager->getSignalTransceiver()->setAutoReconnect(true);
    connect();
    // The first connection merges nothing.
    EXPECT_TRUE(biztest::requests(harness.sim(), "/message/getOfflineMessage").empty());

    ASSERT_TRUE(harness.serveOfflineMessages({
        SdkHarness::teacherText(2010101, "off-late", "late", "\"receiveTime\":1765566000300"),
        SdkHarness::teacherText(2020201, "off-chat", "chat", "\"receiveTime\":1765566000200"),
        SdkHarness::teacherText(2010101, "off-early", "early", "\"receiveTime\":1765566000100"),
    }));
    harness.broker().stop();
    ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 3; }));
    ASSERT_TRUE(harness.broker().restart());
    ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 2; }, 30000));

    ASSERT_TRUE(waitFor([&] { return offline.offline().size() == 1; }, 15000));
    const auto lists = offline.offline();
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][0].code, "off-early");
    EXPECT_EQ(lists[0][1].code, "off-late");
    // Chat goes straight to its handler; held messages reach no onMessage.
    ASSERT_TRUE(waitFor([&] { return chat.messageCount() == 1; }));
    EXPECT_EQ(room.messageCount(), 0u);

    const Json::Value requests = biztest::requests(harness.sim(), "/message/getOfflineMessage");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"]["startTime"].asString(), std::to_string(harness.options().systemTime));
    EXPECT_EQ(requests[0]["query"]["parentRoomId"].asString(), "770001");

    // After the merge, messages are delivered at once again.
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010101, "live-1", "live"),
                                  [&] { return room.messageCount() >= 1; }));
    EXPECT_EQ(room.messageCount(), 1u);
}

TEST_F(SignalManagerTest, ReleaseFromInsideOnOfflineMessagesDoesNotHang)
{
    struct ReleasingHandler : RecordingHandler
    {
        std::function<void()> onOffline;
        void onOfflineMessages(const std::vector<RySignalMessage> &messages) override
        {
            RecordingHandler::onOfflineMessages(messages);
            onOffline();
        }
    } offline;
    std::promise<void> released;
    offline.onOffline = [&] {
        manager->release();
        released.set_value();
    };
    ASSERT_NO_FATAL_FAILURE(reconnectWithOfflineList(offline));
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(offline.offline().size(), 1u);
}

// A release waits for an offline list being handed over: once it returned,
// no handler of the ended session still runs (the next session's login
// would take the list for its own).
TEST_F(SignalManagerTest, ReleaseWaitsForAnOfflineListBeingHandedOver)
{
    struct HoldingHandler : RecordingHandler
    {
        std::promise<void> entered;
        std::shared_future<void> goOn;
        std::atomic<bool> *releaseReturned = nullptr;
        std::atomic<bool> releasedWhileHere{false};
        void onOfflineMessages(const std::vector<RySignalMessage> &messages) override
        {
            RecordingHandler::onOfflineMessages(messages);
            entered.set_value();
            goOn.wait();
            releasedWhileHere = releaseReturned->load();
        }
    } offline;
    std::promise<void> go;
    std::atomic<bool> releaseReturned{false};
    offline.goOn = go.get_future().share();
    offline.releaseReturned = &releaseReturned;
    ASSERT_NO_FATAL_FAILURE(reconnectWithOfflineList(offline));
    ASSERT_EQ(offline.entered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    std::future<void> releasing = std::async(std::launch::async, [&] {
        manager->release();
        releaseReturned = true;
    });
    // Long enough for a release that does not wait to have returned.
    EXPECT_FALSE(waitFor([&] { return releaseReturned.load(); }, 1000));
    go.set_value();
    ASSERT_EQ(releasing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(offline.releasedWhileHere.load());
}

TEST_F(SignalManagerTest, AnswerFromInsideAHandlerWhileDisconnectedFailsWithoutHanging)
{
    RecordingHandler &call = newHandler();
    call.setOnMessage([&](RySignalMessage *) {
        RySignalMessage answer;
        answer.type = 2010401;
        answer.body = "{\"answer\":1}";
        manager->sendSignalMessage(&answer);
    });
    manager->registerMessageHandler(2010401, &call);
    initAndWait();

    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010401, "q-1", "{}").c_str());
    ASSERT_TRUE(waitFor([&] { return call.failed().size() == 1; }));
    EXPECT_EQ(call.failed()[0].body, "{\"answer\":1}");
    // The worker is still alive.
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010401, "q-2", "{}").c_str());
    ASSERT_TRUE(waitFor([&] { return call.failed().size() == 2; }));
}

TEST_F(SignalManagerTest, SendFillsTheSenderAndKeepsAGivenCode)
{
    RecordingHandler &chat = newHandler();
    manager->registerMessageHandler(2020201, &chat);
    initAndWait();
    connect();
    ASSERT_TRUE(harness.listen(harness.topic("chat")));

    RySignalMessage message;
    message.type = 2020201;
    message.body = "hi";
    manager->sendSignalMessage(&message);
    const std::string code = message.code;
    EXPECT_EQ(code.rfind("s-1_", 0), 0u);
    EXPECT_EQ(message.userId, "s-1");
    EXPECT_EQ(message.parentRoomId, 770001);
    EXPECT_EQ(message.groupId, "g-1");
    manager->sendSignalMessage(&message);
    EXPECT_EQ(message.code, code);

    const std::string first = harness.nextHeard(10000);
    const std::string second = harness.nextHeard(10000);
    EXPECT_NE(first.find("2020201|"), std::string::npos) << first;
    EXPECT_EQ(first, second);
    EXPECT_TRUE(chat.failed().empty());
}

// A handler that falls behind: the texts waiting for it are bounded, those
// beyond the bound are dropped with one log line, and dispatch goes on once
// the handler catches up.
TEST_F(SignalManagerTest, TextsWaitingForDispatchAreBounded)
{
    testsupport::TempDir logDir;
    ASSERT_TRUE(testsupport::startSdkLog(logDir.path()));
    manager->setQueueLimits(4, 1024 * 1024);
    RecordingHandler &room = newHandler();
    std::promise<void> goOn;
    std::shared_future<void> released = goOn.get_future().share();
    bool goOnGiven = false;
    auto letGo = [&] {
        if (!std::exchange(goOnGiven, true))
            goOn.set_value();
    };
    // Also when an assertion ends the test early: release waits for dispatch.
    std::shared_ptr<void> guard(nullptr, [&](void *) { letGo(); });
    room.setOnMessage([released](RySignalMessage *) { released.wait(); });
    manager->registerMessageHandler(2010201, &room);
    initAndWait();
    connect();
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010201, "first", "{}"),
                                  [&] { return room.messageCount() >= 1; }));

    const int burst = 40;
    std::vector<std::string> texts;
    for (int i = 0; i + 1 < burst; ++i)
        texts.push_back(SdkHarness::teacherText(2010201, "burst-" + std::to_string(i), "{}"));
    // The last text of the burst has a length of its own, so that its arrival
    // can be told in the log: the broker keeps the order, so the whole burst
    // has come when it has (a busy machine delivers it slowly, and texts let
    // in after the handler goes on would be counted).
    texts.push_back(SdkHarness::teacherText(2010201, "burst-last", std::string(200, 'x')));
    const std::string lastBytes = "[bytes=" + std::to_string(texts.back().size()) + "]";
    ASSERT_TRUE(harness.publishLines(harness.downTopic(), texts));
    const bool full = waitFor([&] {
        return !testsupport::sdkLogLines(logDir.path(), {"[EV=onMessage]", lastBytes}).empty()
               && !testsupport::sdkLogLines(logDir.path(), {"[EV=onMessage]", "[reason=queue full]"}).empty();
    });
    letGo();
    ASSERT_TRUE(full);
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010201, "after", "{}"), [&] {
        const auto list = room.messages();
        return !list.empty() && list.back().code == "after";
    }));
    EXPECT_LE(room.messageCount(), 2u + 4u);
    EXPECT_EQ(testsupport::sdkLogLines(logDir.path(), {"[EV=onMessage]", "[reason=queue full]"}).size(), 1u);
}

TEST_F(SignalManagerTest, ChatTextsStayOutOfTheLog)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::startSdkLog(dir.path()));
    RecordingHandler &chat = newHandler();
    manager->registerMessageHandler(2020201, &chat);
    initAndWait();
    connect();
    ASSERT_TRUE(harness.listen(harness.topic("chat")));

    RySignalMessage message;
    message.type = 2020201;
    message.body = "typed-by-the-student";
    manager->sendSignalMessage(&message);
    EXPECT_NE(harness.nextHeard(10000).find("typed-by-the-student"), std::string::npos);
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(),
                                  SdkHarness::teacherText(2020201, "t-chat", "typed-by-the-teacher"),
                                  [&] { return chat.messageCount() >= 1; }));
    manager->release();
    manager.reset();
    getRyCommonLogInstance()->release();

    const std::string log = testsupport::sdkLogText(dir.path());
    EXPECT_FALSE(testsupport::sdkLogLines(dir.path(), {"[EV=sendSignalMessage]", "[msgType=2020201]"}).empty()) << log;
    EXPECT_FALSE(testsupport::sdkLogLines(dir.path(), {"[EV=onMessage]"}).empty()) << log;
    EXPECT_EQ(log.find("typed-by-the-"), std::string::npos) << log;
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

TEST_F(SignalManagerTest, ReleaseFromInsideOnMessageDropsWhatIsQueuedAndReturns)
{
    RecordingHandler &room = newHandler();
    manager->registerMessageHandler(2010101, &room);
    initAndWait();
    std::promise<void> queued;
    std::shared_future<void> queuedDone = queued.get_future().share();
    std::promise<void> released;
    room.setOnMessage([&](RySignalMessage *) {
        if (room.messageCount() != 1)
            return;
        // More texts wait behind this one when the handler releases.
        queuedDone.wait();
        manager->release();
        released.set_value();
    });
    const std::string topic = harness.downTopic();
    manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010101, "q-1", "first").c_str());
    ASSERT_TRUE(waitFor([&] { return room.messageCount() == 1; }));
    for (const char *code : {"q-2", "q-3", "q-4"})
        manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010101, code, "queued").c_str());
    queued.set_value();
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Nothing queued before the release reaches a handler after it.
    manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010101, "q-5", "after").c_str());
    EXPECT_EQ(room.messageCount(), 1u);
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

TEST_F(SignalManagerTest, HostileReceiveTimesNeitherStallTheMergeNorMoveTheOfflineStart)
{
    RecordingHandler &offline = newHandler();
    RecordingHandler &room = newHandler();
    manager->registerOfflineMessageHandler(&offline);
    manager->registerMessageHandler(2010101, &room);
    initAndWait();
    manager->getSignalTransceiver()->setAutoReconnect(true);
    connect();

    // A text that is not read sets no offline start, whatever its time.
    const std::string topic = harness.downTopic();
    manager->onMessage(
        topic.c_str(),
        SdkHarness::teacherText(2010101, "bad", "x", "\"receiveTime\":9000000000000000000,\"target\":5").c_str());
    ASSERT_TRUE(harness.serveOfflineMessages({
        SdkHarness::teacherText(2010101, "off-huge", "huge", "\"receiveTime\":1e300"),
        SdkHarness::teacherText(2010101, "off-wide", "wide", "\"receiveTime\":99999999999999999999999"),
        SdkHarness::teacherText(2010101, "off-text", "text", "\"receiveTime\":\"123abc\""),
        SdkHarness::teacherText(2010101, "off-ok", "ok", "\"receiveTime\":1765566000100"),
    }));
    harness.broker().stop();
    ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 3; }));
    ASSERT_TRUE(harness.broker().restart());
    ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 2; }, 30000));

    ASSERT_TRUE(waitFor([&] { return offline.offline().size() == 1; }, 15000));
    EXPECT_EQ(offline.offline()[0].size(), 4u);
    const Json::Value requests = biztest::requests(harness.sim(), "/message/getOfflineMessage");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"]["startTime"].asString(), std::to_string(harness.options().systemTime));

    // The merge ended: live signalling is delivered again.
    ASSERT_TRUE(publishUntilHeard(topic, SdkHarness::teacherText(2010101, "live-1", "live"),
                                  [&] { return room.messageCount() >= 1; }));
    EXPECT_EQ(room.messageCount(), 1u);
}

// The codes of the non-chat messages are chosen by whoever publishes on the
// room's topics: the filter holds a bounded number of them (the oldest go),
// and a message whose code is past a sane length is refused.
TEST_F(SignalManagerTest, NonChatCodesAreBoundedAndOverlongCodesRefused)
{
    RecordingHandler &handler = newHandler();
    manager->registerMessageHandler(2010201, &handler);
    initAndWait();
    const auto text = [](const std::string &code) { return SdkHarness::teacherText(2010201, code, "n"); };
    const std::string topic = harness.downTopic();

    manager->onMessage(topic.c_str(), text(std::string(257, 'x')).c_str());
    manager->onMessage(topic.c_str(), text(std::string(256, 'y')).c_str());
    manager->onMessage(topic.c_str(), text("first").c_str());
    ASSERT_TRUE(waitFor([&] { return handler.messageCount() == 2; }));
    EXPECT_EQ(handler.messages()[0].code, std::string(256, 'y'));

    // Two thousand further codes, in batches the dispatch queue holds: the
    // first is forgotten and passes again.
    size_t expected = 2;
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 500; ++i)
            manager->onMessage(topic.c_str(), text("c-" + std::to_string(batch * 500 + i)).c_str());
        expected += 500;
        ASSERT_TRUE(waitFor([&] { return handler.messageCount() == expected; })) << handler.messageCount();
    }
    manager->onMessage(topic.c_str(), text("first").c_str());
    manager->onMessage(topic.c_str(), text("c-1999").c_str());
    manager->onMessage(topic.c_str(), text("end").c_str());
    ASSERT_TRUE(waitFor([&] { return handler.messageCount() == expected + 2; })) << handler.messageCount();
    EXPECT_EQ(handler.messages()[expected].code, "first");
    EXPECT_EQ(handler.messages()[expected + 1].code, "end");
}

// A text whose envelope has a member of the wrong type is dropped with one
// line that names the member and the size, never the text itself.
TEST_F(SignalManagerTest, MalformedEnvelopesAreDroppedWithALineSayingWhy)
{
    testsupport::TempDir logDir;
    ASSERT_TRUE(testsupport::startSdkLog(logDir.path()));
    RecordingHandler &room = newHandler();
    manager->registerMessageHandler(2010201, &room);
    initAndWait();
    connect();
    const struct
    {
        std::string text;
        const char *member;
    } cases[] = {
        {"2010201|{\"body\":{\"secret-body\":1},\"code\":\"m-1\"}", "body"},
        {"2010201|{\"body\":\"secret-body\",\"code\":\"m-2\",\"user\":{\"id\":\"t-1\",\"role\":\"one\"}}", "user"},
        {"2010201|{\"body\":\"secret-body\",\"code\":\"m-3\",\"target\":{\"scope\":\"room\"}}", "target"},
        {"2010201|{\"body\":\"secret-body\",\"code\":7}", "code"},
        {"2010201|{\"body\":\"secret-body\",\"code\":\"m-5\",\"sessionContext\":[1]}", "sessionContext"},
    };
    std::vector<std::string> texts;
    for (const auto &c : cases)
        texts.push_back(c.text);
    texts.push_back(SdkHarness::teacherText(2010201, "after", "{}"));
    ASSERT_TRUE(harness.publishLines(harness.downTopic(), texts));
    ASSERT_TRUE(waitFor([&] { return room.messageCount() >= 1; }));
    EXPECT_EQ(room.messages().front().code, "after");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(testsupport::sdkLogLines(logDir.path(), {"[EV=doMessage]", "[reason=malformed envelope]",
                                                           "[type=2010201]", std::string("[member=") + c.member + "]",
                                                           "[bytes=" + std::to_string(c.text.size()) + "]"})
                      .size(),
                  1u);
    }
    manager->release();
    manager.reset();
    getRyCommonLogInstance()->release();
    EXPECT_EQ(testsupport::sdkLogText(logDir.path()).find("secret-body"), std::string::npos);
}

// A text whose type is no number is for no handler (not even one of type
// 0): it is dropped with one line that gives its size, never the text.
TEST_F(SignalManagerTest, TextsOfNoTypeAreDroppedWithALineSayingWhy)
{
    testsupport::TempDir logDir;
    ASSERT_TRUE(testsupport::startSdkLog(logDir.path()));
    RecordingHandler &zero = newHandler();
    RecordingHandler &room = newHandler();
    manager->registerMessageHandler(0, &zero);
    manager->registerMessageHandler(2010201, &room);
    initAndWait();
    const std::string topic = harness.downTopic();
    const std::vector<std::string> texts = {
        "abcdefg|{\"body\":\"secret-body\",\"code\":\"n-1\"}",
        "{\"body\":\"secret-body\",\"code\":\"n-2\"}",
        "-x0000|{\"body\":\"secret-body\",\"code\":\"n-3\"}",
    };
    for (const std::string &text : texts)
        manager->onMessage(topic.c_str(), text.c_str());
    manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010201, "after", "{}").c_str());
    ASSERT_TRUE(waitFor([&] { return room.messageCount() >= 1; }));
    EXPECT_EQ(zero.messageCount(), 0);
    manager->release();
    manager.reset();
    getRyCommonLogInstance()->release();
    for (const std::string &text : texts)
        EXPECT_EQ(
            testsupport::sdkLogLines(logDir.path(), {"[EV=doMessage]", "[reason=type not a number]", "[offline=false]",
                                                     "[bytes=" + std::to_string(text.size()) + "]"})
                .size(),
            1u)
            << text;
    EXPECT_EQ(testsupport::sdkLogText(logDir.path()).find("secret-body"), std::string::npos);
}

} // namespace
