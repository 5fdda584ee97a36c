#pragma once

#include <string>

namespace RYL {
namespace rysignal {

// MQTT topic filter matching: "+" stands for one level, a final "#" for
// any number of levels (including none). Topics beginning with "$" are
// not matched by a filter that begins with a wildcard.
class TopicFilter
{
public:
    static bool hasWildcard(const std::string &filter);
    static bool matches(const std::string &filter, const std::string &topic);
};

} // namespace rysignal
} // namespace RYL
