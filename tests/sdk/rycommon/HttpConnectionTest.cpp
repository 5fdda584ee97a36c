// Which connections the client's transfers go over, seen from a local
// server that notes the client port of every request.
#include "HttpTestSupport.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace rycommontest;
using RYL::HTTP_GET;
using RYL::HttpResponse;

namespace {

class RyCommonHttpConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.Get("/port", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ports.push_back(req.remote_port);
            }
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
    }

    void start()
    {
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        ASSERT_TRUE(waitFor([this] { return server.is_running(); }));
    }

    void TearDown() override
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    std::string url(const std::string &host = "127.0.0.1") const
    {
        return "http://" + host + ":" + std::to_string(port) + "/port";
    }

    // `count` requests one after the other through asyncRequest; the
    // responses in order.
    std::vector<HttpResponse> sendInTurn(RYL::IHttpClient *client, int count, const std::string &host = "127.0.0.1")
    {
        std::vector<HttpResponse> responses;
        for (int i = 0; i < count; ++i) {
            std::mutex doneMutex;
            std::condition_variable doneWake;
            bool done = false;
            client->asyncRequest(request(HTTP_GET, url(host)), [&](HttpResponse response) {
                std::lock_guard<std::mutex> lock(doneMutex);
                responses.push_back(std::move(response));
                done = true;
                doneWake.notify_one();
            });
            std::unique_lock<std::mutex> lock(doneMutex);
            if (!doneWake.wait_for(lock, std::chrono::seconds(15), [&] { return done; }))
                break;
        }
        return responses;
    }

    std::vector<int> seenPorts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ports;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<int> ports; // guarded by mutex
};

TEST_F(RyCommonHttpConnectionTest, AWorkerSendsItsRequestsOverOneConnection)
{
    start();
    ClientHolder client(1);
    const std::vector<HttpResponse> responses = sendInTurn(client.client, 4);
    ASSERT_EQ(responses.size(), 4u);
    for (const auto &response : responses)
        EXPECT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    const std::vector<int> ports = seenPorts();
    ASSERT_EQ(ports.size(), 4u);
    for (int p : ports)
        EXPECT_EQ(p, ports.front());
}

TEST_F(RyCommonHttpConnectionTest, SyncRequestsOpenAConnectionEach)
{
    start();
    ClientHolder client(1);
    for (int i = 0; i < 3; ++i) {
        HttpResponse response;
        client->syncRequest(request(HTTP_GET, url()), &response);
        EXPECT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    }
    const std::vector<int> ports = seenPorts();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_NE(ports[0], ports[1]);
    EXPECT_NE(ports[1], ports[2]);
}

TEST_F(RyCommonHttpConnectionTest, AConnectionTheServerDroppedIsReplaced)
{
    // The server closes every connection right after its answer, without
    // saying so: the worker's next request finds its connection gone.
    server.set_keep_alive_timeout(0);
    start();
    ClientHolder client(1);
    const std::vector<HttpResponse> responses = sendInTurn(client.client, 5);
    ASSERT_EQ(responses.size(), 5u);
    for (const auto &response : responses) {
        EXPECT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
        EXPECT_EQ(response.getResponseCode(), 200);
    }
}

TEST_F(RyCommonHttpConnectionTest, NothingOfAResolveListOutlivesItsUse)
{
    // A host name known only through the resolve list: once the list is
    // switched off, neither a looked-up name nor a connection made through
    // the list serves the worker's next request.
    start();
    const std::string host = "kwo-route.invalid";
    ClientHolder client(1);
    client->setResolveList({host + ":" + std::to_string(port) + ":127.0.0.1"});
    client->setUseResolveList(1);
    const std::vector<HttpResponse> listed = sendInTurn(client.client, 2, host);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].isSucceed()) << listed[0].gerErrorBuffer();
    EXPECT_TRUE(listed[1].isSucceed()) << listed[1].gerErrorBuffer();

    client->setUseResolveList(2);
    const std::vector<HttpResponse> unlisted = sendInTurn(client.client, 1, host);
    ASSERT_EQ(unlisted.size(), 1u);
    EXPECT_FALSE(unlisted[0].isSucceed());
    EXPECT_EQ(unlisted[0].getResponseCode(), -1);

    client->setUseResolveList(1);
    const std::vector<HttpResponse> again = sendInTurn(client.client, 1, host);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].isSucceed()) << again[0].gerErrorBuffer();
    EXPECT_EQ(seenPorts().size(), 3u);
}

TEST_F(RyCommonHttpConnectionTest, AResolveListChangedWhileWorkersSendIsReadWhole)
{
    // The route is changed from another thread while four workers send:
    // each transfer sees the list as it was set, whole, and is answered
    // while the list is switched on.
    start();
    const std::string host = "kwo-route.invalid";
    const std::string entry = host + ":" + std::to_string(port) + ":127.0.0.1";
    ClientHolder client(4);
    client->setResolveList({entry});
    client->setUseResolveList(1);
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int i = 0; !stop.load(); ++i) {
            client->setResolveList(i % 2 ? std::vector<std::string>{entry}
                                         : std::vector<std::string>{"other.invalid:1:127.0.0.1", entry});
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            for (const HttpResponse &response : sendInTurn(client.client, 10, host))
                answered += response.isSucceed() ? 1 : 0;
        });
    for (std::thread &sender : senders)
        sender.join();
    stop = true;
    changer.join();
    EXPECT_EQ(answered.load(), 40);
}

TEST_F(RyCommonHttpConnectionTest, AStoppedServerFailsTheNextRequestCleanly)
{
    // The server ends the kept connection a second after its answer, so
    // that stopping it does not wait long for it.
    server.set_keep_alive_timeout(1);
    start();
    ClientHolder client(1);
    ASSERT_EQ(sendInTurn(client.client, 1).size(), 1u);
    server.stop();
    thread.join();
    const std::vector<HttpResponse> after = sendInTurn(client.client, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_FALSE(after[0].isSucceed());
    EXPECT_EQ(after[0].getResponseCode(), -1);
}

} // namespace
