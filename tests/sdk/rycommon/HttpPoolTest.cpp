// Asynchronous requests on the client's worker pool.
#include "HttpTestSupport.h"

#include "ChildProcess.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

using namespace rycommontest;
using RYL::HTTP_GET;
using RYL::HTTP_POST;
using RYL::HttpResponse;

namespace {

// Each test gets a SchoolSim of its own. It is a fixture member, so it is destroyed after the test
// body's locals, and a client held in the body ends before the server it talks to.
class RyCommonHttpPoolTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(sim.ok()); }
    testsupport::SchoolSim sim;
};

TEST_F(RyCommonHttpPoolTest, FiveHundredRequestsFromFourThreadsCompleteOnce)
{
    constexpr int kPerThread = 125;
    RYL::IHttpClient *client = getHttpClient(8);
    std::mutex mutex;
    // One slot for each id from 0 to 499. The ints are plain, so the completions write them under
    // the mutex; the two atomic counters need no lock.
    std::vector<int> calls(4 * kPerThread, 0);
    std::atomic<int> succeeded{0};
    std::atomic<int> completions{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Ids never overlap between threads: thread 2 at i = 3 sends id 2 * 125 + 3 = 253.
                const int id = t * kPerThread + i;
                RYL::HttpRequest post = request(HTTP_POST, sim.url("/echo"));
                post.setRequestData("{\"id\":" + std::to_string(id) + "}");
                // The id is captured by value because the loop moves on before the completion
                // runs. The rest is captured by reference, which holds only because the client is
                // destroyed before these locals go.
                client->asyncRequest(post, [&, id](HttpResponse response) {
                    // An empty body parses to a null value, whose asInt() is 0 and would match
                    // request 0. That is why isSucceed() is tested together with the echoed id
                    // below.
                    const int echoed = parse(response.responseDataAsString())["data"]["body"]["id"].asInt();
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        ++calls[static_cast<size_t>(id)];
                    }
                    if (response.isSucceed() && echoed == id)
                        ++succeeded;
                    ++completions;
                });
            }
        });
    }
    // The senders are joined before the client is destroyed; one still running would call
    // asyncRequest on a client that is gone.
    for (auto &t : senders)
        t.join();
    // Destroying waits for every queued request and its completion.
    destroyHttpClient(client);
    EXPECT_EQ(completions, 500);
    EXPECT_EQ(succeeded, 500);
    // The totals alone could hide one completion called twice and another missed, so each id is
    // checked for exactly one call.
    for (size_t id = 0; id < calls.size(); ++id)
        EXPECT_EQ(calls[id], 1) << "request " << id;
}

TEST_F(RyCommonHttpPoolTest, ClientWithoutWorkersCallsNothing)
{
    // Zero and a negative count must behave alike: requests are accepted, none is sent and no
    // completion runs.
    for (int threads : {0, -3}) {
        RYL::IHttpClient *client = getHttpClient(threads);
        std::atomic<int> calls{0};
        for (int i = 0; i < 5; ++i)
            client->asyncRequest(request(HTTP_GET, sim.url("/ping")), [&calls](HttpResponse) { ++calls; });
        // The pause gives a worker started by mistake time to send something. Destroying must then
        // return although five requests were never handled.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        destroyHttpClient(client);
        EXPECT_EQ(calls, 0);
    }
    // Covers both passes of the loop: none of the ten requests reached the server.
    EXPECT_EQ(parse(sim.requests("/ping")).size(), 0u);
    destroyHttpClient(nullptr);
}

