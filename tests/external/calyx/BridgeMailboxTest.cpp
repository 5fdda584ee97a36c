// The bridge's queue towards the GUI thread when that thread falls behind:
// ordinary events go oldest-first beyond the bound, counted in one log
// line; the session's control events and join answers always come through.

#include "calyx/CalyxDeliveryGate.h"
#include "calyx/CalyxEngineRelay.h"
#include "calyx/CalyxFrameStore.h"
#include "calyx/CalyxMailbox.h"
#include "calyx/CalyxPlaybackRelay.h"
#include "calyx/CalyxSdkCallQueue.h"
#include "calyx/CalyxSessionRelay.h"
#include "I420Frames.h"

#include <calyx/CSDKManager.h>

#include "LogCapture.h"
#include "QtTestHelpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using calyx::SessionEvents;

struct Recorder : SessionEvents
{
    std::vector<std::string> calls;
    void ready(quint64 login, Source source) override { add("ready", login, source); }
    void failed(quint64 login, Source source, int code, const QString &) override
    {
        add("failed " + std::to_string(code), login, source);
    }
    void roomLoggedOut(quint64 login) override { add("room logged out", login, Room); }
    void kickedOut(quint64 login) override { add("kicked out", login, Signal); }
    void add(const std::string &what, quint64 login, Source source)
    {
        calls.push_back(what + " " + std::to_string(source) + " #" + std::to_string(login));
    }
};

constexpr size_t kFull = calyx::Mailbox::kMaxQueued;
constexpr int kExtra = 50;

// The relays of one bridge session over a mailbox of their own; nothing is
// delivered until the test runs the event loop (the GUI thread "busy").
struct Session
{
    CSDKManager *bridge = CSDKManager::GetSDKManagerInst();
    calyx::Mailbox mailbox;
    calyx::DeliveryGate gate;
    calyx::FrameStore frames;
    Recorder events;
    calyx::SessionRelay session{bridge, mailbox, &events, gate};
    calyx::PlaybackRelay playback{mailbox, &events};
    calyx::EngineRelay engine{calyx::EngineRelay::Main, bridge, mailbox, gate, frames};
    Session()
    {
        gate.open();
        session.setLogin(7);
        session.setRoomLogin(7);
        playback.setLogin(7);
    }
    void message(const std::string &code)
    {
        RySignalMessage m;
        m.type = 1000101;
        m.code = code;
        session.messages()->onMessage(&m);
    }
};

TEST(BridgeMailbox, ControlEventsPassAQueueFullOfMessages)
{
    Session s;
    QSignalSpy messages(s.bridge, &CSDKManager::sigSignalMessageEx);
    QSignalSpy joined(s.bridge, &CSDKManager::sigOnJoin);
    testsupport::LogCapture log;
    s.engine.expectJoin();

    const struct
    {
        const char *expected;
        std::function<void(Session &)> post;
    } controls[] = {
        {"kicked out 1 #7", [](Session &x) { x.session.signalEvents()->onKickedOut(); }},
        {"room logged out 0 #7", [](Session &x) { x.session.room()->onLogout(); }},
        {"failed 3 0 #7", [](Session &x) { x.session.room()->onError(3, "room"); }},
        {"failed 4 2 #7", [](Session &x) { x.session.imEvents()->onError(4, "chat"); }},
        {"ready 3 #7", [](Session &x) { x.session.live()->onInitialized(); }},
        {"failed 5 4 #7", [](Session &x) { x.playback.lists()->onError(5, "lists"); }},
        {"ready 5 #7", [](Session &x) { x.playback.timer()->onLoaded(); }},
    };
    // The SDK's thread: a chatty class fills the queue, then the session's
    // control events and a join answer follow.
    std::thread sdk([&] {
        for (size_t i = 0; i < kFull + kExtra; ++i)
            s.message("m-" + std::to_string(i));
        for (const auto &c : controls)
            c.post(s);
        s.engine.onJoin(0);
    });
    sdk.join();

    std::vector<std::string> expected;
    for (const auto &c : controls)
        expected.push_back(c.expected);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return s.events.calls.size() >= expected.size() && joined.count() > 0; }, 30000));
    EXPECT_EQ(s.events.calls, expected);
    EXPECT_EQ(joined.count(), 1);
    // The oldest messages went; the newest all came, in order.
    ASSERT_EQ(size_t(messages.count()), kFull);
    EXPECT_EQ(messages.first().at(0).value<CSignalMessageInfo>().code, QStringLiteral("m-%1").arg(kExtra));
    EXPECT_EQ(messages.last().at(0).value<CSignalMessageInfo>().code, QStringLiteral("m-%1").arg(kFull + kExtra - 1));
    // One line tells of the drops.
    EXPECT_EQ(log.count(QStringLiteral("data events dropped")), 1) << log.text().toStdString();
    EXPECT_TRUE(log.has(QStringLiteral("%1 data events dropped").arg(kExtra))) << log.text().toStdString();
}

