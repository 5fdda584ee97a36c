/*
 * Checks that a message code is the user id, an underscore and a millisecond number, and that no
 * number is given out twice, in a tight loop or across threads.
 */
#include "rymanager/SignalMessageCode.h"

#include "rycommon/private/UtilsTime.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using RYL::SignalMessageCode;

namespace {

TEST(RyManagerSignalMessageCode, UserIdUnderscoreAndCurrentMilliseconds)
{
    const int64_t before = RYL::UtilsTime::getCurrentTimeMillonsecond();
    const std::string code = SignalMessageCode::make("u42");
    ASSERT_EQ(code.rfind("u42_", 0), 0u) << code;
    const std::string digits = code.substr(4);
    ASSERT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << code;
    // Only a lower bound: the number may run ahead of the clock when codes are made faster than
    // one per millisecond.
    EXPECT_GE(std::stoll(digits), before);
}

TEST(RyManagerSignalMessageCode, CodesMadeInOneMillisecondStayDistinct)
{
    // Far more codes than milliseconds pass: the millisecond part must still
    // rise with every code.
    int64_t last = SignalMessageCode::nextMillis();
    for (int i = 0; i < 20000; ++i) {
        const int64_t next = SignalMessageCode::nextMillis();
        ASSERT_GT(next, last);
        last = next;
    }
}

TEST(RyManagerSignalMessageCode, DistinctAcrossThreads)
{
    std::mutex lock;
    std::set<std::string> codes;
    std::vector<std::thread> threads;
    const int perThread = 5000;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Collected per thread and merged under one lock at the end, so that the calls to make
            // overlap instead of queueing for the mutex.
            std::vector<std::string> mine;
            for (int i = 0; i < perThread; ++i)
                mine.push_back(SignalMessageCode::make("u"));
            std::lock_guard<std::mutex> guard(lock);
            codes.insert(mine.begin(), mine.end());
        });
    }
    for (auto &thread : threads)
        thread.join();
    // The set drops duplicates, and all threads use the id "u", so 20000 entries remain only if
    // every number differs.
    EXPECT_EQ(codes.size(), static_cast<size_t>(4 * perThread));
}

} // namespace
