/*
 * Filters brotli out of Accept-Encoding: leaveOutBrotli() joins all such headers of a request into
 * one list, passes it through withoutBrotli() and puts a single header back.
 */
#include "school-sim/AcceptEncoding.h"

#include <strings.h>

namespace schoolsim::acceptencoding {

namespace {
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

std::string withoutBrotli(const std::string &accepted)
{
    std::string kept;
    std::size_t start = 0;
    // The last entry has no comma, so `comma` becomes the size and `start` one more, which ends
    // the loop. "gzip;q=0.8, br;q=0.5, deflate" gives "gzip;q=0.8, deflate".
    while (start <= accepted.size()) {
        const std::size_t comma = std::min(accepted.find(',', start), accepted.size());
        const std::string entry = trimmed(accepted.substr(start, comma - start));
        // "br" or "br;q=...": the coding is the entry's text before ";".
        const std::string coding = trimmed(entry.substr(0, entry.find(';')));
        if (!entry.empty() && ::strcasecmp(coding.c_str(), "br") != 0)
            kept += (kept.empty() ? "" : ", ") + entry;
        start = comma + 1;
    }
    return kept;
}

void leaveOutBrotli(httplib::Request &request)
{
    const auto range = request.headers.equal_range("Accept-Encoding");
    if (range.first == range.second)
        return;
    std::string accepted;
    for (auto it = range.first; it != range.second; ++it)
        accepted += (accepted.empty() ? "" : ", ") + it->second;
    // The values have to be collected before this, since erasing invalidates the iterators. A
    // request without the header returned earlier and gets none added.
    request.headers.erase(range.first, range.second);
    request.headers.emplace("Accept-Encoding", withoutBrotli(accepted));
}

} // namespace schoolsim::acceptencoding
