// Sixteen scripted members at 640 x 360, 15 frames per second, for ten
// seconds, all the way into the classroom's video tiles: the TRTC engine's
// render callback hands each frame to the SDK bridge, which copies it into
// a pooled buffer and passes it to the GUI thread as sigReceiveVideoData;
// the live lesson controller routes it to the member's VideoUser, whose tile
// keeps the bridge's buffer until the member's next frame (on the offscreen
// platform there is no GL surface: the tiles are not shown and nothing is
// painted). Reports the frames that reached the tiles against the frames
// the members sent, the CPU time per frame of the frames' way from the
// engine's render callback into the tiles against one memcpy of a frame
// (in a loop, and as a plain client's render callback makes it for each
// frame), and that CPU time over the run.
//
// What is ours is measured as the process's CPU time less the simulated
// room's: the room is first watched for a few seconds through render
// callbacks that drop every frame (its media thread makes, paints and hands
// each frame through the vendor's layer and the engine just as later), and
// that CPU time per second is taken off the run's. The GUI thread's own
// share and the room's are given beside it. In one run:
//   ./bench-bin/bench_rylivertc_tiles

#include "calyx/CSDKManager.h"
#include "calyx/CalyxDeliveryGate.h"
#include "calyx/CalyxEngineRelay.h"
#include "calyx/CalyxFrameStore.h"
#include "calyx/CalyxMailbox.h"
#include "FrameBenchClock.h"
#include "FrameBenchRoom.h"
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimFrameHeader.h"
#include "rylivertc/RyLiveRtc.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using framebench::kFps;
using framebench::kHeight;
using framebench::kSeconds;
using framebench::kUsers;
using framebench::kWidth;
constexpr int kRoomSeconds = 4;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;

// Frames the members sent during the tiles run, for the row that sets the
// frames that reached the tiles against them.
double g_framesSent = 0;

// The engine's render callback of the room-only phase: counts the frames
// and drops them, so that only the room's own work is left.
class DropFrames : public RYL::IRyLiveVideoRenderCallback
{
public:
    void onRenderVideoFrame(const char *, RYL::RyLiveVideoFrame *) override { ++frames; }
    std::atomic<uint64_t> frames{0};
};

class Joined : public RYL::IRyLiveEngineEventHandler
{
public:
    void onJoin(int result) override { joined = result == 0; }
    std::atomic<bool> joined{false};
};

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The members' live uids as the SDK hands them ("<app>_<user id>_main").
std::string liveUid(int i)
{
    return std::string(framebench::kAppId) + "_tav_s_" + std::to_string(100 + i) + "_main";
}

// The room both runs of this program watch, joined through the TRTC engine,
// and its own work: before a run, every member is watched for a few seconds
// through a render callback that drops the frame (the room's media thread
// makes, paints and hands each frame through the vendor's layer and the
// engine just as later), and that CPU time per second is what a run takes
// off its own.
class WatchedRoom
{
public:
    void open()
    {
        engine = getEngine(RYL::RY_LIVE_ENGINE_TRTC);
        RYL::RyLiveInitContext init;
        init.appId = framebench::kAppId;
        init.eventHandler = &m_handler;
        engine->init(init);
        engine->registerEventHandle(&m_handler);
        for (int i = 0; i < kUsers; ++i)
            members.push_back(liveUid(i));
        framebench::seatPublishers(members, kWidth, kHeight, kFps);
        engine->join(framebench::studentJoin("1400_tav_s_1_main"));
        while (!m_handler.joined)
            runEvents(5);
        for (const std::string &user : members) {
            engine->setRemoteVideoRenderCallback(user.c_str(), 1, 1, &m_drop);
            engine->startRemoteView(user.c_str());
        }
        runEvents(500);
        const uint64_t framesStart = m_drop.frames.load();
        const double cpuStart = framebench::cpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        runEvents(kRoomSeconds * 1000);
        roomCpu = framebench::cpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        roomFrames = m_drop.frames.load() - framesStart;
        roomCpuPerSecond = roomCpu / wall;
    }

    // Member i's frames go to render from now on; a little later the first
    // of them have come.
    void watchWith(int i, RYL::IRyLiveVideoRenderCallback *render)
    {
        engine->setRemoteVideoRenderCallback(members[size_t(i)].c_str(), 1, 1, render);
    }

