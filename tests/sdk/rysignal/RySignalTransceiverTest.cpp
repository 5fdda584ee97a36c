// The MQTT transceiver against a real mosquitto broker.
#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "EventRecorder.h"
#include "MessageRecorder.h"
#include "MosquittoClients.h"

#include "ChildProcess.h"
#include "MosquittoBroker.h"
#include "TempDir.h"

#include "rycommon/IRyCommonLog.h"
#include "rysignal/private/RySignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <sys/stat.h>

using rysignaltest::EventRecorder;
using rysignaltest::MessageRecorder;
using Kind = EventRecorder::Event::Kind;

namespace {

const char *kRoomTopic = "kwo/room/1";

class RySignalTransceiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.ok());
        RYL::IRyCommonLog *log = getRyCommonLogInstance();
        log->setLogPath((dir.path() + "/").c_str());
        log->init();
    }

    void TearDown() override
    {
        transceiver.release();
        getRyCommonLogInstance()->release();
    }

    RyTransceiverConfig config(const std::string &clientId = "kwo-client-1") const
    {
        RyTransceiverConfig c;
        c.appId = "1001";
        c.userName = broker.user();
        c.password = broker.password();
        c.clientId = clientId;
        c.serverUri = broker.address();
        c.reservedNumber1 = 20;
        c.keepAliveInterval = 20;
        return c;
    }

    // init, `events` and `room` on the room topic, connected and subscribed.
    void connectToRoom()
    {
        transceiver.init(config());
        transceiver.registerEventHandler(&events);
        transceiver.subscribe(kRoomTopic, &room);
        transceiver.connect();
        ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
        ASSERT_TRUE(waitSubscribed(kRoomTopic, room));
    }

    // Publishes probes through the transceiver until the handler sees one:
    // then the broker holds the subscription that covers `topic`.
    bool waitSubscribed(const std::string &topic, const MessageRecorder &handler)
    {
        for (int i = 0; i < 50; ++i) {
            const std::string probe = "probe-" + std::to_string(i);
            transceiver.publish(topic.c_str(), probe.c_str());
            if (handler.waitForPayload(probe, 200))
                return true;
        }
        return false;
    }

    // Publishes with mosquitto_pub until the handler sees the text (the
    // broker may still be processing the transceiver's subscription).
    bool deliverWithTool(const std::string &topic, const std::string &text, const MessageRecorder &handler)
    {
        for (int i = 0; i < 20; ++i) {
            if (!rysignaltest::mosquittoPublish(broker, topic, text))
                return false;
            if (handler.waitForPayload(text, 500))
                return true;
        }
        return false;
    }

    int errorCount(const EventRecorder &events) const
    {
        int n = 0;
        for (const auto &e : events.events())
            n += e.kind == Kind::Error ? 1 : 0;
        return n;
    }

    testsupport::TempDir dir;
    testsupport::MosquittoBroker broker;
    // Handlers outlive the transceiver's release in TearDown, so a late
    // library callback never meets a destroyed handler.
    EventRecorder events, events2, second;
    MessageRecorder room, room2, p2p, filtered, other;
    RYL::RySignalTransceiverMqttImpl transceiver;
};

std::string readLogFolder(const std::string &folder)
{
    std::string all;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (dirent *entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
                all += testsupport::readFile(folder + "/" + name);
        }
        ::closedir(d);
    }
    return all;
}

