// The route diagnostic's command runner and its guards.
#include "RyBizUrl.h"
#include "RyTraceRoute.h"

#include <gtest/gtest.h>

namespace {

TEST(RyManagerTraceRoute, CommandRunsFromAnArgumentListWithoutShell)
{
    // Shell syntax stays one plain argument.
    EXPECT_EQ(RYL::RyTraceRoute::runCommand({"/bin/echo", "1.2.3.4; touch /nonexistent/x", "$(id)"}),
              "1.2.3.4; touch /nonexistent/x $(id)\n");
    EXPECT_EQ(RYL::RyTraceRoute::runCommand({"/nonexistent/program", "x"}), "");
    EXPECT_EQ(RYL::RyTraceRoute::runCommand({}), "");
}

TEST(RyManagerTraceRoute, AddressHelpers)
{
    for (const char *ip : {"127.0.0.1", "10.0.0.255", "::1", "2001:db8::5"})
        EXPECT_TRUE(RYL::RyBizUrl::isIpAddress(ip)) << ip;
    for (const char *text : {"", "localhost", "1.2.3", "1.2.3.4 ", "-n 1.2.3.4", "1.2.3.4;id"})
        EXPECT_FALSE(RYL::RyBizUrl::isIpAddress(text)) << text;

    EXPECT_EQ(RYL::RyBizUrl::resolveEntry("api.test", 443, "10.0.0.1"), "api.test:443:10.0.0.1");
    EXPECT_EQ(RYL::RyBizUrl::resolveEntry("api.test", 80, "::1"), "api.test:80:[::1]");

    struct Case
    {
        const char *url;
        const char *host;
        int port;
    };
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
    EXPECT_EQ(RYL::RyBizUrl::replaceAll(text, "X", "XX"), "aXXbXXXXc");
    EXPECT_EQ(RYL::RyBizUrl::replaceAll(text, "", "y"), "aXXbXXXXc");
}

} // namespace
