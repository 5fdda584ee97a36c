#include "rymanager/SignalBrokerAddress.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace RYL {

namespace {
// The schemes the MQTT library connects over.
constexpr std::array<const char *, 6> kSchemes = {"tcp", "mqtt", "ssl", "mqtts", "ws", "wss"};
} // namespace

std::string signalBrokerAddressFault(const std::string &address)
{
    if (address.empty())
        return "no broker address";
    if (std::any_of(address.begin(), address.end(), [](char c) {
            return std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c));
        }))
        return "broker address with spaces or control characters";
    std::string rest = address;
    const size_t schemeEnd = address.find("://");
    if (schemeEnd != std::string::npos) {
        // Compared as written: the library takes the schemes in lower case only.
        const std::string scheme = address.substr(0, schemeEnd);
        if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end())
            return "broker address of an unknown scheme";
        rest = address.substr(schemeEnd + 3);
    }
    // The authority ends where a path begins (websocket addresses carry one).
    const std::string authority = rest.substr(0, rest.find('/'));
    // An IPv6 host is bracketed; its colons are not the port's.
    const size_t hostEnd = !authority.empty() && authority.front() == '[' ? authority.find(']') : 0;
    if (hostEnd == std::string::npos)
        return "broker address without a host";
    const size_t colon = authority.find(':', hostEnd);
    const std::string host = authority.substr(0, colon);
    if (host.empty() || host == "[]")
        return "broker address without a host";
    if (colon == std::string::npos)
        return std::string();
    const std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5
        || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "broker address with a port that is no number";
    const int number = std::stoi(port);
    if (number < 1 || number > 65535)
        return "broker address with a port outside 1 to 65535";
    return std::string();
}

} // namespace RYL
