// The signal manager's dispatch over a mosquitto broker: handlers by code,
// duplicate removal, the sub-group filter, sending, bounds and what is
// dropped with a line saying why.

#include "SignalManagerTest.h"
#include "SdkLogFiles.h"
#include "TempDir.h"

#include "rycommon/IRyCommonLog.h"

#include <future>
#include <utility>

using namespace sdktest;

namespace {

// One handler gets its type from both the room's topic and the member's own topic, in the order
// sent, and a handler of another type gets nothing.
TEST_F(SignalManagerTest, TeacherMessagesOnSubscribedTopicsReachTheirHandlers)
{
    RecordingHandler &room = newHandler();
    RecordingHandler &other = newHandler();
    manager->registerMessageHandler(2010201, &room);
    manager->registerMessageHandler(2010202, &other);
    initAndWait();
    connect();

    // Should this text go out more than once before the subscription stands, the repeats have the
    // same code and are dropped as duplicates. That keeps the exact count of 2 below valid.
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

TEST_F(SignalManagerTest, RepeatedChatCodeIsDroppedUntilHundredFurtherChatMessages)
{
    RecordingHandler &chat = newHandler();
    RecordingHandler &room = newHandler();
    manager->registerMessageHandler(2020201, &chat);
    // This type only tells when the subscription is up. With a handler of its own, it leaves the
    // chat handler's count at 0 when the lines go out.
    manager->registerMessageHandler(2010201, &room);
    initAndWait();
    connect();
    // The lines go out once the subscription is in place.
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010201, "ready", "{}"),
                                  [&] { return room.messageCount() >= 1; }));

    // chat-0 comes three times: new, repeated at once, and again after 100 other codes have pushed
    // it out of the remembered ones. Only the middle one is dropped.
    std::vector<std::string> texts;
    texts.push_back(SdkHarness::teacherText(2020201, "chat-0", "hello"));
    texts.push_back(SdkHarness::teacherText(2020201, "chat-0", "hello again"));
    for (int i = 1; i <= 100; ++i)
        texts.push_back(SdkHarness::teacherText(2020201, "chat-" + std::to_string(i), "n"));
    texts.push_back(SdkHarness::teacherText(2020201, "chat-0", "accepted again"));
    ASSERT_TRUE(harness.publishLines(harness.downTopic(), texts));

    // 1 for the first chat-0, 100 for chat-1 to chat-100 and 1 for the last chat-0 make 102, so
    // the last one has index 101.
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
    // The same code went to a type without a handler just before. It still counts as new here,
    // because a text that nobody handles does not enter the duplicate filter.
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010201, "x-1", "first").c_str());
    // Dropped although its type is another one: outside chat, all types share one set of seen
    // codes.
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010202, "x-1", "same code").c_str());
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010202, "x-2", "new code").c_str());
    // Wrong member type: dropped, and the worker goes on.
    manager->onMessage(harness.downTopic().c_str(), "2010201|{\"code\":5}");
    // Not JSON: delivered with the type only.
    manager->onMessage(harness.downTopic().c_str(), "2010202|not json");

    // The two are x-2 and the text that is not JSON. Texts are handled in order, so by then the
    // earlier ones, a's among them, are settled too.
    ASSERT_TRUE(waitFor([&] { return b.messageCount() == 2; }));
    EXPECT_EQ(a.messageCount(), 1u);
    EXPECT_EQ(b.messages()[0].code, "x-2");
    EXPECT_EQ(b.messages()[1].code, "");
    EXPECT_EQ(b.messages()[1].type, 2010202);
}

// An empty sub-group means everyone. Otherwise the member's id has to be a whole entry of the
// comma-separated list, so sg-22 does not match sg-2. A trailing comma after sg-2 does no harm,
// but a list that begins with a comma is not delivered.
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
    // Gives each text a code of its own, sg-0 to sg-7; with a shared code the duplicate filter
    // would drop them before the sub-groups mattered.
    int n = 0;
    for (const Case &c : cases) {
        const std::string extra = std::string("\"target\":{\"subGroupId\":\"") + c.subGroupId + "\"}";
        manager->onMessage(harness.downTopic().c_str(),
                           SdkHarness::teacherText(2010201, "sg-" + std::to_string(n++), c.subGroupId, extra).c_str());
    }
    // A dropped text leaves nothing to wait for. This one names no sub-group, so it passes the
    // filter, and as the last in order it shows that the cases before it are decided.
    manager->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010201, "end", "end").c_str());
    ASSERT_TRUE(waitFor([&] {
        const auto m = handler.messages();
        return !m.empty() && m.back().code == "end";
    }));
    // The body of each text repeats its sub-group list, so the delivered bodies tell which cases
    // came through.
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

