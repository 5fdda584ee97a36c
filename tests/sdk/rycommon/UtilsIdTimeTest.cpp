/*
 * Checks generated ids by their form, length and range, since their values are random, and checks
 * the time helpers against the system clock.
 */
#include "rycommon/UtilsId.h"
#include "rycommon/private/UtilsTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

using RYL::UtilsId;

namespace {

TEST(RyCommonUtilsId, UuidTextHasTheGuidForm)
{
    // The form has 32 hex digits, 4 hyphens and 2 braces, which gives the 38 characters expected
    // of a full id in the length test.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string uuid = UtilsId::getUuid();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(RyCommonUtilsId, UuidByLength)
{
    // Each pair holds a requested length and the expected size. Lengths 1 to 37 cut the text,
    // while zero, negative and larger requests give all 38 characters.
    const std::pair<int, size_t> cases[] = {{0, 38}, {40, 38}, {38, 38}, {-3, 38}, {8, 8}, {1, 1}, {37, 37}};
    for (const auto &c : cases) {
        const std::string text = UtilsId::getUuidBylen(c.first);
        EXPECT_EQ(text.size(), c.second) << c.first;
        EXPECT_EQ(text[0], '{');
    }
    const std::string eight = UtilsId::getUuidBylen(8);
    EXPECT_TRUE(std::regex_match(eight, std::regex("\\{[0-9A-F]{7}")));
}

TEST(RyCommonUtilsId, RequestIdIsSixDigits)
{
    std::set<std::string> seen;
    // Drawing 2000 times from 900000 possible values should repeat only about two of them, so the
    // limit of 1900 distinct ids leaves ample room for chance.
    for (int i = 0; i < 2000; ++i) {
        const std::string id = UtilsId::requestId();
        ASSERT_EQ(id.size(), 6u) << id;
        const int value = std::stoi(id);
        EXPECT_GE(value, 100000);
        EXPECT_LE(value, 999999);
        seen.insert(id);
    }
    EXPECT_GT(seen.size(), 1900u); // drawn from a real random source
}

TEST(RyCommonUtilsId, RandomNumDigits)
{
    // Twelve digits do not fit in 32 bits, so this case needs the 64-bit result.
    for (int n : {1, 3, 9, 12}) {
        const int64_t v = UtilsId::randomNum(n);
        EXPECT_GE(v, 0);
        // The count is an upper bound, because a number loses its leading zeros: 42 is valid for n
        // = 3.
        EXPECT_LE(std::to_string(v).size(), static_cast<size_t>(n)) << n;
    }
    EXPECT_GE(UtilsId::randomNum(0), 0);
    EXPECT_GE(UtilsId::randomNum(40), 0);
    const std::string text = UtilsId::randomNumString(5);
    EXPECT_LE(text.size(), 5u);
    EXPECT_FALSE(text.empty());
}

TEST(RyCommonUtilsTime, MatchesTheSystemClock)
{
    using namespace std::chrono;
    // Readings taken on both sides bracket the tested calls. Dividing by 1000 truncates, so 1999
    // ms counts as second 1.
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t ms = RYL::UtilsTime::getCurrentTimeMillonsecond();
    const int64_t s = RYL::UtilsTime::getCurrentTimeSecond();
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
    EXPECT_GE(s, before / 1000);
    EXPECT_LE(s, after / 1000);
}

} // namespace