    void close()
    {
        engine->stopRemoteView(nullptr);
        engine->leave();
        runEvents(300);
        engine->release();
    }

    RYL::IRyLiveEngine *engine = nullptr;
    std::vector<std::string> members;
    double roomCpu = 0;          // in the room-only phase
    double roomCpuPerSecond = 0; // the same, per second
    uint64_t roomFrames = 0;     // made in the room-only phase

private:
    Joined m_handler;
    DropFrames m_drop;
};

// What reached one tile: read back from the tile's own buffer after its
// slot has run, so a frame counts only once it is there, whole and in turn.
struct TileTally
{
    std::string sender;
    bool counting = false;
    uint64_t frames = 0; // while counting
    uint64_t bad = 0;    // wrong sender, no header, or not after the one before
    bool any = false;
    uint32_t first = 0;
    uint32_t last = 0;
};

// The member id the classroom keys member i by.
QString memberId(int i)
{
    return QStringLiteral("tav_s_%1").arg(100 + i);
}

void BM_SixteenUsersIntoTheTiles(benchmark::State &state)
{
    rtcsim::control::reset();
    CSDKManager *bridge = CSDKManager::GetSDKManagerInst();
    for (auto _ : state) {
        // Kept for the process: a frame queued for the GUI thread may still
        // refer to them after the run.
        static calyx::Mailbox mailbox;
        static calyx::DeliveryGate gate;
        static calyx::FrameStore frames;
        static calyx::EngineRelay relay(calyx::EngineRelay::Main, bridge, mailbox, gate, frames);
        gate.open();

        // The classroom side: the controller with one VideoUser per member and
        // a tile bound to each, laid out in a window as a room does.
        auto controller = std::make_unique<LivingRoomController>();
        controller->initSDK(true);
        QWidget room;
        auto *grid = new QGridLayout(&room);
        std::vector<KWOOpenGLWidget *> tiles;
        std::vector<TileTally> tallies(kUsers);
        for (int i = 0; i < kUsers; ++i) {
            VideoUser *user = controller->creatVideoUser(
                QJsonObject{{"id", memberId(i)}, {"type", "student"}, {"isOnline", true}, {"enableVideo", true}});
            auto *tile = new KWOOpenGLWidget(&room);
            tile->setMinimumSize(160, 90);
            grid->addWidget(tile, i / 4, i % 4);
            tile->setVideoUser(user);
            tiles.push_back(tile);
            TileTally *tally = &tallies[i];
            tally->sender = liveUid(i);
            // Connected after the tile's own slot, so it runs after the copy.
            QObject::connect(user, &VideoUser::signalReceiveVideoData, tile, [tile, tally](uchar *, uint width, uint) {
                if (!tally->counting)
                    return;
                const uchar *data = tile->frameData();
                const rtcsim::FrameHeader h = data ? rtcsim::FrameHeader::read(data, width) : rtcsim::FrameHeader{};
                if (!h.valid || h.sender != tally->sender || (tally->any && h.counter <= tally->last))
                    ++tally->bad;
                if (h.valid) {
                    if (!tally->any)
                        tally->first = h.counter;
                    tally->any = true;
                    tally->last = h.counter;
                }
                ++tally->frames;
            });
        }
        // Not shown: the offscreen platform has no OpenGL, so a shown tile could
        // not paint (bench/classroom measures the paint under an X server); a
        // hidden one takes its frames in just the same.
        room.resize(4 * 160, 4 * 90);

        WatchedRoom watched;
        watched.open();
        const double roomCpuPerSecond = watched.roomCpuPerSecond;
        for (int i = 0; i < kUsers; ++i)
            watched.watchWith(i, &relay);
        runEvents(500);

        const rtcsim::Counters before = rtcsim::control::counters();
        const quint64 droppedBefore = frames.dropped();
        const quint64 mailboxDroppedBefore = mailbox.dropped();
        const quint64 turnsBefore = mailbox.turns();
        for (TileTally &t : tallies)
            t.counting = true;
        const double cpuStart = framebench::cpuSeconds();
        const double guiStart = framebench::threadCpuSeconds();
        const double mediaStart = framebench::namedThreadsCpuSeconds("rtcsim-md-");
        const auto wallStart = std::chrono::steady_clock::now();
        runEvents(kSeconds * 1000);
        const double cpu = framebench::cpuSeconds() - cpuStart;
        const double gui = framebench::threadCpuSeconds() - guiStart;
        const double media = framebench::namedThreadsCpuSeconds("rtcsim-md-") - mediaStart;
        const quint64 turns = mailbox.turns() - turnsBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        uint64_t inWindow = 0;
        for (const TileTally &t : tallies)
            inWindow += t.frames;
        // A little longer, so that a frame lost near the end shows as a gap
        // before a later one.
        runEvents(300);
        for (TileTally &t : tallies)
            t.counting = false;
        const rtcsim::Counters after = rtcsim::control::counters();
        const quint64 dropped = frames.dropped() - droppedBefore;
        const quint64 mailboxDropped = mailbox.dropped() - mailboxDroppedBefore;

        gate.close();
        watched.close();
        for (KWOOpenGLWidget *tile : tiles)
            tile->setVideoUser(nullptr);
        controller->initSDK(false);
        controller.reset();

        // Sent: every counter from the first to the last one that reached a
        // tile, and the frames the media thread could not make in time.
        uint64_t sent = after.videoLost - before.videoLost;
        uint64_t reached = 0;
        uint64_t bad = 0;
        for (const TileTally &t : tallies) {
            if (t.any)
                sent += uint64_t(t.last - t.first) + 1;
            reached += t.frames;
            bad += t.bad;
        }
        const uint64_t lost = sent > reached ? sent - reached : 0;
        g_framesSent = double(sent);

        const double copyNs = framebench::memcpyNs(kWidth, kHeight);
        const double roomCpuInRun = roomCpuPerSecond * wall;
        const double pathCpu = cpu > roomCpuInRun ? cpu - roomCpuInRun : 0.0;
        const double perFrameNs = inWindow ? pathCpu * 1e9 / double(inWindow) : 0.0;
        state.counters["frames_expected"] = kUsers * kFps * kSeconds;
        state.counters["frames_sent"] = double(sent);
        state.counters["frames"] = double(reached);
        state.counters["frames_lost"] = double(lost);
        state.counters["frames_bad"] = double(bad);
        state.counters["frames_dropped_bridge"] = double(dropped);
        state.counters["frames_dropped_mailbox"] = double(mailboxDropped);
        state.counters["frames_lost_media"] = double(after.videoLost - before.videoLost);
        // cost_ns and cpu_s: the frames' way from the engine's render callback
        // into the tiles, the room's own CPU time taken off; *_with_room: the
        // whole process. cost_ns_room: the room's own CPU time per frame it
        // made while watched by the dropping callback; cost_ns_gui: the GUI
        // thread's (all of it ours); cpu_s_media_threads: the room's media
        // threads in the run (the room's work and the bridge's copy).
        state.counters["cost_ns"] = perFrameNs;
        state.counters["cpu_s"] = pathCpu;
        state.counters["cost_ns_with_room"] = inWindow ? cpu * 1e9 / double(inWindow) : 0.0;
        state.counters["cpu_s_with_room"] = cpu;
        state.counters["cpu_s_room_only"] = roomCpuInRun;
        state.counters["cost_ns_room"] = watched.roomFrames ? watched.roomCpu * 1e9 / double(watched.roomFrames) : 0.0;
        state.counters["frames_room_only"] = double(watched.roomFrames);
        state.counters["cost_ns_gui"] = inWindow ? gui * 1e9 / double(inWindow) : 0.0;
        state.counters["cpu_s_gui"] = gui;
        state.counters["cpu_s_media_threads"] = media;
        // Turns of the GUI thread that took frames from the bridge's mailbox.
        state.counters["gui_turns"] = double(turns);
        state.counters["frames_per_turn"] = turns ? double(inWindow) / double(turns) : 0.0;
        state.counters["memcpy_ns"] = copyNs;
        state.counters["overhead_vs_memcpy"] = copyNs > 0 ? perFrameNs / copyNs : 0.0;
        if (lost || bad)
            std::fprintf(stderr, "frames lost on the way to the tiles: %llu of %llu (%llu damaged or out of turn)\n",
                         static_cast<unsigned long long>(lost), static_cast<unsigned long long>(sent),
                         static_cast<unsigned long long>(bad));
    }
    rtcsim::control::reset();
}
BENCHMARK(BM_SixteenUsersIntoTheTiles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The frames the members sent in the run above: what the tiles should have
// received, as the reference of the frames row.
void BM_FramesSentToTheTiles(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_framesSent);
    state.counters["frames"] = g_framesSent;
    state.counters["frames_lost"] = 0;
}
BENCHMARK(BM_FramesSentToTheTiles)->Iterations(1);

