// The speech engine on 120 s of 16 kHz mono audio (speech and pauses), fed
// in chunks of the given size, until its final document arrives. The goal:
// well under a second per 120 s, so that scoring never lags the microphone.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "PcmSignal.h"
#include "ssound/ssound.h"

namespace {

// Guards g_done between the engine's callback and the benchmark loop that waits for it.
std::mutex g_mutex;
std::condition_variable g_wake;
bool g_done = false;

int onMessage(const void *, const char *, int, const void *message, int)
{
    // Only a message that holds the quoted key "result" ends the wait; other messages are passed
    // over.
    if (std::string(static_cast<const char *>(message)).find("\"result\"") != std::string::npos) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_done = true;
        g_wake.notify_all();
    }
    return 0;
}

const std::string &audio()
{
    // Built on the first call and kept. The benchmark asks for it before its timed loop, so making
    // the signal is not measured.
    static const std::string pcm = [] {
        testsupport::PcmSignal s;
        // 60 rounds of 1400 ms tone and 600 ms silence make 120 s, which is 3,840,000 bytes at
        // 16,000 two-byte samples a second.
        for (int i = 0; i < 60; ++i)
            s.tone(1400, 3000 + 50 * (i % 7)).silence(600);
        return s.bytes();
    }();
    return pcm;
}

void BM_Score120Seconds(benchmark::State &state)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    ssound *engine = ssound_new("{\"vad\":{\"res\":\"vad.0.1.bin\",\"maxBeginSil\":250,\"rightMargin\":0}}");
    const std::string request = "{\"app\":{},\"audio\":{\"audioType\":\"wav\",\"sampleRate\":16000,\"channel\":1,"
                                "\"sampleBytes\":2},\"vad\":{\"vadEnable\":1},\"request\":{\"coreType\":"
                                "\"en.sent.score\",\"refText\":\"The quick brown fox jumps over the lazy dog\"}}";
    const std::string &pcm = audio();
    for (auto _ : state) {
        // Cleared before the start, or the last round's flag would end this wait at once.
        g_done = false;
        char id[64];
        if (ssound_start(engine, request.c_str(), id, onMessage, nullptr) != 0) {
            state.SkipWithError("start failed");
            break;
        }
        // The last chunk may be shorter: with 65536 it is the 59th, of 38,912 bytes.
        for (size_t off = 0; off < pcm.size(); off += chunk)
            ssound_feed(engine, pcm.data() + off, static_cast<int>(std::min(chunk, pcm.size() - off)));
        ssound_stop(engine);
        std::unique_lock<std::mutex> lock(g_mutex);
        // The condition also covers a result that came before this wait began.
        g_wake.wait(lock, [] { return g_done; });
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pcm.size()));
    ssound_delete(engine);
}

} // namespace

// Chunk sizes in bytes: 20 ms, 100 ms and 2.048 s of audio.
BENCHMARK(BM_Score120Seconds)->Arg(640)->Arg(3200)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
