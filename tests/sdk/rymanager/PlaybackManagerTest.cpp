// The playback manager: the room, group and parent-room lists of the
// session from the local school server.

#include "PlaybackTestSupport.h"

#include "InjectedDelays.h"
#include "rycommon/HttpRequest.h"

#include <stdexcept>

using namespace playbacktest;

namespace {

// The query and reply are raw JSON. The text starts directly with the opening brace, which lets a
// test insert further members at position 1. A delay of 0 leaves the "delayMs" member out.
std::string recordsRoute(const std::string &query, const std::string &reply, int delayMs = 0)
{
    return "{\"method\":\"GET\",\"path\":\"/playback/records\",\"query\":" + query + ",\"json\":" + reply
           + (delayMs ? ",\"delayMs\":" + std::to_string(delayMs) : std::string()) + "}";
}

// Takes the records as JSON objects separated by commas, without the brackets; an empty string
// gives an empty list.
std::string recordsReply(const std::string &records)
{
    return "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"recordMappings\":[" + records + "]}}";
}

std::string failureReply(const std::string &message)
{
    return "{\"success\":false,\"code\":500,\"message\":\"" + message + "\"}";
}

// The room's own query has an empty groupId, which tells it apart from the group's query for the
// same room. The parent room's query names no group.
const char kRoomQuery[] = "{\"roomId\":\"880001\",\"groupId\":\"\"}";
const char kGroupQuery[] = "{\"roomId\":\"880001\",\"groupId\":\"g-1\"}";
const char kParentQuery[] = "{\"roomId\":\"770001\"}";

// The school's replies held back at most longestMs: they must come before
// the SDK's own time-out of a request ends it.
testsupport::InjectedDelays replyDelays(int longestMs)
{
    // The read time-out is multiplied by 1000 to bring it to milliseconds, the unit of longestMs.
    return testsupport::InjectedDelays(RYL::HttpRequest().getTimeoutForRead() * 1000, longestMs);
}

} // namespace

using PlaybackManagerTest = PlaybackFixture;

TEST_F(PlaybackManagerTest, AsksForTheThreeScopesAndKeepsTheirRecords)
{
    const int selector = 0;
    manager->initialize(&selector);
    ASSERT_TRUE(events.waitFor("onInitialized"));

    // By the time onInitialized arrives the requests of this round have been made, so they can be
    // read without another wait.
    const Json::Value asked = requests("/playback/records");
    ASSERT_EQ(asked.size(), 3u);
    std::map<std::string, Json::Value> byScope;
    // Requests may reach the server in any order, so they are looked up by "room/group". A missing
    // groupId reads as an empty string, which makes the parent room's key "770001/". Three
    // different keys show that no scope was asked twice.
    for (const Json::Value &request : asked)
        byScope[request["query"]["roomId"].asString() + "/" + request["query"]["groupId"].asString()] =
            request["query"];
    ASSERT_EQ(byScope.size(), 3u);
    for (const auto &scope : {"880001/", "880001/g-1", "770001/"}) {
        const Json::Value &query = byScope[scope];
        EXPECT_EQ(query["playbackVersions"].asString(), "1.0,2.0") << scope;
        EXPECT_EQ(query["appId"].asString(), "1001") << scope;
        EXPECT_EQ(query["token"].asString(), "room-token") << scope;
        EXPECT_EQ(query["requestId"].asString().size(), 6u) << scope;
    }
    // The parsed query would look the same if the comma had been percent-encoded; the raw text
    // shows that it is sent as it is.
    EXPECT_TRUE(asked[0]["rawQuery"].asString().find("&playbackVersions=1.0,2.0") != std::string::npos);

    EXPECT_EQ(manager->getRoomPlaybacks()->size(), 6);
    EXPECT_EQ(manager->getGroupPlaybacks()->size(), 1);
    EXPECT_EQ(manager->getParentRoomPlaybacks()->size(), 2);
    RYL::IRyPlayback *first = manager->getRoomPlaybacks()->get(0);
    const RYL::RyPlaybackRecordMapping &mapping = *first->getRecordMapping();
    EXPECT_EQ(mapping.id, 501);
    EXPECT_EQ(mapping.roomId, 880001);
    EXPECT_EQ(mapping.createTime, "2026-12-12 19:00:00");
    EXPECT_EQ(mapping.status, 2);
    EXPECT_EQ(mapping.filePath, fileUrl("lesson/meta.json"));
    EXPECT_EQ(mapping.startTime, 1765566000000LL);
    EXPECT_EQ(mapping.endTime, 1765566060000LL);
    EXPECT_TRUE(mapping.complete);
    EXPECT_EQ(first->getPlaybackVersion(), 2);
    // Initializing fetches the records alone: a playback starts in state 0, not loaded and without
    // media.
    EXPECT_EQ(first->getState(), 0);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_EQ(first->getMediaCollection()->size(), 0);
    EXPECT_EQ(manager->getParentRoomPlaybacks()->get(1)->getRecordMapping()->roomId, 770001);
    EXPECT_EQ(events.count("onInitialized"), 1);
}

