// The simulated-room core: who sees whom, frames made for subscribers, the
// sink barriers and the control commands.

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimEndpoint.h"
#include "rtcsim/RtcSimFrameHeader.h"

#include "../../sdk/rycommon/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace rtcsim;

using rycommontest::waitFor;

namespace {

// Records the events of one endpoint as "kind user a" texts. It goes before
// its endpoint (declared after it): its sink is removed first, so that the
// endpoint's event thread never reaches a recorder that is gone.
class Recorder
{
public:
    explicit Recorder(Endpoint &ep)
        : m_endpoint(ep)
    {
        // The sink runs on the endpoint's event thread while the test reads, so both sides take
        // the lock.
        ep.setEventSink([this](const Event &e) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_events.push_back(e);
        });
    }
    ~Recorder() { m_endpoint.setEventSink(nullptr); }
    // The sink holds this object's address, and a copy's destructor would take away the sink of
    // the original.
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    // Hands out a copy, so that callers can walk through the events without the lock while new
    // ones are still being added.
    std::vector<Event> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    // An empty user and a = -999 stand for "any", so neither can be asked for as a value of its
    // own. Events are not used up: one that came earlier still matches, and the same one can
    // satisfy several checks.
    bool has(EventKind kind, const std::string &user = std::string(), int a = -999)
    {
        for (const Event &e : events())
            if (e.kind == kind && (user.empty() || e.user == user) && (a == -999 || e.a == a))
                return true;
        return false;
    }
    bool waitFor(EventKind kind, const std::string &user = std::string(), int a = -999)
    {
        return rycommontest::waitFor([&] { return has(kind, user, a); });
    }

private:
    Endpoint &m_endpoint;
    std::mutex m_lock;
    std::vector<Event> m_events;
};

// The control functions act on state shared by the whole process, and tests use the same rooms and
// names again, so each test starts and ends with a reset. The endpoints are locals of the test
// body and are gone before TearDown runs.
class RtcSim : public ::testing::Test
{
protected:
    void SetUp() override { control::reset(); }
    void TearDown() override { control::reset(); }
};

TEST_F(RtcSim, TwoAnchorsSeeEachOtherAndTheirStreams)
{
    Endpoint a("a"), b("b");
    Recorder ra(a), rb(b);
    a.startCamera();
    a.startMicrophone();
    a.enter("1400", "77", "alice", true, 1);
    ASSERT_TRUE(ra.waitFor(EventKind::EnterRoom));
    for (const Event &e : ra.events()) {
        if (e.kind == EventKind::EnterRoom) {
            // A successful enter reports a positive number; a refused one reports its negative
            // code, as with -3318 in a later test.
            EXPECT_GT(e.a, 0);
        }
    }
    EXPECT_TRUE(ra.waitFor(EventKind::FirstVideoFrame, "", 0)); // the preview
    EXPECT_TRUE(ra.waitFor(EventKind::SendFirstLocalVideo, "", 0));
    EXPECT_TRUE(ra.waitFor(EventKind::SendFirstLocalAudio));

    b.enter("1400", "77", "bob", true, 1);
    // Alice entered and began sending before bob came, so these events show that a newcomer is
    // told what is already there.
    EXPECT_TRUE(rb.waitFor(EventKind::RemoteUserEnter, "alice"));
    EXPECT_TRUE(rb.waitFor(EventKind::VideoAvailable, "alice", 1));
    EXPECT_TRUE(rb.waitFor(EventKind::AudioAvailable, "alice", 1));
    EXPECT_TRUE(ra.waitFor(EventKind::RemoteUserEnter, "bob"));

    b.exit();
    EXPECT_TRUE(rb.waitFor(EventKind::ExitRoom));
    EXPECT_TRUE(ra.waitFor(EventKind::RemoteUserLeave, "bob"));
}

