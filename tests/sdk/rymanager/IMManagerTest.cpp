// The IM manager against the local school server and a mosquitto broker:
// chat lines out and in, failed sends, room and member mute, the sub-group
// filter, registration across inits and signal releases, and release while
// work is under way.

#include "rymanager/RyIMManagerImpl.h"
#include "rymanager/RySignalManagerImpl.h"
#include "SdkSessionSupport.h"

#include "rysignal/IRySignalTransceiver.h"

#include <gtest/gtest.h>

#include <future>
#include <list>
#include <map>
#include <thread>

using namespace sdktest;
using testsupport::SdkHarness;

namespace RYL {
// Found by argument lookup from the assertions.
inline bool operator==(const RyIMMuteState &a, const RyIMMuteState &b)
{
    return a.selfMute == b.selfMute && a.roomMute == b.roomMute && a.parentRoomMute == b.parentRoomMute;
}
} // namespace RYL

namespace {

// What one onMute call handed over, kept as a pair so that a test can check the flag against the
// state that came with it.
struct MuteEvent
{
    bool mute;
    RYL::RyIMMuteState state;
};

// Records the IM manager's events.
class IMEvents : public RYL::IRyIMEventHandler
{
public:
    void onMute(bool mute, RYL::RyIMMuteState state) override
    {
        // The handlers can be called on a signalling thread while the test thread polls the lists,
        // so both sides take the lock and the getters return copies.
        std::lock_guard<std::mutex> lock(m_lock);
        mutes.push_back({mute, state});
    }
    void onUserMute(std::string userId, bool mute) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        userMutes.emplace_back(userId, mute);
    }
    void onError(int32_t code, std::string message) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        errors.emplace_back(code, message);
    }
    void onInitialized() override { ++initialized; }

    std::vector<MuteEvent> muteList()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return mutes;
    }
    std::vector<std::pair<std::string, bool>> userMuteList()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return userMutes;
    }
    std::vector<std::pair<int32_t, std::string>> errorList()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return errors;
    }

    // Atomic in place of the lock, as it is only counted up and read.
    std::atomic<int> initialized{0};

private:
    std::mutex m_lock;
    std::vector<MuteEvent> mutes;
    std::vector<std::pair<std::string, bool>> userMutes;
    std::vector<std::pair<int32_t, std::string>> errors;
};

// Records the chat lines handed over: text and message code.
class IMLines : public RYL::IRyIMMessageHandler
{
public:
    void onTextMessage(RYL::RyIMMessage *line) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Text and code are copied during the call: the line and its message often live on the
        // sender's stack and are gone once the call returns.
        lines.emplace_back(line->message->code, line->text);
    }
    std::vector<std::pair<std::string, std::string>> list()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return lines;
    }
    std::vector<std::string> codes()
    {
        std::vector<std::string> result;
        // list() takes the lock and hands back a copy, so no lock is held in this loop.
        for (const auto &line : list())
            result.push_back(line.first);
        return result;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::string>> lines;
};

// A refusal of the requests to that path; only of those whose query holds
// each of these values when some are given.
std::string failure(const std::string &path, const std::string &message,
                    const std::map<std::string, std::string> &query = {})
{
    // The members come out in the map's key order: userIds empty and mute 0 give
    // "mute":"0","userIds":"". The values are inserted as they are, so they must not need JSON
    // escaping.
    std::string values;
    for (const auto &value : query)
        values += (values.empty() ? "" : ",") + ("\"" + value.first + "\":\"" + value.second + "\"");
    return "{\"method\":\"GET\",\"path\":\"" + path + "\"," + (query.empty() ? "" : "\"query\":{" + values + "},")
           + "\"json\":{\"success\":false,\"code\":500,\"message\":\"" + message + "\"}}";
}

RySignalMessage chatMessage(int32_t type = 2020201)
{
    RySignalMessage message;
    message.type = type;
    return message;
}

