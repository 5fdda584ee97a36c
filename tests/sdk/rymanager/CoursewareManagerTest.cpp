// The courseware manager against the local school server: the lists of the
// room and the parent room, the collections, what a second initialize, a
// release and a late reply do, and handlers that act inside their call.

#include "rymanager/RyCoursewareManagerImpl.h"
#include "SdkLogFiles.h"
#include "SdkSessionSupport.h"

#include "InjectedDelays.h"
#include "rycommon/HttpRequest.h"

#include "rycommon/IRyCommonLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sdktest::waitFor;

// Records each event as one text ("onInitialized", "onError -1040101 x"),
// tagged with the handler's name when it has one.
class CoursewareEvents : public RYL::IRyCoursewareEventHandler
{
public:
    // With a shared vector, events of several recorders land in one list as "name event", which
    // shows the order between handlers. The vector is borrowed and must outlive the recorder.
    explicit CoursewareEvents(std::string name = std::string(), std::vector<std::string> *shared = nullptr)
        : m_name(std::move(name))
        , m_shared(shared)
    {
    }

    void onInitialized() override
    {
        // The hook runs before the event is recorded and outside the lock. A test that has waited
        // for "onInitialized" therefore knows that the hook has finished, and the hook may itself
        // read this recorder.
        if (onInit)
            onInit();
        add("onInitialized");
    }
    void onError(int32_t code, std::string message) override { add("onError " + std::to_string(code) + " " + message); }

    std::vector<std::string> events()
    {
        // Returns a copy made under the lock, so a test can compare it while callbacks may still
        // be adding events.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    size_t count(const std::string &event)
    {
        size_t n = 0;
        for (const auto &e : events())
            n += e == event;
        return n;
    }
    bool waitFor(const std::string &event, size_t times = 1)
    {
        // Succeeds on at least the given number of exact matches. A test that needs an exact
        // number must also check count() or events() afterwards.
        return sdktest::waitFor([&] { return count(event) >= times; });
    }

    // Not guarded by the lock, so set it before initialize() can lead to a callback.
    std::function<void()> onInit;

private:
    void add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
        if (m_shared)
            m_shared->push_back(m_name + " " + event);
    }
    std::string m_name;
    std::vector<std::string> *m_shared;
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// The id is repeated inside the solution: item(2, "two") carries coursewareId 2 and rycoursewareid
// "cw-2". The roomid stays 880001 even when the item is served in the parent room's list.
std::string item(int id, const std::string &name)
{
    return "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name
           + "\",\"platform\":\"web\",\"fileType\":\"pptx\",\"del\":false,\"source\":2,\"status\":1,"
             "\"solution\":{\"access\":1,\"coursewareId\":"
           + std::to_string(id) + ",\"rycoursewareid\":\"cw-" + std::to_string(id)
           + "\",\"roomid\":880001,\"domain\":\"https://cw.example\",\"cwSign\":\"s\"}}";
}

// Joins the items with commas inside the success envelope; no items gives "list":[], a successful
// reply with nothing in it.
std::string listReply(const std::vector<std::string> &items)
{
    std::string list;
    for (const auto &i : items)
        list += (list.empty() ? "" : ",") + i;
    return "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"list\":[" + list + "]}}";
}

// The message "x" reaches handlers unchanged, while the code 500 does not: they get "onError
// -1040101 x".
const std::string kFailure = "{\"success\":false,\"code\":500,\"message\":\"x\"}";

// A "/courseware/list" route for one room.
std::string listRoute(int roomId, const std::string &json, const std::string &extra = std::string())
{
    // The route answers requests whose roomId query matches, so the two rooms can be given
    // different replies. The extra text is raw JSON members, such as "delayMs":300, appended after
    // the query.
    return "{\"method\":\"GET\",\"path\":\"/courseware/list\",\"json\":" + json + ",\"query\":{\"roomId\":\""
           + std::to_string(roomId) + "\"}" + (extra.empty() ? std::string() : "," + extra) + "}";
}

std::vector<std::string> names(RYL::IRyCoursewareCollection *collection)
{
    std::vector<std::string> out;
    for (int i = 0; i < collection->count(); ++i)
        out.push_back(collection->at(static_cast<unsigned>(i))->name);
    return out;
}

class CoursewareManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        logDir = dir.path() + "/sdklog";
        ASSERT_TRUE(testsupport::startSdkLog(logDir));
        // The manager gets a plain pointer to this service, so the service has to exist first and
        // stay alive as long as the manager may use it.
        biz = std::make_unique<RYL::RyBizHttpServiceInterfaceImpl>(biztest::settingsFor(sim));
        biz->initHttpClient();
        manager = std::make_unique<RYL::RyCoursewareManagerImpl>();
        manager->setBizService(biz.get());
        manager->registerEventHandler(&events);
    }

    void TearDown() override
    {
        // The manager goes first because it holds a plain pointer to the service. The log is
        // released last, when neither of them can write to it any more.
        manager.reset();
        biz.reset();
        getRyCommonLogInstance()->release();
    }

    // With a parent id of zero, initialize() asks for the room's own list and nothing else, and
    // one reply completes it. Call this before initialize().
    void withoutParentRoom() { session.room.parentRoomId = 0; }

    Json::Value requests() { return biztest::requests(sim, "/courseware/list"); }
    bool waitForLog(const std::vector<std::string> &parts)
    {
        // Polls, because the line may be written by a reply that arrives after the test has
        // reached this point.
        return waitFor([&] { return !testsupport::sdkLogLines(logDir, parts).empty(); });
    }

    testsupport::TempDir dir;
    testsupport::SchoolSim &sim = testsupport::SchoolSim::shared();
    // Room 880001 of the student, parent room 770001.
    sdktest::StudentSession session{testsupport::SdkHarness::Options()};
    std::string logDir;
    // Outlives the manager: a reply may be under way when a test ends.
    CoursewareEvents events;
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    std::unique_ptr<RYL::RyCoursewareManagerImpl> manager;
};

