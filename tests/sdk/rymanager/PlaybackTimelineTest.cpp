// The playback timeline: play, pause, stop and seek, progress from the
// timeline thread, and the media, message and scene events of position
// updates, over the lesson of the replay folders.

#include "PlaybackTestSupport.h"

#include <dirent.h>

using namespace playbacktest;

namespace {

// Epoch milliseconds at which the lesson starts. The timer's current time is this plus the
// position, so position 1234 gives 1765566001234.
const int64_t kStart = 1765566000000LL;

// Threads of this process.
int threadCount()
{
    // Stays 0 when the task directory cannot be opened, so the tests compare counts with an
    // earlier one instead of with fixed numbers.
    int count = 0;
    if (DIR *dir = opendir("/proc/self/task")) {
        // Linux keeps one numbered entry per live thread here. The dot test leaves out "." and
        // "..", which readdir returns as well.
        while (const dirent *entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// Records what each message handler got, and the order of all calls.
class MessageLog : public RYL::IRySignalMessageHandler
{
public:
    // The log is held by reference and shared by several handlers, so it shows how their calls
    // interleave. It has to outlive them.
    MessageLog(const std::string &name, EventLog &order)
        : m_name(name)
        , m_order(order)
    {
    }
    void onMessage(RySignalMessage *message) override
    {
        // Recorded before the body is overwritten below. If two handlers shared one message, the
        // second would log "changed by" and the name of the first.
        m_order.add(m_name + " " + std::to_string(message->type) + " " + message->code + " " + message->body);
        // Each handler has a record of its own.
        message->body = "changed by " + m_name;
    }

private:
    std::string m_name;
    EventLog &m_order;
};

} // namespace

// Each test starts with lesson 501 loaded, no main media chosen and an empty event list.
class PlaybackTimelineTest : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        // A fatal assertion inside a helper only leaves that helper. This wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(initialize());
        // Null when the room has no such record or when onLoaded does not come in time.
        lesson = load(501);
        ASSERT_NE(lesson, nullptr);
        camera = lesson->getMediaCollection()->get(0);
        share = lesson->getMediaCollection()->get(1);
        // Drops the events of the selection and the load, so that tests can compare whole lists.
        // The progress counter is separate and is not reset by this.
        timerEvents.clear();
    }

    RYL::IRyPlayback *lesson = nullptr;
    RYL::IRyPlaybackMedia *camera = nullptr; // 0 to 60 s
    RYL::IRyPlaybackMedia *share = nullptr;  // 10 to 20 s
};

// Play needs both conditions, and each half of the test leaves out one of them. A refused play
// changes no state, tells no handler and starts no thread.
TEST_F(PlaybackTimelineTest, PlayWaitsForALoadedPlaybackWithAMainMedia)
{
    // Loaded, but no main media yet.
    timer()->play();
    EXPECT_EQ(lesson->getState(), 3);
    // A main media, but a playback whose load failed.
    timer()->setMainMedia(camera);
    timer()->setPlayback(roomPlayback(504));
    // Waiting for the error makes sure that the load has ended in failure and is not merely still
    // under way when play is called.
    ASSERT_TRUE(timerEvents.waitFor("onError -1060202 _onPlyabackLoadMessageFial"));
    timer()->play();
    EXPECT_EQ(roomPlayback(504)->getState(), 3);
    EXPECT_EQ(timerEvents.count("onPlay"), 0);
    EXPECT_FALSE(manager->timer().timelineRunning());
}

TEST_F(PlaybackTimelineTest, PlayingReportsProgressFromOneThread)
{
    timer()->setMainMedia(camera);
    EXPECT_TRUE(camera->isActive());
    // Nothing else moves the camera in this test, so each progress call reports exactly 1234 and
    // the values can be compared for equality.
    camera->setPosition(1234);
    // Taken before the first play, as the base for all later thread counts.
    const int before = threadCount();
    timer()->play();
    EXPECT_EQ(lesson->getState(), 4);
    // Several calls, not just one, show that the thread goes on reporting although the position
    // stands still.
    ASSERT_TRUE(waitFor([&] { return timerEvents.progress >= 3; }));
    EXPECT_EQ(timerEvents.lastPosition, 1234);
    EXPECT_EQ(timerEvents.lastTime, kStart + 1234);
    EXPECT_EQ(timer()->getPosition(), 1234);
    EXPECT_EQ(timer()->getDuration(), 60000);

    // Playing again tells the handlers again but starts no second thread.
    timer()->play();
    EXPECT_EQ(timerEvents.count("onPlay"), 2);
    EXPECT_EQ(threadCount(), before + 1);

    timer()->pause();
    timer()->pause();
    EXPECT_EQ(timerEvents.count("onPause"), 1);
    EXPECT_EQ(lesson->getState(), 5);
    // The thread may still be finishing when pause returns, so its end is waited for. Both the
    // flag and the real thread count have to agree.
    ASSERT_TRUE(waitFor([&] { return !manager->timer().timelineRunning() && threadCount() == before; }));
    // Read only after the thread is gone. A late call from the first run could otherwise pass for
    // progress of the second.
    const int progressAfterPause = timerEvents.progress;

    // Play after pause: one thread again.
    timer()->play();
    ASSERT_TRUE(waitFor([&] { return timerEvents.progress > progressAfterPause; }));
    EXPECT_EQ(threadCount(), before + 1);
    timer()->stop();
    timer()->stop();
    EXPECT_EQ(timerEvents.count("onStop"), 1);
    EXPECT_EQ(lesson->getState(), 7);
    ASSERT_TRUE(waitFor([&] { return threadCount() == before; }));
}

TEST_F(PlaybackTimelineTest, ReleaseWhilePlayingEndsTheThread)
{
    timer()->setMainMedia(camera);
    const int before = threadCount();
    timer()->play();
    ASSERT_TRUE(waitFor([&] { return timerEvents.progress >= 1; }));
    manager->release();
    // Checked without a wait, unlike after pause: a release from outside the timeline thread has
    // to have ended that thread by the time it returns.
    EXPECT_EQ(threadCount(), before);
    EXPECT_FALSE(manager->timer().timelineRunning());
    EXPECT_EQ(timerEvents.count("onStop"), 1);
    // The handlers are gone with the release.
    const int progress = timerEvents.progress;
    // 12000 lies within the share's 10 to 20 s, so a handler still registered would be told that
    // the share is active.
    timer()->updatePosition(12000);
    EXPECT_EQ(timerEvents.progress, progress);
    EXPECT_EQ(timerEvents.count("onMediaActive http://media.test/share.mp4"), 0);

    // The same from inside a progress call, on the timeline thread.
    manager->getPlaybackTimer()->registerTimerEventHandler(&timerEvents);
    // The lesson is used again after the release, so its pointer must still be valid. No load is
    // waited for, so play relies on the lesson still counting as loaded.
    manager->getPlaybackTimer()->setPlayback(lesson);
    manager->getPlaybackTimer()->setMainMedia(camera);
    struct Releaser : RYL::IRyPlaybackTimerEventHandler
    {
        RYL::IRyPlaybackManager *manager = nullptr;
        std::atomic<int> calls{0};
        void onProgress(int64_t, int64_t) override
        {
            // Only the first call releases. It runs on the timeline thread, which cannot wait for
            // its own end, so the test waits for that below.
            if (calls++ == 0)
                manager->release();
        }
    } releaser;
    releaser.manager = manager.get();
    timer()->registerTimerEventHandler(&releaser);
    timer()->play();
    // The call count is part of the condition because the running flag alone could also be false
    // before the first progress call.
    ASSERT_TRUE(waitFor([&] { return releaser.calls >= 1 && !manager->timer().timelineRunning(); }));
    // The manager goes while the releaser, a local object, still exists. The thread count is
    // compared only afterwards.
    manager.reset();
    EXPECT_EQ(releaser.calls, 1);
    EXPECT_EQ(threadCount(), before);
}

TEST_F(PlaybackTimelineTest, SeekStaysWithinTheMainMedia)
{
    timer()->seek(1000); // no main media
    EXPECT_EQ(timerEvents.count("onSeekBegin"), 0);
    timer()->setMainMedia(camera);
    // The values just outside the range of 0 to 60000. Both calls ignore them and do not clamp
    // them, so the position stays 0.
    for (int ms : {-1, 60001}) {
        timer()->seek(ms);
        timer()->updatePosition(ms);
    }
    EXPECT_EQ(timerEvents.count("onSeekBegin"), 0);
    EXPECT_EQ(timer()->getPosition(), 0);

    // The end itself is allowed. Seek pauses first, even though nothing was playing, and reports
    // the scene change between begin and end, since the scene goes from none to the last one.
    timer()->seek(60000);
    EXPECT_EQ(timerEvents.events(),
              (std::vector<std::string>{"onPause", "onSeekBegin", "onSceneChanged", "onSeekEnd"}));
    EXPECT_EQ(timer()->getPosition(), 60000);
    EXPECT_EQ(manager->timer().currentTime(), kStart + 60000);
    EXPECT_EQ(lesson->getState(), 5);
}

TEST_F(PlaybackTimelineTest, MediaAreActiveWithinTheirSpanEndsIncluded)
{
    timer()->setMainMedia(camera);
    // The steps build on each other: 20000 brings no event because the share is active since
    // 10000, and 15000 activates it again because 20001 had ended it.
    const struct
    {
        int ms;
        const char *event; // null: none
    } steps[] = {
        {9999, nullptr},
        {10000, "onMediaActive http://media.test/share.mp4"},
        {20000, nullptr},
        {20001, "onMediaInactive http://media.test/share.mp4"},
        {15000, "onMediaActive http://media.test/share.mp4"},
    };
    for (const auto &step : steps) {
        timerEvents.clear();
        timer()->updatePosition(step.ms);
        std::vector<std::string> mediaEvents;
        // True only for events that begin with "onMedia", which leaves out the scene changes these
        // positions also cause.
        for (const auto &event : timerEvents.events())
            if (event.rfind("onMedia", 0) == 0)
                mediaEvents.push_back(event);
        EXPECT_EQ(mediaEvents, step.event ? std::vector<std::string>{step.event} : std::vector<std::string>{})
            << step.ms;
    }
    EXPECT_TRUE(share->isActive());
    EXPECT_TRUE(camera->isActive());
}

TEST_F(PlaybackTimelineTest, MessagesReachTheirHandlersOnceAndAgainAfterASeekBack)
{
    EventLog order;
    // All four write to the same log, so the expected lists fix the order across handlers too.
    MessageLog chatA("A", order), chatB("B", order), room("R", order), unused("U", order);
    timer()->registerMessageHandler(2020201, &chatA);
    timer()->registerMessageHandler(2020201, &chatB);
    timer()->registerMessageHandler(2010501, &room);
    timer()->registerMessageHandler(2030301, &unused);
    timer()->unregisterMessageHandler(2030301, &unused);
    // A null handler must leave no entry behind, or the messages of this type below would be sent
    // to it.
    timer()->registerMessageHandler(2020201, nullptr);
    timer()->setMainMedia(camera);

    timer()->updatePosition(2000);
    // Messages go out by time, and each reaches its handlers in the order of registration before
    // the next one follows. At 2000 there are two: r1 comes before m2 because equal times are
    // ordered by content.
    EXPECT_EQ(order.events(), (std::vector<std::string>{"A 2020201 m1 first", "B 2020201 m1 first", "R 2010501 r1 room",
                                                        "A 2020201 m2 second", "B 2020201 m2 second"}));
    order.clear();
    timer()->updatePosition(2000);
    EXPECT_TRUE(order.events().empty());

    // A body that is not JSON comes with the record's defaults; a malformed
    // envelope is dropped, as live.
    timer()->updatePosition(5000);
    EXPECT_EQ(order.events(), (std::vector<std::string>{"A 2020201  ", "B 2020201  "}));

    order.clear();
    // Going back replays from the beginning up to the new position, so of the messages at 1000 and
    // 2000 only m1 is sent again.
    timer()->seek(1500);
    EXPECT_EQ(order.events(), (std::vector<std::string>{"A 2020201 m1 first", "B 2020201 m1 first"}));

    order.clear();
    timer()->unregisterMessageHandler(2020201, &chatA);
    // Continues from 1500, not from the 5000 reached earlier, so the messages from 2000 on come a
    // second time.
    timer()->updatePosition(31000);
    EXPECT_EQ(order.events(), (std::vector<std::string>{"R 2010501 r1 room", "B 2020201 m2 second", "B 2020201  ",
                                                        "B 2020201 m3 later"}));
}

TEST_F(PlaybackTimelineTest, EachSceneChangeIsToldOnce)
{
    timer()->setMainMedia(camera);
    // The scene in force is the latest one at or before the position. The last step goes back from
    // 60000 to 16000 and has to find page 2 again, not keep page 3.
    const struct
    {
        int ms;
        bool changed;
        const char *scene;
    } steps[] = {
        {4000, false, ""},
        {5000, true, "{\"page\":1}"},
        {6000, false, "{\"page\":1}"},
        {15000, true, "{\"page\":2}"},
        {30000, true, "{\"page\":3}"},
        {60000, false, "{\"page\":3}"},
        {16000, true, "{\"page\":2}"},
    };
    for (const auto &step : steps) {
        timerEvents.clear();
        timer()->updatePosition(step.ms);
        EXPECT_EQ(timerEvents.count("onSceneChanged"), step.changed ? 1 : 0) << step.ms;
        EXPECT_EQ(lesson->getSceneContent(), step.scene) << step.ms;
    }
}
