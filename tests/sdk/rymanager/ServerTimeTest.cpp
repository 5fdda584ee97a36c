// The server-time helper against the local school server: the time of the
// reply as text, and "" for every reply that carries none.

#include "BizTestSupport.h"
#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

// Asks for the time and waits for the answer; "timeout" when none came.
std::string askTime(RYL::RyHelper &helper, std::thread::id *thread = nullptr)
{
    // The callback shares ownership of the promise, so a reply that comes after the wait below has
    // given up still finds it alive. A second call would throw, as a promise takes one value.
    auto answer = std::make_shared<std::promise<std::pair<std::string, std::thread::id>>>();
    auto future = answer->get_future();
    helper.getServerTime([answer](std::string time) { answer->set_value({time, std::this_thread::get_id()}); });
    // "timeout" keeps a missing reply apart from "", which is a valid expected answer.
    if (future.wait_for(std::chrono::seconds(15)) != std::future_status::ready)
        return "timeout";
    const auto [time, id] = future.get();
    if (thread)
        *thread = id;
    return time;
}

class ServerTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        biz = std::make_unique<RYL::RyBizHttpServiceInterfaceImpl>(biztest::settingsFor(sim));
        biz->setTraceRouteRunner([](const std::string &) {});
        biz->initHttpClient();
        helper.setBizService(biz.get());
    }

    // Taken anew for each test. The second test adds no route and expects no recorded request at
    // its start, so it needs the server at its defaults here.
    testsupport::SchoolSim &sim = testsupport::SchoolSim::shared();
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    // Declared after biz and so destroyed before it: the helper is given a bare pointer to the
    // service.
    RYL::RyHelper helper;
};

TEST_F(ServerTimeTest, TheRepliesTimeAsTextOrEmpty)
{
    // route is a piece of JSON without a leading comma, spliced in after the method and the path.
    struct Case
    {
        const char *name;
        std::string route;
        std::string time;
    };
    const std::string ok = "\"success\":true,\"code\":200,\"message\":\"\"";
    // The fraction is cut, not rounded: 1765566000123.75 gives ...123, where rounding would give
    // ...124. A 64-bit integer ends near 9.2e18 on either side, so -1e19 is out of range just as
    // 1e300 is.
    const Case cases[] = {
        {"number", "\"json\":{" + ok + ",\"data\":{\"time\":1765566000000}}", "1765566000000"},
        {"text", "\"json\":{" + ok + ",\"data\":{\"time\":\"1765566000123\"}}", "1765566000123"},
        {"business failure", "\"json\":{\"success\":false,\"code\":500,\"message\":\"x\"}", ""},
        {"server error", "\"status\":500,\"json\":{\"success\":false,\"code\":500,\"message\":\"x\"}", ""},
        {"fractional number", "\"json\":{" + ok + ",\"data\":{\"time\":1765566000123.75}}", "1765566000123"},
        {"number beyond 64 bits", "\"json\":{" + ok + ",\"data\":{\"time\":1e300}}", ""},
        {"negative number beyond 64 bits", "\"json\":{" + ok + ",\"data\":{\"time\":-1e19}}", ""},
        {"null time", "\"json\":{" + ok + ",\"data\":{\"time\":null}}", ""},
        {"no time", "\"json\":{" + ok + ",\"data\":{}}", ""},
        {"object time", "\"json\":{" + ok + ",\"data\":{\"time\":{\"ms\":1}}}", ""},
        {"data not an object", "\"json\":{" + ok + ",\"data\":[1765566000000]}", ""},
        {"not JSON", "\"body\":\"<html>\"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.addRoute("{\"method\":\"GET\",\"path\":\"/system/time\"," + c.route + "}"));
        // Without this, asked[0] below could be the request of an earlier case.
        ASSERT_TRUE(sim.clearRequests());
        std::thread::id thread;
        EXPECT_EQ(askTime(helper, &thread), c.time);
        // The answer has to come on a thread other than the one that asked.
        EXPECT_NE(thread, std::this_thread::get_id());
        const Json::Value asked = biztest::requests(sim, "/system/time");
        ASSERT_GE(asked.size(), 1u);
        EXPECT_EQ(asked[0]["method"].asString(), "GET");
    }
}

// A room's release ends the service's client: the next ask makes one again
// and is sent, each time.
TEST_F(ServerTimeTest, AnAskAfterTheClientWasReleasedIsSentAndAnEmptyCallbackSendsNothing)
{
    helper.getServerTime(nullptr);
    EXPECT_TRUE(biztest::requests(sim, "/system/time").empty());
    // Requests are not cleared between rounds, so the round number is also the expected total: 1,
    // then 2. A late request from the empty callback would upset it as well.
    for (size_t round = 1; round <= 2; ++round) {
        biz->releaseHttpClient();
        std::thread::id thread;
        EXPECT_EQ(askTime(helper, &thread), "1765566000000");
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(biztest::requests(sim, "/system/time").size(), round);
    }
}

} // namespace
