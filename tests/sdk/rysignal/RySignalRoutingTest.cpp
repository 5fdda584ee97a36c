// Routing of arriving topics to message handlers: MQTT filter matching and
// the dispatch table's order (exact topic, filters, point-to-point handler).
#include "rysignal/DispatchTable.h"
#include "rysignal/TopicFilter.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

using RYL::rysignal::DispatchTable;
using RYL::rysignal::TopicFilter;

TEST(RySignalTopicFilter, MatchesLikeTheBroker)
{
    struct Case
    {
        const char *filter;
        const char *topic;
        bool match;
    };
    const Case cases[] = {
        {"a/b", "a/b", true}, {"a/b", "a/b/c", false},  {"a/+", "a/b", true},         {"a/+", "a/b/c", false},
        {"a/+", "a", false},  {"a/+/c", "a/x/c", true}, {"a/+/c", "a//c", true},      {"+", "a", true},
        {"+", "a/b", false},  {"a/#", "a", true},       {"a/#", "a/b/c", true},       {"a/#", "ab", false},
        {"#", "a/b", true},   {"#", "$SYS/x", false},   {"+/x", "$SYS/x", false},     {"a/#/c", "a/b/c", false},
        {"", "a", false},     {"a", "", false},         {"room/1/", "room/1/", true}, {"room/1/", "room/1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TopicFilter::matches(c.filter, c.topic), c.match) << c.filter << " vs " << c.topic;
}

TEST(RySignalDispatchTable, ExactTopicThenFilterThenPointToPoint)
{
    rysignaltest::MessageRecorder exact, filter, p2p, other;
    DispatchTable table;
    table.set("room/1/p2p/u1", &exact);
    table.set("room/1/+/u2", &filter);
    table.set("room/9", &other);
    table.set("", &p2p);

    struct Case
    {
        const char *topic;
        DispatchTable::Handler *handler;
    };
    const Case cases[] = {
        {"room/1/p2p/u1", &exact},  // exact entry wins over the filter and the p2p fallback
        {"room/1/p2p/u2", &filter}, // filter before the p2p fallback
        {"room/1/p2p/u3", &p2p},    // topic with "p2p" and no own handler
        {"xp2px", &p2p},            // "p2p" anywhere in the topic
        {"room/9", &other},
        {"room/9/", nullptr}, // no trailing-slash confusion
        {"room/10", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(table.find(c.topic), c.handler) << c.topic;
}

TEST(RySignalDispatchTable, NullEntriesAndRemovalFallThrough)
{
    rysignaltest::MessageRecorder p2p, topic;
    DispatchTable table;
    table.set("kwo/p2p/#", nullptr); // subscribed without a handler of its own
    table.set("kwo/p2p/u1", &topic);
    EXPECT_EQ(table.find("kwo/p2p/u2"), nullptr); // no point-to-point handler yet

    table.set("", &p2p);
    EXPECT_EQ(table.find("kwo/p2p/u2"), &p2p);
    EXPECT_EQ(table.find("kwo/p2p/u1"), &topic);

    table.remove("kwo/p2p/u1");
    EXPECT_EQ(table.find("kwo/p2p/u1"), &p2p);
    table.remove("");
    EXPECT_EQ(table.find("kwo/p2p/u1"), nullptr);
    EXPECT_TRUE(table.contains("kwo/p2p/#"));
    table.clear();
    EXPECT_EQ(table.size(), 0u);
}
