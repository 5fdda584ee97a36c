/*
 * Runs each test on a fresh HRTC engine over a reset simulated world, and holds the join scenarios
 * that an engine wrapped in a JoinTarget is put through. A scenario drives join and leave, then
 * checks the engine's recorded events, the library's journal and, in one of them, what a Peer in
 * the room saw. The holds on answers and joins are switches outside the engine, so a scenario
 * lifts them before it ends. SetUp resets the world before the engine exists, and TearDown resets
 * it once the engine is gone.
 */
#include "HrtcTestSupport.h"

#include "rylivertc/RyLiveSdkHolderHRTC.h"
#include "rylivertc/RyRtcBizReporter.h"

#include "rtcsim/RtcSimControl.h"
#include "rycommon/IRyCommonLog.h"

#include "../../rycommon/WaitFor.h"

#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <jpeglib.h>
#include <png.h>

namespace hrtctest {

// Matches on the start of the event text: rfind with position 0 looks nowhere else. The error
// prefix -1020 takes in -10202 and -10203 alike, so an overlong id and a join ended by a leave
// both count as answers.
std::vector<std::string> joinAnswers(rtctest::EventRecorder &events)
{
    std::vector<std::string> answers;
    for (const std::string &e : events.events())
        if (e.rfind("onJoin ", 0) == 0 || e.rfind("onError -1020", 0) == 0)
            answers.push_back(e);
    return answers;
}

void expectSwitchesAnsweredOnce(RYL::IRyLiveEngine &engine, rtctest::EventRecorder &events,
                                const std::function<RYL::RyLiveJoinContext(const std::string &room)> &join)
{
    using rycommontest::waitFor;
    const size_t before = joinAnswers(events).size();
    engine.leave();
    engine.join(join("A"));
    ASSERT_TRUE(waitFor([&] { return joinAnswers(events).size() == before + 1; }, 5000));
    EXPECT_EQ(joinAnswers(events).back(), "onJoin 0");
    // Whether a join is refused or enters before the next leave depends on
    // when the room's leave comes; either way it is answered once.
    engine.leave();
    engine.join(join("A"));
    engine.leave();
    engine.join(join("B"));
    engine.leave();
    engine.join(join("C"));
    // One answer for the switch into A and one each for the joins of A, B and C make four.
    ASSERT_TRUE(waitFor([&] { return joinAnswers(events).size() == before + 4; }, 5000));
    EXPECT_FALSE(waitFor([&] { return joinAnswers(events).size() > before + 4; }, 300));
    EXPECT_EQ(joinAnswers(events).back(), "onJoin 0");
    for (size_t i = before; i < before + 4; ++i) {
        const std::string answer = joinAnswers(events)[i];
        EXPECT_TRUE(answer == "onJoin 0" || answer == "onError -10203 join ended by leave") << answer;
    }
}

namespace {

const char *const kEnded = "onError -10203 join ended by leave";

// Waits for `count` join answers, then a while for any more.
std::vector<std::string> settledAnswers(rtctest::EventRecorder &events, size_t count)
{
    // The result is not checked: if answers are missing, the caller's comparison of the returned
    // list fails.
    rycommontest::waitFor([&] { return joinAnswers(events).size() >= count; }, 5000);
    rycommontest::waitFor([&] { return joinAnswers(events).size() > count; }, 300);
    return joinAnswers(events);
}

// Leaves the room entered last and waits for its left event.
void leaveEntered(const JoinTarget &t)
{
    // An onLeave from an earlier room would satisfy the wait at once. The second clear lets the
    // next scenario count its answers from none.
    t.events.clear();
    t.engine.leave();
    ASSERT_TRUE(t.events.waitFor("onLeave"));
    t.events.clear();
}

// Lets the held enter answers go when it ends.
struct HeldEnterAnswers
{
    // Tied to a scope so that a failed ASSERT, which returns early, cannot leave the answers held
    // for later tests.
    HeldEnterAnswers() { rtcsim::control::holdEnterAnswers(true); }
    ~HeldEnterAnswers() { rtcsim::control::holdEnterAnswers(false); }
};

} // namespace

void expectEndedJoinsLateAnswerIsNobodys(const JoinTarget &t)
{
    using rycommontest::waitFor;
    struct Case
    {
        const char *first;
        const char *second;
        int heldResult; // the world's answer to the first join
    };
    // The journal is not cleared between cases, so each has room names of its own; otherwise the
    // count of a join call would include the earlier case.
    for (const Case &c : {Case{"A1", "B1", 0}, Case{"A2", "B2", -5}}) {
        SCOPED_TRACE(c.first);
        t.events.clear();
        Peer peer(c.second, "watcher");
        {
            HeldEnterAnswers held;
            if (c.heldResult != 0)
                ASSERT_TRUE(rtcsim::control::setEnterResult(t.worldUser(c.first), c.heldResult));
            t.engine.join(t.join(c.first));
            // Waits until the SDK has the first join. With an earlier leave the join might end
            // before the SDK was called, and no late answer would be owed.
            ASSERT_TRUE(waitFor([&] { return calls(t.joinCall(c.first)).size() == 1; }, 5000));
            t.engine.leave();
            // Refused by the leave itself, with the SDK's answer still held.
            EXPECT_EQ(joinAnswers(t.events), std::vector<std::string>{kEnded});
            t.engine.join(t.join(c.second));
        }
        // If the second join took the late -5 of the second case, it would not report onJoin 0.
        EXPECT_EQ(settledAnswers(t.events, 2), (std::vector<std::string>{kEnded, "onJoin 0"}));
        EXPECT_EQ(calls(t.joinCall(c.second)).size(), 1u);
        EXPECT_TRUE(peer.waitEvent(rtcsim::EventKind::RemoteUserEnter, t.worldUser(c.second), 0));
        ASSERT_NO_FATAL_FAILURE(leaveEntered(t));
    }
}

void expectOwedAnswerWaitIsBounded(const JoinTarget &t)
{
    using rycommontest::waitFor;
    t.events.clear();
    {
        HeldEnterAnswers held;
        // Refused by the world: the leave finds no room, and no event comes
        // until the answer does.
        ASSERT_TRUE(rtcsim::control::setEnterResult(t.worldUser("A"), -5));
        t.engine.join(t.join("A"));
        ASSERT_TRUE(waitFor([&] { return calls(t.joinCall("A")).size() == 1; }, 5000));
        t.engine.leave();
        t.engine.join(t.join("B"));
        // The bound passed: the next join started, the answer still held.
        ASSERT_TRUE(waitFor([&] { return calls(t.joinCall("B")).size() == 1; }, 5000));
        EXPECT_EQ(joinAnswers(t.events), std::vector<std::string>{kEnded});
    }
    EXPECT_EQ(settledAnswers(t.events, 2), (std::vector<std::string>{kEnded, "onJoin 0"}));
    ASSERT_NO_FATAL_FAILURE(leaveEntered(t));
}

void expectLeaveReturnsDuringASlowJoinStart(const JoinTarget &t)
{
    using rycommontest::waitFor;
    t.events.clear();
    // The join is started from a thread of its own, which the SDK keeps.
    blockJoins(true);
    // From here to starter.join() no ASSERT may return early: destroying a joinable std::thread
    // ends the process, and the thread cannot finish while joins are blocked. So results are kept
    // in variables and checked afterwards.
    std::thread starter([&t] { t.engine.join(t.join("A")); });
    const bool started = waitFor([&] { return calls(t.joinCall("A")).size() == 1; }, 5000);
    std::future<void> left;
    bool leaveReturned = false;
    bool leftEarly = false;
    if (started) {
        // Run on another thread, so that a leave stuck behind joinRoom shows as a failed check and
        // not as a hang.
        left = std::async(std::launch::async, [&t] { t.engine.leave(); });
        leaveReturned = waitFor([&] { return left.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                5000);
        leftEarly = !calls(t.leaveCall("A")).empty();
    }
    blockJoins(false);
    starter.join();
    if (left.valid())
        left.wait();
    ASSERT_TRUE(started);
    EXPECT_TRUE(leaveReturned) << "the leave waited for the SDK's joinRoom";
    EXPECT_FALSE(leftEarly) << "the room was left before joinRoom returned";
    // The leave is carried out once joinRoom returned.
    EXPECT_TRUE(waitFor([&] { return calls(t.leaveCall("A")).size() == 1; }, 5000));
    t.engine.join(t.join("B"));
    EXPECT_EQ(settledAnswers(t.events, 2), (std::vector<std::string>{kEnded, "onJoin 0"}));
    EXPECT_EQ(calls(t.joinCall("B")).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(leaveEntered(t));
}

std::vector<std::string> calls(const std::string &part)
{
    return rtcsim::control::journalLines(part);
}

namespace {

// Sets one of the loaded HRTC library's test switches.
void setLibrarySwitch(const char *name, bool on)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the switch is
    // set in the copy the engine uses and none is loaded here. The handle still counts as a
    // reference, which dlclose gives back.
    void *module = dlopen(RYL::RyLiveSdkHolderHRTC::libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << "the HRTC library is not loaded";
    auto set = reinterpret_cast<void (*)(int)>(dlsym(module, name));
    ASSERT_NE(set, nullptr) << name;
    set(on ? 1 : 0);
    dlclose(module);
}

} // namespace

void holdConfirmations(bool on)
{
    setLibrarySwitch("hrtcSimHoldConfirmations", on);
}

void blockJoins(bool on)
{
    setLibrarySwitch("hrtcSimBlockJoins", on);
}

void writePng(const std::string &path, int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = a;
    }
    // libpng's simplified API needs the structure zeroed and the version set before use. BGRA
    // tells it the byte order of the buffer, and a row stride of 0 means rows without padding.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

void writeJpeg(const std::string &path, int w, int h, uint8_t grey)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 1;
    // jpeg_set_defaults picks its settings from the input colour space, so this comes first.
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w), grey);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Filled by the endpoint's sinks and read by the test, so each access takes the lock. A frame and
// its size share one key and are stored under one lock, so they belong together.
struct Peer::Seen
{
    std::mutex lock;
    std::vector<rtcsim::Event> events;
    std::map<std::pair<std::string, int>, std::vector<uint8_t>> frames;
    std::map<std::pair<std::string, int>, std::pair<uint32_t, uint32_t>> sizes;
};

Peer::Peer(const std::string &room, const std::string &user)
    : m_endpoint("peer-" + user)
    , m_seen(std::make_shared<Seen>())
{
    // The sinks hold their own reference to Seen and none to the Peer, so a sink still running
    // while the Peer goes away keeps the data it writes to alive.
    auto seen = m_seen;
    m_endpoint.setEventSink([seen](const rtcsim::Event &e) {
        std::lock_guard<std::mutex> lock(seen->lock);
        seen->events.push_back(e);
    });
    m_endpoint.setVideoSink([seen](const std::string &from, rtcsim::VideoFrame &frame) {
        std::lock_guard<std::mutex> lock(seen->lock);
        const auto key = std::make_pair(from, frame.streamType);
        seen->frames[key].assign(frame.data, frame.data + frame.length);
        seen->sizes[key] = {frame.width, frame.height};
    });
    // Entered last, with both sinks set, so nothing from the room is missed.
    m_endpoint.enter("1400", room, user, true, 0);
}

Peer::~Peer()
{
    m_endpoint.setEventSink(nullptr);
    m_endpoint.setVideoSink(nullptr);
}

bool Peer::waitEvent(rtcsim::EventKind kind, const std::string &user, int a, int timeoutMs)
{
    return rycommontest::waitFor(
        [&] {
            // Looks through the events since the Peer was made, so one that came before this call
            // counts too. The lock is dropped between polls, which lets the sink add more.
            std::lock_guard<std::mutex> lock(m_seen->lock);
            for (const auto &e : m_seen->events)
                if (e.kind == kind && e.user == user && e.a == a)
                    return true;
            return false;
        },
        timeoutMs);
}

std::vector<uint8_t> Peer::lastFrame(const std::string &user, int streamType, uint32_t *width, uint32_t *height)
{
    std::lock_guard<std::mutex> lock(m_seen->lock);
    const auto key = std::make_pair(user, streamType);
    auto it = m_seen->frames.find(key);
    // With no frame yet, the result is empty and width and height are not written.
    if (it == m_seen->frames.end())
        return {};
    *width = m_seen->sizes[key].first;
    *height = m_seen->sizes[key].second;
    return it->second;
}

void HrtcEngineTest::SetUp()
{
    rtcsim::control::reset();
    ASSERT_NO_FATAL_FAILURE(rtctest::startLog(logDir.path()));
    RYL::RyRtcBizReporter::getInstance().setApiBase("http://127.0.0.1:9");
    engine = std::make_unique<RYL::RyLiveEngineHRTCImpl>();
    engine->setConfirmationWaitMs(5000);
}

void HrtcEngineTest::TearDown()
{
    // The engine is released first, while the recorders it was given still exist, and the log
    // last, after everything that may write to it.
    engine->release();
    engine.reset();
    RYL::RyRtcBizReporter::getInstance().release();
    RYL::RyRtcBizReporter::getInstance().setApiBase(std::string());
    rtcsim::control::reset();
    getRyCommonLogInstance()->release();
}

int HrtcEngineTest::initEngine()
{
    RYL::RyLiveInitContext init;
    // The same id as in joinContext and Peer, so engine and peers share the world's rooms.
    // biz.appId is a separate id.
    init.appId = "1400";
    init.hrtcServer = "hrtc.example";
    init.hrtcSignTime = 1700000000;
    init.biz.appId = "app-7";
    init.eventHandler = &events;
    return engine->init(init);
}

RYL::RyLiveJoinContext HrtcEngineTest::joinContext(const std::string &room, const std::string &user) const
{
    RYL::RyLiveJoinContext join;
    join.userId = user;
    join.roomId = room;
    join.userSig = "sig-secret";
    join.sdkAppId = "1400";
    return join;
}

bool HrtcEngineTest::joinRoom(const std::string &room)
{
    if (initEngine() != 0)
        return false;
    engine->join(joinContext(room));
    return events.waitFor("onJoin 0");
}

} // namespace hrtctest