TEST_F(CoursewareManagerTest, RoomWithoutParentAsksOnceAndFillsTheRoomCollection)
{
    withoutParentRoom();
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({item(1, "one"), item(2, "two")}))));
    std::vector<std::string> order;
    CoursewareEvents first("first", &order), second("second", &order);
    // A null handler must be accepted without disturbing the others; the order check below would
    // still see first, then second.
    manager->registerEventHandler(nullptr);
    manager->registerEventHandler(&first);
    manager->registerEventHandler(&second);

    EXPECT_EQ(manager->initialize(), 0);
    ASSERT_TRUE(events.waitFor("onInitialized"));
    // The second recorder was registered last. Its wait sees the event under the lock that add()
    // held while also writing to the shared vector, so order can be read below without a lock of
    // its own.
    ASSERT_TRUE(second.waitFor("onInitialized"));

    const Json::Value asked = requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["appId"].asString(), "1001");
    EXPECT_EQ(asked[0]["query"]["roomId"].asString(), "880001");
    EXPECT_EQ(asked[0]["query"]["token"].asString(), "room-token");
    EXPECT_EQ(asked[0]["query"]["requestId"].asString().size(), 6u);
    EXPECT_EQ(order, (std::vector<std::string>{"first onInitialized", "second onInitialized"}));
    EXPECT_EQ(events.events(), std::vector<std::string>{"onInitialized"});

    RYL::IRyCoursewareCollection *room = manager->getRoomCoursewares();
    // Repeated calls return the same collection object, so a caller may keep the pointer; further
    // down it shows the list of a later initialize().
    EXPECT_EQ(room, manager->getRoomCoursewares());
    EXPECT_EQ(names(room), (std::vector<std::string>{"one", "two"}));
    const RYL::RyCourseware *two = room->at(1);
    EXPECT_EQ(two->id, 2);
    EXPECT_EQ(two->fileType, "pptx");
    EXPECT_EQ(two->fileTypeCopy, "pptx");
    EXPECT_EQ(two->platform, "web");
    EXPECT_EQ(two->source, 2);
    EXPECT_EQ(two->status, 1);
    EXPECT_EQ(two->solution.rycoursewareid, "cw-2");
    EXPECT_EQ(two->solution.roomid, 880001);
    EXPECT_EQ(two->solution.domain, "https://cw.example");
    EXPECT_EQ(manager->getParentRoomCoursewares()->count(), 0);

    for (RYL::IRyCoursewareCollection *collection : {room, manager->getParentRoomCoursewares()}) {
        try {
            // The first invalid index equals the count: 2 for the room's list and 0 for the empty
            // parent list. Both must throw, with exactly this text.
            collection->at(static_cast<unsigned>(collection->count()));
            ADD_FAILURE() << "no out_of_range";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
    }
    // Calling clear() through the interface must leave the manager's list untouched, hence still
    // two items.
    room->clear();
    EXPECT_EQ(room->count(), 2);

    // An empty list counts as loaded.
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({}))));
    manager->initialize();
    // Waits for the second notification, since the first one is already recorded and a plain wait
    // would return at once.
    ASSERT_TRUE(events.waitFor("onInitialized", 2));
    EXPECT_EQ(room->count(), 0);
    // The item is no longer in the collection, yet the pointer taken earlier must still be
    // readable.
    EXPECT_EQ(two->name, "two");
}

