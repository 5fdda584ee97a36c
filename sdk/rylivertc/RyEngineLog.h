#pragma once

#include "rycommon/IRyCommonLog.h"

#include <string>

namespace RYL {

// Key-value log lines of the RTC engines: W writes to the SDK log, R also
// reports the line.
inline void W(const RyLogParams &r, int level = 3)
{
    getRyCommonLogInstance()->writeKeyValueLog(r, level);
}

inline void R(const RyLogParams &r, int level = 3)
{
    getRyCommonLogInstance()->reportKeyValueLog(r, level);
}

// A vendor's C string as text; null reads as empty.
inline std::string text(const char *value)
{
    return value ? value : "";
}

} // namespace RYL