// Each join is answered once, by its own answer: an engine error that is
// not about the join answers nothing, an SDK refusal answers the join it
// refused, and the late answer of a join that a Leave ended reaches nobody
// (not the next join). The engine answers its joins in the order asked.
TEST(BridgeMailbox, EachJoinIsAnsweredOnceByItsOwnAnswer)
{
    const struct
    {
        const char *what;
        std::function<void(Session &)> bridge;            // on the bridge's thread
        std::function<void(calyx::EngineRelay &)> engine; // then on the engine's
        std::vector<int> answers;
        // Then on the bridge's thread again, before the answers reach it.
        std::function<void(Session &)> afterwards = [](Session &) {};
    } cases[] = {
        {"an error about the camera, then the join's answer",
         [](Session &x) { x.engine.expectJoin(); },
         [](calyx::EngineRelay &e) {
             e.onError(-1301, "camera");
             e.onJoin(0);
         },
         {0}},
        {"a join the SDK refuses, then a join that works",
         [](Session &x) {
             x.engine.expectJoin();
             x.engine.onError(-10202, "Invalid parameter");
             x.engine.expectJoin();
         },
         [](calyx::EngineRelay &e) { e.onJoin(0); },
         {-10202, 0}},
        {"join, leave, join: the first join's late answer",
         [](Session &x) {
             x.engine.expectJoin();
             x.gate.close();
             x.engine.endJoins();
             x.gate.open();
             x.engine.expectJoin();
         },
         [](calyx::EngineRelay &e) {
             e.onJoin(111);
             e.onJoin(222);
         },
         {222}},
        {"an answer nobody asked for", [](Session &) {}, [](calyx::EngineRelay &e) { e.onJoin(0); }, {}},
        {"an answer still on its way when the group was left",
         [](Session &x) { x.engine.expectJoin(); },
         [](calyx::EngineRelay &e) { e.onJoin(0); },
         {},
         [](Session &x) { x.engine.endJoins(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        QSignalSpy joined(s.bridge, &CSDKManager::sigOnJoin);
        c.bridge(s);
        bool through = false;
        std::thread engine([&] {
            c.engine(s.engine);
            // Behind the answers in the queue: once it is through, so are they.
            s.mailbox.postControl([&through] { through = true; });
        });
        engine.join();
        c.afterwards(s);
        ASSERT_TRUE(testsupport::waitUntil([&] { return through; }, 10000));
        std::vector<int> answers;
        for (const QList<QVariant> &answer : joined)
            answers.push_back(answer.at(0).toInt());
        EXPECT_EQ(answers, c.answers);
    }
}

// The room's login runs on the SDK calls' thread and can run late, after its
// session ended and a newer login began: its answers carry the login it was
// made for, and so count for no other; the other managers' answers carry the
// login under way.
TEST(BridgeMailbox, TheRoomsAnswersBelongToTheLoginTheRoomWasAskedFor)
{
    Session s;
    s.session.setLogin(8);
    std::thread sdk([&] {
        s.session.room()->onInitialized();
        s.session.room()->onError(3, "room");
        s.session.room()->onLogout();
        s.session.signalEvents()->onInitialized();
    });
    sdk.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.events.calls.size() >= 4; }, 10000));
    EXPECT_EQ(s.events.calls,
              (std::vector<std::string>{"ready 0 #7", "failed 3 0 #7", "room logged out 0 #7", "ready 1 #8"}));
}

