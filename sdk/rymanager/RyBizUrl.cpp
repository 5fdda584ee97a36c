/*
 * Text helpers for taking a URL apart, replacing substrings, recognising IP literals and writing
 * resolve entries. They share no state; replaceAll() alone changes its argument.
 */
#include "rymanager/RyBizUrl.h"

#include <arpa/inet.h>

#include <cstdlib>

namespace RYL {

RyBizUrl RyBizUrl::parse(const std::string &url)
{
    RyBizUrl parts;
    std::string rest = url;
    const auto schemeEnd = rest.find("://");
    if (schemeEnd != std::string::npos) {
        parts.scheme = rest.substr(0, schemeEnd);
        rest = rest.substr(schemeEnd + 3);
    }
    for (auto &c : parts.scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Cut before looking for "@", so that one in the path or query is not taken for the end of the
    // user part.
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::string hostPort = authority.substr(authority.find('@') == std::string::npos ? 0
                                                                                           : authority.find('@') + 1);
    std::string portText;
    // A bracketed IPv6 host contains colons itself, so its port is looked for only after the "]".
    if (!hostPort.empty() && hostPort[0] == '[') {
        const auto close = hostPort.find(']');
        parts.host = hostPort.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && close + 1 < hostPort.size() && hostPort[close + 1] == ':')
            portText = hostPort.substr(close + 2);
    } else {
        const auto colon = hostPort.find(':');
        parts.host = hostPort.substr(0, colon);
        if (colon != std::string::npos)
            portText = hostPort.substr(colon + 1);
    }
    // The limit of five digits keeps atoi within range; an empty or non-numeric port gets the
    // scheme's default.
    if (!portText.empty() && portText.find_first_not_of("0123456789") == std::string::npos && portText.size() <= 5)
        parts.port = std::atoi(portText.c_str());
    else if (parts.scheme == "https")
        parts.port = 443;
    else
        parts.port = 80;
    return parts;
}

std::string &RyBizUrl::replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    if (from.empty())
        return text;
    // Built anew in one pass: replacing in place moves the rest of the text
    // at every match (quadratic on a large reply full of matches).
    std::string out;
    out.reserve(text.size());
    std::string::size_type from0 = 0;
    std::string::size_type at = 0;
    while ((at = text.find(from, from0)) != std::string::npos) {
        out.append(text, from0, at - from0);
        out += to;
        from0 = at + from.size();
    }
    // from is not empty here, so any match would have moved from0 past 0: still 0 means no match,
    // and the text stays as it is.
    if (from0 == 0)
        return text;
    out.append(text, from0, std::string::npos);
    text.swap(out);
    return text;
}

bool RyBizUrl::isIpAddress(const std::string &text)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// An IPv6 address is put in brackets to keep its colons apart from the separators: "a.example",
// 443 and "::1" give "a.example:443:[::1]".
std::string RyBizUrl::resolveEntry(const std::string &host, int port, const std::string &address)
{
    const bool v6 = address.find(':') != std::string::npos;
    return host + ":" + std::to_string(port) + ":" + (v6 ? "[" + address + "]" : address);
}

} // namespace RYL
