/*
 * Two static calls return wall-clock time as signed 64-bit counts, so callers need no object to
 * read the clock.
 */
#pragma once

#include "rycommon/RyCommonExport.h"

#include <cstdint>

namespace RYL {

// The system clock since 1970-01-01 00:00 UTC.
class RYCOMMON_API UtilsTime
{
public:
    UtilsTime();
    UtilsTime(const UtilsTime &other);
    UtilsTime &operator=(const UtilsTime &other);
    virtual ~UtilsTime();

    static int64_t getCurrentTimeMillonsecond();
    static int64_t getCurrentTimeSecond();
};

} // namespace RYL
