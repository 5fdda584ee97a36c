// Media of the video-conference engine: wanted users' video through the
// layout, the local preview, publishing by role, and the settings it does
// not support.

#include "XyEngineTestSupport.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimEndpoint.h"

#include "../rycommon/WaitFor.h"

#include <set>

using namespace xytest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

// A member of the room on the teacher's side, keeping what it hears of the
// student ("video 1", "audio 0", ...).
class Peer
{
public:
    Peer()
        : m_endpoint("peer")
    {
        m_endpoint.setEventSink([this](const rtcsim::Event &e) {
            if (e.user != "s-1")
                return;
            std::lock_guard<std::mutex> lock(m_lock);
            if (e.kind == rtcsim::EventKind::VideoAvailable)
                m_heard.push_back(std::string("video ") + (e.a ? "1" : "0"));
            else if (e.kind == rtcsim::EventKind::AudioAvailable)
                m_heard.push_back(std::string("audio ") + (e.a ? "1" : "0"));
        });
    }
    ~Peer() { m_endpoint.setEventSink(nullptr); }
    void enter(const std::string &app, const std::string &room) { m_endpoint.enter(app, room, "t1", true, 0); }
    bool heard(const std::string &what)
    {
        return waitFor([&] {
            std::lock_guard<std::mutex> lock(m_lock);
            return std::find(m_heard.begin(), m_heard.end(), what) != m_heard.end();
        });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_heard.size();
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_heard;
    rtcsim::Endpoint m_endpoint;
};

} // namespace

// Only a started remote view with a render callback and a member in the
// roster enters the layout; frames flow while it is there.
TEST_F(XyEngineTest, RemoteVideoFlowsForTheUsersOfTheLayout)
{
    teacherPresent("t1");
    teacherPresent("t2");
    ASSERT_TRUE(joinCall());
    ASSERT_TRUE(events.waitFor("onRemoteVideoStateChanged 1 t2 0"));
    rtctest::FrameRecorder frames;

    engine->startRemoteView("t1"); // no render callback yet: no layout
    EXPECT_TRUE(journal("nemo setLayout(").empty());
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    EXPECT_EQ(journal("nemo setLayout(0 {0, pt-t1, 3, 0})").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 3; }));
    std::set<std::string> senders;
    for (const auto &f : frames.frames()) {
        EXPECT_EQ(f.user, "t1");
        EXPECT_EQ(f.pixelFormat, 1);
        EXPECT_EQ(f.bufferType, 1);
        EXPECT_EQ(f.streamType, 0);
        EXPECT_EQ(f.width, 640u);
        EXPECT_EQ(f.height, 360u);
        EXPECT_EQ(f.length, 640u * 360u * 3u / 2u);
        senders.insert(f.sender);
    }
    EXPECT_EQ(senders, std::set<std::string>{"t1"});

    // Any stream type re-sends the same layout.
    engine->setupRemoteVideoStreamType("t1", 1);
    EXPECT_EQ(journal("nemo setLayout(0 {0, pt-t1, 3, 0})").size(), 2u);

    engine->stopRemoteView("t1");
    EXPECT_EQ(journal("nemo setLayout(0)").size(), 1u);
    ASSERT_TRUE(control::waitJournal("nemo setLayout(0)", 1, 1000));
    const size_t stopped = frames.count();
    EXPECT_FALSE(waitFor([&] { return frames.count() > stopped + 1; }, 300));

    // A removed callback takes the user out of the next layout.
    engine->setRemoteVideoRenderCallback("t1", 1, 1, nullptr);
    engine->startRemoteView("t1");
    EXPECT_EQ(lines({"[EV=deleteRenderCallback]", "[UserId=t1]"}).size(), 1u);
    EXPECT_EQ(journal("nemo setLayout(").size(), 3u);
}

// Takes a user's render callback away when it goes, before the recorders
// that the test declared ahead of it: frames keep coming until then.
namespace {
struct RenderCallbackRemoval
{
    RYL::RyLiveEngineXyImpl &engine;
    const char *user;
    ~RenderCallbackRemoval() { engine.setRemoteVideoRenderCallback(user, 1, 1, nullptr); }
};
} // namespace

