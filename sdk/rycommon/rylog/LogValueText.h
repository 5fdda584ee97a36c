#pragma once

#include <cstddef>
#include <string>

namespace RYL {

// A value as one log record may hold it: control characters escaped ("\n",
// "\r", "\t", "\xHH"), so that no value starts a line or a record of its
// own, and cut after `limit` bytes (at a character boundary, marked "...").
class LogValueText
{
public:
    static constexpr size_t kLimit = 4096;
    static std::string of(const std::string &value, size_t limit = kLimit);
};

} // namespace RYL
