// The room manager against the local school server and a mosquitto broker:
// the login chain, its error reports, logout, room signalling and the
// change requests.

#include "rymanager/RyRoomManagerImpl.h"
#include "rymanager/RySignalManagerImpl.h"
#include "SdkSessionSupport.h"

#include "rysignal/IRySignalTransceiver.h"

#include <gtest/gtest.h>

#include <future>
#include <list>
#include <set>

using namespace sdktest;
using testsupport::SdkHarness;

namespace {

// Records the room manager's events.
class RoomEvents : public RYL::IRyRoomEventHandler
{
public:
    void onInitialized() override { ++initialized; }
    // The text is dropped, because the tests tell failures apart by code alone. The codes are kept
    // in order of arrival.
    void onError(int32_t code, std::string) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        errors.push_back(code);
    }
    void onLoginSuccess() override { ++loginSuccess; }
    void onLogout() override { ++loggedOut; }
    void onUserLogin(RYL::RyUserInfo user) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        logins.push_back(user);
    }
    void onUserChanged(RYL::RyUserInfo user) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        changes.push_back(user);
    }
    // Stores the last status and also counts the calls. A message type registered twice would
    // leave roomState looking right, and only the count would show it.
    void onRoomStateChanged(int32_t status) override
    {
        roomState = status;
        ++roomStateChanges;
    }
    void onParentRoomStateChanged(int32_t status) override { parentState = status; }

    // Returns a copy made under the lock, so a test can walk the list while a callback on another
    // thread appends to the original.
    std::vector<int32_t> errorList()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return errors;
    }
    std::vector<RYL::RyUserInfo> loginList()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return logins;
    }
    std::vector<RYL::RyUserInfo> changeList()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return changes;
    }

    // Callbacks raise these counters while waitFor polls them from the test thread, hence the
    // atomics. Nothing resets them, so a test that logs in twice waits for 2, not for 1 again.
    std::atomic<int> initialized{0};
    std::atomic<int> loginSuccess{0};
    std::atomic<int> loggedOut{0};
    // Starts at -1 so that a delivered status of 0 differs from no status at all.
    std::atomic<int> roomState{-1};
    std::atomic<int> roomStateChanges{0};
    std::atomic<int> parentState{-1};

private:
    // Guards the three vectors below; the counters above are atomic and do without it.
    std::mutex m_lock;
    std::vector<int32_t> errors;
    std::vector<RYL::RyUserInfo> logins;
    std::vector<RYL::RyUserInfo> changes;
};

// Builds the description of one simulated answer. Both arguments are pasted in unescaped, so json
// has to be a complete JSON value already: roomRoute("/room/logout", "{}") gives
// {"method":"GET","path":"/room/logout","json":{}}.
std::string roomRoute(const std::string &path, const std::string &json)
{
    return "{\"method\":\"GET\",\"path\":\"" + path + "\",\"json\":" + json + "}";
}

// Body of a refused request. The message goes in unescaped and must not contain quotes or
// backslashes.
std::string roomFailure(const std::string &message)
{
    return "{\"success\":false,\"code\":500,\"message\":\"" + message + "\"}";
}