// The plain way: one memcpy of each frame into the buffer of its member's
// tile (sixteen sources and sixteen destinations in turn, as the frames come).
// Its CPU counter is what copying the frames of the whole run would take.
void BM_MemcpyOfAFrame(benchmark::State &state)
{
    std::vector<std::vector<uint8_t>> from(kUsers, std::vector<uint8_t>(kFrameBytes, 7));
    std::vector<std::vector<uint8_t>> to(kUsers, std::vector<uint8_t>(kFrameBytes));
    size_t i = 0;
    const double cpuStart = framebench::cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(to[i].data(), from[i].data(), kFrameBytes);
        benchmark::DoNotOptimize(to[i].data());
        benchmark::ClobberMemory();
        i = (i + 1) % kUsers;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double cpuNs = (framebench::cpuSeconds() - cpuStart) * 1e9;
    const double n = double(state.iterations());
    const double sent = g_framesSent > 0 ? g_framesSent : double(kUsers * kFps * kSeconds);
    state.counters["cost_ns"] = ns / n;
    state.counters["cpu_s"] = sent * (cpuNs / n) / 1e9;
    state.counters["frames_lost"] = 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_MemcpyOfAFrame);

// A plain client's one copy: each member's frames copied by the engine's
// render callback into a buffer of that member's, nothing more. Measured as
// the tiles run is (the process's CPU time in the run less the room's own),
// so that the copy is made where and when ours is: as the frames come, on
// the room's media thread, each into a buffer last written a frame ago.
class CopyFrames : public RYL::IRyLiveVideoRenderCallback
{
public:
    void onRenderVideoFrame(const char *, RYL::RyLiveVideoFrame *frame) override
    {
        if (!frame || !frame->data)
            return;
        if (m_picture.size() != frame->length)
            m_picture.resize(frame->length);
        std::memcpy(m_picture.data(), frame->data, frame->length);
        benchmark::DoNotOptimize(m_picture.data());
        ++frames;
    }
    std::atomic<uint64_t> frames{0};

private:
    std::vector<uint8_t> m_picture;
};

