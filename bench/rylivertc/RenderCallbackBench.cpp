// Sixteen scripted members at 640 x 360, 15 frames per second, seen through
// the render callbacks of the TRTC and of the HRTC engine for ten seconds
// each. Reports the frames lost (must be 0) and the process time per
// delivered frame against one memcpy of a frame; and the time the HRTC
// engine's watermark takes on a 1280 x 720 camera frame. In one run:
//   ./bench-bin/bench_rylivertc_render

#include "rylivertc/RyLiveEngineHRTCImpl.h"
#include "rylivertc/RyLiveEngineTRTCImpl.h"
#include "rylivertc/RyWaterMarkHRTC.h"

#include "FrameBenchClock.h"
#include "FrameBenchRoom.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimFrameHeader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using framebench::kFps;
using framebench::kHeight;
using framebench::kSeconds;
using framebench::kUsers;
using framebench::kWidth;

// Counts frames and checks that each user's counters arrive in order.
class CountingRender : public RYL::IRyLiveVideoRenderCallback
{
public:
    // Runs on the engine's side while the benchmark thread sleeps, so it only checks and counts. A
    // frame is judged by its header, its length and its counter.
    void onRenderVideoFrame(const char *, RYL::RyLiveVideoFrame *frame) override
    {
        const rtcsim::FrameHeader h = rtcsim::FrameHeader::read(reinterpret_cast<const uint8_t *>(frame->data),
                                                                frame->width);
        // A 640 x 360 I420 frame is 640 * 360 * 3 / 2 = 345600 bytes. The counter must grow from
        // frame to frame: 7 after 7 or 6 after 7 is bad, while 9 after 7 passes here, since gaps
        // are left to the room's videoLost count. The first frame has no predecessor, hence the
        // test of m_frames.
        if (!h.valid || frame->length != kWidth * kHeight * 3 / 2 || (m_frames > 0 && h.counter <= m_last))
            ++bad;
        m_last = h.counter;
        ++m_frames;
        ++frames;
    }
    // Atomic because the benchmark thread reads the totals while the engine may still be
    // delivering frames.
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> bad{0};

private:
    // Touched by the callback alone, so these need no atomics.
    uint64_t m_frames = 0;
    uint32_t m_last = 0;
};

// Carries the join result to the benchmark thread, which polls the flag; only result 0 sets it.
class Joined : public RYL::IRyLiveEngineEventHandler
{
public:
    void onJoin(int result) override { joined = result == 0; }
    std::atomic<bool> joined{false};
};

template <typename Engine>
void BM_SixteenUsersThroughRenderCallbacks(benchmark::State &state)
{
    rtcsim::control::reset();
    for (auto _ : state) {
        auto engine = std::make_unique<Engine>();
        Joined handler;
        RYL::RyLiveInitContext init;
        init.appId = framebench::kAppId;
        init.eventHandler = &handler;
        engine->init(init);
        const std::vector<std::string> members = framebench::memberNames("teacher-", 0, kUsers);
        framebench::seatPublishers(members, kWidth, kHeight, kFps);
        engine->join(framebench::studentJoin("student"));
        while (!handler.joined)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Sized once and never grown: the engine is given the address of each element, and the
        // atomics make the elements impossible to move.
        std::vector<CountingRender> renders(kUsers);
        for (int i = 0; i < kUsers; ++i) {
            const std::string &user = members[i];
            engine->setRemoteVideoRenderCallback(user.c_str(), 1, 1, &renders[i]);
            engine->startRemoteView(user.c_str());
        }
        const rtcsim::Counters before = rtcsim::control::counters();
        // This thread only sleeps through the window, so the process time is that of the other
        // threads, the simulated room's work included.
        const double cpuStart = framebench::cpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const double cpu = framebench::cpuSeconds() - cpuStart;
        const rtcsim::Counters after = rtcsim::control::counters();
        uint64_t delivered = 0, bad = 0;
        for (const auto &r : renders) {
            delivered += r.frames;
            bad += r.bad;
        }
        engine->stopRemoteView("");
        engine->leave();
        engine->release();
        // Destroyed by hand because the handler and the renders are declared later and would
        // otherwise die before the engine that was given their addresses.
        engine.reset();

        const double copyNs = framebench::memcpyNs(kWidth, kHeight);
        // For example, 0.48 s of CPU over 2400 frames gives 200000 ns per frame; no frames gives 0
        // instead of a division by zero.
        const double perFrameNs = delivered ? cpu * 1e9 / static_cast<double>(delivered) : 0.0;
        state.counters["frames_expected"] = kUsers * kFps * kSeconds;
        state.counters["frames_delivered"] = static_cast<double>(delivered);
        state.counters["frames_lost"] = static_cast<double>(after.videoLost - before.videoLost);
        state.counters["frames_bad"] = static_cast<double>(bad);
        state.counters["cpu_ns_per_frame"] = perFrameNs;
        state.counters["memcpy_ns"] = copyNs;
        state.counters["overhead_vs_memcpy"] = copyNs > 0 ? perFrameNs / copyNs : 0.0;
        if (after.videoLost != before.videoLost || bad)
            std::fprintf(stderr, "FAILED: %llu frames lost, %llu out of order or damaged\n",
                         static_cast<unsigned long long>(after.videoLost - before.videoLost),
                         static_cast<unsigned long long>(bad));
    }
    rtcsim::control::reset();
}

// One iteration is already a whole ten-second run. Real time is used because the benchmark thread
// mostly sleeps and its own CPU time would say little.
BENCHMARK_TEMPLATE(BM_SixteenUsersThroughRenderCallbacks, RYL::RyLiveEngineTRTCImpl)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_SixteenUsersThroughRenderCallbacks, RYL::RyLiveEngineHRTCImpl)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A 128 x 72 watermark, half opaque, blended into a 1280 x 720 I420 frame.
void BM_WaterMarkBlend1280x720(benchmark::State &state)
{
    RYL::RyHrtcBitmap mark;
    mark.width = 128;
    mark.height = 72;
    mark.pixels.assign(static_cast<size_t>(mark.width) * mark.height * 4, 200);
    // Every fourth byte, from index 3, is the pixel's alpha: 128 of 255 is about half.
    for (size_t i = 3; i < mark.pixels.size(); i += 4)
        mark.pixels[i] = 128;
    auto &keeper = RYL::RyWaterMarkHRTC::getInstance();
    // Converted once before the loop, so the timing covers the blend alone.
    keeper.convert(mark);
    std::vector<uint8_t> frame(1280 * 720 * 3 / 2, 90);
    for (auto _ : state) {
        // The mark ends at 1100 + 128 = 1228 and 600 + 72 = 672, inside the frame, so nothing is
        // clipped. Each pass blends over the result of the last.
        keeper.blendInto(frame.data(), 1280, 720, 1100, 600);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WaterMarkBlend1280x720)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