// Builds a fresh service, signal manager and room manager for each case and wires them with raw
// pointers: room uses signal, biz and events, and signal uses biz. Whatever is pointed to has to
// outlive its user, which the member order and TearDown take care of.
class RoomManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp with the managers still null, and gtest then skips
        // the test body but still runs TearDown.
        ASSERT_TRUE(harness.ok());
        biz = bizFor(harness);
        signal = std::make_unique<RYL::RySignalManagerImpl>();
        signal->setBizService(biz.get());
        room = std::make_unique<RYL::RyRoomManagerImpl>();
        room->setBizService(biz.get());
        room->setSignalManager(signal.get());
        room->registerRoomEventHandler(&events);
        // The room has a parent room, and the member is in the user list
        // with a group flag of its own.
        ASSERT_TRUE(harness.sim().addRoute(roomRoute(
            "/room/getRoomInfo",
            "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"room\":{\"id\":880001,\"name\":\"Lesson\","
            "\"status\":1,\"mode\":1,\"enableAudio\":2,\"enableVideo\":0,\"parentRoomId\":770001},"
            "\"parentRoom\":{\"id\":770001,\"status\":1}}}")));
        // Three entries for two members: "s-1" comes first with group "g-old" and then with "g-1".
        // The difference lets the cases see which entry was used: the current user is taken from
        // the later one, while a change message updates the first.
        ASSERT_TRUE(harness.sim().addRoute(roomRoute(
            "/room/getUserInfo",
            "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"pageNo\":1,\"pageSize\":400,\"pages\":1,"
            "\"total\":3,\"users\":[{\"roomId\":880001,\"userId\":\"t-1\",\"userName\":\"Teacher\",\"role\":1},"
            "{\"roomId\":880001,\"userId\":\"s-1\",\"userName\":\"Student\",\"role\":2,\"groupId\":\"g-old\"},"
            "{\"roomId\":880001,\"userId\":\"s-1\",\"userName\":\"Student\",\"role\":2,\"groupId\":\"g-1\","
            "\"groupFlag\":\"mine\",\"status\":1}]}}")));
    }

    // The room manager goes first, since it holds pointers to the signal manager and to events.
    // The signal manager is released while the recording handlers still exist.
    void TearDown() override
    {
        room.reset();
        if (signal)
            signal->release();
        signal.reset();
    }

    RYL::RyRoomLoginParam param(const std::string &groupId = std::string()) { return studentLogin(groupId); }

    // Meant for the first login of a case: it waits for a count of exactly 1, which a later login
    // would already have passed.
    void loginAndWait()
    {
        room->login(param());
        ASSERT_TRUE(waitFor([&] { return events.initialized == 1; }));
    }

    // Signalling set up and connected, so that room messages arrive.
    void connectSignal() { ASSERT_NO_FATAL_FAILURE(sdktest::connectSignal(*signal)); }

    // Message handlers that stay registered until TearDown has released the
    // signal manager: a dispatch may still be inside one when the test body ends.
    RecordingHandler &newHandler() { return handlers.emplace_back(); }

    SdkHarness &harness = SdkHarness::shared();
    // Members are destroyed in reverse order of declaration, so the service and the handlers
    // outlast the two managers that point to them.
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    // A list, because growing it never moves its elements: references from newHandler() and the
    // pointers registered with the signal manager stay valid. The handlers hold a mutex and could
    // not be moved anyway.
    std::list<RecordingHandler> handlers;
    // For a case that leaves its event handler registered. Declared before signal, it is destroyed
    // after it, which a local of the test body would not be.
    SignalEvents keptSignalEvents;
    std::unique_ptr<RYL::RySignalManagerImpl> signal;
    std::unique_ptr<RYL::RyRoomManagerImpl> room;
    RoomEvents events;
};

// A suite of its own: its case leaves the process's school server with
// answers held for a minute, so no case comes after it in its process.
class RoomManagerSilentServerTest : public RoomManagerTest
{
protected:
    // Stops when the base set-up has failed, because biz may then be null and the wait below would
    // dereference it.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RoomManagerTest::SetUp());
        // The school's address resolved before the case sends anything, so
        // that every request goes over the one client pinned to it: one that
        // went over the host name before the answer came would add that
        // client's workers to the pinned one's.
        std::vector<std::string> addresses;
        // Only the success of the lookup matters; the addresses themselves are not used.
        ASSERT_TRUE(waitFor([&] { return biz->resolver().getIps(addresses); }));
    }
};

// Follows one login from the empty state to readiness, then checks the requests it sent, the
// session values it left and what the getters return.
TEST_F(RoomManagerTest, LoginChainLoadsTheSessionAndReportsReadyOnce)
{
    EXPECT_EQ(room->getUserList(), nullptr);
    EXPECT_EQ(room->getRoomState(), 0);
    EXPECT_EQ(room->getSceneData(), "");

    room->login(param());
    // A second login while the first is outstanding sends nothing.
    room->login(param());
    ASSERT_TRUE(waitFor([&] { return events.initialized == 1; }));
    // A login after readiness has to be ignored as well: the check below for a single /room/login
    // request covers all three calls.
    room->login(param());

    EXPECT_EQ(events.loginSuccess, 1);
    EXPECT_TRUE(events.errorList().empty());
    EXPECT_EQ(RYL::sessionTokenCopy(), "demo-room-token");
    EXPECT_EQ(RYL::sessionAppId.load(), 1001);
    // No group id: no group request.
    EXPECT_TRUE(biztest::requests(harness.sim(), "/group/getGroupInfo").empty());
    EXPECT_EQ(biztest::requests(harness.sim(), "/room/login").size(), 1u);

    const Json::Value users = biztest::requests(harness.sim(), "/room/getUserInfo");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]["query"]["pageSize"].asString(), "400");
    EXPECT_EQ(users[0]["query"]["pageNo"].asString(), "1");

    // The later entry of the member becomes the current user.
    const RYL::RyRoomUser current = room->currentUser();
    EXPECT_EQ(current.groupId, "g-1");
    EXPECT_EQ(current.groupFlag, "mine");
    RYL::RyRoomRecord record;
    ASSERT_TRUE(RYL::copyRoom(record));
    EXPECT_EQ(record.parentRoomId, 770001);

    RYL::IRyUserCollection *list = room->getUserList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->at(0).userId, "t-1");
    // An index past the end gives an empty record. The count is read again afterwards to show that
    // the access did not add an entry.
    EXPECT_EQ(list->at(7).userId, "");
    EXPECT_EQ(list->count(), 3);
    // Callers may keep the pointer: asking again returns the same collection object.
    EXPECT_EQ(room->getUserList(), list);

    const RYL::RyRoomInfo info = room->getRoomInfo();
    EXPECT_EQ(info.name, "Lesson");
    // The room answer carries 2 for audio and 0 for video, so a value other than 1 has to count as
    // enabled too.
    EXPECT_TRUE(info.enableAudio);
    EXPECT_FALSE(info.enableVideo);
    EXPECT_EQ(room->getParentRoomState(), 1);
    EXPECT_FALSE(room->getSceneData().empty());

    // A second readiness never comes for this login.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.initialized, 1);
}