TEST_F(CoursewareManagerTest, WithParentRoomInitialisedAfterBothAndTheRoomsItemComesFirst)
{
    // The room answers last, so onInitialized must wait for it.
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({item(1, "room-1"), item(7, "room-7")}), "\"delayMs\":300")));
    // The parent list arrives about 300 ms before the room's. If the first reply alone completed
    // the initialisation, the room's names checked below would still be missing.
    ASSERT_TRUE(sim.addRoute(listRoute(770001, listReply({item(7, "parent-7"), item(9, "parent-9")}))));

    manager->initialize();
    ASSERT_TRUE(events.waitFor("onInitialized"));
    EXPECT_EQ(events.events(), std::vector<std::string>{"onInitialized"});
    const Json::Value asked = requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0]["query"]["requestId"].asString(), asked[1]["query"]["requestId"].asString());
    EXPECT_EQ(names(manager->getRoomCoursewares()), (std::vector<std::string>{"room-1", "room-7"}));
    EXPECT_EQ(names(manager->getParentRoomCoursewares()), (std::vector<std::string>{"parent-7", "parent-9"}));

    // Id 7 is in both lists and must resolve to the room's item, 9 is found only in the parent
    // list, 1 only in the room's, and 42 in neither, which gives null.
    const std::pair<int, const char *> lookups[] = {{7, "room-7"}, {9, "parent-9"}, {1, "room-1"}, {42, nullptr}};
    for (const auto &[id, name] : lookups) {
        SCOPED_TRACE(id);
        RYL::RyCourseware *found = manager->getCourseware(id);
        if (!name) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, name);
    }
}

TEST_F(CoursewareManagerTest, AFailedListIsReportedAndKeepsTheInitialisationOpen)
{
    struct Case
    {
        const char *name;
        bool roomFails;
        bool parentFails;
    };
    const Case cases[] = {{"parent fails", false, true}, {"room fails", true, false}, {"both fail", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.resetRoutes());
        ASSERT_TRUE(sim.clearRequests());
        ASSERT_TRUE(sim.addRoute(listRoute(880001, c.roomFails ? kFailure : listReply({item(1, "room-1")}))));
        ASSERT_TRUE(sim.addRoute(listRoute(770001, c.parentFails ? kFailure : listReply({item(2, "parent-2")}))));
        // Empties both lists and drops the handlers of the previous round, so a count of 1 awaited
        // below can only come from this round's replies.
        manager->release();
        CoursewareEvents caseEvents;
        manager->registerEventHandler(&caseEvents);

        manager->initialize();
        // One error is expected for each failing list: 1, 1 and 2 for the three cases.
        const size_t failures = (c.roomFails ? 1 : 0) + (c.parentFails ? 1 : 0);
        ASSERT_TRUE(caseEvents.waitFor("onError -1040101 x", failures));
        // Both replies are in once both requests are answered and the
        // collection of the one that succeeded holds its list.
        ASSERT_TRUE(waitFor([&] {
            return (c.roomFails || manager->getRoomCoursewares()->count() == 1)
                   && (c.parentFails || manager->getParentRoomCoursewares()->count() == 1);
        }));
        // When both lists fail, this looks for the room's log line; the parent's failure is
        // covered by the number of onError events.
        ASSERT_TRUE(waitForLog({"[EV=error]", "[errCode=-1040101]",
                                c.roomFails ? "[errType=getRoomCourseware]" : "[errType=getParentRoomCourseware]"}));
        EXPECT_EQ(caseEvents.count("onInitialized"), 0u);
        // Besides the expected errors nothing else may have been reported, not even for the list
        // that loaded.
        EXPECT_EQ(caseEvents.events().size(), failures);
        // The recorder ends with this round of the loop while the manager lives on, so it must not
        // stay registered.
        manager->unregisterEventHandler(&caseEvents);
    }
}

