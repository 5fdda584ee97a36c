// The business request road against the local school server: envelope
// rules, HTTP-DNS addresses with failover to the host name, concurrency,
// releasing the client and masked logs.
#include "BizTestSupport.h"
#include "rymanager/RyBizHttpServiceInterfaceImpl.h"

#include "rycommon/IRyCommonLog.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {

using biztest::configureDns;
using biztest::waitFor;

struct Answer
{
    Json::Value data;
    bool success = false;
    std::string code;
    std::string message;
};

class RyManagerBizService : public ::testing::Test
{
protected:
    // The /echo route returns the request's own query inside data, which lets tests match an
    // answer to the request that caused it.
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/echo","echo":true})"));
    }

    // A service whose resolver holds exactly the given addresses ("" for none).
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> makeService(const std::string &answersJson,
                                                                    const std::string &apiBase = {})
    {
        // answersJson is the text of a JSON array and is pasted into the DNS reply, so it needs
        // its own brackets and quotes. The reply is configured before the service exists, so its
        // first lookup already sees it.
        if (answersJson.empty())
            EXPECT_TRUE(configureDns(sim, R"({"empty":true})"));
        else
            EXPECT_TRUE(configureDns(sim, R"({"answers":{"localhost":)" + answersJson + "}}"));
        RYL::RyBizSettings settings = biztest::settingsFor(sim);
        // Replaces the host the service talks to, while the DNS answer still covers only
        // localhost.
        if (!apiBase.empty())
            settings.apiBase = apiBase;
        auto service = std::make_unique<RYL::RyBizHttpServiceInterfaceImpl>(settings);
        // Replaces the real diagnostic with a recorder. It can be called from other threads, hence
        // the lock, and it uses the fixture, so a service must not outlive the test that made it.
        service->setTraceRouteRunner([this](const std::string &ip) {
            std::lock_guard<std::mutex> lock(traceMutex);
            traced.push_back(ip);
        });
        if (!answersJson.empty()) {
            std::vector<std::string> ips;
            EXPECT_TRUE(waitFor([&] { return service->resolver().getIps(ips); }));
        } else {
            // With an empty DNS answer getIps has nothing to report, so waiting on it would time
            // out. The lookup request seen by the server is taken as the sign that the resolver
            // has asked.
            EXPECT_TRUE(waitFor([&] { return biztest::requests(sim, "/172839/sign_d").size() >= 1; }));
        }
        service->initHttpClient();
        return service;
    }

    // Sends one GET of path and waits for its single answer.
    Answer call(RYL::RyBizHttpServiceInterfaceImpl &service, const std::string &path, int *calls = nullptr)
    {
        // Shared ownership lets a surplus callback arrive late without touching dead stack
        // variables, and the counter keeps it from setting the promise a second time.
        auto promise = std::make_shared<std::promise<Answer>>();
        auto count = std::make_shared<std::atomic<int>>(0);
        RYL::HttpRequest request;
        request.setUrl(service.urlOf(path), true);
        request.setRequestType(RYL::HTTP_GET);
        service.sendRequest(
            request, [promise, count](Json::Value &data, bool &success, std::string &code, std::string &message) {
                // The callback gets references, so the values are copied into an Answer before the
                // test thread is released.
                if (count->fetch_add(1) == 0)
                    promise->set_value(Answer{data, success, code, message});
            });
        auto future = promise->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready) << path;
        Answer answer = future.valid() ? future.get() : Answer{};
        // A second answer would come right after the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(count->load(), 1) << path;
        if (calls)
            *calls = count->load();
        return answer;
    }

    // The addresses whose diagnostic started, sorted: a diagnostic starts
    // after the next attempt went out, so two may start in either order.
    std::vector<std::string> tracedAddresses()
    {
        // Sorts a copy, so the recorded order in traced stays as it was and later diagnostics can
        // still be appended.
        std::lock_guard<std::mutex> lock(traceMutex);
        std::vector<std::string> sorted = traced;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    testsupport::SchoolSim sim;
    // Guards traced, which diagnostics append to from other threads while the test reads or clears
    // it.
    std::mutex traceMutex;
    std::vector<std::string> traced;
};