TEST_F(PlaybackManagerTest, VersionSelectorPicksTheVersionsAsked)
{
    const struct
    {
        // Selector 0 asks for both versions, 1 and 2 for one each. Values outside that range,
        // tried here with 3 and -1, send no playbackVersions key at all.
        int selector;
        const char *versions; // null: no key
    } cases[] = {{0, "1.0,2.0"}, {1, "1.0"}, {2, "2.0"}, {3, nullptr}, {-1, nullptr}};
    for (const auto &c : cases) {
        // Requests and events of the round before are dropped, or the count of three and the wait
        // for onInitialized would be met by old entries.
        ASSERT_TRUE(sim.clearRequests());
        events.clear();
        manager->initialize(&c.selector);
        ASSERT_TRUE(events.waitFor("onInitialized")) << c.selector;
        const Json::Value asked = requests("/playback/records");
        ASSERT_EQ(asked.size(), 3u);
        for (const Json::Value &request : asked) {
            if (c.versions)
                EXPECT_EQ(request["query"]["playbackVersions"].asString(), c.versions) << c.selector;
            else
                EXPECT_FALSE(request["query"].isMember("playbackVersions")) << c.selector;
        }
    }
    // Without a selector: "1.0".
    ASSERT_TRUE(sim.clearRequests());
    events.clear();
    initialize();
    EXPECT_EQ(requests("/playback/records")[0]["query"]["playbackVersions"].asString(), "1.0");
}

TEST_F(PlaybackManagerTest, WithoutGroupOrParentRoomOnlyTheRoomIsAsked)
{
    // An empty group id and a parent room id of 0 mean that the session has no such scope. Both
    // are changed before initialize(), so that this round sees them.
    session.user.groupId.clear();
    session.room.parentRoomId = 0;
    initialize();
    const Json::Value asked = requests("/playback/records");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["roomId"].asString(), "880001");
    EXPECT_EQ(asked[0]["query"]["groupId"].asString(), "");
    EXPECT_EQ(manager->getRoomPlaybacks()->size(), 6);
    EXPECT_EQ(manager->getGroupPlaybacks()->size(), 0);
}

