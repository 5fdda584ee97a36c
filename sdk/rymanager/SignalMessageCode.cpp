/*
 * Joins a user id to a millisecond stamp that one process-wide atomic keeps increasing without a
 * lock.
 */
#include "rymanager/SignalMessageCode.h"

#include "rycommon/private/UtilsTime.h"

#include <atomic>

namespace RYL {

namespace {
std::atomic<int64_t> g_lastMillis{0};
}

int64_t SignalMessageCode::nextMillis()
{
    const int64_t now = UtilsTime::getCurrentTimeMillonsecond();
    int64_t last = g_lastMillis.load();
    int64_t next = 0;
    // A failed exchange reloads last: at clock 100 with 100 stored, next is 101, or 102 if another
    // thread stored 101 first.
    do {
        next = now > last ? now : last + 1;
    } while (!g_lastMillis.compare_exchange_weak(last, next));
    return next;
}

std::string SignalMessageCode::make(const std::string &userId)
{
    return userId + "_" + std::to_string(nextMillis());
}

} // namespace RYL