// success counts only as the JSON value true: a missing key, null and the text "true" all read as
// false. A number code becomes text, while an array code or an object message becomes empty. Data
// is still handed over when success is false, as the third to fifth cases show.
TEST_F(RyManagerBizService, EnvelopeRules)
{
    struct Case
    {
        const char *route;
        bool success;
        const char *code;
        const char *message;
        // The key expected in data with the value 1; null means that data itself must be null.
        const char *dataKey;
    };
    const Case cases[] = {
        {R"("json":{"success":true,"code":200,"message":"ok","data":{"k":1}})", true, "200", "ok", "k"},
        {R"("json":{"success":true,"code":"E1","message":"","data":{"k":1}})", true, "E1", "", "k"},
        {R"("json":{"code":200,"message":"m","data":{"k":1}})", false, "200", "m", "k"},
        {R"("json":{"success":null,"code":0,"data":{"k":1}})", false, "0", "", "k"},
        {R"("json":{"success":"true","code":[1],"message":{"a":1},"data":{"k":1}})", false, "", "", "k"},
        {R"("json":{"success":false,"code":5001,"message":"denied"})", false, "5001", "denied", nullptr},
        {R"("body":"not json")", false, "", "", nullptr},
        {R"("json":[1,2,3])", false, "", "", nullptr},
        // Nested far deeper than any reply: read as no envelope, still answered.
        {R"("body":"[","repeat":100000)", false, "", "", nullptr},
        {R"("body":"{\"a\":","repeat":100000)", false, "", "", nullptr},
    };
    auto service = makeService(R"(["127.0.0.1"])");
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        // Each case gets its own path, so the request count checked at the end of the round
        // belongs to that case alone.
        const std::string path = "/envelope/" + std::to_string(index++);
        // Joins the case's fragment into a full route. The first case becomes
        // {"method":"GET","path":"/envelope/0","json":{...}}.
        ASSERT_TRUE(sim.addRoute(std::string(R"({"method":"GET","path":")") + path + "\"," + c.route + "}"));
        const Answer answer = call(*service, path);
        EXPECT_EQ(answer.success, c.success);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.message, c.message);
        if (c.dataKey)
            EXPECT_EQ(answer.data[c.dataKey].asInt(), 1);
        else
            EXPECT_TRUE(answer.data.isNull());
        // A delivered answer, however it reads, is never retried.
        EXPECT_EQ(biztest::requests(sim, path).size(), 1u);
    }
    // The only address answered every time, and even an unreadable body counts as delivered, so no
    // diagnostic may have started.
    EXPECT_TRUE(tracedAddresses().empty());
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(RyManagerBizService, AddressKeepsTheHostNameInUrlAndHostHeader)
{
    auto service = makeService(R"(["127.0.0.1"])");
    const Answer answer = call(*service, "/echo?x=1");
    EXPECT_TRUE(answer.success);
    const Json::Value recorded = biztest::requests(sim, "/echo");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["headers"]["host"].asString(), "localhost:" + std::to_string(sim.port()));
    EXPECT_EQ(recorded[0]["rawQuery"].asString(), "x=1");
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(RyManagerBizService, WithoutAddressesOneAttemptOverTheHostName)
{
    auto service = makeService("");
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/missing","status":404,"json":{"success":false}})"));
    const Answer answer = call(*service, "/missing");
    EXPECT_FALSE(answer.success);
    // For an error status the code is the HTTP status as text, and the JSON body sent with it is
    // not handed over as data.
    EXPECT_EQ(answer.code, "404");
    EXPECT_TRUE(answer.data.isNull());
    EXPECT_EQ(biztest::requests(sim, "/missing").size(), 1u);
    EXPECT_TRUE(tracedAddresses().empty());
}