TEST_F(PlaybackManagerTest, FailedScopesReportTheirCodesInArrivalOrder)
{
    // The replies come in the order room, group, parent room.
    ASSERT_TRUE(sim.addRoute(recordsRoute(kRoomQuery, failureReply("room down"))));
    // Far enough apart to arrive in that order on a busy machine too.
    const testsupport::InjectedDelays apart = replyDelays(1600);
    // The room's failure is not delayed, while the group's and the parent room's are set to 800
    // and 1600 ms. The expected codes thus run -1060101, -1060103, -1060102, which is the order of
    // arrival and not of the numbers.
    ASSERT_TRUE(sim.addRoute(recordsRoute(kGroupQuery, failureReply("group down"), apart.ms(800))));
    ASSERT_TRUE(sim.addRoute(recordsRoute(kParentQuery, failureReply("parent down"), apart.ms(1600))));
    manager->initialize();
    // Waits for three events and then compares the whole list, so an onInitialized among them
    // would fail the test.
    ASSERT_TRUE(waitFor([&] { return events.events().size() == 3; }));
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onError -1060101 room down", "onError -1060103 group down",
                                                         "onError -1060102 parent down"}));

    // One failed scope is enough to hold back onInitialized.
    events.clear();
    // Drops the failing routes, so that the room and the group answer with records again and the
    // parent room alone fails.
    ASSERT_TRUE(sim.resetRoutes());
    // Late enough for the room's records to come first.
    ASSERT_TRUE(sim.addRoute(recordsRoute(kParentQuery, failureReply("parent down"), replyDelays(800).ms(800))));
    manager->initialize();
    ASSERT_TRUE(events.waitFor("onError -1060102 parent down"));
    // The parent room's reply is held back to come last. The other scopes have normally been
    // handled by now, and an onInitialized sent too early would be in the list.
    EXPECT_EQ(events.count("onInitialized"), 0);
    EXPECT_EQ(manager->getRoomPlaybacks()->size(), 6);
}

TEST_F(PlaybackManagerTest, WithoutSessionNothingIsAsked)
{
    {
        // The session pointer is changed under the exclusive lock. The scope ends before
        // initialize(), because a thread that holds a shared_mutex must not lock it again.
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        RYL::sessionCurrentUser = nullptr;
    }
    // The return value is 0 even without a session; the failure shows in the event alone. It is
    // checked without waiting, so it has to be reported before initialize() returns.
    EXPECT_EQ(manager->initialize(), 0);
    EXPECT_EQ(events.events(), std::vector<std::string>{"onError -1060101 userInfo is null"});
    EXPECT_EQ(requests("/playback/records").size(), 0u);
}

TEST_F(PlaybackManagerTest, LaterRepliesReplaceListsButNeverEmptyThem)
{
    initialize();
    // Kept across the next round to check that a replaced list does not take its playbacks with
    // it.
    RYL::IRyPlayback *old = manager->getRoomPlaybacks()->get(0);

    ASSERT_TRUE(sim.addRoute(recordsRoute(
        kRoomQuery, recordsReply("{\"id\":900,\"roomId\":880001,\"filePath\":\"x\",\"playbackVersion\":\"1.0\"}"))));
    events.clear();
    initialize();
    ASSERT_EQ(manager->getRoomPlaybacks()->size(), 1);
    RYL::IRyPlayback *replacement = manager->getRoomPlaybacks()->get(0);
    EXPECT_EQ(replacement->getRecordMapping()->id, 900);
    // Records handed out earlier stay readable.
    EXPECT_EQ(old->getRecordMapping()->id, 501);

    ASSERT_TRUE(sim.addRoute(recordsRoute(kRoomQuery, recordsReply(""))));
    events.clear();
    initialize();
    ASSERT_EQ(manager->getRoomPlaybacks()->size(), 1);
    // The same pointer, and not just the same id, shows that an empty reply leaves the list
    // untouched instead of building it again.
    EXPECT_EQ(manager->getRoomPlaybacks()->get(0), replacement);
}