// A frame dropped from the queue gives its member's place back, so the
// member's next frames are copied and shown again.
TEST(BridgeMailbox, AFrameDroppedFromAFullQueueFreesItsMembersPlace)
{
    Session s;
    int shown = 0;
    const QMetaObject::Connection counting = QObject::connect(s.bridge, &CSDKManager::sigReceiveVideoData, s.bridge,
                                                              [&](QString uid, int, uchar *, uint, uint) {
                                                                  if (uid == QLatin1String("u1"))
                                                                      ++shown;
                                                              });
    std::vector<char> pixels;
    RYL::RyLiveVideoFrame frame = calyxtest::i420(pixels, 64, 36);

    for (int i = 0; i < calyx::FrameStore::kMaxPending; ++i)
        s.engine.onRenderVideoFrame("u1", &frame);
    for (size_t i = 0; i < kFull; ++i)
        s.engine.onRemoteAudioStateChanged(0, "u2", 0);
    // The member's frames went to make room: its next one is taken.
    s.engine.onRenderVideoFrame("u1", &frame);
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown == 1; }, 30000));
    s.engine.onRenderVideoFrame("u1", &frame);
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown == 2; }));
    QObject::disconnect(counting);
}

} // namespace

// Video frames come from every member at times of their own, often several
// in a burst: those of a short gathering time come together in one turn of
// the GUI thread, in order; after that turn, the frames of the next pace wait
// and come together when it has passed; any other event takes those that
// wait along before itself.
namespace {

struct FrameLog
{
    std::vector<std::string> seen; // "frame <uid>" and "audio <uid>", as delivered
    std::vector<QMetaObject::Connection> connections;
    explicit FrameLog(CSDKManager *bridge)
    {
        connections.push_back(QObject::connect(
            bridge, &CSDKManager::sigReceiveVideoData, bridge,
            [this](QString uid, int, uchar *, uint, uint) { seen.push_back("frame " + uid.toStdString()); }));
        connections.push_back(
            QObject::connect(bridge, &CSDKManager::sigRemoteAudioStateChanged, bridge,
                             [this](QString uid, int) { seen.push_back("audio " + uid.toStdString()); }));
    }
    ~FrameLog()
    {
        for (const auto &c : connections)
            QObject::disconnect(c);
    }
};

constexpr int kLongPaceMs = 600000; // never ends within a test

} // namespace

TEST(BridgeMailbox, FramesWithinThePaceComeInOneTurnAndOtherEventsTakeThemAlong)
{
    Session s;
    s.mailbox.setFramePace(kLongPaceMs);
    FrameLog log(s.bridge);
    std::vector<char> pixels;
    RYL::RyLiveVideoFrame frame = calyxtest::i420(pixels, 64, 36);

    // The first frame comes after the gathering time and starts the pace.
    s.engine.onRenderVideoFrame("u1", &frame);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 1; }, 30000));
    EXPECT_TRUE(s.mailbox.pacing());
    const quint64 turns = s.mailbox.turns();

    // Frames of the SDK's thread within the pace wait...
    std::thread sdk([&] {
        s.engine.onRenderVideoFrame("u2", &frame);
        s.engine.onRenderVideoFrame("u1", &frame);
        s.engine.onRenderVideoFrame("u3", &frame);
    });
    sdk.join();
    QTest::qWait(200);
    EXPECT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(s.mailbox.turns(), turns);

    // ...until another event comes: all of them before it, in one turn.
    std::thread other([&] { s.engine.onRemoteAudioStateChanged(0, "u9", 0); });
    other.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 5; }, 30000));
    EXPECT_EQ(log.seen, (std::vector<std::string>{"frame u1", "frame u2", "frame u1", "frame u3", "audio u9"}));
    EXPECT_EQ(s.mailbox.turns(), turns + 1);
}

TEST(BridgeMailbox, FramesLeftWaitingFollowOnceThePaceHasPassed)
{
    Session s;
    s.mailbox.setFramePace(30);
    FrameLog log(s.bridge);
    std::vector<char> pixels;
    RYL::RyLiveVideoFrame frame = calyxtest::i420(pixels, 64, 36);

    s.engine.onRenderVideoFrame("u1", &frame);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 1; }, 30000));
    // A frame within the pace, and no more after it: it comes all the same.
    std::thread sdk([&] { s.engine.onRenderVideoFrame("u2", &frame); });
    sdk.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 2; }, 30000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s.mailbox.pacing(); }, 30000));

    // A new pace starts afresh: the next frame comes after the gathering time
    // alone, however long the pace.
    s.mailbox.setFramePace(kLongPaceMs);
    std::thread later([&] { s.engine.onRenderVideoFrame("u3", &frame); });
    later.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 3; }, 30000));
    EXPECT_EQ(log.seen, (std::vector<std::string>{"frame u1", "frame u2", "frame u3"}));
}