TEST_F(SignalManagerTest, SendFillsTheSenderAndKeepsAGivenCode)
{
    RecordingHandler &chat = newHandler();
    manager->registerMessageHandler(2020201, &chat);
    initAndWait();
    connect();
    // Listening starts before the first send, since a broker does not hand an ordinary message to
    // a later subscriber.
    ASSERT_TRUE(harness.listen(harness.topic("chat")));

    RySignalMessage message;
    message.type = 2020201;
    message.body = "hi";
    // The caller's record is filled in: code, user id, parent room and group are read back from it
    // below.
    manager->sendSignalMessage(&message);
    const std::string code = message.code;
    // Searching backwards from position 0 is a test for the beginning: the code has to start with
    // the user id and an underscore.
    EXPECT_EQ(code.rfind("s-1_", 0), 0u);
    EXPECT_EQ(message.userId, "s-1");
    EXPECT_EQ(message.parentRoomId, 770001);
    EXPECT_EQ(message.groupId, "g-1");
    // The record now has a code, which the second send must keep. Both texts on the topic are
    // therefore equal.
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
    // A limit of 4 waiting texts is far below the burst of 40, so the queue overflows while the
    // handler is held.
    manager->setQueueLimits(4, 1024 * 1024);
    RecordingHandler &room = newHandler();
    // The handler holds a shared future, so once the promise is set each later wait returns at
    // once and only the backlog is held up.
    std::promise<void> goOn;
    std::shared_future<void> released = goOn.get_future().share();
    bool goOnGiven = false;
    // Runs once however often it is called, since setting the promise twice would throw. The guard
    // below calls it as well: a shared_ptr made with a deleter runs it even for a null pointer.
    auto letGo = [&] {
        if (!std::exchange(goOnGiven, true))
            goOn.set_value();
    };
    // Also when an assertion ends the test early: release waits for dispatch.
    std::shared_ptr<void> guard(nullptr, [&](void *) { letGo(); });
    // Blocks the dispatch inside the first message. The handler counts a message before it calls
    // this, which is why the wait for a count of 1 can end while the handler is still held.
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
    // The size in the log is that of the whole text, with the type in front, not of the body
    // alone.
    const std::string lastBytes = "[bytes=" + std::to_string(texts.back().size()) + "]";
    ASSERT_TRUE(harness.publishLines(harness.downTopic(), texts));
    // The outcome is kept and asserted only after the handler has been let go.
    const bool full = waitFor([&] {
        return !testsupport::sdkLogLines(logDir.path(), {"[EV=onMessage]", lastBytes}).empty()
               && !testsupport::sdkLogLines(logDir.path(), {"[EV=onMessage]", "[reason=queue full]"}).empty();
    });
    letGo();
    ASSERT_TRUE(full);
    // Needs dispatch to be running again; a copy that meets a queue still full is dropped, so one
    // publish might not do.
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(), SdkHarness::teacherText(2010201, "after", "{}"), [&] {
        const auto list = room.messages();
        return !list.empty() && list.back().code == "after";
    }));
    // "first" and "after" make 2, and at most 4 texts of the burst were waiting when the handler
    // went on.
    EXPECT_LE(room.messageCount(), 2u + 4u);
    // At least 36 of the 40 texts found no place, yet they share a single line.
    EXPECT_EQ(testsupport::sdkLogLines(logDir.path(), {"[EV=onMessage]", "[reason=queue full]"}).size(), 1u);
}

// The log has to show that messages were sent and received, without any of their words.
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
    // Shows that the words really travelled; otherwise their absence from the log would prove
    // nothing.
    EXPECT_NE(harness.nextHeard(10000).find("typed-by-the-student"), std::string::npos);
    ASSERT_TRUE(publishUntilHeard(harness.downTopic(),
                                  SdkHarness::teacherText(2020201, "t-chat", "typed-by-the-teacher"),
                                  [&] { return chat.messageCount() >= 1; }));
    // The manager goes first and the log is closed after it, so no line is still to come when the
    // files are read.
    manager->release();
    manager.reset();
    getRyCommonLogInstance()->release();

    const std::string log = testsupport::sdkLogText(dir.path());
    EXPECT_FALSE(testsupport::sdkLogLines(dir.path(), {"[EV=sendSignalMessage]", "[msgType=2020201]"}).empty()) << log;
    EXPECT_FALSE(testsupport::sdkLogLines(dir.path(), {"[EV=onMessage]"}).empty()) << log;
    // The common beginning of both bodies, so one search covers the sent and the received text.
    EXPECT_EQ(log.find("typed-by-the-"), std::string::npos) << log;
}

