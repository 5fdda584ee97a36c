// Requests per second of the SDK's pooled HTTP client (asyncRequest on a
// worker pool) against plain libcurl loops, all on the local school server.
#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/IHttpClient.h"

#include "SchoolSim.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr int kBatch = 200;

testsupport::SchoolSim &sim()
{
    static testsupport::SchoolSim server;
    return server;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

void setRate(benchmark::State &state)
{
    state.counters["requests_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

// A batch of GETs through asyncRequest, waiting for every completion.
void BM_PoolAsync(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    RYL::IHttpClient *client = getHttpClient(static_cast<int>(state.range(0)));
    RYL::HttpRequest request;
    request.setRequestType(RYL::HTTP_GET);
    request.setUrl(sim().url("/ping"), true);
    std::mutex mutex;
    std::condition_variable done;
    int failures = 0;
    for (auto _ : state) {
        int left = kBatch;
        for (int i = 0; i < kBatch; ++i) {
            client->asyncRequest(request, [&](RYL::HttpResponse response) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!response.isSucceed())
                    ++failures;
                if (--left == 0)
                    done.notify_one();
            });
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return left == 0; });
    }
    destroyHttpClient(client);
    if (failures > 0)
        state.SkipWithError("some requests failed");
    setRate(state);
}
BENCHMARK(BM_PoolAsync)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same batch through syncRequest on one thread.
void BM_PoolSync(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    RYL::IHttpClient *client = getHttpClient(0);
    RYL::HttpRequest request;
    request.setRequestType(RYL::HTTP_GET);
    request.setUrl(sim().url("/ping"), true);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            RYL::HttpResponse response;
            client->syncRequest(request, &response);
            benchmark::DoNotOptimize(response.getResponseCode());
        }
    }
    destroyHttpClient(client);
    setRate(state);
}
BENCHMARK(BM_PoolSync)->UseRealTime()->Unit(benchmark::kMillisecond);

// Plain libcurl on one thread: a new easy handle per request, as the SDK
// client does (range 0), one handle reused with its connection (range 1), or
// a new handle that also asks for compressed bodies as the SDK client does
// (range 2; the local server then compresses every answer).
void BM_PlainCurlLoop(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    const std::string url = sim().url("/ping");
    const bool reuse = state.range(0) == 1;
    const bool compressed = state.range(0) == 2;
    CURL *shared = reuse ? curl_easy_init() : nullptr;
    int failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            CURL *h = reuse ? shared : curl_easy_init();
            curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
            if (compressed)
                curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
            if (curl_easy_perform(h) != CURLE_OK)
                ++failures;
            if (!reuse)
                curl_easy_cleanup(h);
        }
    }
    if (shared)
        curl_easy_cleanup(shared);
    curl_global_cleanup();
    if (failures > 0)
        state.SkipWithError("some requests failed");
    setRate(state);
}
BENCHMARK(BM_PlainCurlLoop)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