TEST_F(RySignalTransceiverTest, DeliversToTopicAndPointToPointHandlersByteExact)
{
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_IDLE);
    transceiver.init(config());
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_IDLE);
    transceiver.registerEventHandler(&events);
    transceiver.subscribe(kRoomTopic, &room);
    transceiver.subscribe("", &p2p);
    // Point-to-point topics reach this client through a filter without a
    // handler of its own, so they fall through to the "" handler.
    transceiver.subscribe("kwo/p2p/#", nullptr);

    rysignaltest::MosquittoSubscriber out(broker, "kwo/out");
    ASSERT_TRUE(out.waitReady());
    transceiver.publish("kwo/out", "before-connect"); // not connected: sends nothing

    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CONNECTED);
    ASSERT_TRUE(waitSubscribed(kRoomTopic, room));
    ASSERT_TRUE(waitSubscribed("kwo/p2p/probe", p2p));

    const std::string roomText =
        "1000005|{\"code\":1000005,\"data\":{\"name\":\"\xE8\xAF\xBE\xE5\xA0\x82 \xC3\xBC\",\"q\":\"a|b \\\"x\\\"\"}}";
    const std::string p2pText = "2010401|{\"to\":\"u1\",\"text\":\"  spaced  \"}";
    ASSERT_TRUE(rysignaltest::mosquittoPublish(broker, kRoomTopic, roomText));
    ASSERT_TRUE(rysignaltest::mosquittoPublish(broker, "kwo/p2p/u1", p2pText));
    ASSERT_TRUE(room.waitForPayload(roomText));
    ASSERT_TRUE(p2p.waitForPayload(p2pText));

    for (const auto &m : room.messages()) {
        EXPECT_EQ(m.first, kRoomTopic);
        EXPECT_NE(m.second, p2pText);
    }
    bool sawP2p = false;
    for (const auto &m : p2p.messages()) {
        EXPECT_NE(m.second, roomText);
        if (m.second == p2pText) {
            EXPECT_EQ(m.first, "kwo/p2p/u1");
            sawP2p = true;
        }
    }
    EXPECT_TRUE(sawP2p);

    transceiver.publish("kwo/out", "after-connect");
    EXPECT_EQ(out.nextLine(5000), "after-connect"); // "before-connect" never went out
    EXPECT_EQ(errorCount(events), 0);
}

TEST_F(RySignalTransceiverTest, FilterSubscriptionAndUnsubscribe)
{
    transceiver.init(config());
    transceiver.registerEventHandler(&events);
    transceiver.subscribe("kwo/a/+", &filtered);
    transceiver.subscribe("kwo/b", &other);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    ASSERT_TRUE(waitSubscribed("kwo/a/1", filtered));
    ASSERT_TRUE(waitSubscribed("kwo/b", other));

    transceiver.unsubscribe("kwo/a/+", nullptr);
    // Sent one after the other: once "last" arrived, "gone" would have too.
    ASSERT_TRUE(rysignaltest::mosquittoPublish(broker, "kwo/a/1", "gone"));
    ASSERT_TRUE(rysignaltest::mosquittoPublish(broker, "kwo/b", "last"));
    ASSERT_TRUE(other.waitForPayload("last"));
    for (const auto &m : filtered.messages())
        EXPECT_NE(m.second, "gone");
    EXPECT_EQ(errorCount(events), 0);
}

TEST_F(RySignalTransceiverTest, ReconnectsAfterEachBrokerRestart)
{
    transceiver.setReconnectPauseMs(200);
    transceiver.setAutoReconnect(true);
    EXPECT_TRUE(transceiver.getAutoReconnect());
    transceiver.init(config());
    transceiver.registerEventHandler(&events);
    transceiver.subscribe(kRoomTopic, &room);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    // The subscription is in place before the first stop; a stop while it is
    // still in flight would fail it and report an error.
    ASSERT_TRUE(deliverWithTool(kRoomTopic, "before-restart", room));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        broker.stop();
        ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_LOST, round));
        ASSERT_TRUE(events.waitFor(Kind::Warning, RYL::RY_SIGNAL_WARN_RECONNECTING, round));
        const int state = transceiver.getConnectState();
        EXPECT_TRUE(state == RYL::RY_SIGNAL_STATE_RECONNECTING || state == RYL::RY_SIGNAL_STATE_LOST) << state;

        ASSERT_TRUE(broker.restart());
        ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED, round + 1, 20000));
        EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CONNECTED);
        // The broker forgot everything; the stored subscription was sent again.
        EXPECT_TRUE(deliverWithTool(kRoomTopic, "after-restart-" + std::to_string(round), room));
    }
    for (const auto &e : events.events()) {
        if (e.kind == Kind::Warning) {
            EXPECT_EQ(e.message, "rconnecting");
        }
    }
    EXPECT_EQ(errorCount(events), 0);
}

