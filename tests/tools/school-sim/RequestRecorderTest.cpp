// The school server's record of requests, as a class with small bounds: the
// oldest requests go first, and what stays is within the bounds.
#include "school-sim/JsonText.h"
#include "school-sim/RequestRecorder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <malloc.h>
#include <string>
#include <vector>

using schoolsim::RequestRecorder;

namespace {

httplib::Request request(const std::string &path, std::size_t bodyBytes)
{
    httplib::Request r;
    r.method = "POST";
    r.path = path;
    r.target = path + "?q=1";
    r.body = std::string(bodyBytes, 'b');
    r.headers.emplace("Content-Type", "text/plain");
    return r;
}

std::vector<std::string> paths(const Json::Value &list)
{
    std::vector<std::string> out;
    for (const Json::Value &entry : list)
        out.push_back(entry["path"].asString());
    return out;
}

// What the list's entries hold in the record.
std::size_t heldBytes(const Json::Value &list)
{
    std::size_t bytes = 0;
    for (const Json::Value &entry : list)
        bytes += RequestRecorder::heldBytes(entry);
    return bytes;
}

TEST(RequestRecorder, KeepsTheNewestRequestsWithinItsCountAndSize)
{
    // What a request with a body of 200 bytes and a number of one digit
    // holds (the cases' paths are a byte longer).
    RequestRecorder probe;
    probe.record(request("/r", 200));
    const std::size_t one = heldBytes(probe.list());

    const struct
    {
        const char *name;
        std::size_t maxKept;
        std::size_t maxBytes;
        std::vector<std::size_t> bodies; // one request each, "/r1", "/r2", ...
        std::vector<std::string> kept;
    } cases[] = {
        {"the count", 3, RequestRecorder::kMaxKeptBytes, {200, 200, 200, 200, 200}, {"/r3", "/r4", "/r5"}},
        {"the size", 100, 3 * one + 5, {200, 200, 200, 200, 200}, {"/r3", "/r4", "/r5"}},
        {"the size, a large request", 100, 3 * one + 5, {200, 200, 200, 200, 400}, {"/r4", "/r5"}},
        {"a request larger than the size alone", 100, one, {200, 200, 5 * one}, {"/r3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RequestRecorder recorder(c.maxKept, c.maxBytes);
        for (std::size_t i = 0; i < c.bodies.size(); ++i)
            recorder.record(request("/r" + std::to_string(i + 1), c.bodies[i]));
        const Json::Value list = recorder.list();
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(paths(list), c.kept);
        // Their numbers go on from the requests that went.
        EXPECT_EQ(list[list.size() - 1]["seq"].asInt64(), static_cast<Json::Int64>(c.bodies.size()));
        if (c.kept.size() > 1) {
            EXPECT_LE(heldBytes(list), c.maxBytes);
        }
    }

    // A long run keeps exactly the newest requests that fit both bounds: as
    // many as fit, by what each holds as a record without small bounds
    // gives it.
    RequestRecorder all;
    RequestRecorder recorder(12, 20 * one);
    std::vector<std::size_t> sizes;
    for (int i = 1; i <= 2000; ++i) {
        const httplib::Request r = request("/r" + std::to_string(i), static_cast<std::size_t>(i * 37 % 900));
        all.record(r);
        recorder.record(r);
        sizes.push_back(heldBytes(all.list(std::nullopt, RequestRecorder::kMaxBodyBytes, i - 1)));
        std::size_t fit = 1;
        std::size_t bytes = sizes.back();
        while (fit < sizes.size() && fit < 12 && bytes + sizes[sizes.size() - 1 - fit] <= 20 * one)
            bytes += sizes[sizes.size() - 1 - fit++];
        const Json::Value list = recorder.list();
        ASSERT_EQ(list.size(), fit) << i;
        ASSERT_EQ(heldBytes(list), bytes) << i;
        ASSERT_EQ(list[0]["seq"].asInt64(), i - static_cast<Json::Int64>(fit) + 1) << i;
    }
    // Cleared, nothing is kept and the numbers go on.
    recorder.clear();
    EXPECT_EQ(recorder.list().size(), 0u);
    recorder.record(request("/after", 10));
    EXPECT_EQ(recorder.list()[0]["seq"].asInt64(), 2001);
}

// A request of many small members, as any local user may send them: 1,300
// empty query members and 90 headers in 8.8 KB.
httplib::Request manyMembers(int number)
{
    httplib::Request r;
    r.method = "GET";
    r.path = "/many";
    std::string query;
    for (int i = 0; i < 1300; ++i)
        query += (i ? "&" : "") + std::to_string(number) + "k" + std::to_string(i) + "=";
    r.target = r.path + "?" + query;
    for (int i = 0; i < 90; ++i)
        r.headers.emplace("X-H" + std::to_string(i), "v");
    return r;
}

TEST(RequestRecorder, ManySmallMembersAreCutAndCountedByTheMemoryTheyHold)
{
    RequestRecorder recorder;
    recorder.record(manyMembers(1));
    const Json::Value entry = recorder.list()[0];
    EXPECT_EQ(entry["query"].size(), RequestRecorder::kMaxMembers);
    EXPECT_TRUE(entry["queryCut"].asBool());
    EXPECT_EQ(entry["headers"].size(), RequestRecorder::kMaxMembers);
    EXPECT_TRUE(entry["headersCut"].asBool());
    EXPECT_EQ(entry["rawQuery"].asString().size(), manyMembers(1).target.size() - 6);
    // A request of few members is whole.
    recorder.record(request("/r", 10));
    EXPECT_FALSE(recorder.list()[1].isMember("queryCut"));
    EXPECT_FALSE(recorder.list()[1].isMember("headersCut"));

#if !defined(KWO_SANITIZE_address) && !defined(KWO_SANITIZE_thread)
    // The heap the record takes stays near its bound (the sanitizers'
    // allocators keep no such count).
    constexpr std::size_t bound = 2 * 1024 * 1024;
    const std::size_t before = mallinfo2().uordblks;
    {
        RequestRecorder bounded(RequestRecorder::kMaxKept, bound);
        for (int i = 0; i < 600; ++i)
            bounded.record(manyMembers(i));
        const std::size_t grown = mallinfo2().uordblks - before;
        EXPECT_LT(grown, 2 * bound) << "held " << grown << " bytes for a bound of " << bound;
    }
#endif
}

TEST(RequestRecorder, OneListAnswerIsBounded)
{
    RequestRecorder probe;
    probe.record(request("/r", 1000));
    const std::size_t one = heldBytes(probe.list());
    RequestRecorder recorder(RequestRecorder::kMaxKept, RequestRecorder::kMaxKeptBytes, 3 * one + 100);
    for (int i = 1; i <= 10; ++i)
        recorder.record(request("/r" + std::to_string(i % 10), 1000));
    // Three entries an answer; the rest comes with "since".
    const Json::Value first = recorder.list();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2]["seq"].asInt64(), 3);
    const Json::Value next = recorder.list(std::nullopt, RequestRecorder::kMaxBodyBytes, 3);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[0]["seq"].asInt64(), 4);
    // An entry larger than the bound alone still comes, alone.
    RequestRecorder small(RequestRecorder::kMaxKept, RequestRecorder::kMaxKeptBytes, 10);
    small.record(request("/a", 1000));
    small.record(request("/b", 1000));
    EXPECT_EQ(small.list().size(), 1u);
}

} // namespace