TEST_F(PlaybackManagerTest, CollectionsRefuseIndicesPastTheirEnd)
{
    // The collection exists before initialize() and is empty, so even index 0 is past its end.
    EXPECT_EQ(manager->getRoomPlaybacks()->size(), 0);
    EXPECT_THROW(manager->getRoomPlaybacks()->get(0), std::out_of_range);
    initialize();
    RYL::IRyPlaybackCollection *room = manager->getRoomPlaybacks();
    // EXPECT_THROW checks just the type, so the exception is caught by hand to compare its text
    // too.
    try {
        room->get(static_cast<unsigned>(room->size()));
        FAIL() << "no exception";
    } catch (const std::out_of_range &error) {
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    RYL::IRyPlayback *lesson = load(501);
    ASSERT_NE(lesson, nullptr);
    RYL::IRyPlaybackMediaCollection *media = lesson->getMediaCollection();
    // The last valid index is size() - 1. With no media this would wrap to a huge unsigned number
    // and throw, so the line also needs the lesson to have media.
    EXPECT_NE(media->get(static_cast<unsigned>(media->size() - 1)), nullptr);
    EXPECT_THROW(media->get(static_cast<unsigned>(media->size())), std::out_of_range);
}

TEST_F(PlaybackManagerTest, RepliesOfAnEarlierGenerationOrAfterReleaseChangeNothing)
{
    // The first round's replies are slow and would bring one record each.
    const std::string slow = recordsReply("{\"id\":990,\"roomId\":880001,\"filePath\":\"x\"}");
    // Inserting at position 1 places "times":1 right after the opening brace. Each slow route
    // serves one request, so the second round no longer meets the group's and parent room's slow
    // replies.
    ASSERT_TRUE(sim.addRoute(recordsRoute(kRoomQuery, slow, 300).insert(1, "\"times\":1,")));
    ASSERT_TRUE(sim.addRoute(recordsRoute(kGroupQuery, slow, 300).insert(1, "\"times\":1,")));
    ASSERT_TRUE(sim.addRoute(recordsRoute(kParentQuery, slow, 300).insert(1, "\"times\":1,")));
    manager->initialize();
    // Release comes after the server has seen all three requests, so that it normally meets a
    // round under way and not one still to be sent.
    ASSERT_TRUE(waitFor([&] { return requests("/playback/records").size() == 3; }));
    EXPECT_EQ(manager->release(), 0);
    // On a loaded machine the first round may have ended before the release.
    events.clear();
    manager->registerPlaybackEventHandler(&events);

    // The second round answers later than the first.
    ASSERT_TRUE(sim.addRoute(recordsRoute(kRoomQuery, recordsReply("{\"id\":991,\"roomId\":880001}"), 900)));
    // The first round's replies are due after 300 ms, the room's new one after 900 ms, so old
    // replies can come in while this round is open. If they counted, record 990 would appear in a
    // list; instead the room has 991 and the group its usual 601.
    initialize();
    EXPECT_EQ(events.count("onInitialized"), 1);
    ASSERT_EQ(manager->getRoomPlaybacks()->size(), 1);
    EXPECT_EQ(manager->getRoomPlaybacks()->get(0)->getRecordMapping()->id, 991);
    EXPECT_EQ(manager->getGroupPlaybacks()->size(), 1);
    EXPECT_EQ(manager->getGroupPlaybacks()->get(0)->getRecordMapping()->id, 601);

    // A manager that goes while its requests are under way is not reached.
    auto gone = std::make_unique<RYL::RyPlaybackManagerImpl>();
    gone->setBizService(biz.get());
    ManagerEvents goneEvents;
    gone->registerPlaybackEventHandler(&goneEvents);
    gone->initialize();
    // Destroys the manager with its requests just started. The handler lives on to the end of the
    // test, so it can still be asked for events.
    gone.reset();
    EXPECT_TRUE(goneEvents.events().empty());
}

TEST(PlaybackManagerFactory, HandsOutOneManagerWithItsTimer)
{
    RYL::IRyPlaybackManager *manager = getPlaybackManager();
    ASSERT_NE(manager, nullptr);
    // Repeated calls give the same manager, and through it the same timer, so callers share their
    // state.
    EXPECT_EQ(getPlaybackManager(), manager);
    EXPECT_NE(manager->getPlaybackTimer(), nullptr);
    EXPECT_EQ(manager->getPlaybackTimer(), getPlaybackManager()->getPlaybackTimer());
    // A manager that nobody has initialized hands out an empty list, not a null pointer.
    EXPECT_EQ(manager->getRoomPlaybacks()->size(), 0);
}
