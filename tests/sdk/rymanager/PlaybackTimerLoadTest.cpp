// Loading a playback: metadata, media, video paths, message and scene
// files and merged playbacks, served from the replay folders of the local
// school server.

#include "PlaybackTestSupport.h"
#include "rymanager/RyPlaybackFiles.h"
#include "rymanager/RyPlaybackMediaImpl.h"

#include <json/reader.h>

using namespace playbacktest;

namespace {

// Builds the JSON text of a server route that answers a GET. The parts are joined without
// escaping, so reply and query must be valid JSON themselves and the path must hold no quotes.
std::string route(const std::string &path, const std::string &reply, const std::string &query = "{}")
{
    return "{\"method\":\"GET\",\"path\":\"" + path + "\",\"query\":" + query + ",\"json\":" + reply + "}";
}

// Turns each message into a short line of time offset, type and code. A message 2000 ms into the
// lesson with type 2010501 and code r1 becomes "2000 2010501 r1".
std::vector<std::string> contents(const RYL::RyPlaybackMessageSet &messages)
{
    std::vector<std::string> out;
    // The content is a seven-digit type, one separator and then JSON, hence the cuts at 7 and 8.
    // Content shorter than eight characters would throw. A missing code comes out as an empty
    // text, as for the message at 3000.
    for (const auto &message : messages)
        out.push_back(std::to_string(message.time - 1765566000000LL) + " " + message.content.substr(0, 7) + " "
                      + biztest::parse(message.content.substr(8))["code"].asString());
    return out;
}

} // namespace

// Loads only the room's lists. Each test selects its own playback, so that it sees the events of
// the load from the start.
class PlaybackTimerLoadTest : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(initialize());
    }
};

TEST_F(PlaybackTimerLoadTest, LoadsMediaMessagesAndScenesOfALesson)
{
    RYL::IRyPlayback *lesson = load(501);
    ASSERT_NE(lesson, nullptr);
    EXPECT_TRUE(lesson->isLoaded());
    // The change is told at selection, with null for no previous playback, and onLoaded follows
    // once every part is in. Comparing the whole list also rules out errors and repeats.
    EXPECT_EQ(timerEvents.events(), (std::vector<std::string>{"onPlaybackChanged null 501", "onLoaded"}));

    RYL::IRyPlaybackMediaCollection *media = lesson->getMediaCollection();
    ASSERT_EQ(media->size(), 2);
    RYL::IRyPlaybackMedia *camera = media->get(0);
    EXPECT_EQ(camera->getUrl(), "http://media.test/cam.mp4");
    EXPECT_EQ(camera->getUserName(), "Teacher");
    EXPECT_EQ(camera->getUserId(), "t-1");
    EXPECT_EQ(camera->getRole(), 1);
    EXPECT_EQ(camera->getRoomId(), 880001); // from the record, not the file
    EXPECT_EQ(camera->getMimeType(), "video/mp4");
    EXPECT_EQ(camera->getStartTime(), 1765566000000LL);
    EXPECT_EQ(camera->getEndTime(), 1765566060000LL);
    // The end minus the start: 1765566060000 - 1765566000000 = 60000.
    EXPECT_EQ(camera->getDuration(), 60000);
    EXPECT_EQ(camera->getStreamType(), 11);
    EXPECT_EQ(camera->getMilliDuration(), 60000);
    EXPECT_EQ(camera->getCreateTime(), 1765565990000LL);
    EXPECT_EQ(camera->getLastUpdateTime(), 1765566070000LL);
    EXPECT_EQ(camera->getPosition(), 0);
    EXPECT_FALSE(camera->isActive());
    // 12 marks the auxiliary stream, 11 everything else.
    EXPECT_EQ(media->get(1)->getStreamType(), 12);
    // Offsets in milliseconds from the start of the lesson, the scale on which the timer's
    // positions are compared.
    EXPECT_EQ(media->get(1)->getRelativeStartTime(), 10000);
    EXPECT_EQ(media->get(1)->getRelativeEndTime(), 20000);

    // The duplicate is kept once; equal times are ordered by content.
    EXPECT_EQ(contents(lesson->getMessages()),
              (std::vector<std::string>{"1000 2020201 m1", "2000 2010501 r1", "2000 2020201 m2", "3000 2020201 ",
                                        "4000 2020201 bad", "30000 2020201 m3"}));
    // The scenes are loaded, but none is in force until a position update reaches the first one.
    EXPECT_EQ(lesson->getSceneContent(), "");

    // The relative paths were joined to the metadata URL's host.
    EXPECT_EQ(requests("/files/lesson/messages.json").size(), 1u);
    EXPECT_EQ(requests("/files/lesson/scenes.json").size(), 1u);
    // Both media already have a URL in the metadata, so nothing has to be looked up.
    EXPECT_EQ(requests("/video/getVideoPath").size(), 0u);

    // The parsed metadata and file records are read from the implementation class, hence the cast.
    auto *own = static_cast<RYL::RyPlaybackImpl *>(lesson);
    EXPECT_EQ(own->metaData().duration, 60000);
    EXPECT_EQ(own->metaData().playbackVersion, "2.0");
    // 4294967297 is 2^32 + 1, so its low 32 bits hold 1.
    EXPECT_EQ(own->messageFile().id, 1); // 4294967297 kept in 32 bits
    EXPECT_EQ(own->messageFile().roomId, 880001);
    EXPECT_EQ(own->messageFile().url, fileUrl("lesson/messages.json"));

    // Selecting it again neither reloads nor tells anyone.
    timer()->setPlayback(lesson);
    // Both forms of the call are tried, since each has to notice that the playback is already the
    // current one.
    timer()->setPlayback(lesson, {});
    EXPECT_EQ(timerEvents.events().size(), 2u);
    EXPECT_EQ(requests("/files/lesson/meta.json").size(), 1u);
}