// The caller hears once of the first frame of a started view; a callback
// set again (as the caller does for each view it starts) keeps the view.
TEST_F(XyEngineTest, AStartedViewReportsItsFirstFrameOnceAndKeepsItThroughANewCallback)
{
    teacherPresent("t1");
    ASSERT_TRUE(joinCall());
    ASSERT_TRUE(events.waitFor("onRemoteVideoStateChanged 1 t1 0"));
    rtctest::FrameRecorder frames;
    rtctest::FrameRecorder second;
    const RenderCallbackRemoval removal{*engine, "t1"};
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    ASSERT_TRUE(events.waitFor("onFirstRemoteVideoFrame 1 t1 2 0 640 360"));
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 3; }));
    EXPECT_EQ(events.count("onFirstRemoteVideoFrame"), 1u);
    EXPECT_EQ(lines({"[EV=onFirstRemoteVideoFrame]", "[UID=t1]"}).size(), 1u);

    engine->setRemoteVideoRenderCallback("t1", 1, 1, &second);
    ASSERT_TRUE(waitFor([&] { return second.count() >= 2; }));
    engine->setupRemoteVideoStreamType("t1", 0); // the next layout still asks for him
    EXPECT_EQ(journal("nemo setLayout(0 {0, pt-t1, 3, 0})").size(), 2u);
    EXPECT_EQ(events.count("onFirstRemoteVideoFrame"), 1u);

    // Stopped and started again: a new first frame.
    engine->stopRemoteView("t1");
    engine->startRemoteView("t1");
    EXPECT_TRUE(waitFor([&] { return events.count("onFirstRemoteVideoFrame") == 2; }));
    EXPECT_FALSE(waitFor([&] { return events.count("onFirstRemoteVideoFrame") > 2; }, 300));
}

// A member's shared screen is his sub stream: told when it starts and
// ends, sent while its view is started, with a first frame of its own.
TEST_F(XyEngineTest, SharedContentIsTheSubStreamOfItsMember)
{
    teacherPresent("t1");
    ASSERT_TRUE(joinCall());
    ASSERT_TRUE(events.waitFor("onRemoteVideoStateChanged 1 t1 0"));
    control::share(kAccount, kRoom, "t1", true);
    ASSERT_TRUE(events.waitFor("onRemoteVideoStateChanged 1 t1 4"));

    // The caller sets the callback for each view it starts.
    rtctest::FrameRecorder frames;
    const RenderCallbackRemoval removal{*engine, "t1"};
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteSubStreamView("t1");
    EXPECT_EQ(journal("nemo setLayout(0 {0, pt-t1, 3, 0} {1, pt-t1, 3, 0})").size(), 1u);
    ASSERT_TRUE(events.waitFor("onFirstRemoteVideoFrame 1 t1 2 2 1280 720"));
    ASSERT_TRUE(events.waitFor("onFirstRemoteVideoFrame 1 t1 2 0 640 360"));
    const auto seen = [&](int streamType, uint32_t width) {
        for (const auto &f : frames.frames())
            if (f.streamType == streamType && f.width == width && f.user == "t1")
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor([&] { return seen(2, 1280) && seen(0, 640); }));

    engine->stopRemoteSubStreamView("t1");
    EXPECT_EQ(journal("nemo setLayout(0 {0, pt-t1, 3, 0})").size(), 2u);
    control::share(kAccount, kRoom, "t1", false);
    ASSERT_TRUE(events.waitFor("onRemoteVideoStateChanged 0 t1 5"));
    EXPECT_EQ(events.count("onRemoteVideoStateChanged 1 t1 4"), 1u);
}

namespace {

// Shows a teacher as soon as the roster tells of him, as a caller does.
class ShowingHandler : public XyEventRecorder
{
public:
    ShowingHandler(RYL::IRyLiveEngine &engine, rtctest::FrameRecorder &frames)
        : m_engine(engine)
        , m_frames(frames)
    {
    }
    void onUserJoined(const char *userId, int elapsed) override
    {
        XyEventRecorder::onUserJoined(userId, elapsed);
        m_engine.setRemoteVideoRenderCallback(userId, 1, 1, &m_frames);
        m_engine.startRemoteView(userId);
    }

private:
    RYL::IRyLiveEngine &m_engine;
    rtctest::FrameRecorder &m_frames;
};

} // namespace

