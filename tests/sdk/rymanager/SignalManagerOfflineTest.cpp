// The signal manager's offline merge after a reconnection over a mosquitto
// broker, and releases and answers from inside its handlers.

#include "SignalManagerTest.h"

#include <atomic>
#include <functional>
#include <future>

using namespace sdktest;

namespace {

// The three messages are served in the order 300, 200, 100 by the last digits of receiveTime, so
// getting off-early before off-late takes a sort. The chat message at 200 lies between the two
// room messages and must leave no gap in their list.
TEST_F(SignalManagerTest, OfflineMessagesAfterAReconnectionArriveAsOneSortedList)
{
    RecordingHandler &offline = newHandler();
    RecordingHandler &room = newHandler();
    RecordingHandler &chat = newHandler();
    manager->registerOfflineMessageHandler(&offline);
    manager->registerMessageHandler(2010101, &room);
    manager->registerMessageHandler(2020201, &chat);
    initAndWait();
    // Set only after initAndWait, which makes sure there is a transceiver, and before the broker
    // stops, since the reconnection below depends on it.
    manager->getSignalTransceiver()->setAutoReconnect(true);
    connect();
    // The first connection merges nothing.
    EXPECT_TRUE(biztest::requests(harness.sim(), "/message/getOfflineMessage").empty());

    // Has to be in place before the broker goes: the manager sends the request by itself on
    // reconnecting, and the test gets no later moment to prepare the reply.
    ASSERT_TRUE(harness.serveOfflineMessages({
        SdkHarness::teacherText(2010101, "off-late", "late", "\"receiveTime\":1765566000300"),
        SdkHarness::teacherText(2020201, "off-chat", "chat", "\"receiveTime\":1765566000200"),
        SdkHarness::teacherText(2010101, "off-early", "early", "\"receiveTime\":1765566000100"),
    }));
    harness.broker().stop();
    // The loss must be seen as state 3 before the restart. Otherwise the state could still be 2
    // from the first connection, and the next wait would pass without any reconnection.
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
    // One reconnection makes one request. No message was received before the loss, so the start
    // time asked for is the system time from the harness options.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"]["startTime"].asString(), std::to_string(harness.options().systemTime));
    EXPECT_EQ(requests[0]["query"]["parentRoomId"].asString(), "770001");

    // After the merge, messages are delivered at once again.
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010101, "live-1", "live"),
                                  [&] { return room.messageCount() >= 1; }));
    // live-1 may have been published several times until it was heard. A count of 1 shows that its
    // repeats were dropped and that no held message came to this handler late.
    EXPECT_EQ(room.messageCount(), 1u);
}

// The release is called on the thread that is running the callback. If it waited for that callback
// to end, it would wait for itself, so this case has to differ from the release on another thread
// in the next test.
TEST_F(SignalManagerTest, ReleaseFromInsideOnOfflineMessagesDoesNotHang)
{
    struct ReleasingHandler : RecordingHandler
    {
        // Must be set before the handler is registered: the callback calls it unchecked, and an
        // empty std::function throws.
        std::function<void()> onOffline;
        void onOfflineMessages(const std::vector<RySignalMessage> &messages) override
        {
            // Records first, so the list is already counted when the promise is set and the test
            // can read it without polling.
            RecordingHandler::onOfflineMessages(messages);
            onOffline();
        }
    } offline;
    std::promise<void> released;
    offline.onOffline = [&] {
        manager->release();
        released.set_value();
    };
    // A fatal assertion inside a helper leaves only the helper. The wrapper ends the test as well,
    // instead of letting it wait 30 seconds for a callback that cannot come.
    ASSERT_NO_FATAL_FAILURE(reconnectWithOfflineList(offline));
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(offline.offline().size(), 1u);
}

// A release waits for an offline list being handed over: once it returned,
// no handler of the ended session still runs (the next session's login
// would take the list for its own).
TEST_F(SignalManagerTest, ReleaseWaitsForAnOfflineListBeingHandedOver)
{
    // Stops the delivery inside the callback until the test lets it go on, then notes whether the
    // release had already returned by that time.
    struct HoldingHandler : RecordingHandler
    {
        std::promise<void> entered;
        // Both this and releaseReturned are assigned before the reconnection, because the callback
        // uses them without a check and a future without a shared state may not be waited on.
        std::shared_future<void> goOn;
        std::atomic<bool> *releaseReturned = nullptr;
        std::atomic<bool> releasedWhileHere{false};
        void onOfflineMessages(const std::vector<RySignalMessage> &messages) override
        {
            RecordingHandler::onOfflineMessages(messages);
            entered.set_value();
            goOn.wait();
            // Read while the callback is still running, so true would mean that a release had
            // returned with a handler still inside.
            releasedWhileHere = releaseReturned->load();
        }
    } offline;
    std::promise<void> go;
    std::atomic<bool> releaseReturned{false};
    offline.goOn = go.get_future().share();
    offline.releaseReturned = &releaseReturned;
    ASSERT_NO_FATAL_FAILURE(reconnectWithOfflineList(offline));
    // The release may start only once the handler is known to be inside; begun earlier, it could
    // end the session before any list is handed over.
    ASSERT_EQ(offline.entered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Runs on its own thread because the test thread has to stay free to set go. A release called
    // here directly would wait for a handler that nobody lets go.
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

// The manager is initialized but never connected, so the send fails. The failure goes to the
// handler registered for the answer's type, 2010401, which is also the type of the question, so
// one handler sees both.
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

    // Fed straight into the manager, as no broker connection exists to bring it.
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010401, "q-1", "{}").c_str());
    ASSERT_TRUE(waitFor([&] { return call.failed().size() == 1; }));
    // The body tells the failed answer from the question, which was built with {}.
    EXPECT_EQ(call.failed()[0].body, "{\"answer\":1}");
    // The worker is still alive.
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010401, "q-2", "{}").c_str());
    ASSERT_TRUE(waitFor([&] { return call.failed().size() == 2; }));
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
    // The target is a number instead of an object, which makes the text unreadable. Its time still
    // fits into 64 bits, so if it were taken over, the startTime checked below would be
    // 9000000000000000000 and not the system time.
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
    // Just the count is checked, not the order: a time that is too large or no number must not
    // cost a message its place in the list.
    EXPECT_EQ(offline.offline()[0].size(), 4u);
    const Json::Value requests = biztest::requests(harness.sim(), "/message/getOfflineMessage");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"]["startTime"].asString(), std::to_string(harness.options().systemTime));

    // The merge ended: live signalling is delivered again.
    ASSERT_TRUE(publishUntilHeard(topic, SdkHarness::teacherText(2010101, "live-1", "live"),
                                  [&] { return room.messageCount() >= 1; }));
    EXPECT_EQ(room.messageCount(), 1u);
}

} // namespace