TEST_F(CoursewareManagerTest, ASecondInitializeReplacesTheListsAndLateRepliesChangeNothing)
{
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({item(1, "a-1"), item(2, "a-2")}))));
    ASSERT_TRUE(sim.addRoute(listRoute(770001, listReply({item(3, "a-3")}))));
    manager->initialize();
    ASSERT_TRUE(events.waitFor("onInitialized"));
    // Kept across the next initialize() to check that replacing a list does not invalidate items
    // already handed out.
    RYL::RyCourseware *old = manager->getRoomCoursewares()->at(0);

    // Replaced, not appended; the first generation's items stay readable.
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({item(4, "b-4")}))));
    manager->initialize();
    ASSERT_TRUE(events.waitFor("onInitialized", 2));
    EXPECT_EQ(names(manager->getRoomCoursewares()), std::vector<std::string>{"b-4"});
    // The parent route is unchanged, so the same item is loaded again; appending would show "a-3"
    // twice.
    EXPECT_EQ(names(manager->getParentRoomCoursewares()), std::vector<std::string>{"a-3"});
    EXPECT_EQ(old->name, "a-1");
    // The old item is still readable through its pointer but can no longer be looked up by id.
    EXPECT_EQ(manager->getCourseware(1), nullptr);

    // A reply of an earlier initialize, arriving after the next one
    // completed, is dropped (the token tells the two requests apart).
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({item(5, "c-5")}))));
    // This route also requires token-1, so the first of the two requests gets "late-6" after 400
    // ms, while the one with token-2 falls to the general route and gets "c-5" at once.
    ASSERT_TRUE(
        sim.addRoute("{\"method\":\"GET\",\"path\":\"/courseware/list\",\"json\":" + listReply({item(6, "late-6")})
                     + ",\"query\":{\"roomId\":\"880001\",\"token\":\"token-1\"},\"delayMs\":400}"));
    // The token has to change between the two calls, because it is the one thing by which the
    // routes distinguish their room requests.
    RYL::setSessionToken("token-1");
    manager->initialize();
    RYL::setSessionToken("token-2");
    manager->initialize();
    ASSERT_TRUE(events.waitFor("onInitialized", 3));
    // Without this wait the checks below could pass simply because the late reply had not arrived
    // yet. The room id in the search matters, as the first call's parent reply may be dropped as
    // stale too.
    ASSERT_TRUE(waitForLog({"[reason=stale reply]", "[roomId=880001]"}));
    EXPECT_EQ(names(manager->getRoomCoursewares()), std::vector<std::string>{"c-5"});
    EXPECT_EQ(events.count("onInitialized"), 3u);

    // After release a late reply neither fills the lists nor reaches a
    // handler registered since.
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({item(8, "late-8")}), "\"delayMs\":300")));
    manager->initialize();
    // Released while the room's reply is still held back for 300 ms, so that reply belongs to an
    // initialisation that no longer exists.
    manager->release();
    CoursewareEvents afterRelease;
    manager->registerEventHandler(&afterRelease);
    ASSERT_TRUE(waitFor([&] {
        // One such line is already in the log from the step before, so two are needed to prove
        // that this reply was dropped as well.
        return testsupport::sdkLogLines(logDir, {"[reason=stale reply]", "[roomId=880001]"}).size() >= 2;
    }));
    EXPECT_EQ(manager->getRoomCoursewares()->count(), 0);
    EXPECT_EQ(manager->getParentRoomCoursewares()->count(), 0);
    EXPECT_TRUE(afterRelease.events().empty());

    // And the next initialize loads both lists from empty.
    manager->initialize();
    ASSERT_TRUE(afterRelease.waitFor("onInitialized"));
    // The delayed route is still in place, so the same "late-8" that was dropped before is
    // accepted when it answers a current request.
    EXPECT_EQ(names(manager->getRoomCoursewares()), std::vector<std::string>{"late-8"});
    EXPECT_EQ(names(manager->getParentRoomCoursewares()), std::vector<std::string>{"a-3"});
}