TEST_F(RtcSim, LiveSceneAnnouncesOnlyPublishers)
{
    Endpoint teacher("t"), student("s");
    Recorder rt(teacher), rs(student);
    teacher.enter("1", "9", "teacher", true, 1);
    student.enter("1", "9", "student", false, 1);
    ASSERT_TRUE(rs.waitFor(EventKind::RemoteUserEnter, "teacher"));
    control::join("1", "9", "other-student", false);
    // That somebody is not announced cannot be waited for. The assistant therefore joins last, and
    // its arrival marks the point from which the absences are checked.
    control::join("1", "9", "assistant", true);
    ASSERT_TRUE(rs.waitFor(EventKind::RemoteUserEnter, "assistant"));
    EXPECT_FALSE(rt.has(EventKind::RemoteUserEnter, "student"));
    EXPECT_FALSE(rt.has(EventKind::RemoteUserEnter, "other-student"));
    // Becoming an anchor announces the student.
    student.switchRole(true);
    EXPECT_TRUE(rt.waitFor(EventKind::RemoteUserEnter, "student"));
    EXPECT_TRUE(rs.waitFor(EventKind::SwitchRole));

    // In the call scene everybody is announced.
    Endpoint c("c"), d("d");
    // A room of its own keeps the people of room 9 out of this recorder. Dave enters with false
    // like the student above, yet is announced because the last argument is 0 here.
    Recorder rc(c);
    c.enter("1", "10", "carol", true, 0);
    d.enter("1", "10", "dave", false, 0);
    EXPECT_TRUE(rc.waitFor(EventKind::RemoteUserEnter, "dave"));
}

TEST_F(RtcSim, FramesCarryTheirSenderStreamAndCounterInOrder)
{
    Endpoint viewer("v");
    Recorder rv(viewer);
    std::mutex lock;
    std::vector<FrameHeader> headers;
    std::atomic<uint32_t> badLength{0};
    viewer.setVideoSink([&](const std::string &user, VideoFrame &frame) {
        // One full plane of brightness and two colour planes of a quarter each make one and a half
        // bytes per pixel: 640 x 360 gives 345600.
        if (frame.length != frame.width * frame.height * 3 / 2)
            ++badLength;
        // The header is read inside the call and only the result is kept, so the test does not
        // hold on to the frame's buffer.
        FrameHeader h = FrameHeader::read(frame.data, frame.width);
        std::lock_guard<std::mutex> g(lock);
        if (user == "teacher")
            headers.push_back(h);
    });
    control::join("1", "5", "teacher");
    control::publish("1", "5", "teacher", true, true, 640, 360, 30);
    viewer.enter("1", "5", "me", false, 1);
    ASSERT_TRUE(rv.waitFor(EventKind::VideoAvailable, "teacher", 1));
    // Nothing is made before the viewer subscribes.
    EXPECT_EQ(viewer.counters().videoSent, 0u);
    viewer.subscribe("teacher", 0, true);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> g(lock);
        return headers.size() >= 5;
    }));
    EXPECT_TRUE(rv.waitFor(EventKind::FirstVideoFrame, "teacher", 0));
    viewer.subscribe("teacher", 0, false);
    std::lock_guard<std::mutex> g(lock);
    for (size_t i = 0; i < headers.size(); ++i) {
        ASSERT_TRUE(headers[i].valid);
        EXPECT_EQ(headers[i].sender, "teacher");
        EXPECT_EQ(headers[i].streamType, 0);
        // Counters start at 0 and grow by one per frame, so comparing them with the index finds a
        // lost, repeated or swapped frame: without the third one, index 2 would hold counter 3.
        EXPECT_EQ(headers[i].counter, i);
    }
    EXPECT_EQ(badLength, 0u);
    const Counters c = viewer.counters();
    EXPECT_EQ(c.videoSent, c.videoDelivered);
}