// The handler calls release on the thread that dispatches to it. A release that waited for the
// running handler to finish would wait for itself, so it has to return and discard the texts
// behind the current one.
TEST_F(SignalManagerTest, ReleaseFromInsideOnMessageDropsWhatIsQueuedAndReturns)
{
    RecordingHandler &room = newHandler();
    manager->registerMessageHandler(2010101, &room);
    initAndWait();
    std::promise<void> queued;
    std::shared_future<void> queuedDone = queued.get_future().share();
    std::promise<void> released;
    room.setOnMessage([&](RySignalMessage *) {
        // Should a queued text get through after all, it only raises the count that is checked at
        // the end. It must not release again or set the promise a second time.
        if (room.messageCount() != 1)
            return;
        // More texts wait behind this one when the handler releases.
        queuedDone.wait();
        manager->release();
        released.set_value();
    });
    const std::string topic = harness.downTopic();
    manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010101, "q-1", "first").c_str());
    // The first text has to be inside the handler before the others are given, so that they are
    // sure to be waiting behind it.
    ASSERT_TRUE(waitFor([&] { return room.messageCount() == 1; }));
    for (const char *code : {"q-2", "q-3", "q-4"})
        manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010101, code, "queued").c_str());
    queued.set_value();
    // The time limit turns a release that never returns into a failure of this assertion.
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Nothing queued before the release reaches a handler after it.
    manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010101, "q-5", "after").c_str());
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

    // 257 characters is one too many and 256 just passes, so the count of 2 below is made up of
    // the 256-character code and "first".
    manager->onMessage(topic.c_str(), text(std::string(257, 'x')).c_str());
    manager->onMessage(topic.c_str(), text(std::string(256, 'y')).c_str());
    manager->onMessage(topic.c_str(), text("first").c_str());
    ASSERT_TRUE(waitFor([&] { return handler.messageCount() == 2; }));
    EXPECT_EQ(handler.messages()[0].code, std::string(256, 'y'));

    // Two thousand further codes, in batches the dispatch queue holds: the
    // first is forgotten and passes again.
    size_t expected = 2;
    // Waiting after each batch of 500 lets the queue empty before more is added. A text dropped
    // for want of room would spoil the exact count.
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 500; ++i)
            manager->onMessage(topic.c_str(), text("c-" + std::to_string(batch * 500 + i)).c_str());
        expected += 500;
        ASSERT_TRUE(waitFor([&] { return handler.messageCount() == expected; })) << handler.messageCount();
    }
    // By now "first" is forgotten after 2000 newer codes and passes, while c-1999 is the newest
    // one held and is dropped.
    manager->onMessage(topic.c_str(), text("first").c_str());
    manager->onMessage(topic.c_str(), text("c-1999").c_str());
    // Handled last, so its arrival also settles that c-1999 was dropped. With 2002 messages before
    // these three, "first" has index 2002 and "end" 2003.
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
    // member is the top-level name, even when the fault lies deeper: a bad role is reported as
    // user and a bad scope as target.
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
    // "after" was sent last, so finding it at the front means that none of the five texts before
    // it was delivered.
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
    // Each case contains this word, once as a member name and otherwise as the body, so a single
    // search covers them all.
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
    // A conversion that yields 0 for text without digits would bring the texts below to this
    // handler.
    manager->registerMessageHandler(0, &zero);
    manager->registerMessageHandler(2010201, &room);
    initAndWait();
    const std::string topic = harness.downTopic();
    // Three ways to have no type: letters before the bar, no type and no bar at all, and a minus
    // sign followed by a letter.
    const std::vector<std::string> texts = {
        "abcdefg|{\"body\":\"secret-body\",\"code\":\"n-1\"}",
        "{\"body\":\"secret-body\",\"code\":\"n-2\"}",
        "-x0000|{\"body\":\"secret-body\",\"code\":\"n-3\"}",
    };
    for (const std::string &text : texts)
        manager->onMessage(topic.c_str(), text.c_str());
    // A valid text behind the three: once it has arrived, they have been dealt with, and the zero
    // handler's count is final.
    manager->onMessage(topic.c_str(), SdkHarness::teacherText(2010201, "after", "{}").c_str());
    ASSERT_TRUE(waitFor([&] { return room.messageCount() >= 1; }));
    EXPECT_EQ(zero.messageCount(), 0);
    manager->release();
    manager.reset();
    getRyCommonLogInstance()->release();
    // The sizes tell the texts apart, so each must have exactly one line of its own.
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
