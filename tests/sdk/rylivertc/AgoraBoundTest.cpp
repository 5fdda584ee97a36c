// The Agora back end bound to the engine layer over the simulated rooms:
// what a host that binds an engine object gets.

#include "AgoraTestSupport.h"

#include "rylivertc/RyAgoraContext.h"
#include "rylivertc/RyLiveSubEngineAgoraImpl.h"

#include "../rycommon/WaitFor.h"

#include "rtcsim/RtcSimEndpoint.h"
#include "rtcsim/RtcSimFrameHeader.h"

#include <atomic>

using namespace agoratest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

// A member of room 880001 seen from outside: it counts the frames of the
// users it subscribes to and keeps the last size and sender.
struct Peer
{
    // The sink is set before the peer enters the room, so the first frame that arrives is already
    // counted. App id and room have to equal those of initEngine and joinRoom, or the peer and the
    // engine would not meet.
    explicit Peer(const std::string &user, bool camera = false)
        : endpoint("peer-" + user)
    {
        endpoint.setVideoSink([this](const std::string &from, rtcsim::VideoFrame &frame) {
            const rtcsim::FrameHeader header = rtcsim::FrameHeader::read(frame.data, frame.width);
            // The guard hides the mutex of the same name, hence this->lock. The mutex lets frames
            // arrive on another thread while the test polls the counters.
            std::lock_guard<std::mutex> lock(this->lock);
            ++frames[from];
            sizes[from] = std::to_string(frame.width) + "x" + std::to_string(frame.height);
            senders[from] = header.sender;
        });
        endpoint.enter("agora-app", "880001", user, true, 0);
        if (camera)
            endpoint.startCamera();
    }
    int count(const std::string &user)
    {
        std::lock_guard<std::mutex> guard(lock);
        // Indexing adds an entry for a user not seen yet, so the answer is 0 or an empty string.
        // It also means that these readers change the maps and need the lock for that too.
        return frames[user];
    }
    std::string size(const std::string &user)
    {
        std::lock_guard<std::mutex> guard(lock);
        return sizes[user];
    }
    std::string sender(const std::string &user)
    {
        std::lock_guard<std::mutex> guard(lock);
        return senders[user];
    }

    std::mutex lock;
    std::map<std::string, int> frames;
    std::map<std::string, std::string> sizes;
    std::map<std::string, std::string> senders;
    // Declared last so that it is destroyed first, while the mutex and the maps its sink writes to
    // still exist.
    rtcsim::Endpoint endpoint;
};

TEST_F(AgoraEngineTest, BoundEngineShowsTheTeacherInHisWindowUntilStopped)
{
    // An ASSERT inside a helper leaves just the helper; this wrapper ends the test as well, before
    // windows is used as a null pointer.
    ASSERT_NO_FATAL_FAILURE(startDisplay());
    ASSERT_TRUE(joinRoom());
    Peer teacher("12145", true);
    ASSERT_TRUE(events.waitFor("onUserJoined 12145 0"));

    HWND window = windows->create("teacher", 640, 360);
    engine->setupRemoteVideoView("12145", window);
    engine->startRemoteView("12145");
    // The sender's name and a frame counter travel in the first pixel row of the picture. Reading
    // that row back from the window shows whose frame was drawn last.
    auto shown = [&] { return rtcsim::FrameHeader::read(windows->firstRow(window, 640).data(), 640); };
    ASSERT_TRUE(waitFor([&] { return shown().valid && shown().sender == "12145"; }));

    engine->stopRemoteView("12145");
    EXPECT_EQ(engine->remoteWindow("12145"), nullptr);
    // Taken after the stop, so a different counter later on can only come from a frame drawn
    // since.
    const uint32_t last = shown().counter;
    // The teacher keeps sending to another member; none of it is drawn.
    Peer other("70001");
    other.endpoint.subscribe("12145", 0, true);
    // Four frames at another member prove that video kept flowing meanwhile; without this wait the
    // unchanged counter would prove nothing.
    ASSERT_TRUE(waitFor([&] { return other.count("12145") >= 4; }));
    EXPECT_EQ(shown().counter, last);
    EXPECT_EQ(control::journalLines("setupRemoteView window=0 mode=1 uid=12145").size(), 1u);

    // His screen share is his sub stream.
    Peer share("12045", true);
    // User 12045 joins, but the event names 12145: the third digit 0 marks the share user, and the
    // owner's id has a 1 there.
    EXPECT_TRUE(events.waitFor("onRemoteVideoStateChanged 1 12145 4"));
    for (const std::string &e : events.events())
        EXPECT_EQ(e.find("onError"), std::string::npos) << e;
}