TEST_F(RyManagerBizService, RefusingAddressesFailOverToTheHostName)
{
    // 127.0.0.2 and 127.0.0.3 are loopback addresses on which the server
    // (bound to 127.0.0.1) refuses connections.
    auto service = makeService(R"(["127.0.0.2","127.0.0.3"])");
    const Answer answer = call(*service, "/echo?y=2");
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.data["query"]["y"].asString(), "2");
    // Both refused attempts never reached the server, so the one recorded request is the final
    // attempt over the host name.
    EXPECT_EQ(biztest::requests(sim, "/echo").size(), 1u);
    EXPECT_EQ(tracedAddresses(), (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(RyManagerBizService, SecondAddressAnswersAfterTheFirstRefuses)
{
    auto service = makeService(R"(["127.0.0.2","127.0.0.1","127.0.0.3"])");
    const Answer answer = call(*service, "/echo");
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(biztest::requests(sim, "/echo").size(), 1u);
    EXPECT_EQ(tracedAddresses(), (std::vector<std::string>{"127.0.0.2"}));
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(RyManagerBizService, FailingEverywhereAnswersOnceWithTheLastAttempt)
{
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/down","status":503,"body":"busy"})"));
    auto service = makeService(R"(["127.0.0.2","127.0.0.1"])");
    const Answer answer = call(*service, "/down");
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.code, "503");
    // The refusing address never arrives; 127.0.0.1 and the host name do.
    EXPECT_EQ(biztest::requests(sim, "/down").size(), 2u);
    EXPECT_EQ(tracedAddresses(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    EXPECT_EQ(service->pendingCount(), 0u);
}

// A request that changes something at the school reaches it once, whatever
// its attempt met once the school could read it (an error status, a reset,
// an answer cut part-way), over one address or four: its failure is the
// caller's answer. Only a request that never left goes on (below).
TEST_F(RyManagerBizService, StateChangingRequestsReachTheSchoolOnce)
{
    using Done = std::function<void(bool)>;
    using Sender = std::function<void(RYL::RyBizHttpServiceInterfaceImpl &, const Done &)>;
    // Each endpoint has its own parameter and reply types; the sender hides them behind one bool
    // so that all four can run through the same loop.
    const struct
    {
        const char *path;
        Sender send;
    } endpoints[] = {
        {"/room/changeState",
         [](RYL::RyBizHttpServiceInterfaceImpl &s, const Done &done) {
             RYL::RyRoomChangeStateParams p;
             p.state = 2;
             s.changeState(p, [done](RYL::ResponseBase<RYL::RyRoomChangeStateResponse> &r) { done(r.success); });
         }},
        {"/room/userMute",
         [](RYL::RyBizHttpServiceInterfaceImpl &s, const Done &done) {
             RYL::RyMuteUserParams p;
             p.userIds = "u-1";
             p.mute = 1;
             s.userMute(p, [done](RYL::ResponseBase<RYL::RyMuteUserResponse> &r) { done(r.success); });
         }},
        {"/room/logout",
         [](RYL::RyBizHttpServiceInterfaceImpl &s, const Done &done) {
             s.logout(RYL::RyRoomLogoutParams(),
                      [done](RYL::ResponseBase<RYL::RyRoomLogoutResponse> &r) { done(r.success); });
         }},
        {"/liveConnect/apply",
         [](RYL::RyBizHttpServiceInterfaceImpl &s, const Done &done) {
             s.liveConnect(1, RYL::RyLiveConnectParams(), [done](RYL::ResponseBase<bool> &r) { done(r.success); });
         }},
    };
    // Each route fragment lets the request arrive and then spoils the answer. The last one holds a
    // successful envelope but closes the connection after 12 bytes, so a reply that is cut short
    // must not be taken for a success.
    const struct
    {
        const char *name;
        const char *route;
    } faults[] = {
        {"500", R"("status":500,"body":"x")"},
        {"503", R"("status":503,"body":"busy")"},
        {"reset", R"("reset":true)"},
        {"cut part-way",
         R"("json":{"success":true,"code":0,"message":"","data":{"result":true}},"closeAfterBytes":12)"},
    };
    // The second list repeats the working address on purpose. A wrongly repeated attempt would
    // reach the server and be counted, whereas a refusing address would hide it.
    for (const char *addresses : {R"(["127.0.0.1"])", R"(["127.0.0.1","127.0.0.1","127.0.0.1","127.0.0.1"])"}) {
        SCOPED_TRACE(addresses);
        auto service = makeService(addresses);
        for (const auto &fault : faults) {
            SCOPED_TRACE(fault.name);
            for (const auto &endpoint : endpoints) {
                SCOPED_TRACE(endpoint.path);
                ASSERT_TRUE(sim.addRoute(std::string(R"({"method":"GET","path":")") + endpoint.path + "\","
                                         + fault.route + "}"));
                // The same path is used for every fault and both lists, so the record is emptied
                // before each send to make the count of 1 meaningful.
                ASSERT_TRUE(sim.clearRequests());
                auto answers = std::make_shared<std::atomic<int>>(0);
                // Starts as true, so the later check for false also proves that the callback wrote
                // it.
                auto success = std::make_shared<std::atomic<bool>>(true);
                endpoint.send(*service, [answers, success](bool ok) {
                    *success = ok;
                    // Counted after success is stored, because the test reads success as soon as
                    // it sees the count reach 1.
                    answers->fetch_add(1);
                });
                ASSERT_TRUE(waitFor([&] { return answers->load() >= 1; }, 30000));
                // A second attempt would arrive right after the first answer.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                EXPECT_EQ(answers->load(), 1);
                EXPECT_FALSE(success->load());
                EXPECT_EQ(biztest::requests(sim, endpoint.path).size(), 1u);
            }
        }
        // Checked once per address list, after all sixteen requests (four faults times four
        // endpoints), so a single entry left behind by one of them shows up.
        EXPECT_EQ(service->pendingCount(), 0u);
    }
}

// A request that changes something still walks the addresses while it is
// refused at the connection: the school never had it.
TEST_F(RyManagerBizService, StateChangingRequestRefusedAtTheConnectionWalksTheAddresses)
{
    // The route answers successfully, so the outcome depends only on whether some attempt gets
    // through.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/room/changeState",)"
                             R"("json":{"success":true,"code":0,"message":"","data":{"result":true}}})"));
    // The first list ends with the working address; the second has none, so the request must end
    // at the host name. Both rounds expect the same two diagnosed addresses.
    for (const char *addresses : {R"(["127.0.0.2","127.0.0.3","127.0.0.1"])", R"(["127.0.0.2","127.0.0.3"])"}) {
        SCOPED_TRACE(addresses);
        {
            // The fixture lives through both rounds, so entries from the first have to go before
            // the second is compared.
            std::lock_guard<std::mutex> lock(traceMutex);
            traced.clear();
        }
        auto service = makeService(addresses);
        ASSERT_TRUE(sim.clearRequests());
        std::promise<bool> answered;
        service->changeState(RYL::RyRoomChangeStateParams(), [&](RYL::ResponseBase<RYL::RyRoomChangeStateResponse> &r) {
            answered.set_value(r.success);
        });
        auto future = answered.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_TRUE(future.get());
        // Two attempts were refused before anything was sent, so the school still sees the request
        // exactly once.
        EXPECT_EQ(biztest::requests(sim, "/room/changeState").size(), 1u);
        EXPECT_EQ(tracedAddresses(), (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
        EXPECT_EQ(service->pendingCount(), 0u);
    }
}

TEST_F(RyManagerBizService, OtherHostGoesOutOnceUnchanged)
{
    auto service = makeService(R"(["127.0.0.2"])", "http://127.0.0.1:" + std::to_string(sim.port()));
    const Answer answer = call(*service, "/echo");
    EXPECT_TRUE(answer.success);
    EXPECT_TRUE(tracedAddresses().empty());
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(RyManagerBizService, WithoutClientAnswersAtOnceWithFailure)
{
    auto service = makeService(R"(["127.0.0.1"])");
    service->releaseHttpClient();
    // Plain locals with no waiting are enough because, without a client, the callback runs inside
    // sendRequest before it returns.
    int calls = 0;
    bool success = true;
    std::string message;
    RYL::HttpRequest request;
    request.setUrl(service->urlOf("/echo"), true);
    request.setRequestType(RYL::HTTP_GET);
    service->sendRequest(request, [&](Json::Value &, bool &ok, std::string &, std::string &text) {
        ++calls;
        success = ok;
        message = text;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(message, "no http client");
    // No request with this id was sent here and there is no client; the call reports -100 instead
    // of starting anything.
    EXPECT_EQ(service->retryRequest(12345, 0), -100);
    EXPECT_TRUE(biztest::requests(sim, "/echo").empty());

    // Releasing is not final: after a new init the same service sends again.
    service->initHttpClient();
    EXPECT_TRUE(call(*service, "/echo").success);
}

TEST_F(RyManagerBizService, ConcurrentCallsAreEachAnsweredOnceWithTheirOwnData)
{
    auto service = makeService(R"(["127.0.0.1"])");
    constexpr int kCalls = 200;
    // Sized up front because atomics cannot be moved, so this vector could not grow later.
    std::vector<std::atomic<int>> answers(kCalls);
    std::vector<std::string> seen(kCalls);
    std::atomic<int> done{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t) {
        // The calls are dealt out in steps of eight, 25 to each thread: thread 3 sends 3, 11, 19
        // and so on up to 195. No index is sent twice.
        senders.emplace_back([&, t] {
            for (int i = t; i < kCalls; i += 8) {
                RYL::HttpRequest request;
                request.setUrl(service->urlOf("/echo?n=" + std::to_string(i)), true);
                request.setRequestType(RYL::HTTP_GET);
                // The index is captured by value, since the loop variable moves on before the
                // answer arrives. The slots themselves are captured by reference and outlive the
                // wait below.
                service->sendRequest(request, [&, i](Json::Value &data, bool &, std::string &, std::string &) {
                    seen[i] = data["query"]["n"].asString();
                    answers[i].fetch_add(1);
                    // Raised last, so once the total reaches 200 every slot of seen and answers
                    // has been written.
                    done.fetch_add(1);
                });
            }
        });
    }
    for (auto &sender : senders)
        sender.join();
    ASSERT_TRUE(waitFor([&] { return done.load() >= kCalls; }, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(answers[i].load(), 1) << i;
        // Each request carried its own number, so an answer delivered to the wrong caller would
        // show a different one.
        EXPECT_EQ(seen[i], std::to_string(i));
    }
    EXPECT_EQ(done.load(), kCalls);
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(RyManagerBizService, ReleasingTheClientFromAReplyOrDuringRetriesNeitherHangsNorLosesAnswers)
{
    auto service = makeService(R"(["127.0.0.2","127.0.0.3","127.0.0.1"])");
    // From inside a reply callback.
    auto released = std::make_shared<std::promise<void>>();
    RYL::HttpRequest request;
    request.setUrl(service->urlOf("/echo"), true);
    request.setRequestType(RYL::HTTP_GET);
    // The release happens on the thread that delivers the reply. If it waited for that callback to
    // finish it would wait for itself, and the promise would stay unset until the 30 second limit.
    service->sendRequest(request, [&, released](Json::Value &, bool &, std::string &, std::string &) {
        service->releaseHttpClient();
        released->set_value();
    });
    ASSERT_EQ(released->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

    // While a request walks through its addresses.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/slow","delayMs":300,"json":{"success":true}})"));
    // The callback above released the client, so a new one is needed before the slow requests can
    // be sent.
    service->initHttpClient();
    std::atomic<int> calls{0};
    for (int i = 0; i < 20; ++i) {
        RYL::HttpRequest slow;
        slow.setUrl(service->urlOf("/slow"), true);
        slow.setRequestType(RYL::HTTP_GET);
        service->sendRequest(slow, [&](Json::Value &, bool &, std::string &, std::string &) { calls.fetch_add(1); });
    }
    // Called while the requests are still walking through two refusing addresses or waiting on the
    // 300 ms reply. The count is read straight afterwards without a wait, so release must return
    // only after all 20 callbacks have run, with success or failure alike.
    service->releaseHttpClient();
    EXPECT_EQ(calls.load(), 20);
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(RyManagerBizService, DeeplyNestedRepliesAnswerEveryCallerOnce)
{
    // The body is 100000 opening brackets. Reading it must end in a normal answer: an exception or
    // an exhausted stack on the way would leave the caller without one.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/room/getRoomInfo","body":"[","repeat":100000})"));
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/deep","body":"[","repeat":100000})"));
    auto service = makeService(R"(["127.0.0.1"])");

    std::promise<bool> room;
    RYL::RyRequestContext context;
    context.appId = 1001;
    context.roomId = 880001;
    service->getRoomInfo(context,
                         [&](RYL::ResponseBase<RYL::RyRoomGetInfoResponse> &reply) { room.set_value(reply.success); });
    auto roomFuture = room.get_future();
    ASSERT_EQ(roomFuture.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(roomFuture.get());

    std::promise<std::pair<bool, bool>> url;
    service->requestUrl(sim.url("/deep").c_str(), [&](Json::Value value, bool ok) {
        url.set_value({ok, value.isNull()});
    });
    auto urlFuture = url.get_future();
    ASSERT_EQ(urlFuture.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The two calls judge the same body differently. getRoomInfo needs an envelope and fails,
    // while requestUrl reports that the fetch worked and passes a null value.
    EXPECT_EQ(urlFuture.get(), std::make_pair(true, true));
    EXPECT_EQ(service->pendingCount(), 0u);
}

// An API reply of many megabytes, or one of many small values, is a failed
// request rather than hundreds of megabytes of parsed values.
TEST_F(RyManagerBizService, HugeRepliesAreFailedRequests)
{
    // Builds a reply whose list holds the given number of zeros. Each value after the first takes
    // two characters, so 400000 values make 799999 characters of list text, and the reservation of
    // twice the count is always enough.
    const auto arrayReply = [](size_t values) {
        std::string list;
        list.reserve(values * 2);
        for (size_t i = 0; i < values; ++i)
            list += i ? ",0" : "0";
        return R"({"success":true,"code":200,"message":"","data":{"list":[)" + list + "]}}";
    };
    struct Case
    {
        const char *path;
        size_t values;
        // Used for two checks: the reported success, and whether data contains the list at all.
        bool success;
    };
    // The middle case is small as text but large in number of values, so a limit of several
    // megabytes on the body would not stop it. The first case shows that ordinary lists still
    // pass.
    const Case cases[] = {
        {"/small", 1000, true},
        {"/many", 400000, false},   // under a megabyte of text
        {"/large", 3500000, false}, // seven megabytes of text
    };
    // The reply is itself JSON but travels as the body string of the route, so its quotes have to
    // be escaped. Unescaped, they would end the string early.
    for (const Case &c : cases)
        ASSERT_TRUE(sim.addRoute(std::string(R"({"method":"GET","path":")") + c.path
                                 + R"(","contentType":"application/json","body":)"
                                 + Json::valueToQuotedString(arrayReply(c.values).c_str()) + "}"));
    auto service = makeService(R"(["127.0.0.1"])");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = call(*service, c.path);
        EXPECT_EQ(answer.success, c.success);
        EXPECT_EQ(answer.data.isMember("list"), c.success);
    }
}

TEST_F(RyManagerBizService, ManyAddressesUseABoundedNumberOfClientsAndThreads)
{
    // A hundred refusing addresses (the server listens on 127.0.0.1 only).
    std::string answers = "[";
    for (int i = 2; i < 102; ++i)
        answers += std::string(i > 2 ? "," : "") + "\"127.0.0." + std::to_string(i) + "\"";
    answers += "]";
    auto service = makeService(answers);
    // On Linux /proc/self/task has one entry per thread of this process, so counting the entries
    // counts the threads.
    auto threads = [] {
        size_t n = 0;
        for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
            (void)entry;
            ++n;
        }
        return n;
    };
    // Taken after the service is ready, so the later comparison covers only the threads added by
    // the call itself.
    const size_t before = threads();
    call(*service, "/echo");
    // The first four addresses were tried, then the host name, which arrived.
    EXPECT_EQ(biztest::requests(sim, "/echo").size(), 1u);
    // Of the hundred addresses four are diagnosed, which shows that the walk is capped and does
    // not follow the length of the list.
    EXPECT_EQ(tracedAddresses().size(), 4u);
    EXPECT_LE(threads(), before + 8);
    EXPECT_EQ(service->pendingCount(), 0u);
}

// Once every pinned client exists, a request for new addresses goes over the
// host name: a failure is that one attempt, and no address is diagnosed.
TEST_F(RyManagerBizService, WithoutAPinnedClientOnlyTheHostNameIsTriedAndNothingTraced)
{
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/down","status":503,"body":"busy"})"));
    auto addresses = [](int first) {
        std::string list = "[";
        for (int i = first; i < first + 4; ++i)
            list += std::string(i > first ? "," : "") + "\"127.0.0." + std::to_string(i) + "\"";
        return list + "]";
    };
    auto service = makeService(addresses(2));
    // Swaps the DNS answer and tells the resolver that the network changed, so that it looks up
    // again without a new service; the clients already created have to stay.
    auto answerWith = [&](int first) {
        ASSERT_TRUE(configureDns(sim, R"({"answers":{"localhost":)" + addresses(first) + "}}"));
        service->resolver().networkChanged();
        const std::string firstIp = "127.0.0." + std::to_string(first);
        // The resolver may still hold the previous list, so a successful getIps alone proves
        // nothing. The first address has to be the new one before the next call is sent.
        ASSERT_TRUE(waitFor([&] {
            std::vector<std::string> ips;
            return service->resolver().getIps(ips) && ips.front() == firstIp;
        }));
    };
    // Eight refusing addresses tried: eight pinned clients.
    EXPECT_TRUE(call(*service, "/echo").success);
    // An ASSERT inside the lambda leaves only the lambda; this wrapper stops the test as well,
    // which would otherwise go on with the old addresses.
    ASSERT_NO_FATAL_FAILURE(answerWith(6));
    EXPECT_TRUE(call(*service, "/echo").success);
    ASSERT_EQ(tracedAddresses().size(), 8u);

    // Addresses 10 to 13 are new while eight clients exist already. The trace count therefore
    // stays at 8, and /down is requested once, over the host name.
    ASSERT_NO_FATAL_FAILURE(answerWith(10));
    const Answer answer = call(*service, "/down");
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.code, "503");
    EXPECT_EQ(biztest::requests(sim, "/down").size(), 1u);
    EXPECT_EQ(tracedAddresses().size(), 8u);
    EXPECT_EQ(service->pendingCount(), 0u);
}

// Runs the same service with the process-wide log writing into a temporary folder, so the text
// that reached the disk can be searched.
class RyManagerBizLog : public RyManagerBizService
{
protected:
    // The log is one shared instance that earlier code may have opened, so it is released first.
    // Path and subfolder are set before init, which then opens the log there.
    void SetUp() override
    {
        RyManagerBizService::SetUp();
        log = getRyCommonLogInstance();
        log->release();
        log->setLogPath(logDir.path().c_str());
        log->setSubFolder("RyManage");
        ASSERT_TRUE(log->init());
    }
    // Runs before the fixture's members are destroyed, so the log is closed by the time the
    // temporary folder goes away.
    void TearDown() override { log->release(); }

    // Releases the log first so that everything written is in the files before they are read.
    // Later calls would no longer be logged, so a test calls this once, after its last answer.
    std::string written()
    {
        log->release();
        std::string text;
        for (const auto &entry : fs::recursive_directory_iterator(logDir.path()))
            if (entry.is_regular_file())
                text += testsupport::readFile(entry.path().string());
        return text;
    }

    RYL::IRyCommonLog *log = nullptr;
    testsupport::TempDir logDir;
};

TEST_F(RyManagerBizLog, LongBodiesAreLoggedAsABoundedPrefix)
{
    // The message alone is 200000 characters, ten times the limit checked for the whole log, so
    // logging the body in full could not pass.
    const std::string filler(200000, 'x');
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/room/login","json":{"success":true,"code":200,)"
                             R"("message":")"
                             + filler + R"(","data":{"result":true,"token":"TOKEN-FROM-SERVER"}}})"));
    auto service = makeService(R"(["127.0.0.1"])");
    std::promise<bool> done;
    service->login(RYL::RyRoomLoginParams(),
                   [&](RYL::ResponseBase<RYL::RyRoomLoginResponse> &reply) { done.set_value(reply.success); });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(future.get());

    const std::string text = written();
    // The logged form puts data before message, although the route sends them the other way round.
    // The token therefore falls inside the kept prefix and has to appear masked, with the start of
    // the filler after it.
    EXPECT_NE(text.find("[EV=success][responseData={code:200,data:{result:true,token:***},message:xxxx"),
              std::string::npos);
    EXPECT_LT(text.size(), 20000u);
    EXPECT_EQ(text.find("TOKEN-FROM-SERVER"), std::string::npos);
}