void BM_MemcpyInTheRenderCallback(benchmark::State &state)
{
    rtcsim::control::reset();
    for (auto _ : state) {
        WatchedRoom watched;
        watched.open();
        // Not freed before the room has stopped calling them.
        static std::vector<CopyFrames> copies(kUsers);
        for (int i = 0; i < kUsers; ++i)
            watched.watchWith(i, &copies[size_t(i)]);
        runEvents(500);
        uint64_t framesStart = 0;
        for (const CopyFrames &c : copies)
            framesStart += c.frames.load();
        const double cpuStart = framebench::cpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        runEvents(kSeconds * 1000);
        const double cpu = framebench::cpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        uint64_t framesEnd = 0;
        for (const CopyFrames &c : copies)
            framesEnd += c.frames.load();
        watched.close();
        const double n = double(framesEnd - framesStart);
        const double roomCpuInRun = watched.roomCpuPerSecond * wall;
        const double copyCpu = cpu > roomCpuInRun ? cpu - roomCpuInRun : 0.0;
        state.counters["cost_ns"] = n > 0 ? copyCpu * 1e9 / n : 0.0;
        state.counters["cpu_s"] = copyCpu;
        state.counters["frames"] = n;
        state.counters["cost_ns_with_room"] = n > 0 ? cpu * 1e9 / n : 0.0;
    }
    rtcsim::control::reset();
}
BENCHMARK(BM_MemcpyInTheRenderCallback)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The tiles as a test sees them: real widgets, no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
