// The HTTP-DNS answer, as the resolver reads a body it received: parsed, then
// its addresses kept when any is usable. Bodies beyond the resolver's bound
// (64 KiB) are never parsed.
#include "rymanager/CHttpDns.h"
#include "rymanager/RyHttpDnsReply.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string body(reinterpret_cast<const char *>(data), size);
    RYL::RyHttpDnsReply reply;
    if (RYL::CHttpDns::parseReply(body, reply) != 0)
        return 0;
    // No thread is started: the resolver only keeps what it is given.
    RYL::CHttpDns resolver("http://127.0.0.1:9", "api.example.test", "100000", "");
    resolver.storeIps(reply);
    std::vector<std::string> ips;
    resolver.getIps(ips);
    return 0;
}
