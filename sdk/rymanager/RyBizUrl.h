#pragma once

#include <string>

namespace RYL {

// The parts of an absolute URL that the business road needs: scheme, host
// and port (the scheme's default when none is written).
struct RyBizUrl
{
    std::string scheme;
    std::string host;
    int port = 0;

    static RyBizUrl parse(const std::string &url);
    // Every occurrence of `from` replaced by `to`, searching on after each
    // replacement; an empty `from` leaves the text unchanged.
    static std::string &replaceAll(std::string &text, const std::string &from, const std::string &to);
    // True for a literal IPv4 or IPv6 address.
    static bool isIpAddress(const std::string &text);
    // The curl resolve-list entry that pins host:port to the address.
    static std::string resolveEntry(const std::string &host, int port, const std::string &address);
};

} // namespace RYL
