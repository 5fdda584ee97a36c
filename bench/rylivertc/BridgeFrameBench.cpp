// Sixteen scripted members at 640 x 360, 15 frames per second, seen through
// the SDK bridge for ten seconds: the TRTC engine's render callback copies
// each frame into the bridge's buffer and hands it to the GUI thread, which
// receives it as sigReceiveVideoData. Reports the frames lost on the way
// (dropped by the bridge or by the media thread) and the process time per
// delivered frame against one memcpy of a frame. In one run:
//   ./bench-bin/bench_rylivertc_bridge

#include "calyx/CSDKManager.h"
#include "calyx/CalyxDeliveryGate.h"
#include "calyx/CalyxEngineRelay.h"
#include "calyx/CalyxFrameStore.h"
#include "calyx/CalyxMailbox.h"
#include "FrameBenchClock.h"
#include "FrameBenchRoom.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimFrameHeader.h"
#include "rylivertc/RyLiveRtc.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using framebench::kFps;
using framebench::kHeight;
using framebench::kSeconds;
using framebench::kUsers;
using framebench::kWidth;

class Joined : public RYL::IRyLiveEngineEventHandler
{
public:
    void onJoin(int result) override { joined = result == 0; }
    std::atomic<bool> joined{false};
};

// The GUI thread's event loop for a while, idle when nothing comes.
void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_SixteenUsersThroughTheBridge(benchmark::State &state)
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
        uint64_t delivered = 0;
        uint64_t bad = 0;
        const QMetaObject::Connection counting = QObject::connect(bridge, &CSDKManager::sigReceiveVideoData, bridge,
                                                                  [&](QString, int, uchar *data, uint width, uint) {
                                                                      if (!rtcsim::FrameHeader::read(data, width).valid)
                                                                          ++bad;
                                                                      ++delivered;
                                                                  });

        RYL::IRyLiveEngine *engine = getEngine(RYL::RY_LIVE_ENGINE_TRTC);
        Joined handler;
        RYL::RyLiveInitContext init;
        init.appId = framebench::kAppId;
        init.eventHandler = &handler;
        engine->init(init);
        engine->registerEventHandle(&handler);
        const std::vector<std::string> members = framebench::memberNames("tav_s_", 100, kUsers);
        framebench::seatPublishers(members, kWidth, kHeight, kFps);
        engine->join(framebench::studentJoin("tav_s_1"));
        while (!handler.joined)
            runEvents(5);
        for (const std::string &user : members) {
            engine->setRemoteVideoRenderCallback(user.c_str(), 1, 1, &relay);
            engine->startRemoteView(user.c_str());
        }
        runEvents(500);
        const rtcsim::Counters before = rtcsim::control::counters();
        const quint64 droppedBefore = frames.dropped();
        const uint64_t deliveredBefore = delivered;
        const double cpuStart = framebench::cpuSeconds();
        runEvents(kSeconds * 1000);
        const double cpu = framebench::cpuSeconds() - cpuStart;
        const rtcsim::Counters after = rtcsim::control::counters();
        const uint64_t received = delivered - deliveredBefore;
        const uint64_t handed = after.videoDelivered - before.videoDelivered;
        const quint64 dropped = frames.dropped() - droppedBefore;

        gate.close();
        engine->stopRemoteView(nullptr);
        engine->leave();
        runEvents(300);
        engine->release();
        QObject::disconnect(counting);

        const double copyNs = framebench::memcpyNs(kWidth, kHeight);
        const double perFrameNs = received ? cpu * 1e9 / static_cast<double>(received) : 0.0;
        state.counters["frames_expected"] = kUsers * kFps * kSeconds;
        state.counters["frames_from_engine"] = static_cast<double>(handed);
        state.counters["frames_to_gui"] = static_cast<double>(received);
        state.counters["frames_lost_media"] = static_cast<double>(after.videoLost - before.videoLost);
        state.counters["frames_dropped_bridge"] = static_cast<double>(dropped);
        state.counters["frames_bad"] = static_cast<double>(bad);
        state.counters["cpu_ns_per_frame"] = perFrameNs;
        state.counters["memcpy_ns"] = copyNs;
        state.counters["overhead_vs_memcpy"] = copyNs > 0 ? perFrameNs / copyNs : 0.0;
        if (dropped || bad || after.videoLost != before.videoLost)
            std::fprintf(stderr, "FAILED: %llu dropped by the bridge, %llu lost by the media thread, %llu damaged\n",
                         static_cast<unsigned long long>(dropped),
                         static_cast<unsigned long long>(after.videoLost - before.videoLost),
                         static_cast<unsigned long long>(bad));
    }
    rtcsim::control::reset();
}

BENCHMARK(BM_SixteenUsersThroughTheBridge)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