// Wires an IM manager to a signal manager and the business API, and points the session globals at
// records owned by the fixture. Tests that need the broker call connectSignal(); the others hand
// messages straight to the IM manager with deliver().
class IMManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.ok());
        biz = bizFor(harness);
        signal = std::make_unique<RYL::RySignalManagerImpl>();
        signal->setBizService(biz.get());
        im = std::make_unique<RYL::RyIMManagerImpl>();
        im->setBizService(biz.get());
        im->setSignalManager(signal.get());
        im->registerEventHandler(&events);
        im->registerMessageHandler(&lines);
        // The id by which mute messages address the parent room; it has to differ from the id of
        // the session's own room, or the two flags could not be told apart.
        parentRoom.id = 770001;
        members.resize(2);
        members[0].userId = "s-2";
        // The session's own user stands second in the list, so a member mute can be tried on
        // somebody else and on oneself.
        members[1].userId = harness.options().userId;
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        // The globals hold plain pointers into this fixture; TearDown has to clear them before the
        // members are destroyed.
        RYL::sessionParentRoom = &parentRoom;
        RYL::sessionUserList = &members;
    }

    void TearDown() override
    {
        // Outstanding replies are answered before the manager goes.
        if (biz)
            biz->releaseHttpClient();
        // The IM manager goes before the signal manager, because it was given a plain pointer to
        // it in SetUp.
        im.reset();
        // SetUp may have stopped at its first assertion, in which case neither manager exists.
        if (signal)
            signal->release();
        signal.reset();
        biz.reset();
        harness.stopListening();
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        RYL::sessionParentRoom = nullptr;
        RYL::sessionUserList = nullptr;
    }

    // Signalling set up and connected.
    void connectSignal()
    {
        // A member of the fixture and not a local: the handler stays registered with the signal
        // manager after this method has returned.
        SignalEvents &signalEvents = keptSignalEvents;
        // A test may connect a second time after a release, so the wait is for one more event and
        // not for the first.
        const int before = signalEvents.initialized;
        signal->registerSignalEventHandler(&signalEvents);
        signal->init();
        ASSERT_TRUE(waitFor([&] { return signalEvents.initialized > before; }));
        signal->getSignalTransceiver()->connect();
        ASSERT_TRUE(waitFor([&] { return signal->connectStateValue() == 2; }));
    }

    // The teacher publishes until the line arrives: the subscription follows
    // the connection, and repeats of one code are dropped as one message.
    bool teacherSaysUntilHeard(const std::string &code, const std::string &body,
                               const std::string &extra = std::string())
    {
        // At most ten rounds, each waiting up to a second for the line. The code stays the same
        // throughout, so a late subscription still leaves a single line in the record.
        for (int i = 0; i < 10; ++i) {
            if (!harness.publish(harness.downTopic(), SdkHarness::teacherText(2020201, code, body, extra)))
                return false;
            if (waitFor([&] { return lineCount(code) > 0; }, 1000))
                return true;
        }
        return false;
    }

    size_t lineCount(const std::string &code)
    {
        const auto codes = lines.codes();
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }

    void setOwnSubGroup(const std::string &subGroupId)
    {
        // Taken exclusively, since the subgroup may be read on another thread when a line is
        // filtered.
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        session.user.subGroupId = subGroupId;
    }

    // Calls the IM manager directly, without broker or transceiver. The handlers run on this
    // thread, so the events are recorded by the time it returns and the callers need not wait.
    void deliver(int32_t type, const std::string &body, const std::string &subGroupId = std::string())
    {
        RySignalMessage message;
        message.type = type;
        message.body = body;
        message.subGroupId = subGroupId;
        // Each message gets a code of its own, m-1, m-2 and so on, so that no two of them look
        // like repeats.
        message.code = "m-" + std::to_string(++delivered);
        im->onMessage(&message);
    }

    SdkHarness &harness = SdkHarness::shared();
    StudentSession session{harness.options()};
    RYL::RyRoomRecord parentRoom;
    std::vector<RYL::RyRoomUser> members;
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    SignalEvents keptSignalEvents;
    std::unique_ptr<RYL::RySignalManagerImpl> signal;
    IMEvents events;
    IMLines lines;
    std::unique_ptr<RYL::RyIMManagerImpl> im;
    int delivered = 0;
};

