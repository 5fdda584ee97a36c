#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// Codes for messages whose sender left the code empty: the user id, "_",
// and a time in milliseconds since 1970 (UTC) in decimal. The millisecond
// part increases strictly across the process, so two messages made within
// one millisecond still get different codes.
class SignalMessageCode
{
public:
    static std::string make(const std::string &userId);
    // The millisecond part of the next code: the current time, or one more
    // than the last value handed out when the clock has not moved past it.
    static int64_t nextMillis();
};

} // namespace RYL
