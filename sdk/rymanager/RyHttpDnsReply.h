#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RYL {

// One parsed answer of the HTTP-DNS service.
struct RyHttpDnsReply
{
    std::string host;
    std::vector<std::string> ips;
    int32_t ttl = 0;
    int32_t originTtl = 0;
    std::string clientIp;
};

} // namespace RYL