// With neither file named, the load is complete as soon as the metadata is in. onLoaded must still
// come exactly once, and the message list is empty, not missing.
TEST_F(PlaybackTimerLoadTest, WithoutMessageAndSceneFilesLoadsOnce)
{
    RYL::IRyPlayback *plain = load(502);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(timerEvents.count("onLoaded"), 1);
    EXPECT_TRUE(plain->getMessages().empty());
    ASSERT_EQ(plain->getMediaCollection()->size(), 1);
    // Only the exact lower-case word marks an auxiliary stream.
    EXPECT_EQ(plain->getMediaCollection()->get(0)->getStreamType(), 11);
}

TEST_F(PlaybackTimerLoadTest, EmptyUrlsAreResolvedThroughTheVideoPaths)
{
    RYL::IRyPlayback *playback = load(503);
    ASSERT_NE(playback, nullptr);
    const Json::Value asked = requests("/video/getVideoPath");
    // One request covers all media without a URL. The second medium has its own and is not among
    // the ids asked for.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["videoIds"].asString(), "31,33");
    EXPECT_EQ(asked[0]["query"]["roomId"].asString(), "880001");
    EXPECT_EQ(asked[0]["query"]["appId"].asString(), "1001");
    EXPECT_EQ(asked[0]["query"]["token"].asString(), "room-token");
    RYL::IRyPlaybackMediaCollection *media = playback->getMediaCollection();
    ASSERT_EQ(media->size(), 3);
    // The resolved URLs are put into the matching media, so the order of the metadata stays and
    // the URL in the middle is untouched.
    EXPECT_EQ(media->get(0)->getUrl(), "http://media.test/resolved-31.mp4");
    EXPECT_EQ(media->get(1)->getUrl(), "http://media.test/student.mp4");
    EXPECT_EQ(media->get(2)->getUrl(), "http://media.test/resolved-33.mp4");
}

