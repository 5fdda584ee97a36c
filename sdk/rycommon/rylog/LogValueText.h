#pragma once

#include <cstddef>
#include <string>

namespace RYL {

// A value as one log record may hold it: control characters escaped ("\n",
// "\r", "\t", "\xHH"), so that no value starts a line or a record of its
// own, and the brackets too ("\x5B", "\x5D"), so that no value ends its
// field and adds fields of its own ("[key=value]"), and the escape "\" as
// "\\", so that no value spells an escape the log did not write; cut after
// `limit` bytes (at a character boundary, marked "...").
class LogValueText
{
public:
    static constexpr size_t kLimit = 4096;
    static std::string of(const std::string &value, size_t limit = kLimit);
    // A key: the same, and "=" escaped ("\x3D"), so that the first "=" of a
    // field ends its key. A value keeps its "=" readable (URLs, bodies): it
    // cannot leave its brackets.
    static std::string ofKey(const std::string &key);

private:
    static std::string escaped(const std::string &value, size_t limit, bool key);
};

} // namespace RYL