TEST_F(RySignalTransceiverTest, FailedConnectWithoutAutoReconnectReportsError)
{
    RyTransceiverConfig c = config();
    c.serverUri = "tcp://127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
    transceiver.init(c);
    transceiver.registerEventHandler(&events);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::Error, RYL::RY_SIGNAL_ERR_CONNECT));
    for (const auto &e : events.events()) {
        if (e.kind == Kind::Error) {
            EXPECT_EQ(e.message, "connect faile");
        }
    }
    EXPECT_EQ(events.count(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED), 0);
    EXPECT_EQ(events.count(Kind::Warning, RYL::RY_SIGNAL_WARN_RECONNECTING), 0);
}

TEST_F(RySignalTransceiverTest, WrongPasswordIsAFailedConnect)
{
    RyTransceiverConfig c = config();
    c.password = "not-the-password";
    transceiver.init(c);
    transceiver.registerEventHandler(&events);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::Error, RYL::RY_SIGNAL_ERR_CONNECT));
    EXPECT_EQ(events.count(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED), 0);
}

TEST_F(RySignalTransceiverTest, MalformedUriReportsInitErrorAndLeavesNoClient)
{
    transceiver.registerEventHandler(&events);
    RyTransceiverConfig c = config();
    c.serverUri = "bogus://127.0.0.1:1";
    transceiver.init(c);
    ASSERT_EQ(events.count(Kind::Error, RYL::RY_SIGNAL_ERR_INIT), 1);
    EXPECT_EQ(events.events().front().message.rfind("crash:", 0), 0u) << events.events().front().message;

    transceiver.connect(); // no client: nothing happens
    transceiver.publish(kRoomTopic, "x");
    EXPECT_EQ(events.size(), 1u);

    transceiver.init(config()); // a good configuration afterwards works
    transceiver.connect();
    EXPECT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
}

TEST_F(RySignalTransceiverTest, ReleaseCutsTheReconnectPauseShortAndSilencesHandlers)
{
    transceiver.setAutoReconnect(true); // default pause of 5000 ms
    ASSERT_NO_FATAL_FAILURE(connectToRoom());

    broker.stop();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_LOST));
    // The worker is now in its pause.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(transceiver.release(), 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_LT(took.count(), 4000) << "release waited for the reconnect pause";
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CLOSED);
    EXPECT_FALSE(transceiver.getAutoReconnect());

    const size_t eventsBefore = events.size();
    const size_t messagesBefore = room.size();
    ASSERT_TRUE(broker.restart());
    ASSERT_TRUE(rysignaltest::mosquittoPublish(broker, kRoomTopic, "after-release"));

    // A new use of the same object.
    transceiver.init(config("kwo-client-2"));
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_IDLE);
    transceiver.registerEventHandler(&events2);
    transceiver.subscribe(kRoomTopic, &room2);
    transceiver.connect();
    ASSERT_TRUE(events2.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    ASSERT_TRUE(waitSubscribed(kRoomTopic, room2));
    EXPECT_TRUE(deliverWithTool(kRoomTopic, "second-use", room2));

    EXPECT_EQ(events.size(), eventsBefore);
    EXPECT_EQ(room.size(), messagesBefore);
}

TEST_F(RySignalTransceiverTest, DisconnectReportsClosedAndConnectWorksAgain)
{
    transceiver.init(config());
    transceiver.registerEventHandler(&events);
    transceiver.registerEventHandler(nullptr); // kept and skipped
    transceiver.registerEventHandler(&second);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    ASSERT_TRUE(second.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));

    transceiver.connect(); // already connected: only logged
    transceiver.disconnect();
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CLOSED);
    EXPECT_EQ(events.count(Kind::State, RYL::RY_SIGNAL_STATE_CLOSED), 1);
    EXPECT_EQ(second.count(Kind::State, RYL::RY_SIGNAL_STATE_CLOSED), 1);

    const size_t before = events.size();
    transceiver.reconnect(); // ignored in state 5
    transceiver.publish(kRoomTopic, "while-closed");
    EXPECT_EQ(events.size(), before);

    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED, 2));
    EXPECT_TRUE(second.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED, 2));
    EXPECT_EQ(errorCount(events), 0);
}