TEST_F(IMManagerTest, ChatTextGoesOutOnOneLineAndTeacherTextComesIn)
{
    connectSignal();
    EXPECT_EQ(im->init(), 0);
    EXPECT_EQ(events.initialized, 1);
    ASSERT_TRUE(harness.listen(harness.topic("chat")));

    RySignalMessage message = chatMessage();
    RYL::RyIMMessage line{&message, "你好"};
    im->sendTextMessage(&line);
    const std::string heard = harness.nextHeard(10000);
    const std::string prefix = harness.topic("chat") + " 2020201|";
    // rfind with position 0 only matches at the start, so this checks the topic and the message
    // type in front of the envelope.
    ASSERT_EQ(heard.rfind(prefix, 0), 0u) << heard;
    const Json::Value envelope = biztest::parse(heard.substr(prefix.size()));
    // The body is a string that itself holds JSON, so it is compared as text and not as a nested
    // object.
    EXPECT_EQ(envelope["body"].asString(), "{\"text\":\"你好\"}");
    EXPECT_EQ(envelope["user"]["id"].asString(), harness.options().userId);
    EXPECT_TRUE(events.errorList().empty());

    // Once this line is heard the subscription is known to stand, so the lines after it can be
    // published just once.
    ASSERT_TRUE(teacherSaysUntilHeard("t-1", "{\"text\":\"同学们好\"}"));
    // A number as text is read; a text of another type is absent.
    ASSERT_TRUE(
        harness.publishLines(harness.downTopic(), {SdkHarness::teacherText(2020201, "t-2", "{\"text\":42}"),
                                                   SdkHarness::teacherText(2020201, "t-3", "{\"text\":[1]}"),
                                                   SdkHarness::teacherText(2020202, "t-4", "{\"text\":\"ignored\"}")}));
    ASSERT_TRUE(waitFor([&] { return lines.list().size() == 3; }));
    const auto received = lines.list();
    EXPECT_EQ(received[0], std::make_pair(std::string("t-1"), std::string("同学们好")));
    EXPECT_EQ(received[1], std::make_pair(std::string("t-2"), std::string("42")));
    // A list in place of the text still yields a line, with its code and an empty text; the line
    // is not dropped.
    EXPECT_EQ(received[2], std::make_pair(std::string("t-3"), std::string()));
}

TEST_F(IMManagerTest, FailedTextSendIsReportedAndOtherTypesAreNot)
{
    // Registered, but the transceiver is not connected: the send fails on
    // this thread.
    im->init();
    RySignalMessage message = chatMessage();
    RYL::RyIMMessage line{&message, "hello"};
    im->sendTextMessage(&line);
    // Read without waiting, because the failure is reported before sendTextMessage returns.
    EXPECT_EQ(events.errorList(), (std::vector<std::pair<int32_t, std::string>>{{-1020201, "发送文本失败"}}));

    // Another type goes with an empty body, and its failure is not ours.
    RySignalMessage other = chatMessage(2020202);
    RYL::RyIMMessage otherLine{&other, "hello"};
    im->sendTextMessage(&otherLine);
    // The send fills in the body of the caller's own message; for a type other than chat text it
    // does not take over the line's text.
    EXPECT_EQ(other.body, "");
    EXPECT_EQ(events.errorList().size(), 1u);
    // Neither a null line nor a line with no message set may raise an error, so the count stays at
    // one.
    im->sendTextMessage(nullptr);
    RYL::RyIMMessage empty;
    im->sendTextMessage(&empty);
    EXPECT_EQ(events.errorList().size(), 1u);
}