// The members' frames of one burst (one decoding thread handing them over
// one after the other) wake the GUI thread once, when the gathering time is
// over, not one frame early and the rest a pace later.
TEST(BridgeMailbox, AFramesBurstComesInOneTurn)
{
    Session s;
    s.mailbox.setFramePace(kLongPaceMs);
    s.mailbox.setFrameGather(300);
    FrameLog log(s.bridge);
    std::vector<char> pixels;
    RYL::RyLiveVideoFrame frame = calyxtest::i420(pixels, 64, 36);
    const quint64 turns = s.mailbox.turns();
    std::thread sdk([&] {
        for (const char *user : {"u1", "u2", "u3", "u4"})
            s.engine.onRenderVideoFrame(user, &frame);
    });
    sdk.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 4; }, 30000));
    EXPECT_EQ(log.seen, (std::vector<std::string>{"frame u1", "frame u2", "frame u3", "frame u4"}));
    EXPECT_EQ(s.mailbox.turns(), turns + 1);
    EXPECT_TRUE(s.mailbox.pacing());
}

// Frames that wait for the pace when the session's gate closes or the
// mailbox goes are dropped cleanly, their buffers given back.
TEST(BridgeMailbox, FramesWaitingForThePaceGoWithTheSession)
{
    std::vector<char> pixels;
    RYL::RyLiveVideoFrame frame = calyxtest::i420(pixels, 64, 36);
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "gate closed" : "mailbox gone");
        auto s = std::make_unique<Session>();
        s->mailbox.setFramePace(kLongPaceMs);
        FrameLog log(s->bridge);
        s->engine.onRenderVideoFrame("u1", &frame);
        ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 1; }, 30000));
        std::thread sdk([&] {
            for (int i = 0; i < calyx::FrameStore::kMaxPending; ++i)
                s->engine.onRenderVideoFrame("u1", &frame);
        });
        sdk.join();
        if (closeFirst) {
            s->gate.close();
            s->mailbox.postControl([] {}); // wakes the GUI thread
            ASSERT_TRUE(testsupport::waitUntil([&] { return s->mailbox.turns() >= 2; }, 30000));
            EXPECT_EQ(log.seen.size(), 1u);
            // Their places are given back: the member's frames are taken again.
            s->gate.open();
            s->engine.onRenderVideoFrame("u1", &frame);
            s->engine.onRemoteAudioStateChanged(0, "u9", 0);
            ASSERT_TRUE(testsupport::waitUntil([&] { return log.seen.size() == 3; }, 30000));
            EXPECT_EQ(log.seen, (std::vector<std::string>{"frame u1", "frame u1", "audio u9"}));
        }
        s.reset();
    }
}

// The application's end waits for the SDK calls still running a bounded time
// only (a release that hangs), and joins them when they have ended.
TEST(BridgeSdkCalls, WaitingForTheCallsIsBounded)
{
    calyx::SdkCallQueue calls;
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    calls.post([released] { released.wait(); });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(calls.waitAtMost(200));
    EXPECT_GE(timer.elapsed(), 200);
    EXPECT_FALSE(calls.idle());
    go.set_value();
    EXPECT_TRUE(calls.waitAtMost(30000));
    EXPECT_TRUE(calls.idle());
    EXPECT_TRUE(calls.waitAtMost(0)); // nothing to wait for
}

// An engine that answers none of its joins owes at most a bound of them: a
// join past the bound is refused at once and never asked of the engine, so
// the answers that do come later still go to their own joins.
TEST(BridgeMailbox, AJoinPastTheOwedBoundIsRefusedAndShiftsNoAnswer)
{
    Session s;
    QSignalSpy joined(s.bridge, &CSDKManager::sigOnJoin);
    std::vector<int> asked;
    for (int join = 1; join <= 20; ++join)
        if (s.engine.expectJoin())
            asked.push_back(join);
    ASSERT_EQ(asked.size(), 16u);
    bool through = false;
    std::thread engine([&] {
        // The engine answers each join it was asked, with the join's number.
        for (int join : asked)
            s.engine.onJoin(join);
        s.mailbox.postControl([&through] { through = true; });
    });
    engine.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return through && joined.count() >= 20; }, 10000));
    QTest::qWait(50);
    std::vector<int> refused;
    std::vector<int> answers;
    for (const QList<QVariant> &answer : joined)
        (answer.at(0).toInt() < 0 ? refused : answers).push_back(answer.at(0).toInt());
    EXPECT_EQ(refused, std::vector<int>(4, -1));
    EXPECT_EQ(answers, asked);
}