// A group id in the login parameters adds a group step to the chain, and readiness has to wait for
// it: the groups are read right after the event, with no further wait.
TEST_F(RoomManagerTest, MemberWithAGroupLoadsTheGroup)
{
    ASSERT_TRUE(harness.sim().addRoute(roomRoute(
        "/group/getGroupInfo",
        "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"group\":{\"groupId\":\"g-1\",\"roomId\":880001,"
        "\"enableAudio\":1,\"enableVideo\":1},\"subGroup\":{\"groupId\":\"sg-1\",\"enableAudio\":0}}}")));
    room->login(param("g-1"));
    ASSERT_TRUE(waitFor([&] { return events.initialized == 1; }));
    const Json::Value requests = biztest::requests(harness.sim(), "/group/getGroupInfo");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"]["groupId"].asString(), "g-1");
    EXPECT_EQ(room->getGroupInfo().groupId, "g-1");
    EXPECT_EQ(room->getGroupInfo().enableVideo, 1);
    EXPECT_EQ(room->getSubGroupInfo().groupId, "sg-1");
    // Both groups are session values for the other managers.
    std::shared_lock<std::shared_mutex> lock(RYL::sessionUserLock());
    // These stop the case instead of merely noting a failure, since the next lines follow the
    // pointers. The shared lock is held from the null checks to the last read, so a writer that
    // takes it exclusively cannot swap the groups in between.
    ASSERT_NE(RYL::sessionGroup, nullptr);
    ASSERT_NE(RYL::sessionSubGroup, nullptr);
    EXPECT_EQ(RYL::sessionGroup->groupId, "g-1");
    EXPECT_EQ(RYL::sessionSubGroup->groupId, "sg-1");
}

// One step of the login chain to be refused, and the code onError has to report for it.
struct ChainFailure
{
    const char *failingPath;
    int32_t code;
};

class RoomLoginFailureTest : public RoomManagerTest, public ::testing::WithParamInterface<ChainFailure>
{
};