TEST_F(AgoraEngineTest, PublishReachesPeersAtTheMappedEncoderSettings)
{
    ASSERT_TRUE(joinRoom());
    Peer teacher("12145");
    // Subscribed before anything is published, so the count of 0 further down means that nothing
    // was sent, not that nobody listened.
    teacher.endpoint.subscribe("55155", 0, true);

    RYL::RyLiveVideoEncoderConfig config;
    config.width = 320;
    config.height = 180;
    config.bitrate = 300;
    // frameRate() turns these into steps: 20 becomes 24, 0 becomes 1 and 100 becomes 60.
    for (int rate : {20, 0, 100}) {
        config.frameRate = rate;
        engine->setVideoEncoderConfiguration(config);
    }
    // The blank after the number makes the search match the whole value, as "fps=1" alone would
    // also be found in "fps=15".
    for (const char *fps : {"fps=24 ", "fps=1 ", "fps=60 "})
        EXPECT_EQ(control::journalLines(std::string("setVideoEncoderConfiguration size=320x180 ") + fps).size(), 1u)
            << fps;
    EXPECT_EQ(teacher.count("55155"), 0);

    engine->publish();
    EXPECT_TRUE(events.waitFor("onRoleChanged 2 1"));
    ASSERT_TRUE(waitFor([&] { return teacher.count("55155") >= 2; }));
    EXPECT_EQ(teacher.size("55155"), "320x180");
    EXPECT_EQ(teacher.sender("55155"), "55155");
    EXPECT_EQ(lines({"[EV=onRoleChanged]", "[oldrole=2][newrole=1]"}).size(), 1u);

    engine->unpublish();
    EXPECT_TRUE(events.waitFor("onRoleChanged 1 2"));
    for (const std::string &e : events.events())
        EXPECT_EQ(e.find("onError"), std::string::npos) << e;
}

TEST_F(AgoraEngineTest, WindowCaptureGoesOutAsTheShareUser)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay());
    ASSERT_TRUE(joinRoom());
    Peer teacher("12145");
    // 55055 is the capture channel's uid from joinContext, a different member from 55155, who
    // joins the room itself.
    teacher.endpoint.subscribe("55055", 0, true);

    HWND board = windows->create("Board", 400, 300);
    RYL::IRyScreenCaptureSourceList *list = engine->getScreenCaptureSources(SIZE(), SIZE());
    ASSERT_EQ(list->getCount(), 1);
    RYL::RyScreenCaptureSourceInfo source = list->getSourceInfo(0);
    EXPECT_EQ(source.sourceId, board);

    RYL::RyLiveVideoEncoderConfig hd;
    hd.width = 1280;
    hd.height = 720;
    hd.frameRate = 15;
    hd.bitrate = 1500;
    // Has to come before the selection, which is the moment when these settings are taken over.
    engine->setSubVideoEncoderParam(hd);
    // The edges become a position and a size: 110 - 10 gives the width 100 and 220 - 20 the height
    // 200, hence region=10,20,100,200 in the journal.
    RECT area;
    area.left = 10;
    area.top = 20;
    area.right = 110;
    area.bottom = 220;
    engine->selectScreenCaptureTarget(source, area, RYL::RyScreenCaptureProperty());
    engine->startScreenCapture(board);
    EXPECT_EQ(control::journalLines("startWindowCapture window=1 region=10,20,100,200 size=1280x720 fps=15 "
                                    "bitrate=1500")
                  .size(),
              1u);
    ASSERT_TRUE(waitFor([&] { return teacher.count("55055") >= 2; }));
    // The peer sees the encoder's size, not the 100x200 of the captured region.
    EXPECT_EQ(teacher.size("55055"), "1280x720");
    EXPECT_TRUE(engine->captureChannel().capturing());

    // A second start while sharing only logs.
    engine->startScreenCapture(board);
    EXPECT_EQ(lines({"[EV=startScreenCapture][wid=1][StartCaption=1]"}).size(), 1u);
    EXPECT_EQ(control::journalLines("startWindowCapture").size(), 1u);

    engine->stopScreenCapture();
    EXPECT_FALSE(engine->captureChannel().capturing());
    // The own share user is nobody the caller has to show.
    for (const std::string &e : events.events()) {
        EXPECT_EQ(e.find("55055"), std::string::npos) << e;
        EXPECT_EQ(e.find("onError"), std::string::npos) << e;
    }
}