TEST_F(IMManagerTest, RoomMuteMessageOverSignallingRaisesOnMute)
{
    connectSignal();
    im->init();
    EXPECT_FALSE(im->isMute());
    // Names the session's own room, so the second flag of the state is set and the parent room's
    // flag stays clear.
    const std::string mute = "{\"mute\":1,\"roomId\":" + std::to_string(harness.options().roomId) + "}";
    bool arrived = false;
    for (int i = 0; i < 10 && !arrived; ++i) {
        ASSERT_TRUE(harness.publish(harness.downTopic(), SdkHarness::teacherText(2020101, "mute-1", mute)));
        arrived = waitFor([&] { return !events.muteList().empty(); }, 1000);
    }
    ASSERT_TRUE(arrived);
    const auto mutes = events.muteList();
    // The message may have been published several times with the code mute-1, yet exactly one
    // event is raised.
    ASSERT_EQ(mutes.size(), 1u);
    EXPECT_TRUE(mutes[0].mute);
    EXPECT_EQ(mutes[0].state, (RYL::RyIMMuteState{false, true, false}));
    EXPECT_TRUE(im->isMute());
}

// One step of a sequence: the body, whether onMute is expected, and the full state afterwards,
// which is also checked when no event is raised.
struct MuteCase
{
    const char *body;
    bool raised;
    RYL::RyIMMuteState state;
};

TEST_F(IMManagerTest, MuteBodiesAreReadLenientlyAndMatchTheirRoom)
{
    // The rows build on each other, so their order matters. The parent room is muted first, then
    // the room; a mute of 2 clears the room, "1" as text sets it again, and "0" clears the parent.
    // The last six rows must leave that state as it is.
    const MuteCase cases[] = {
        {"{\"mute\":1,\"roomId\":770001}", true, {false, false, true}},
        {"{\"mute\":1,\"roomId\":880001}", true, {false, true, true}},
        // Only 1 mutes.
        {"{\"mute\":2,\"roomId\":880001}", true, {false, false, true}},
        {"{\"mute\":\"1\",\"roomId\":\"880001\"}", true, {false, true, true}},
        {"{\"mute\":0,\"roomId\":\"770001\"}", true, {false, true, false}},
        // Neither room, no mute, wrong types, not JSON: nothing changes.
        {"{\"mute\":0,\"roomId\":990001}", false, {false, true, false}},
        {"{\"roomId\":880001}", false, {false, true, false}},
        {"{\"mute\":[0],\"roomId\":880001}", false, {false, true, false}},
        {"{\"mute\":0,\"roomId\":{}}", false, {false, true, false}},
        {"{\"mute\":0}", false, {false, true, false}},
        {"mute", false, {false, true, false}},
    };
    for (const MuteCase &c : cases) {
        SCOPED_TRACE(c.body);
        const size_t before = events.muteList().size();
        deliver(2020101, c.body);
        const auto mutes = events.muteList();
        ASSERT_EQ(mutes.size(), before + (c.raised ? 1 : 0));
        EXPECT_EQ(im->getMuteState(), c.state);
        if (c.raised) {
            EXPECT_EQ(mutes.back().state, c.state);
            // The flag is set while either room is muted: after the third row the room is open but
            // the parent room is not, so onMute still reports true.
            EXPECT_EQ(mutes.back().mute, c.state.roomMute || c.state.parentRoomMute);
        }
    }
}

