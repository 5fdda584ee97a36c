// The school server's record of requests, as a class with small bounds: the
// oldest requests go first, and what stays is within the bounds.
#include "school-sim/JsonText.h"
#include "school-sim/RequestRecorder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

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

// The bytes of the list's entries as JSON text.
std::size_t textBytes(const Json::Value &list)
{
    std::size_t bytes = 0;
    for (const Json::Value &entry : list)
        bytes += schoolsim::jsontext::compact(entry).size();
    return bytes;
}

TEST(RequestRecorder, KeepsTheNewestRequestsWithinItsCountAndSize)
{
    // The text of a request with a body of 200 bytes and a number of one
    // digit (the cases' paths are a byte longer).
    RequestRecorder probe;
    probe.record(request("/r", 200));
    const std::size_t one = textBytes(probe.list());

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
            EXPECT_LE(textBytes(list), c.maxBytes);
        }
    }

    // A long run keeps exactly the newest requests that fit both bounds: as
    // many as fit, by the text of each that a record without small bounds
    // gives.
    RequestRecorder all;
    RequestRecorder recorder(12, 20 * one);
    std::vector<std::size_t> sizes;
    for (int i = 1; i <= 2000; ++i) {
        const httplib::Request r = request("/r" + std::to_string(i), static_cast<std::size_t>(i * 37 % 900));
        all.record(r);
        recorder.record(r);
        sizes.push_back(textBytes(all.list(std::nullopt, RequestRecorder::kMaxBodyBytes, i - 1)));
        std::size_t fit = 1;
        std::size_t bytes = sizes.back();
        while (fit < sizes.size() && fit < 12 && bytes + sizes[sizes.size() - 1 - fit] <= 20 * one)
            bytes += sizes[sizes.size() - 1 - fit++];
        const Json::Value list = recorder.list();
        ASSERT_EQ(list.size(), fit) << i;
        ASSERT_EQ(textBytes(list), bytes) << i;
        ASSERT_EQ(list[0]["seq"].asInt64(), i - static_cast<Json::Int64>(fit) + 1) << i;
    }
    // Cleared, nothing is kept and the numbers go on.
    recorder.clear();
    EXPECT_EQ(recorder.list().size(), 0u);
    recorder.record(request("/after", 10));
    EXPECT_EQ(recorder.list()[0]["seq"].asInt64(), 2001);
}

} // namespace