TEST_F(CoursewareManagerTest, HandlersMayReadUnregisterOrReleaseInsideTheirCall)
{
    withoutParentRoom();
    ASSERT_TRUE(sim.addRoute(listRoute(880001, listReply({item(1, "one")}))));
    CoursewareEvents releasing, later;
    std::atomic<int> seen{-1};
    // Runs inside the manager's own callback. It reads the list, removes a handler that was
    // already called and releases the manager, so the manager must tolerate its handlers and lists
    // changing during a notification round. The count of 1 shows that the list is filled before
    // handlers are told.
    releasing.onInit = [&] {
        seen = manager->getRoomCoursewares()->count();
        manager->unregisterEventHandler(&events);
        manager->release();
    };
    manager->registerEventHandler(&releasing);
    manager->registerEventHandler(&later);

    manager->initialize();
    // The recorder adds the event after its hook returns, so the release inside the hook is
    // complete once this wait succeeds.
    ASSERT_TRUE(releasing.waitFor("onInitialized"));
    EXPECT_EQ(seen.load(), 1);
    // The first handler was called before; the one after was released.
    EXPECT_EQ(events.events(), std::vector<std::string>{"onInitialized"});
    EXPECT_TRUE(later.events().empty());
    EXPECT_EQ(manager->getRoomCoursewares()->count(), 0);
}

TEST_F(CoursewareManagerTest, WithoutTheSessionNothingIsAsked)
{
    struct Case
    {
        const char *name;
        bool user;
        bool room;
        const char *reason;
    };
    const Case cases[] = {{"no user", false, true, "[reason=userInfo is null]"},
                          {"no room record", true, false, "[reason=roomInfo is null]"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Takes the session lock exclusively, since these pointers are shared with SDK code,
            // and lets go of it before initialize() runs.
            std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
            RYL::sessionCurrentUser = c.user ? &session.user : nullptr;
            RYL::sessionRoom = c.room ? &session.room : nullptr;
        }
        // A missing session is not visible in the return value, which is 0 as on success; the log
        // line gives the reason. The two reasons differ, so the first case's line cannot satisfy
        // the second.
        EXPECT_EQ(manager->initialize(), 0);
        EXPECT_TRUE(waitForLog({"[EV=initialize]", c.reason}));
    }
    // Checked after both cases: neither sent a request or told the handler anything, not even an
    // error.
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(events.events().empty());
}

TEST_F(CoursewareManagerTest, DestroyedWhileAReplyIsUnderWay)
{
    // Both rooms answer late: later than this test takes to see both
    // requests and end the manager, however slow the run, but before the
    // SDK's own time-out of a request would end them.
    const testsupport::InjectedDelays delays(RYL::HttpRequest().getTimeoutForRead() * 1000, 3000);
    const std::string late = "\"delayMs\":" + std::to_string(delays.ms(3000));
    for (int room : {880001, 770001})
        ASSERT_TRUE(sim.addRoute(listRoute(room, listReply({item(1, "one")}), late)));
    manager->initialize();
    // Both requests must have reached the server before the manager ends; otherwise there might be
    // no reply under way and the case would test nothing.
    ASSERT_TRUE(waitFor([&] { return requests().size() == 2; }));
    // Same order as in TearDown, whose own resets then find empty pointers and do nothing.
    manager.reset();
    // Ending the service waits for its workers, the late replies among them.
    biz.reset();
    // The workers have ended by now, so no later event can follow: replies that outlived the
    // manager reached no handler.
    EXPECT_TRUE(events.events().empty());
}

TEST_F(CoursewareManagerTest, TheShippedListsAnswerPerRoom)
{
    // Adds no routes, so the answers are the server's built-in lists for the two rooms of the
    // session.
    manager->initialize();
    ASSERT_TRUE(events.waitFor("onInitialized"));
    EXPECT_EQ(names(manager->getRoomCoursewares()), std::vector<std::string>{"Demo lesson slides"});
    EXPECT_EQ(names(manager->getParentRoomCoursewares()), std::vector<std::string>{"Parent room handout"});
    // The room id in the solution shows that item 5201 was found through the parent room's list.
    EXPECT_EQ(manager->getCourseware(5201)->solution.roomid, 770001);
}

} // namespace