TEST_F(IMManagerTest, MemberMuteUpdatesTheListAndReportsTheOwnState)
{
    // The event names the member concerned but carries the own mute state: muting s-2 reports
    // false, and muting the own user reports true.
    deliver(2020102, "{\"mute\":1,\"userId\":\"s-2\"}");
    deliver(2020102, "{\"mute\":\"1\",\"userId\":\"" + harness.options().userId + "\"}");
    // A missing user id and one given as a list raise no event, so only the first two messages are
    // in the list below.
    deliver(2020102, "{\"mute\":1}");
    deliver(2020102, "{\"mute\":1,\"userId\":[\"s-2\"]}");
    EXPECT_EQ(events.userMuteList(),
              (std::vector<std::pair<std::string, bool>>{{"s-2", false}, {harness.options().userId, true}}));
    EXPECT_TRUE(members[0].mute);
    EXPECT_TRUE(members[1].mute);
    EXPECT_EQ(im->getMuteState(), (RYL::RyIMMuteState{true, false, false}));

    // A numeric user id is read as its text; without a member list nothing
    // happens.
    members[0].userId = "77";
    // The number 77 finds the member whose id is the text "77" and clears his flag; this is the
    // third event.
    deliver(2020102, "{\"mute\":0,\"userId\":77}");
    EXPECT_FALSE(members[0].mute);
    {
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        RYL::sessionUserList = nullptr;
    }
    deliver(2020102, "{\"mute\":0,\"userId\":\"" + harness.options().userId + "\"}");
    // The count stays at three: without the list the message for the own user is passed over, and
    // the own mute from the start of the test remains.
    EXPECT_EQ(events.userMuteList().size(), 3u);
    EXPECT_TRUE(im->isMute());
}

TEST_F(IMManagerTest, SubGroupFilterDropsLinesForOtherSubGroups)
{
    connectSignal();
    im->init();
    setOwnSubGroup("g1");
    im->enableSubGroupMessageFilter(true);
    // Builds the extra member of a teacher's line that names its subgroups, separated by commas;
    // an empty list addresses everyone.
    const auto target = [](const char *list) { return std::string("\"target\":{\"subGroupId\":\"") + list + "\"}"; };
    ASSERT_TRUE(teacherSaysUntilHeard("first", "{\"text\":\"a\"}"));
    ASSERT_TRUE(harness.publishLines(
        harness.downTopic(), {SdkHarness::teacherText(2020201, "for-g2-g3", "{\"text\":\"b\"}", target("g2,g3")),
                              SdkHarness::teacherText(2020201, "for-g3-g1", "{\"text\":\"c\"}", target("g3,g1")),
                              SdkHarness::teacherText(2020201, "for-all", "{\"text\":\"d\"}", target(""))}));
    // Published last, so once it has arrived the line for g2 and g3 would have come too if the
    // filter had let it through.
    ASSERT_TRUE(waitFor([&] { return lineCount("for-all") == 1; }));
    // The own subgroup is g1: it is found as the second name of "g3,g1", while "g2,g3" does not
    // contain it. The first line names no target at all and passes.
    EXPECT_EQ(lines.codes(), (std::vector<std::string>{"first", "for-g3-g1", "for-all"}));

    // Mute messages pass the same filter.
    deliver(2020101, "{\"mute\":1,\"roomId\":880001}", "g2");
    EXPECT_TRUE(events.muteList().empty());
    // Without the filter, or without an own sub group, everything passes.
    im->enableSubGroupMessageFilter(false);
    deliver(2020101, "{\"mute\":1,\"roomId\":880001}", "g2");
    im->enableSubGroupMessageFilter(true);
    setOwnSubGroup("");
    deliver(2020101, "{\"mute\":1,\"roomId\":880001}", "g2");
    // Two events from three equal messages: the first was filtered, the second came with the
    // filter off and the third with an empty own subgroup.
    EXPECT_EQ(events.muteList().size(), 2u);
}

TEST_F(IMManagerTest, RepeatedInitAndInitAfterSignalReleaseDeliverEachLineOnce)
{
    connectSignal();
    im->init();
    im->init();
    // Every init raises the event, even though the second one must not add another registration
    // for incoming lines.
    EXPECT_EQ(events.initialized, 2);
    ASSERT_TRUE(teacherSaysUntilHeard("once-1", "{\"text\":\"a\"}"));
    // A later line shows the earlier one has been dispatched to every entry.
    ASSERT_TRUE(harness.publish(harness.downTopic(), SdkHarness::teacherText(2020201, "once-2", "{}")));
    // The body of once-2 has no text, but it is still handed over as a line, so its code can serve
    // as the marker.
    ASSERT_TRUE(waitFor([&] { return lineCount("once-2") > 0; }));
    EXPECT_EQ(lines.codes(), (std::vector<std::string>{"once-1", "once-2"}));

    // The signal manager's release empties its lists; the next session's
    // init registers again.
    signal->release();
    // The transceiver has to be connected anew before init, since the release ended the earlier
    // session.
    connectSignal();
    im->init();
    ASSERT_TRUE(teacherSaysUntilHeard("again-1", "{\"text\":\"b\"}"));
    ASSERT_TRUE(harness.publish(harness.downTopic(), SdkHarness::teacherText(2020201, "again-2", "{}")));
    ASSERT_TRUE(waitFor([&] { return lineCount("again-2") > 0; }));
    EXPECT_EQ(lines.codes(), (std::vector<std::string>{"once-1", "once-2", "again-1", "again-2"}));
}

