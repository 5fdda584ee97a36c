// The harness that the cases of one test process share: what a case leaves
// in it (routes, recorded requests, files, a listener, a stopped broker,
// changed options) is gone for the next case.

#include "BizTestSupport.h"
#include "SdkHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::SdkHarness;

namespace {

std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(SharedHarness, TheNextCaseFindsNothingTheLastOneLeft)
{
    SdkHarness &first = SdkHarness::shared();
    ASSERT_TRUE(first.ok());
    const int serverPort = first.sim().port();
    const int brokerPort = first.broker().port();

    // What a case leaves behind.
    ASSERT_TRUE(first.sim().addRoute(R"({"method":"GET","path":"/left/over","json":{"left":true}})"));
    httplib::Client client(first.sim().host(), serverPort);
    const auto leftOver = client.Get("/left/over");
    ASSERT_TRUE(leftOver);
    ASSERT_EQ(leftOver->status, 200);
    ASSERT_EQ(biztest::requests(first.sim(), "/left/over").size(), 1u);
    first.dir().write("sdklog/left.log", "left");
    ASSERT_TRUE(first.setKeepAliveTime(99));
    ASSERT_TRUE(first.listen(first.downTopic()));
    first.broker().stop();

    SdkHarness &next = SdkHarness::shared();
    ASSERT_EQ(&next, &first) << "the process keeps one harness";
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.sim().port(), serverPort);
    EXPECT_EQ(next.broker().port(), brokerPort);

    EXPECT_EQ(biztest::parse(next.sim().requests()).size(), 0u) << "no request of the last case is recorded";
    const auto after = client.Get("/left/over");
    ASSERT_TRUE(after);
    EXPECT_NE(after->status, 200) << "the case's own route is gone";
    EXPECT_EQ(namesIn(next.dir().path()), std::vector<std::string>{"RyCommon.ini"});
    EXPECT_EQ(next.options().keepAliveTime, SdkHarness::Options().keepAliveTime);
    EXPECT_EQ(next.nextHeard(100), "") << "no listener of the last case";

    // The resources reply is served again with the first options, and the
    // broker it names accepts the teacher.
    const auto resources = client.Get("/channel/getSignalResources");
    ASSERT_TRUE(resources);
    const Json::Value reply = biztest::parse(resources->body);
    EXPECT_EQ(reply["data"]["signalSolution"]["keepAliveTime"].asInt(), SdkHarness::Options().keepAliveTime);
    EXPECT_TRUE(next.publish(next.downTopic(), "after the reset"));
}

// A suite with options of its own (another user, the server with its probe
// port) shares the harness made with them, and leaves the default one alone.
TEST(SharedHarness, OtherOptionsHaveAHarnessOfTheirOwn)
{
    SdkHarness::Options own;
    own.userId = "s-2";
    SdkHarness &plain = SdkHarness::shared();
    SdkHarness &first = SdkHarness::shared(own);
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(first.ok());
    EXPECT_NE(&first, &plain);
    EXPECT_NE(first.sim().port(), plain.sim().port());
    EXPECT_EQ(first.p2pTopic(), first.topic("p2p/s-2"));

    EXPECT_EQ(&SdkHarness::shared(own), &first) << "the same options, the same harness";
    SdkHarness::Options copy = own;
    EXPECT_EQ(&SdkHarness::shared(copy), &first);
    copy.sim.probePort = true;
    SdkHarness &probing = SdkHarness::shared(copy);
    EXPECT_NE(&probing, &first) << "options that differ in the server's";
    EXPECT_GT(probing.sim().probePort(), 0);
    EXPECT_EQ(&SdkHarness::shared(), &plain);
}

} // namespace