// Each instance refuses one step and leaves the others answering normally.
TEST_P(RoomLoginFailureTest, FirstFailureOfTheChainReachesOnErrorAndReadinessNeverComes)
{
    // SetUp has already added successful answers for two of these paths. The cases rely on a route
    // added later taking the place of an earlier one for the same path.
    ASSERT_TRUE(harness.sim().addRoute(roomRoute(GetParam().failingPath, roomFailure("refused"))));
    room->login(param());
    ASSERT_TRUE(waitFor([&] { return !events.errorList().empty(); }));
    // Leaves time for a second error or a late readiness to arrive. The comparison of the whole
    // list then fails on an extra code as well as on a wrong one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(events.errorList(), std::vector<int32_t>{GetParam().code});
    EXPECT_EQ(events.initialized, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, RoomLoginFailureTest,
                         ::testing::Values(ChainFailure{"/room/login", -1010101},
                                           ChainFailure{"/room/getRoomInfo", -1010201},
                                           ChainFailure{"/room/getScene", -1010301},
                                           ChainFailure{"/room/getUserInfo", -1010401}),
                         [](const ::testing::TestParamInfo<ChainFailure> &info) {
                             // "/room/getRoomInfo" -> "getRoomInfo": a stable, readable test name.
                             const std::string path = info.param.failingPath;
                             // For "/room/getRoomInfo" the last slash is at index 5, so the name
                             // starts at index 6. The slashes have to go because gtest accepts
                             // only letters, digits and underscores here, and the names must
                             // differ from each other.
                             return path.substr(path.rfind('/') + 1);
                         });

// The room and scene requests are under way together, so both can fail. The chain has to report
// the first failure and swallow the other.
TEST_F(RoomManagerTest, RoomAndSceneFailingTogetherReportOnlyOne)
{
    ASSERT_TRUE(harness.sim().addRoute(roomRoute("/room/getRoomInfo", roomFailure("no room"))));
    ASSERT_TRUE(harness.sim().addRoute(roomRoute("/room/getScene", roomFailure("no scene"))));
    room->login(param());
    // Both requests must have reached the server; otherwise a single error could simply mean that
    // the second request was never sent.
    ASSERT_TRUE(waitFor([&] {
        return biztest::requests(harness.sim(), "/room/getScene").size() == 1
               && biztest::requests(harness.sim(), "/room/getRoomInfo").size() == 1;
    }));
    ASSERT_TRUE(waitFor([&] { return !events.errorList().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto errors = events.errorList();
    ASSERT_EQ(errors.size(), 1u);
    // The two replies race, so either code may be the one reported.
    EXPECT_TRUE(errors[0] == -1010201 || errors[0] == -1010301);
    EXPECT_EQ(events.initialized, 0);
    RYL::RyRoomRecord record;
    // The refused room answer must leave no room record in the session.
    EXPECT_FALSE(RYL::copyRoom(record));
}

TEST_F(RoomManagerTest, LogoutSucceedsAndAFailedLogoutIsReportedEveryTime)
{
    loginAndWait();
    room->logout();
    ASSERT_TRUE(waitFor([&] { return events.loggedOut == 1; }));
    // The member's entry was loaded with status 1, so 0 shows that logout changed the record.
    EXPECT_EQ(room->currentUser().status, 0);

    ASSERT_TRUE(harness.sim().addRoute(roomRoute("/room/logout", roomFailure("busy"))));
    room->logout();
    // Two calls in a row give two errors. Unlike the steps of a login chain, failed logouts are
    // not folded into one report.
    room->logout();
    ASSERT_TRUE(waitFor([&] { return events.errorList().size() == 2; }));
    EXPECT_EQ(events.errorList(), (std::vector<int32_t>{-1010102, -1010102}));
}

// Sends join, change and room state messages through the broker and checks both the reported
// events and the stored list, which starts with the three entries from SetUp.
TEST_F(RoomManagerTest, MembersAreAddedAndUpdatedOverSignalling)
{
    // Connected before the login, so that the room types are registered with a signal manager that
    // is already running.
    connectSignal();
    loginAndWait();
    const std::string down = harness.downTopic();

    // A new member joins; a known one (same id and room) is updated.
    ASSERT_TRUE(harness.publish(
        down,
        SdkHarness::teacherText(
            2010101, "u-1",
            "{\"userId\":\"s-2\",\"userName\":\"Second\",\"roomId\":880001,\"role\":\"2\",\"mute\":1,\"status\":1}")));
    ASSERT_TRUE(harness.publish(
        down, SdkHarness::teacherText(
                  2010101, "u-2",
                  "{\"userId\":\"t-1\",\"userName\":\"Teacher B\",\"roomId\":880001,\"role\":1,\"status\":1}")));
    // The same user id in another room is another member.
    ASSERT_TRUE(harness.publish(
        down, SdkHarness::teacherText(2010101, "u-3",
                                      "{\"userId\":\"t-1\",\"userName\":\"Teacher\",\"roomId\":990001,\"role\":1}")));
    ASSERT_TRUE(waitFor([&] { return events.loginList().size() == 3; }));
    const auto joined = events.loginList();
    EXPECT_EQ(joined[0].userId, "s-2");
    // The message carried the role as the string "2" and mute as the number 1; both forms have to
    // be understood.
    EXPECT_EQ(joined[0].role, 2);
    EXPECT_TRUE(joined[0].mute);
    EXPECT_EQ(joined[1].userName, "Teacher B");
    // Three loaded entries, plus "s-2", plus "t-1" in room 990001, make five. The join of "t-1" in
    // room 880001 replaced data in its existing entry and added none.
    EXPECT_EQ(room->users().size(), 5u);

    // A change of a known member keeps its other fields; of an unknown one
    // comes with group flag "all" and leaves the list alone.
    ASSERT_TRUE(harness.publish(
        down, SdkHarness::teacherText(
                  2010102, "c-1",
                  "{\"userId\":\"s-1\",\"roomId\":880001,\"enableAudio\":0,\"enableVideo\":1,\"status\":2}")));
    ASSERT_TRUE(harness.publish(
        down, SdkHarness::teacherText(2010102, "c-2", "{\"userId\":\"x-9\",\"roomId\":880001,\"status\":1}")));
    // Bodies that are not objects are read as empty and do not stop dispatch.
    ASSERT_TRUE(harness.publish(down, SdkHarness::teacherText(2010102, "c-3", "[1,2]")));
    ASSERT_TRUE(waitFor([&] { return events.changeList().size() == 3; }));
    const auto changed = events.changeList();
    // The first entry of the member (id and room) is the one updated.
    EXPECT_EQ(changed[0].groupId, "g-old");
    // The change message carried no name, so the stored one must survive.
    EXPECT_EQ(changed[0].userName, "Student");
    EXPECT_EQ(changed[0].status, 2);
    EXPECT_EQ(changed[0].enableVideo, 1);
    EXPECT_EQ(changed[1].groupFlag, "all");
    // The array body "[1,2]" still produces an event, with an empty user id.
    EXPECT_EQ(changed[2].userId, "");
    // Still five: neither the unknown "x-9" nor the empty record was added.
    EXPECT_EQ(room->users().size(), 5u);

    // Room state of this room, of another room, and of the parent room.
    ASSERT_TRUE(harness.publish(down, SdkHarness::teacherText(2010201, "r-1", "{\"roomId\":990001,\"status\":7}")));
    ASSERT_TRUE(harness.publish(down, SdkHarness::teacherText(2010201, "r-2", "{\"roomId\":880001,\"status\":3}")));
    ASSERT_TRUE(harness.publish(down, SdkHarness::teacherText(2010301, "r-3", "{\"roomId\":770001,\"status\":4}")));
    // Type 2010201 carries the state of the room and 2010301 that of its parent, so the two have
    // to be waited for separately.
    ASSERT_TRUE(waitFor([&] { return events.roomState == 3 && events.parentState == 4; }));
    EXPECT_EQ(room->getRoomState(), 3);
    EXPECT_EQ(room->getParentRoomState(), 4);
}

// Checks that a login restores registrations lost in a signal release, and that repeated logins do
// not pile them up. Doubled entries would call the handler twice for each message.
TEST_F(RoomManagerTest, EachReadyLoginRegistersTheRoomTypesOnceAlsoAfterASignalRelease)
{
    connectSignal();
    loginAndWait();
    // The signal manager's release empties its lists: the next login
    // registers again, and the one after it does not double the entries.
    signal->release();
    connectSignal();
    // Counts from 2 because loginAndWait() made the first login, and initialized grows by one with
    // each ready login.
    for (int login = 2; login <= 3; ++login) {
        // Without the release the login would be ignored as already done. Release also drops the
        // event handler, so it has to be registered again before the login.
        room->release();
        room->registerRoomEventHandler(&events);
        room->login(param());
        ASSERT_TRUE(waitFor([&] { return events.initialized == login; }));
    }
    // Published until it arrives (the subscription follows the connection);
    // repeats of one code count as one message.
    bool arrived = false;
    // At most ten attempts of one second each, all with the code "s-1".
    for (int i = 0; i < 10 && !arrived; ++i) {
        ASSERT_TRUE(harness.publish(harness.downTopic(),
                                    SdkHarness::teacherText(2010201, "s-1", "{\"roomId\":880001,\"status\":3}")));
        arrived = waitFor([&] { return events.roomState == 3; }, 1000);
    }
    ASSERT_TRUE(arrived);
    ASSERT_TRUE(harness.publish(harness.downTopic(),
                                SdkHarness::teacherText(2010201, "s-2", "{\"roomId\":880001,\"status\":4}")));
    ASSERT_TRUE(waitFor([&] { return events.roomState == 4; }));
    // One change for "s-1", however often it was published, and one for "s-2". A second
    // registration of the type would have given 4.
    EXPECT_EQ(events.roomStateChanges, 2);
}

// The manager answers a 2010401 message by itself, with a 2010402 message that copies the code and
// body of the question and names the current user as sender.
TEST_F(RoomManagerTest, LogoutAskIsAnsweredOnTheDefaultTopic)
{
    connectSignal();
    loginAndWait();
    // 2010402 has no topic of its own.
    ASSERT_TRUE(harness.listen(harness.topic("room")));
    // Published only after listening has begun, so that the answer cannot slip past.
    ASSERT_TRUE(harness.publish(harness.downTopic(),
                                SdkHarness::teacherText(2010401, "ask-1", "{\"reason\":\"other device\"}")));
    std::string heard;
    heard = harness.nextHeard(10000);
    ASSERT_NE(heard.find("2010402|"), std::string::npos) << heard;
    // The text heard has the type in front of a bar and the JSON envelope behind it.
    const Json::Value envelope = biztest::parse(heard.substr(heard.find('|') + 1));
    EXPECT_EQ(envelope["code"].asString(), "ask-1");
    EXPECT_EQ(envelope["body"].asString(), "{\"reason\":\"other device\"}");
    EXPECT_EQ(envelope["user"]["id"].asString(), "s-1");
}

TEST_F(RoomManagerTest, LogoutAskWhileDisconnectedDoesNotHangTheDispatch)
{
    SignalEvents &signalEvents = keptSignalEvents;
    // Never unregistered in this case, which is why the handler is a member of the fixture and not
    // a local.
    signal->registerSignalEventHandler(&signalEvents);
    // Initialised but never connected, so messages can be dispatched by hand while sending fails.
    signal->init();
    ASSERT_TRUE(waitFor([&] { return signalEvents.initialized == 1; }));
    loginAndWait();
    RecordingHandler &answers = newHandler();
    // A failed send is reported to the handlers of the type that was being sent, so the lost
    // answers show up here as 2010402 failures.
    signal->registerMessageHandler(2010402, &answers);
    RecordingHandler &asks = newHandler();
    signal->registerMessageHandler(2010401, &asks);

    // Not connected: the answer fails inside the dispatch of the ask.
    signal->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010401, "ask-1", "{}").c_str());
    // The second question matters most: it is dispatched only if the failed answer to the first
    // did not block the dispatch.
    signal->onMessage(harness.downTopic().c_str(), SdkHarness::teacherText(2010401, "ask-2", "{}").c_str());
    ASSERT_TRUE(waitFor([&] { return asks.messageCount() == 2; }));
    ASSERT_TRUE(waitFor([&] { return answers.failed().size() == 2; }));
    EXPECT_EQ(answers.failed()[0].code, "ask-1");
}

// Sends one state change per overload and compares the query values the server received, then has
// one refused.
TEST_F(RoomManagerTest, StreamStateChangesSendTheirQueryValues)
{
    loginAndWait();
    RYL::RyUserStreamState users;
    users.audioState = 1;
    users.videoState = 0;
    users.targetUserIds = {"s-1", "s-2"};
    room->sendStreamStateChange(users);
    // With no target ids the request still goes out, with an empty userIds value.
    room->sendStreamStateChange(RYL::RyUserStreamState());
    RYL::RyRoomStreamState whole;
    whole.audioState = 0;
    whole.videoState = 1;
    room->sendStreamStateChange(whole);
    RYL::RyGroupStreamState group;
    group.targetGroupId = "g-7";
    group.targetSubGroupId = "sg-7";
    group.targetRoomId = 880002;
    group.audioState = 1;
    group.videoState = 1;
    room->sendStreamStateChange(group);

    ASSERT_TRUE(waitFor([&] {
        return biztest::requests(harness.sim(), "/user/changeLivePushState").size() == 2
               && biztest::requests(harness.sim(), "/room/changeLivePushState").size() == 1
               && biztest::requests(harness.sim(), "/group/changeLivePushState").size() == 1;
    }));
    const Json::Value userRequests = biztest::requests(harness.sim(), "/user/changeLivePushState");
    // Compared as a set, because the two requests may reach the server in either order.
    std::set<std::string> userIds = {userRequests[0]["query"]["userIds"].asString(),
                                     userRequests[1]["query"]["userIds"].asString()};
    EXPECT_EQ(userIds, (std::set<std::string>{"s-1,s-2", ""}));
    const Json::Value roomQuery = biztest::requests(harness.sim(), "/room/changeLivePushState")[0]["query"];
    // The room state names no room, so the id has to come from the session. The group state below
    // carries its own, 880002.
    EXPECT_EQ(roomQuery["roomId"].asString(), "880001");
    EXPECT_EQ(roomQuery["enableVideo"].asString(), "1");
    EXPECT_EQ(roomQuery["token"].asString(), "demo-room-token");
    const Json::Value groupQuery = biztest::requests(harness.sim(), "/group/changeLivePushState")[0]["query"];
    EXPECT_EQ(groupQuery["roomId"].asString(), "880002");
    EXPECT_EQ(groupQuery["groupId"].asString(), "g-7");
    EXPECT_EQ(groupQuery["subGroupId"].asString(), "sg-7");

    ASSERT_TRUE(harness.sim().addRoute(roomRoute("/room/changeLivePushState", roomFailure("denied"))));
    room->sendStreamStateChange(whole);
    // The list must hold this code alone, which also shows that the four earlier changes reported
    // no error.
    ASSERT_TRUE(waitFor([&] { return events.errorList() == std::vector<int32_t>{-1010502}; }));
}

TEST_F(RoomManagerTest, GetUserAnswersFromTheListOrAsksTheServer)
{
    loginAndWait();
    std::promise<RYL::RyUserInfo> known;
    room->getUser("t-1", [&](RYL::RyUserInfo user) { known.set_value(user); });
    EXPECT_EQ(known.get_future().get().userName, "Teacher");
    // Still the single request of the login chain, so "t-1" was answered from the loaded list.
    EXPECT_EQ(biztest::requests(harness.sim(), "/room/getUserInfo").size(), 1u);

    // An empty reply answers with an empty record.
    ASSERT_TRUE(harness.sim().addRoute(
        roomRoute("/room/getUserInfo", "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"users\":[]}}")));
    std::promise<RYL::RyUserInfo> empty;
    room->getUser("nobody", [&](RYL::RyUserInfo user) { empty.set_value(user); });
    auto emptyFuture = empty.get_future();
    // A bounded wait turns a callback that never comes into a failed case instead of a hanging
    // one.
    ASSERT_EQ(emptyFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(emptyFuture.get().userId, "");

    ASSERT_TRUE(harness.sim().addRoute(roomRoute("/room/getUserInfo", roomFailure("gone"))));
    std::promise<RYL::RyUserInfo> failed;
    room->getUser("x-1", [&](RYL::RyUserInfo user) { failed.set_value(user); });
    auto failedFuture = failed.get_future();
    ASSERT_EQ(failedFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(failedFuture.get().userId, "");
    // A refused lookup both answers the caller with an empty record and reports an error. The
    // empty reply before it reported none, or there would be two codes here.
    EXPECT_EQ(events.errorList(), std::vector<int32_t>{-1010401});
    const Json::Value requests = biztest::requests(harness.sim(), "/room/getUserInfo");
    EXPECT_EQ(requests[requests.size() - 1]["query"]["targetUserId"].asString(), "x-1");
}

TEST_F(RoomManagerTest, ReleaseForgetsTheHandlerAndLoginWorksAgain)
{
    loginAndWait();
    EXPECT_EQ(room->release(), 0);
    // Release dropped the handler; without this line the second readiness would go unseen.
    room->registerRoomEventHandler(&events);
    room->login(param());
    ASSERT_TRUE(waitFor([&] { return events.initialized == 2; }));
}

TEST_F(RoomManagerTest, ReleaseWhileTheLoginReplyIsUnderWayLeavesTheManagerFreeToLogInAgain)
{
    // The reply completes while release tears the HTTP client down.
    ASSERT_TRUE(harness.sim().addRoute(
        "{\"method\":\"GET\",\"path\":\"/room/login\",\"delayMs\":500,\"times\":1,\"json\":{\"success\":true,"
        "\"code\":200,\"message\":\"\",\"data\":{\"result\":true,\"token\":\"late-token\"}}}"));
    room->login(param());
    // The request must be at the server before the release, so that the release falls within the
    // half second for which the reply is held. The delayed route serves one request only, so the
    // next login is answered normally.
    ASSERT_TRUE(waitFor([&] { return !biztest::requests(harness.sim(), "/room/login").empty(); }));
    room->release();
    EXPECT_EQ(events.loginSuccess, 0);

    room->registerRoomEventHandler(&events);
    room->login(param());
    ASSERT_TRUE(waitFor([&] { return events.initialized == 1; }));
    // Counts the second login alone; the late reply to the first must not show up even after the
    // handler is registered again.
    EXPECT_EQ(events.loginSuccess, 1);
}

// Release on a silent server: the login and more requests than the client
// has workers wait for answers that would take a minute each. Release ends
// them at once; each caller is answered once, with a failure.
TEST_F(RoomManagerSilentServerTest, ReleaseAbortsRequestsUnderWayAndQueued)
{
    // One login and eight room requests make nine, more than the client can carry at once. Each
    // path holds answers for nine requests, so none is answered quickly.
    const int silent = 9;
    for (const char *path : {"/room/login", "/room/getRoomInfo"})
        ASSERT_TRUE(harness.sim().addRoute(std::string("{\"method\":\"GET\",\"path\":\"") + path
                                           + "\",\"delayMs\":60000,\"times\":" + std::to_string(silent)
                                           + ",\"json\":{\"success\":true,\"code\":200,\"message\":\"\"}}"));
    room->login(param());
    std::atomic<int> answered{0};
    std::atomic<int> succeeded{0};
    for (int i = 1; i < silent; ++i)
        biz->getRoomInfo(RYL::RyRequestContext(), [&](RYL::ResponseBase<RYL::RyRoomGetInfoResponse> &reply) {
            // The counters are captured by reference. That works because release has to answer
            // each caller before it returns, while they still exist.
            succeeded += reply.success ? 1 : 0;
            ++answered;
        });
    // Transfers under way (two at most, one per worker of the client pinned
    // to the address), the rest queued.
    const auto atServer = [&] {
        return biztest::requests(harness.sim(), "/room/login").size()
               + biztest::requests(harness.sim(), "/room/getRoomInfo").size();
    };
    // Two transfers must be under way before the release, leaving 9 - 2 = 7 in the queue, so that
    // both kinds of request are aborted.
    ASSERT_TRUE(waitFor([&] { return atServer() >= 2; }));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(room->release(), 0);
    // Far below the sixty seconds of a held answer, yet generous for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Eight callbacks, since the login has none and would show only through events.
    EXPECT_EQ(answered, silent - 1);
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(events.loginSuccess, 0);
    EXPECT_EQ(biz->pendingCount(), 0u);
    // What was still queued never reached the server.
    EXPECT_EQ(atServer(), 2u);
}

TEST_F(RoomManagerTest, LoginAfterLogoutReportsOnlyItsOwnChain)
{
    loginAndWait();
    room->logout();
    ASSERT_TRUE(waitFor([&] { return events.loggedOut == 1; }));

    // The second chain's room step fails after its other steps succeeded:
    // the flags of the first chain must not make it ready.
    ASSERT_TRUE(harness.sim().addRoute(
        "{\"method\":\"GET\",\"path\":\"/room/getRoomInfo\",\"delayMs\":500,\"times\":1,\"json\":"
        + roomFailure("room gone") + "}"));
    // The refused room answer is held for 500 ms, so that the scene and user steps of this chain
    // are done before it arrives.
    room->login(param());
    ASSERT_TRUE(waitFor([&] { return !events.errorList().empty(); }));
    EXPECT_EQ(events.errorList(), std::vector<int32_t>{-1010201});
    // The login step succeeded in both chains, but only the first became ready.
    EXPECT_EQ(events.loginSuccess, 2);
    EXPECT_EQ(events.initialized, 1);
}

TEST_F(RoomManagerTest, OutOfRangeNumbersInMessageBodiesReadAsAbsent)
{
    loginAndWait();
    // Calls the handler directly on the test thread, so the state can be checked at once, without
    // a broker or a wait.
    auto deliver = [&](const std::string &status) {
        RySignalMessage message;
        message.type = 2010201;
        message.body = "{\"roomId\":880001,\"status\":" + status + "}";
        room->onMessage(&message);
    };
    // Values that do not fit a 32-bit signed integer: large, quoted, floating, one below the
    // minimum, and the largest unsigned 64-bit number.
    const char *hostile[] = {"99999999999", "\"99999999999\"", "1e300", "-2147483649", "18446744073709551615"};
    int marker = 10;
    for (const char *status : hostile) {
        SCOPED_TRACE(status);
        // Sets a known nonzero state first (10, then 11 and so on), so that the 0 that follows
        // must come from the bad value and not from the round before.
        deliver(std::to_string(marker));
        ASSERT_EQ(events.roomState, marker);
        deliver(status);
        EXPECT_EQ(events.roomState, 0);
        ++marker;
    }
    // The smallest 32-bit value is still in range, even as a string, and must not be rejected
    // along with its neighbour -2147483649.
    deliver("\"-2147483648\"");
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(events.roomState, -2147483647 - 1);
}

} // namespace