TEST_F(AgoraEngineTest, OverLongRoomIdIsCutToTheCanvasField)
{
    const std::string room(300, '7');
    ASSERT_TRUE(joinRoom(room));
    // A made-up handle is enough, since the journal only notes that there is a window and nothing
    // is drawn.
    engine->setupLocalVideoHwnd(reinterpret_cast<HWND>(0x51));
    const std::string line = "setupLocalView window=1 mode=2 channel=" + room.substr(0, 63) + " uid=0";
    EXPECT_EQ(control::journalLines(line).size(), 1u);
    // 64 sevens cannot occur in a line that carries the 63 kept ones, so a canvas line with an
    // uncut id would raise this count to 2.
    EXPECT_TRUE(control::journalLines(room.substr(0, 64)).size() == 1u) << "only the join names the whole room";
}

TEST_F(AgoraEngineTest, NothingReachesTheCallerAfterRelease)
{
    ASSERT_TRUE(joinRoom());
    engine->enableAudioVolumeEvaluation(300);
    auto teacher = std::make_unique<Peer>("12145", true);
    ASSERT_TRUE(events.waitFor("onUserJoined 12145 0"));

    EXPECT_EQ(engine->release(), 0);
    EXPECT_EQ(RYL::RyAgoraContext::getInstance().engine(), nullptr);
    // Counted after the release, so events raised by the release itself do not matter; from here
    // on the number must stand still.
    const size_t before = events.events().size();
    // The room goes on: another member sees the teacher leave and come back.
    Peer other("70001");
    // The old peer has to go first. Assigning the new one directly would build it while the old
    // one is still in the room under the same id.
    teacher.reset();
    teacher = std::make_unique<Peer>("12145", true);
    other.endpoint.subscribe("12145", 0, true);
    // Frames seen by another member show that the teacher's return really took place before the
    // events are counted again.
    ASSERT_TRUE(waitFor([&] { return other.count("12145") >= 2; }));
    // With a handler still set, leave would report -10301 here, so the unchanged count also covers
    // calls made after the release.
    engine->leave();
    engine->pauseScreenCapture();
    EXPECT_EQ(events.events().size(), before);
}

TEST_F(AgoraEngineTest, BoundSubEngineReportsWhatItCannotDo)
{
    bindEngineLayer();
    RYL::RyLiveSubEngineAgoraImpl sub;
    RYL::RyLiveInitContext init;
    init.appId = "agora-app";
    init.eventHandler = &events;
    ASSERT_EQ(sub.init(init), 0);
    sub.join(joinContext());
    sub.leave();
    sub.setRole(1);
    // Comparing the whole list checks the order as well, and that init added no event.
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onError -10203 Join channel failed :0",
                                                         "onError -10301 Leave channel failed:-100000000",
                                                         "onError -10401 Set role failed:-100000000"}));
    EXPECT_EQ(lines({"[EV=joinFail][channelId=880001][sort=sub]"}).size(), 1u);

    rtctest::FrameRecorder frames;
    sub.setRemoteVideoRenderCallback("12145", 1, 1, &frames);
    sub.setupRemoteVideoStreamType("12145", 1);
    RYL::RyLiveVideoFrameObserver &observer = RYL::RyAgoraContext::getInstance().frameObserver();
    // The sub engine files its entries under the key -1, its observerKey(), in the observer that
    // the context shares with the main engine.
    EXPECT_EQ(observer.renderCallback(-1, "12145"), &frames);
    EXPECT_EQ(observer.remoteStreamType(-1, "12145"), 1);
    // With an engine object bound, the stream type goes on to the engine in addition to the
    // observer's table.
    EXPECT_EQ(control::journalLines("setRemoteVideoStreamType uid=12145 type=1").size(), 1u);
    sub.muteRemoteAllVideoStream(true);
    // The room id is still logged although the join was refused, so the sub engine kept the join's
    // data.
    EXPECT_EQ(lines({"[EV=muteRemoteAllVideoStream][channelId=880001][result=0]"}).size(), 1u);
    sub.release();
}

} // namespace
