// Requests per second of the SDK's pooled HTTP client (asyncRequest on a
// worker pool) against plain libcurl loops, all on the local school server.
//
// The references of the table (rows.tsv) reuse one easy handle per thread,
// and with it the connection:
//   BM_PoolAsync/1  against BM_PlainCurlLoop/reuse:1/accept:1/agent:1 (one thread)
//   BM_PoolAsync/8  against BM_PlainCurlThreads/threads:8/accept:1/agent:1
// "accept:1" asks for compressed answers and "agent:1" sends the device's
// User-Agent line, as every transfer of the SDK client does, so that both
// sides send the same request and the server does the same work; the
// variants with 0 show what each costs.
#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/IHttpClient.h"

#include "CurlWorkers.h"
#include "DeviceUserAgent.h"
#include "SchoolSim.h"

#include "ProcessCpu.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <condition_variable>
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

using benchsupport::processCpuMicros;

// Requests per second, and cpu_us: the client side's processor time per
// request, measured from `cpuStart`.
void setRate(benchmark::State &state, double cpuStart)
{
    const double requests = static_cast<double>(state.iterations()) * kBatch;
    state.counters["requests_per_second"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
    if (requests > 0)
        state.counters["cpu_us"] = (processCpuMicros() - cpuStart) / requests;
}

// Batches of `request` through asyncRequest on a pool of `workers` workers,
// waiting for every completion.
void runPoolBatches(benchmark::State &state, int workers, const RYL::HttpRequest &request)
{
    RYL::IHttpClient *client = getHttpClient(workers);
    std::mutex mutex;
    std::condition_variable done;
    int failures = 0;
    const double cpuStart = processCpuMicros();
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
    setRate(state, cpuStart);
}

// A batch of GETs through asyncRequest on a pool of `range` workers.
void BM_PoolAsync(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    RYL::HttpRequest request;
    request.setRequestType(RYL::HTTP_GET);
    request.setUrl(sim().url("/ping"), true);
    runPoolBatches(state, static_cast<int>(state.range(0)), request);
}
BENCHMARK(BM_PoolAsync)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same batch through syncRequest on the calling thread.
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
    const double cpuStart = processCpuMicros();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            RYL::HttpResponse response;
            client->syncRequest(request, &response);
            benchmark::DoNotOptimize(response.getResponseCode());
        }
    }
    destroyHttpClient(client);
    setRate(state, cpuStart);
}
BENCHMARK(BM_PoolSync)->UseRealTime()->Unit(benchmark::kMillisecond);

// Plain libcurl on one thread: a new easy handle per request (reuse:0) or one
// handle reused with its connection (reuse:1); accept:1 asks for compressed
// answers and agent:1 sends the device's User-Agent line, as the SDK client
// does.
void BM_PlainCurlLoop(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    const std::string url = sim().url("/ping");
    const bool reuse = state.range(0) == 1;
    const bool compressed = state.range(1) == 1;
    curl_slist *headers = state.range(2) == 1
                              ? curl_slist_append(nullptr, ("User-Agent: " + testsupport::deviceUserAgent()).c_str())
                              : nullptr;
    CURL *shared = reuse ? curl_easy_init() : nullptr;
    int failures = 0;
    const double cpuStart = processCpuMicros();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            CURL *h = reuse ? shared : curl_easy_init();
            curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
            if (compressed)
                curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
            if (headers)
                curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
            if (curl_easy_perform(h) != CURLE_OK)
                ++failures;
            if (!reuse)
                curl_easy_cleanup(h);
        }
    }
    if (shared)
        curl_easy_cleanup(shared);
    curl_slist_free_all(headers);
    curl_global_cleanup();
    if (failures > 0)
        state.SkipWithError("some requests failed");
    setRate(state, cpuStart);
}
BENCHMARK(BM_PlainCurlLoop)
    ->ArgNames({"reuse", "accept", "agent"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Plain libcurl on `threads` threads, each reusing one easy handle (and its
// connection) for every request; the batch is shared out among them.
void BM_PlainCurlThreads(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    int failures = 0;
    double cpuStart = 0.0;
    {
        CurlWorkers workers(static_cast<int>(state.range(0)), sim().url("/ping"), state.range(1) == 1,
                            state.range(2) == 1 ? testsupport::deviceUserAgent() : std::string());
        cpuStart = processCpuMicros();
        for (auto _ : state)
            failures += workers.runBatch(kBatch);
    }
    curl_global_cleanup();
    if (failures > 0)
        state.SkipWithError("some requests failed");
    setRate(state, cpuStart);
}
BENCHMARK(BM_PlainCurlThreads)
    ->ArgNames({"threads", "accept", "agent"})
    ->Args({8, 0, 0})
    ->Args({8, 1, 0})
    ->Args({8, 1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// What a connection of its own costs a request, with `inflight` requests
// under way at once (the pool's workers): the same path of the school server
// by a GET over the worker's kept connection (own:0), by a GET sent once
// over a connection of its own (own:1), and by a POST with a small body,
// which always goes over a connection of its own (own:2).
void BM_PoolConnection(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    const int64_t own = state.range(1);
    RYL::HttpRequest request;
    request.setRequestType(own == 2 ? RYL::HTTP_POST : RYL::HTTP_GET);
    request.setUrl(sim().url("/echo"), true);
    request.setSentOnce(own == 1);
    if (own == 2)
        request.setRequestData("{\"state\":1}");
    runPoolBatches(state, static_cast<int>(state.range(0)), request);
}
BENCHMARK(BM_PoolConnection)
    ->ArgNames({"inflight", "own"})
    ->ArgsProduct({{1, 8}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