TEST_F(RyManagerBizLog, UrlsAndBodiesAreLoggedWithSecretsMasked)
{
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/room/login","json":{"success":true,"code":200,"message":"",)"
                             R"("data":{"result":true,"token":"TOKEN-FROM-SERVER","userSig":"SIG-FROM-SERVER"}}})"));
    // A failing call, so that the log also gets a failure line, which carries the HTTP status as
    // errCode.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/room/logout","status":500,"body":"x"})"));
    auto service = makeService(R"(["127.0.0.1"])");

    RYL::RyRoomLoginParams login;
    login.appId = 7;
    login.sign = "SIGN-OF-CALLER";
    login.name = "Ann";
    std::promise<std::string> token;
    service->login(login,
                   [&](RYL::ResponseBase<RYL::RyRoomLoginResponse> &reply) { token.set_value(reply.data.token); });
    auto tokenFuture = token.get_future();
    ASSERT_EQ(tokenFuture.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Masking applies to the log alone: the caller still receives the real token.
    EXPECT_EQ(tokenFuture.get(), "TOKEN-FROM-SERVER");

    RYL::RyRoomLogoutParams logout;
    logout.token = "TOKEN-OF-CALLER";
    std::promise<void> out;
    service->logout(logout, [&](RYL::ResponseBase<RYL::RyRoomLogoutResponse> &) { out.set_value(); });
    ASSERT_EQ(out.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

    const std::string text = written();
    EXPECT_NE(text.find("[MOD=http][requestUrl=http://localhost:"), std::string::npos) << text;
    EXPECT_NE(text.find("[EV=success][responseData={code:200,data:{result:true,token:***,userSig:***}"),
              std::string::npos)
        << text;
    // The sign and token values travel in the request URLs, while the check above covers values in
    // a reply body, so both places are masked.
    EXPECT_NE(text.find("sign=***"), std::string::npos) << text;
    EXPECT_NE(text.find("token=***"), std::string::npos) << text;
    EXPECT_NE(text.find("[EV=fail][errCode=500]"), std::string::npos) << text;
    // Two of these values were sent by the caller and two came from the server. Searching the
    // whole log for each also covers lines that none of the checks above look at.
    for (const char *secret : {"SIGN-OF-CALLER", "TOKEN-FROM-SERVER", "SIG-FROM-SERVER", "TOKEN-OF-CALLER"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
}

} // namespace