TEST_F(RySignalTransceiverTest, SecondInitClosesTheEarlierClient)
{
    transceiver.init(config("kwo-events"));
    transceiver.registerEventHandler(&events);
    transceiver.subscribe(kRoomTopic, &room);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    ASSERT_TRUE(waitSubscribed(kRoomTopic, room));

    transceiver.init(config("kwo-second"));
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED, 2));
    ASSERT_TRUE(waitSubscribed(kRoomTopic, room));

    // Were the events client still connected, each message would arrive twice.
    ASSERT_TRUE(rysignaltest::mosquittoPublish(broker, kRoomTopic, "once"));
    ASSERT_TRUE(rysignaltest::mosquittoPublish(broker, kRoomTopic, "marker"));
    ASSERT_TRUE(room.waitForPayload("marker"));
    // A duplicate through the earlier client could trail the marker a little.
    EXPECT_FALSE(room.waitForCount(room.size() + 1, 500));
    int once = 0;
    for (const auto &m : room.messages())
        once += m.second == "once" ? 1 : 0;
    EXPECT_EQ(once, 1);
}

// A re-init drops the connected client: the owner learns that the link is
// lost, and the new client gets connected (by the owner, or by the reconnect
// worker when automatic reconnect is on), so that publishing works again.
TEST_F(RySignalTransceiverTest, ReInitWhileConnectedReportsTheLinkLost)
{
    for (const bool autoReconnect : {false, true}) {
        SCOPED_TRACE(autoReconnect ? "automatic reconnect" : "owner reconnects");
        EventRecorder recorder;
        MessageRecorder heard;
        transceiver.setReconnectPauseMs(50);
        transceiver.init(config("kwo-first"));
        transceiver.registerEventHandler(&recorder);
        transceiver.subscribe(kRoomTopic, &heard);
        transceiver.setAutoReconnect(autoReconnect);
        transceiver.connect();
        ASSERT_TRUE(recorder.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
        ASSERT_TRUE(waitSubscribed(kRoomTopic, heard));

        transceiver.init(config("kwo-again"));
        EXPECT_NE(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CONNECTED);
        EXPECT_EQ(recorder.count(Kind::State, RYL::RY_SIGNAL_STATE_LOST), 1);
        if (!autoReconnect)
            transceiver.connect();
        ASSERT_TRUE(recorder.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED, 2));
        EXPECT_TRUE(waitSubscribed(kRoomTopic, heard));
        transceiver.release();
    }
}

// A text far larger than any classroom message is not handed on.
TEST_F(RySignalTransceiverTest, OversizedTextsAreDropped)
{
    ASSERT_NO_FATAL_FAILURE(connectToRoom());
    const size_t before = room.size();
    transceiver.publish(kRoomTopic, std::string(2 * 1024 * 1024, 'z').c_str());
    transceiver.publish(kRoomTopic, "marker");
    ASSERT_TRUE(room.waitForPayload("marker"));
    EXPECT_EQ(room.size(), before + 1);
}

TEST_F(RySignalTransceiverTest, LogRecordsCarryEventsButNoPassword)
{
    transceiver.init(config());
    transceiver.registerEventHandler(&events);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    transceiver.disconnect();
    transceiver.release();

    struct stat st;
    EXPECT_EQ(::stat((dir.path() + "/mqtt").c_str(), &st), 0) << "library trace folder";
    const std::string log = readLogFolder(dir.path() + "/morvane");
    EXPECT_NE(log.find("[MOD=signalTransceiver][EV=init][keepAliveInterval=20][stage=end]"), std::string::npos);
    EXPECT_NE(log.find("[EV=connnectSuccess][duration="), std::string::npos);
    EXPECT_NE(log.find("[EV=onConnectStateChanged][preState=0][curState=2]"), std::string::npos);
    EXPECT_NE(log.find("[EV=release][stage=end]"), std::string::npos);
    EXPECT_EQ(log.find(broker.password()), std::string::npos);
}