// Fails the test when called after `released` is set.
class AfterReleaseProbe : public RYL::IRyIMEventHandler, public RYL::IRyIMMessageHandler
{
public:
    void onError(int32_t, std::string) override { check(); }
    void onTextMessage(RYL::RyIMMessage *) override { check(); }
    // Every call is counted, and those made after the flag is set are counted again as late. Both
    // handler interfaces end here, so errors and lines are covered by one check.
    void check()
    {
        ++calls;
        if (released)
            ++lateCalls;
    }
    // Atomic because the sender thread, the receiver thread and the test thread use these without
    // a lock.
    std::atomic<bool> released{false};
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};
};

TEST_F(IMManagerTest, ReleaseWhileSendsAndLinesAreUnderWayEndsCleanly)
{
    AfterReleaseProbe probe;
    im->registerEventHandler(&probe);
    im->registerMessageHandler(&probe);
    im->init();

    // Failing sends on another thread, and lines dispatched meanwhile.
    std::atomic<bool> stop{false};
    // The signal manager is not connected in this test, so each send fails and calls onError on
    // this thread.
    std::thread sender([&] {
        while (!stop) {
            RySignalMessage message = chatMessage();
            RYL::RyIMMessage line{&message, "x"};
            im->sendTextMessage(&line);
        }
    });
    std::thread receiver([&] {
        int n = 0;
        while (!stop) {
            RySignalMessage message = chatMessage();
            message.code = "r-" + std::to_string(++n);
            message.body = "{\"text\":\"y\"}";
            im->onMessage(&message);
        }
    });
    // Release is only called once handlers are being called at a steady rate, so that it meets
    // work in progress.
    ASSERT_TRUE(waitFor([&] { return probe.calls > 20; }));
    im->release();
    // Set only after release has returned. A handler call still running at that point would be
    // counted as late, so release has to wait for running calls as well as empty the lists.
    probe.released = true;
    // The manager keeps working for handlers registered afterwards.
    im->registerEventHandler(&events);
    ASSERT_TRUE(waitFor([&] { return !events.errorList().empty(); }));
    stop = true;
    // Both threads are joined before the count is read and before the probe, a local of this test,
    // goes out of scope.
    sender.join();
    receiver.join();
    EXPECT_EQ(probe.lateCalls, 0);
}

TEST_F(IMManagerTest, ReleaseFromInsideAHandlerStopsTheWalk)
{
    class Releasing : public RYL::IRyIMMessageHandler
    {
    public:
        explicit Releasing(RYL::IRyIMManager *manager)
            : m_manager(manager)
        {
        }
        // Runs on the thread that is delivering the line, so release must not wait here for the
        // very call it is made from.
        void onTextMessage(RYL::RyIMMessage *) override { m_manager->release(); }
        RYL::IRyIMManager *m_manager;
    };
    // Drops the handlers registered in SetUp, so that the releasing handler comes first and the
    // recording one after it.
    im->release();
    Releasing releasing(im.get());
    im->registerMessageHandler(&releasing);
    im->registerMessageHandler(&lines);
    deliver(2020201, "{\"text\":\"z\"}");
    // The recording handler was still registered when the delivery began; after the release inside
    // the first handler it must not be called any more.
    EXPECT_TRUE(lines.list().empty());
}