TEST_F(RyCommonHttpPoolTest, EmptyOrThrowingCompletionsDoNotStopTheWorker)
{
    // With a single worker, all three requests depend on the same thread. If either of the first
    // two completions ended it, the third would never be counted.
    RYL::IHttpClient *client = getHttpClient(1);
    std::atomic<int> calls{0};
    // Capturing starts before the first request and ends after the client is destroyed, so
    // whatever the worker writes about the exception falls inside it.
    testing::internal::CaptureStderr();
    // Calling an empty std::function throws std::bad_function_call, so this request covers a
    // completion that cannot be called.
    client->asyncRequest(request(HTTP_GET, sim.url("/ping")), std::function<void(HttpResponse)>());
    client->asyncRequest(request(HTTP_GET, sim.url("/ping")),
                         [](HttpResponse) { throw std::runtime_error("completion failed"); });
    client->asyncRequest(request(HTTP_GET, sim.url("/ping")), [&calls](HttpResponse r) {
        if (r.isSucceed())
            ++calls;
    });
    destroyHttpClient(client);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(err.find("reason: completion failed"), std::string::npos) << err;
    EXPECT_EQ(parse(sim.requests("/ping")).size(), 3u); // the empty completion's request still went out
}

TEST_F(RyCommonHttpPoolTest, DestroyFromACompletionIsSafe)
{
    // One of the two workers runs the completion that destroys the client. A thread cannot join
    // itself, so the call must return without waiting for the worker it runs on.
    RYL::IHttpClient *client = getHttpClient(2);
    std::atomic<bool> returned{false};
    client->asyncRequest(request(HTTP_GET, sim.url("/ping")), [&](HttpResponse) {
        destroyHttpClient(client);
        // Set last, because the test body leaves and its locals go as soon as it sees the flag.
        returned = true;
    });
    EXPECT_TRUE(waitFor([&] { return returned.load(); }));
}

TEST_F(RyCommonHttpPoolTest, AClientEndedFromItsCompletionFinishesItsWorkBeforeTheProcessExits)
{
    // The probe's main returns at once after the fast completion destroyed
    // the client; the slow request is still under way on the other worker.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/slow","json":{"success":true},"delayMs":700})"));
    testsupport::TempDir dir;
    const std::string probe = dir.file("probe");
    std::filesystem::copy_file(RYCOMMON_PROBE, probe);
    testsupport::ChildProcess child;
    ASSERT_TRUE(child.start(probe, {"end-in-completion", sim.url("/slow"), sim.url("/ping")}));
    std::vector<std::string> lines;
    // An empty string ends the loop, so each line has up to ten seconds to arrive.
    for (std::string line = child.readLine(10000); !line.empty(); line = child.readLine(10000))
        lines.push_back(line);
    // The order is the point: main announces its return first, and the slow request, delayed by
    // 700 ms, still reports success before the process is gone.
    EXPECT_EQ(lines, (std::vector<std::string>{"returning", "slow 1"}));
}

TEST_F(RyCommonHttpPoolTest, ClientsShareTheLibraryState)
{
    RYL::IHttpClient *first = getHttpClient(1);
    RYL::IHttpClient *second = getHttpClient(1);
    // Ending one client must leave working what the other still uses; the synchronous and the
    // asynchronous request below both check this.
    destroyHttpClient(first);
    RYL::HttpResponse response;
    second->syncRequest(request(HTTP_GET, sim.url("/ping")), &response);
    EXPECT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    std::atomic<bool> done{false};
    second->asyncRequest(request(HTTP_GET, sim.url("/ping")), [&](HttpResponse r) { done = r.isSucceed(); });
    destroyHttpClient(second);
    // No waiting is needed, since destroying the client has already let the completion run.
    EXPECT_TRUE(done);
    // A client made after the last one was destroyed starts afresh.
    ClientHolder third(1);
    RYL::HttpResponse again;
    third->syncRequest(request(HTTP_GET, sim.url("/ping")), &again);
    EXPECT_TRUE(again.isSucceed());
}

TEST_F(RyCommonHttpPoolTest, SettingsAreReadWhenATransferStarts)
{
    ClientHolder client(1);
    EXPECT_EQ(client->getReservedValue(), 0);
    // No transfer runs in this test, so a path that names no file is simply stored and given back.
    client->setCaFile(std::string("/nonexistent/ca.pem"));
    EXPECT_EQ(client->getCaFile(), "/nonexistent/ca.pem");
    const std::string path = "/ca.pem";
    client->setCaFile(path);
    EXPECT_EQ(client->getCaFile(), "/ca.pem");
}

} // namespace
