/*
 * Decides whether a topic falls under a subscription filter by splitting both at "/" and comparing
 * them level by level, with no state kept between calls.
 */
#include "rysignal/TopicFilter.h"

#include <vector>

namespace RYL {
namespace rysignal {

namespace {
std::vector<std::string> levels(const std::string &text)
{
    // Empty levels are kept: "a//b" gives "a", "", "b", and "/a" gives "", "a".
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t slash = text.find('/', start);
        if (slash == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
}
} // namespace

bool TopicFilter::hasWildcard(const std::string &filter)
{
    return filter.find_first_of("+#") != std::string::npos;
}

bool TopicFilter::matches(const std::string &filter, const std::string &topic)
{
    if (filter.empty() || topic.empty())
        return false;
    if (topic[0] == '$' && (filter[0] == '+' || filter[0] == '#'))
        return false;
    const std::vector<std::string> f = levels(filter);
    const std::vector<std::string> t = levels(topic);
    for (size_t i = 0; i < f.size(); ++i) {
        // Tested before the length check, so "a/#" against "a" returns true at i = 1, where the
        // topic has no level left.
        if (f[i] == "#")
            return i + 1 == f.size(); // "#" only as the last level; it also matches the parent
        if (i >= t.size())
            return false;
        if (f[i] != "+" && f[i] != t[i])
            return false;
    }
    return f.size() == t.size();
}

} // namespace rysignal
} // namespace RYL