TEST_F(RtcSim, NothingIsCalledOnceASinkRemovalReturns)
{
    Endpoint viewer("v");
    control::join("1", "5", "teacher");
    control::publish("1", "5", "teacher", true, false, 320, 180, 60);
    std::atomic<bool> removed{false};
    std::atomic<int> late{0};
    std::atomic<int> frames{0};
    viewer.setVideoSink([&](const std::string &, VideoFrame &) {
        if (removed)
            ++late;
        ++frames;
        // A slow sink makes it likelier that the removal below falls into a running call, which is
        // the case it has to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    viewer.enter("1", "5", "me", false, 1);
    viewer.subscribe("teacher", 0, true);
    ASSERT_TRUE(waitFor([&] { return frames > 3; }));
    viewer.setVideoSink(nullptr);
    // Set only after the removal has returned, so a sink call that begins later counts as late.
    removed = true;
    // At 60 frames a second this is time for more than three further frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(late, 0);

    // Removing from inside the sink does not wait for itself.
    std::atomic<int> calls{0};
    std::unique_ptr<Endpoint> self = std::make_unique<Endpoint>("self");
    Endpoint *raw = self.get();
    // If the removal waited for the running call, it would wait for itself and never return. The
    // second warning injected below must then find no sink, which is why calls stays at 1.
    raw->setEventSink([&](const Event &) {
        ++calls;
        raw->setEventSink(nullptr);
    });
    control::inject("", Event{EventKind::Warning, "", 1, 0, 0, "x"});
    control::inject("", Event{EventKind::Warning, "", 2, 0, 0, "y"});
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, 1);

    // Destroying an endpoint from inside its own event sink.
    std::atomic<bool> gone{false};
    // The reset runs the endpoint's destructor on the thread that is delivering its event. The
    // flag is set after it, so seeing it proves that the destructor came back.
    raw->setEventSink([&](const Event &) {
        if (self) {
            self.reset();
            gone = true;
        }
    });
    control::inject("", Event{EventKind::Warning, "", 3, 0, 0, "z"});
    EXPECT_TRUE(waitFor([&] { return gone.load(); }));
}

TEST_F(RtcSim, AudioOverwriteInjectionsAndCommands)
{
    Endpoint ep("mic");
    std::atomic<int> audio{0};
    std::atomic<uint32_t> length{0};
    ep.setAudioSink([&](AudioFrame &f) {
        // Stored before the count goes up, so the length is known once the test sees three calls.
        length = f.length;
        ++audio;
    });
    ep.startMicrophone();
    ASSERT_TRUE(waitFor([&] { return audio >= 3; }));
    EXPECT_EQ(length, 1920u);
    ep.setAudioSink(nullptr);

    Recorder r(ep);
    // The scripted code replaces the normal outcome of u's enter: it arrives as the event's
    // number, and the endpoint stays outside the room.
    control::setEnterResult("u", -3318);
    ep.enter("1", "2", "u", true, 1);
    EXPECT_TRUE(r.waitFor(EventKind::EnterRoom, "", -3318));
    EXPECT_FALSE(ep.inRoom());

    EXPECT_EQ(control::command("join 1 3 t"), "ok");
    EXPECT_EQ(control::command("publish 1 3 t 320 180 15"), "ok");
    EXPECT_EQ(control::command("share 1 3 t 1"), "ok");
    EXPECT_EQ(control::command("publish 1 3 t 5000 180 15").rfind("error", 0), 0u);
    EXPECT_EQ(control::command("fly 1 3 t").rfind("error", 0), 0u);
    EXPECT_EQ(control::command("enter-result u"), "error usage: enter-result USER N");
    // The same user now gets in, so the scripted refusal counted for one enter only. The share was
    // made before this enter and is still announced.
    ep.enter("1", "3", "u", false, 1);
    EXPECT_TRUE(r.waitFor(EventKind::SubStreamAvailable, "t", 1));

    control::setOverwriteFrames(true);
    std::atomic<bool> valid{false};
    ep.setVideoSink([&](const std::string &, VideoFrame &f) { valid = FrameHeader::read(f.data, f.width).valid; });
    ep.subscribe("t", 2, true);
    EXPECT_TRUE(waitFor([&] { return valid.load(); }));
    EXPECT_GT(control::counters().videoDelivered, 0u);
    EXPECT_EQ(control::screenSources().size(), 2u);
}

} // namespace

