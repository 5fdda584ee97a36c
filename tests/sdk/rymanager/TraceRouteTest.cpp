// The route diagnostic's command runner and its guards.
#include "rymanager/RyBizUrl.h"
#include "rymanager/RyTraceRoute.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// echo joins its arguments with single spaces and adds a newline, so the exact output shows that
// the semicolon and "$(id)" arrived as plain text.
TEST(RyManagerTraceRoute, CommandRunsFromAnArgumentListWithoutShell)
{
    // Shell syntax stays one plain argument.
    EXPECT_EQ(RYL::RyTraceRoute::runCommand({"/bin/echo", "1.2.3.4; touch /nonexistent/x", "$(id)"}),
              "1.2.3.4; touch /nonexistent/x $(id)\n");
    // A program that cannot be started and an empty argument list both give an empty result
    // instead of an exception.
    EXPECT_EQ(RYL::RyTraceRoute::runCommand({"/nonexistent/program", "x"}), "");
    EXPECT_EQ(RYL::RyTraceRoute::runCommand({}), "");
}

TEST(RyManagerTraceRoute, AtMostTwoRunAtOnceAndOnePerAddress)
{
    // A stand-in for the program that runs until the test lets it end.
    testsupport::TempDir dir;
    // The script polls for a file named like itself plus ".go", so both runs stay alive until the
    // test creates that file.
    const std::string tool = dir.write("trace", "#!/bin/sh\nwhile [ ! -e \"$0.go\" ]; do sleep 0.02; done\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0700), 0);
    EXPECT_TRUE(RYL::RyTraceRoute::startWith(tool, "10.0.0.1", "s"));
    // One of the two places is still free here, so this refusal comes from the address already
    // being traced.
    EXPECT_FALSE(RYL::RyTraceRoute::startWith(tool, "10.0.0.1", "s"));
    EXPECT_TRUE(RYL::RyTraceRoute::startWith(tool, "10.0.0.2", "s"));
    EXPECT_FALSE(RYL::RyTraceRoute::startWith(tool, "10.0.0.3", "s"));
    EXPECT_FALSE(RYL::RyTraceRoute::startWith(tool, "not an address", "s"));

    // Creating the file lets both running scripts leave their loop.
    std::ofstream(tool + ".go") << "";
    // Polls for up to 1000 times 10 ms, about 10 seconds, until no run is left.
    auto ended = [] {
        for (int i = 0; i < 1000 && RYL::RyTraceRoute::running() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return RYL::RyTraceRoute::running() == 0;
    };
    ASSERT_TRUE(ended());
    // The address refused above is accepted now that the places are free, and this script ends at
    // once because its ".go" file exists.
    EXPECT_TRUE(RYL::RyTraceRoute::startWith(tool, "10.0.0.3", "s"));
    EXPECT_TRUE(ended()); // before the folder goes
}

TEST(RyManagerTraceRoute, AddressHelpers)
{
    for (const char *ip : {"127.0.0.1", "10.0.0.255", "::1", "2001:db8::5"})
        EXPECT_TRUE(RYL::RyBizUrl::isIpAddress(ip)) << ip;
    // The whole text has to be an address: a trailing blank, a leading option or an appended
    // command makes it fail.
    for (const char *text : {"", "localhost", "1.2.3", "1.2.3.4 ", "-n 1.2.3.4", "1.2.3.4;id"})
        EXPECT_FALSE(RYL::RyBizUrl::isIpAddress(text)) << text;

    EXPECT_EQ(RYL::RyBizUrl::resolveEntry("api.test", 443, "10.0.0.1"), "api.test:443:10.0.0.1");
    // An IPv6 address is put in brackets to keep its colons apart from those separating the
    // fields.
    EXPECT_EQ(RYL::RyBizUrl::resolveEntry("api.test", 80, "::1"), "api.test:80:[::1]");

    struct Case
    {
        const char *url;
        const char *host;
        int port;
    };
    // Without a port the scheme decides, 443 for https and 80 for http in any letter case. User
    // info and IPv6 brackets are not part of the host, and a "?" ends the port even without a
    // path.
    const Case cases[] = {{"https://api.test/uapi/room?a=1", "api.test", 443},
                          {"http://api.test:8080/x", "api.test", 8080},
                          {"HTTP://localhost", "localhost", 80},
                          {"http://[::1]:81/x", "::1", 81},
                          {"http://user@api.test:82?x", "api.test", 82}};
    for (const auto &c : cases) {
        const RYL::RyBizUrl parts = RYL::RyBizUrl::parse(c.url);
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
    }

    std::string text = "aXbXXc";
    // Inserted text is not searched again, or replacing "X" with "XX" would never end: the three X
    // become six.
    EXPECT_EQ(RYL::RyBizUrl::replaceAll(text, "X", "XX"), "aXXbXXXXc");
    // The text still holds the first call's result, so replacement happens in place; an empty
    // search text changes nothing.
    EXPECT_EQ(RYL::RyBizUrl::replaceAll(text, "", "y"), "aXXbXXXXc");
}

} // namespace