// A log folder given without its closing separator still holds the
// library's trace folder, rather than a sibling named after it.
TEST_F(RySignalTransceiverTest, TraceFolderIsInsideALogFolderWrittenWithoutSeparator)
{
    testsupport::TempDir logs;
    getRyCommonLogInstance()->setLogPath(logs.path().c_str());
    transceiver.init(config());
    transceiver.release();

    struct stat st;
    EXPECT_EQ(::stat((logs.path() + "/mqtt").c_str(), &st), 0);
    EXPECT_NE(::stat((logs.path() + "mqtt").c_str(), &st), 0);
}

TEST_F(RySignalTransceiverTest, DisconnectDuringAnOutageEndsReconnecting)
{
    // A kick-out handled while the link is down: reconnecting is switched
    // off and the link closed; nothing connects when the broker is back.
    transceiver.setReconnectPauseMs(50);
    transceiver.setAutoReconnect(true);
    transceiver.init(config());
    transceiver.registerEventHandler(&events);
    transceiver.registerEventHandler(&events); // a second registration counts once
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    EXPECT_EQ(events.count(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED), 1);

    broker.stop();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_LOST));
    transceiver.setAutoReconnect(false);
    transceiver.disconnect();
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CLOSED);

    ASSERT_TRUE(broker.restart());
    // Many reconnect pauses and a connection's time.
    EXPECT_FALSE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED, 2, 1500));
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CLOSED);

    // An explicit connect still works.
    transceiver.connect();
    EXPECT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED, 2));
}

TEST_F(RySignalTransceiverTest, DisconnectDuringAnOutageEndsTheLibrarysOwnReconnectToo)
{
    // The library's automatic reconnect is on: after a kick-out during an
    // outage, the kicked session's client must not come back once the
    // broker does, where it would take the id over from the session that
    // now holds it.
    RyTransceiverConfig c = config("kwo-kicked");
    c.automaticReconnect = true;
    transceiver.init(c);
    transceiver.registerEventHandler(&events);
    transceiver.connect();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));

    broker.stop();
    ASSERT_TRUE(events.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_LOST));
    transceiver.disconnect();
    EXPECT_EQ(transceiver.getConnectState(), RYL::RY_SIGNAL_STATE_CLOSED);
    ASSERT_TRUE(broker.restart());

    EventRecorder holderEvents;
    RYL::RySignalTransceiverMqttImpl holder;
    holder.init(config("kwo-kicked"));
    holder.registerEventHandler(&holderEvents);
    holder.connect();
    ASSERT_TRUE(holderEvents.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED));
    // The library retries one, three and seven seconds after the loss; the
    // broker is back before the second retry.
    EXPECT_FALSE(holderEvents.waitFor(Kind::State, RYL::RY_SIGNAL_STATE_LOST, 1, 5000));
    EXPECT_EQ(events.count(Kind::State, RYL::RY_SIGNAL_STATE_CONNECTED), 1);
    holder.release();
}

TEST(RySignalFactory, OneTransceiverPerProcess)
{
    RYL::IRySignalTransceiver *events = getTransceiver(RYL::RY_SIGNAL_TRANSCEIVER_MQTT);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(getTransceiver(RYL::RY_SIGNAL_TRANSCEIVER_MQTT), events);
    EXPECT_EQ(getTransceiver(static_cast<RYL::RY_SIGNAL_TRANSCEIVER_TYPE>(1)), nullptr);
    EXPECT_EQ(events->getConnectState(), RYL::RY_SIGNAL_STATE_IDLE);
    EXPECT_EQ(events->release(), 0); // never initialised
    EXPECT_EQ(events->release(), 0);
    EXPECT_EQ(events->getConnectState(), RYL::RY_SIGNAL_STATE_CLOSED);
}

} // namespace