namespace {

TEST_F(RtcSim, DevicesArePluggedChosenAndAnnounced)
{
    Endpoint ep("dev");
    Recorder r(ep);
    EXPECT_EQ(control::currentDevice(0), "mic-1");
    control::plugDevice(0, Device{"mic-2", "Headset"});
    EXPECT_TRUE(r.waitFor(EventKind::DeviceChange, "", 0));
    EXPECT_EQ(control::devices(0).size(), 2u);
    EXPECT_TRUE(control::setCurrentDevice(0, "mic-2"));
    EXPECT_FALSE(control::setCurrentDevice(0, "mic-9"));
    // Unplugging the device in use falls back to one that is left; once the last is gone, the
    // current device is an empty string.
    control::unplugDevice(0, "mic-2");
    EXPECT_EQ(control::currentDevice(0), "mic-1");
    control::unplugDevice(0, "mic-1");
    EXPECT_EQ(control::currentDevice(0), "");
    // Values above 100 are cut to 100, not refused.
    control::setDeviceVolume(1, 150);
    EXPECT_EQ(control::deviceVolume(1), 100);
    control::reset();
    EXPECT_EQ(control::currentDevice(0), "mic-1");
    EXPECT_EQ(control::deviceVolume(1), 100);
}

// What scripts add is bounded: members per room, rooms, waiting enter
// results and the length of every name; a member already in a full room
// may join again, and a left member makes room.
TEST_F(RtcSim, ScriptedStateIsBounded)
{
    // One character over the limit; the last row below shows that 64 are still accepted.
    const std::string longName(65, 'n');
    struct Case
    {
        std::string line;
        std::string answer;
    };
    const Case names[] = {{"join 1 7 " + longName, "error name too long"},
                          {"join 1 " + longName + " u", "error name too long"},
                          {"enter-result " + longName + " -1", "error name too long"},
                          {"enter-result " + std::string(64, 'n') + " -1", "ok"}};
    for (const Case &c : names)
        EXPECT_EQ(control::command(c.line), c.answer) << c.line.substr(0, 30);

    int joined = 0;
    // The comparison comes before the addition, so each "ok" adds 1. A thousand attempts go well
    // past the limit, which also shows that a full room keeps refusing.
    for (int i = 0; i < 1000; ++i)
        joined += control::command("join 1 7 member-" + std::to_string(i) + " audience") == "ok";
    EXPECT_EQ(joined, 256);
    EXPECT_EQ(control::command("join 1 7 member-0"), "ok");
    // The room is full with 256 members. This brings it to 255, the newcomer fills it again, and
    // the next one is refused; member-0 joining again took no extra place.
    EXPECT_EQ(control::command("leave 1 7 member-1"), "ok");
    EXPECT_EQ(control::command("join 1 7 newcomer"), "ok");
    EXPECT_EQ(control::command("join 1 7 one-too-many"), "error room full");

    // Starts at 1 because room 7 from above still exists, so 255 of these joins succeed.
    int rooms = 1;
    for (int i = 0; i < 1000; ++i)
        rooms += control::command("join 1 room-" + std::to_string(i) + " u") == "ok";
    EXPECT_EQ(rooms, 256);

    // Starts at 1 for the result left waiting by the 64-character name in the table; another
    // accepted enter-result row there would need a higher start.
    int results = 1;
    for (int i = 0; i < 1000; ++i)
        results += control::command("enter-result user-" + std::to_string(i) + " -1") == "ok";
    EXPECT_EQ(results, 256);
}

} // namespace