// The code tells which part failed: -1060201 for the metadata or the video paths, -1060202 for the
// messages and -1060203 for the scenes. In none of the cases does onLoaded come or the playback
// count as loaded.
TEST_F(PlaybackTimerLoadTest, AFailedPartIsReportedAndHoldsBackTheLoad)
{
    // The request succeeds but resolves no id, so media would be left without a URL. That counts
    // as a failure just like the refused request below.
    const std::string noVideos = "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"videos\":[]}}";
    const std::string failedVideos = "{\"success\":false,\"code\":500,\"message\":\"down\"}";
    const struct
    {
        int id;
        std::string route; // added before the load, when not empty
        const char *error;
    } cases[] = {
        {503, route("/video/getVideoPath", noVideos), "onError -1060201 _onPlyabackLoadFial"},
        {503, route("/video/getVideoPath", failedVideos), "onError -1060201 _onPlyabackLoadFial"},
        {504, "", "onError -1060202 _onPlyabackLoadMessageFial"},
        {505, "", "onError -1060203 _onPlyabackLoadSceneFial"},
        {506, "", "onError -1060201 _onPlyabackLoadFial"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // Takes away the route of the case before, which would otherwise still answer the video
        // path requests.
        ASSERT_TRUE(sim.resetRoutes());
        if (!c.route.empty()) {
            ASSERT_TRUE(sim.addRoute(c.route));
        }
        // Another playback in between, so that the case loads anew.
        timer()->setPlayback(roomPlayback(501));
        // The errors of earlier cases would satisfy the wait below at once, as three of the other
        // cases give the same text as the first.
        timerEvents.clear();
        RYL::IRyPlayback *playback = roomPlayback(c.id);
        timer()->setPlayback(playback);
        ASSERT_TRUE(timerEvents.waitFor(c.error));
        EXPECT_EQ(timerEvents.count("onLoaded"), 0);
        EXPECT_FALSE(playback->isLoaded());
    }
}

TEST_F(PlaybackTimerLoadTest, MetadataThatIsNoObjectFailsTheLoad)
{
    // A file that is there but holds no metadata.
    ASSERT_TRUE(sim.addRoute(route("/playback/records",
                                   "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"recordMappings\":["
                                   "{\"id\":801,\"roomId\":880001,\"filePath\":\"{{SIM_BASE}}/files/lesson/"
                                   "scenes.json\"}]}}",
                                   "{\"roomId\":\"880001\",\"groupId\":\"\"}")));
    // SetUp has already logged an onInitialized. Without the clear, initialize would return before
    // the new list is in.
    events.clear();
    initialize();
    timer()->setPlayback(roomPlayback(801));
    ASSERT_TRUE(timerEvents.waitFor("onError -1060201 _onPlyabackLoadFial"));
    EXPECT_EQ(timerEvents.count("onLoaded"), 0);
}

TEST_F(PlaybackTimerLoadTest, MergedPlaybacksAddTheirMessages)
{
    RYL::IRyPlayback *lesson = roomPlayback(501);
    RYL::IRyPlayback *group = manager->getGroupPlaybacks()->get(0);
    RYL::IRyPlayback *skipped = roomPlayback(502);
    // The number beside each playback decides: 0 merges its messages, 1 skips it.
    timer()->setPlayback(lesson, {{group, 0}, {skipped, 1}});
    ASSERT_TRUE(timerEvents.waitFor("onLoaded"));
    EXPECT_EQ(timerEvents.count("onLoaded"), 1);
    const std::vector<std::string> messages = contents(lesson->getMessages());
    // The lesson's six messages and one from the group. The merged list is sorted by time, so the
    // one at 1500 lands between those at 1000 and 2000.
    EXPECT_EQ(messages.size(), 7u);
    EXPECT_EQ(messages[1], "1500 2020201 x1");
    // The entry to skip is not fetched.
    EXPECT_EQ(requests("/files/plain/meta.json").size(), 0u);
    EXPECT_EQ(requests("/files/extra/messages.json").size(), 1u);

    // A reload (another playback in between) replaces the media list; the
    // media handed out before stay readable.
    RYL::IRyPlaybackMedia *oldCamera = lesson->getMediaCollection()->get(0);
    timer()->setPlayback(skipped);
    // The log is not cleared in this test, so the loads are told apart by the running count: 2
    // here, 3 after the lesson is loaded again.
    ASSERT_TRUE(waitFor([&] { return timerEvents.count("onLoaded") == 2; }));
    timer()->setPlayback(lesson, {});
    ASSERT_TRUE(waitFor([&] { return timerEvents.count("onLoaded") == 3; }));
    ASSERT_EQ(lesson->getMediaCollection()->size(), 2);
    // Comparing the addresses means something only because the old object still exists. A freed
    // one could have given its address to the new camera.
    EXPECT_NE(lesson->getMediaCollection()->get(0), oldCamera);
    EXPECT_EQ(oldCamera->getUrl(), "http://media.test/cam.mp4");
    // Back to six: messages merged in an earlier selection do not stay with the playback.
    EXPECT_EQ(lesson->getMessages().size(), 6u);
}

TEST_F(PlaybackTimerLoadTest, ASecondSelectionOrAResetDropsTheLoadUnderWay)
{
    // A metadata file served slowly (about a second).
    const std::string slowUrl = "{{SIM_BASE}}/files/lesson/meta.json?chunk=256&chunkDelayMs=150";
    // The new list holds the slow record 802 and the quick record 502, so that the second
    // selection can finish while the first is still coming in.
    ASSERT_TRUE(
        sim.addRoute(route("/playback/records",
                           "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"recordMappings\":["
                           "{\"id\":802,\"roomId\":880001,\"filePath\":\""
                               + slowUrl
                               + "\"},"
                                 "{\"id\":502,\"roomId\":880001,\"filePath\":\"{{SIM_BASE}}/files/plain/meta.json\"}"
                                 "]}}",
                           "{\"roomId\":\"880001\",\"groupId\":\"\"}")));
    events.clear();
    initialize();
    RYL::IRyPlayback *slow = roomPlayback(802);
    timer()->setPlayback(slow);
    // Play before the load is in: nothing plays.
    timer()->play();
    EXPECT_EQ(slow->getState(), 3);
    EXPECT_EQ(timerEvents.count("onPlay"), 0);
    // Selected while the file of 802 is still on its way. The onLoaded waited for next belongs to
    // 502.
    timer()->setPlayback(roomPlayback(502));
    ASSERT_TRUE(timerEvents.waitFor("onLoaded"));

    // A probe of the same file, sent after the first, is answered after it.
    std::atomic<bool> probed{false};
    // Without the probe the checks below could pass just because the slow answer had not arrived
    // yet.
    biz->requestUrl(sim.url("files/lesson/meta.json?chunk=256&chunkDelayMs=150").c_str(),
                    [&](Json::Value, bool) { probed = true; });
    ASSERT_TRUE(waitFor([&] { return probed.load(); }));
    // Still only the load of 502: the late answer for 802 neither told anyone nor filled in its
    // media.
    EXPECT_EQ(timerEvents.count("onLoaded"), 1);
    EXPECT_EQ(slow->getMediaCollection()->size(), 0);
    EXPECT_FALSE(slow->isLoaded());

    // A release while the file comes in: nothing reaches anyone, and the
    // manager can go at once.
    timerEvents.clear();
    timer()->setPlayback(slow);
    manager->release();
    // Both events come from the selection, which stops the previous playback before it announces
    // the change. The release adds no second onStop, as nothing was playing.
    EXPECT_EQ(timerEvents.events(), (std::vector<std::string>{"onStop", "onPlaybackChanged 502 802"}));
    // Destroyed while the transfer may still be running, so its answer must not reach the manager
    // any more.
    manager.reset();
}

TEST(PlaybackFiles, RelativePathsJoinTheMetadataHost)
{
    // Only the scheme, host and port of the metadata URL are kept, so the directories a/b
    // disappear from the result. Where no such base can be cut out, the path comes back unchanged.
    const struct
    {
        const char *metadataUrl;
        const char *path;
        const char *url;
    } cases[] = {
        {"http://replay.test/a/b/meta.json", "files/m.json", "http://replay.test/files/m.json"},
        {"https://replay.test:8443/meta.json", "m.json", "https://replay.test:8443/m.json"},
        {"http://replay.test", "m.json", "m.json"}, // no "/" after the host
        {"http://r", "m.json", "m.json"},           // shorter than nine characters
        {"", "m.json", "m.json"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RYL::RyPlaybackFiles::joinUrl(c.metadataUrl, c.path), c.url) << c.metadataUrl;
}

TEST(PlaybackMedia, StreamTypeAndPositionFollowTheFile)
{
    // Anything but the exact text "aux" gives 11, including a number in place of a text and a
    // missing field.
    const struct
    {
        const char *element;
        int streamType;
    } cases[] = {
        {"{\"streamType\":\"aux\"}", 12},  {"{\"streamType\":\"AUX\"}", 11}, {"{\"streamType\":\"Aux\"}", 11},
        {"{\"streamType\":\"main\"}", 11}, {"{\"streamType\":5}", 11},       {"{}", 11},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RYL::RyPlaybackMediaImpl(biztest::parse(c.element), 1).getStreamType(), c.streamType) << c.element;

    RYL::RyPlaybackMediaImpl media(biztest::parse("{\"duration\":5000}"), 1);
    // The same object runs through all rows. A value outside 0 to 5000 is ignored and not clamped:
    // after 100, both -1 and 5001 leave 100, while 5000 and 0 themselves are accepted.
    const struct
    {
        int set;
        int expected;
    } positions[] = {{100, 100}, {-1, 100}, {5001, 100}, {5000, 5000}, {0, 0}};
    for (const auto &p : positions) {
        media.setPosition(p.set);
        EXPECT_EQ(media.getPosition(), p.expected) << p.set;
    }
}
