#pragma once

#include <string>

namespace RYL {

// Where the business API and its HTTP-DNS service are, read from
// "RyCommon.ini" beside the program:
//   [Profile] Host           whole API base URL        [built-in API base]
//   [HttpDns] ApiHost        the name resolved over HTTP-DNS [host of the API base]
//   [HttpDns] ServerAddress  HTTP-DNS server, "address[:port]" [built-in]
//   [HttpDns] AccountId      HTTP-DNS account id        [built-in]
//   [HttpDns] SecretKey      HTTP-DNS signing secret    [shipped RyCommon.ini]
struct RyBizSettings
{
    std::string apiBase;
    std::string apiHost;
    std::string dnsServer;
    std::string dnsAccount;
    std::string dnsSecret;
    // How long the first use of the service waits for the resolver.
    int startupWaitMs = 1000;

    static RyBizSettings fromIni();
};

} // namespace RYL