TEST_F(IMManagerTest, MuteRequestsCarryTheSessionAndFailuresAreReported)
{
    im->muteRoom(true);
    im->muteUser("s-2", false);
    ASSERT_TRUE(waitFor([&] { return biztest::requests(harness.sim(), "/room/userMute").size() == 2; }));
    const Json::Value requests = biztest::requests(harness.sim(), "/room/userMute");
    // Keyed by user ids, so the check does not depend on the order in which the two requests were
    // recorded.
    std::map<std::string, std::string> muteByUsers;
    for (const Json::Value &request : requests) {
        const Json::Value query = request["query"];
        EXPECT_EQ(query["roomId"].asString(), std::to_string(harness.options().roomId));
        EXPECT_EQ(query["token"].asString(), "room-token");
        EXPECT_EQ(query["appId"].asString(), "1001");
        muteByUsers[query["userIds"].asString()] = query["mute"].asString();
    }
    // Muting the whole room sends an empty user list with mute 1; for a single user the id is
    // given, and 0 lifts the mute.
    EXPECT_EQ(muteByUsers, (std::map<std::string, std::string>{{"", "1"}, {"s-2", "0"}}));

    // The server records a request before it answers: the refusals name the
    // requests they refuse, so that a late answer of the two above is not one.
    ASSERT_TRUE(harness.sim().addRoute(failure("/room/userMute", "refused", {{"userIds", ""}, {"mute", "0"}})));
    ASSERT_TRUE(harness.sim().addRoute(failure("/room/userMute", "refused", {{"userIds", "s-2"}, {"mute", "1"}})));
    im->muteRoom(false);
    // The first refusal is awaited before the next request is made, which fixes the order of the
    // two errors compared below.
    ASSERT_TRUE(waitFor([&] { return events.errorList().size() == 1; }));
    im->muteUser("s-2", true);
    ASSERT_TRUE(waitFor([&] { return events.errorList().size() == 2; }));
    // The code tells which request failed, -1020101 for the room and -1020102 for a user, and the
    // text is the server's own message.
    EXPECT_EQ(events.errorList(),
              (std::vector<std::pair<int32_t, std::string>>{{-1020101, "refused"}, {-1020102, "refused"}}));
    // Success changes no local flag.
    EXPECT_FALSE(im->isMute());
}

TEST_F(IMManagerTest, NoRoomRecordMeansNotLoggedIn)
{
    {
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        // With no room record there is no room id to send, so the two calls below must not make a
        // request.
        RYL::sessionRoom = nullptr;
    }
    im->muteRoom(true);
    im->muteUser("s-2", true);
    // A request after them shows they would have gone out by now.
    RYL::RyRoomRecord room;
    room.id = harness.options().roomId;
    {
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        RYL::sessionRoom = &room;
    }
    im->muteUser("s-3", true);
    // Requests leave in the order they were made: one made earlier would
    // have been recorded by now.
    ASSERT_TRUE(waitFor([&] { return !biztest::requests(harness.sim(), "/room/userMute").empty(); }));
    const Json::Value requests = biztest::requests(harness.sim(), "/room/userMute");
    // Exactly one request, the one for s-3: the two made without a room were dropped and not held
    // back until a room was set.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"]["userIds"].asString(), "s-3");
    std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
    // Points the global back at the fixture's record before the local room goes out of scope.
    RYL::sessionRoom = &session.room;
}

TEST(IMManagerFactoryTest, ConcurrentFirstCallsGetOneManager)
{
    // Both threads wait on this promise, so their first calls to the factory start as close
    // together as possible.
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    // The shared future is captured by value, so each thread waits on its own copy.
    auto call = [start] {
        start.wait();
        return getIMManager();
    };
    auto a = std::async(std::launch::async, call);
    auto b = std::async(std::launch::async, call);
    go.set_value();
    RYL::IRyIMManager *first = a.get();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, b.get());
    // A later call from this thread gets the same manager as the two that raced.
    EXPECT_EQ(getIMManager(), first);
}

} // namespace