TEST_F(XyEngineTest, AHandlerShowingAMemberFromTheRosterNoticeGetsItsFrames)
{
    rtctest::FrameRecorder frames;
    ShowingHandler handler(*engine, frames);
    initEngine();
    engine->registerEventHandle(&handler);
    engine->join(joinContext());
    ASSERT_TRUE(handler.waitFor("onJoin 0"));
    teacherPresent("t1");
    ASSERT_TRUE(handler.waitFor("onUserJoined t1 0"));
    EXPECT_TRUE(waitFor([&] { return frames.count() >= 2; }, 5000));
    EXPECT_EQ(engine->release(), 0);
}

TEST_F(XyEngineTest, PreviewFramesReachTheLocalCallback)
{
    rtctest::FrameRecorder local;
    ASSERT_TRUE(joinCall());
    engine->setLocalVideoRenderCallback(1, 1, &local);
    engine->startPreview();
    ASSERT_TRUE(waitFor([&] { return local.count() >= 2; }));
    const auto frame = local.frames().front();
    EXPECT_EQ(frame.user, kUser);
    EXPECT_EQ(frame.width, 640u);
    EXPECT_TRUE(frame.headerValid);
    engine->stopPreview();
    ASSERT_TRUE(control::waitJournal("nemo stopCamera", 1, 1000));
    const size_t stopped = local.count();
    EXPECT_FALSE(waitFor([&] { return local.count() > stopped + 1; }, 300));
}

// An audience member sends nothing; as anchor the student is heard and seen
// (camera on), with the mute wishes applied.
TEST_F(XyEngineTest, RoleDecidesWhatPeersReceive)
{
    Peer peer;
    peer.enter(kAccount, kRoom);
    ASSERT_TRUE(joinCall());
    engine->startPreview();
    ASSERT_TRUE(events.waitFor("onUserJoined t1 0"));
    EXPECT_EQ(peer.count(), 0u);
    engine->muteLocalVideoStream(true); // audience: only the wish is kept
    EXPECT_FALSE(events.has("onLocalVideoStateChanged 0 0"));

    // The state reports may come from the conference's own thread, which
    // applies the publish state too: whichever thread reports first does.
    engine->setRole(1);
    EXPECT_TRUE(events.waitFor("onRoleChanged 2 1"));
    EXPECT_TRUE(events.waitFor("onLocalAudioStateChanged 1"));
    EXPECT_FALSE(events.has("onLocalVideoStateChanged 1 0"));
    ASSERT_TRUE(peer.heard("audio 1"));
    engine->muteLocalVideoStream(false);
    EXPECT_TRUE(events.waitFor("onLocalVideoStateChanged 1 0"));
    ASSERT_TRUE(peer.heard("video 1"));

    engine->unpublish();
    EXPECT_TRUE(events.waitFor("onRoleChanged 1 2"));
    EXPECT_TRUE(peer.heard("audio 0"));
    EXPECT_TRUE(peer.heard("video 0"));
}

TEST_F(XyEngineTest, UnsupportedSettingsReportTheirCodes)
{
    initEngine();
    engine->setVideoEncoderConfiguration(RYL::RyLiveVideoEncoderConfig());
    engine->setAudioEncoderConfiguration(RYL::RyLiveAudioEncoderConfig());
    engine->setupLocalVideoHwnd(reinterpret_cast<HWND>(0x10));
    engine->setupRemoteVideoView("t1", reinterpret_cast<HWND>(0x20));
    engine->enableLocalVideo(false);
    engine->startSystemAudioLoopback(nullptr);
    EXPECT_EQ(events.events(), (std::vector<std::string>{
                                   "onError -10601 Set video encoder configuration not support",
                                   "onError -10602 Set audio encoder configuration not support",
                                   "onError -10701 Set local video hwnd not support",
                                   "onError -10701 Set remote video hwnd not support",
                               }));
    EXPECT_EQ(engine->getAudioCaptureVolume(), -1);
    EXPECT_EQ(engine->setAudioFrameCallback(nullptr), -1);
    EXPECT_EQ(engine->getScreenCaptureSources(SIZE{}, SIZE{}), nullptr);
    EXPECT_EQ(lines({"[EV=setupLocalVideoHwnd]", "[windowId=1]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=startSystemAudioLoopback]", "[errMsg=not support]"}).size(), 1u);
}
