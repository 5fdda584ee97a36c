#include "rymanager/RyBizSettings.h"

#include "rymanager/RyBizUrl.h"

#include "rycommon/HttpRequest.h"
#include "rycommon/RyCommonConfig.h"

namespace RYL {

namespace {
constexpr const char *kDnsServer = "203.0.113.53";
constexpr const char *kDnsAccount = "172839";
} // namespace

RyBizSettings RyBizSettings::fromIni()
{
    RyBizSettings settings;
    settings.apiBase = RyCommonConfig::urlValue("Profile", "Host");
    if (settings.apiBase.empty())
        settings.apiBase = HttpRequest::builtInHost();
    settings.apiHost = RyCommonConfig::value("HttpDns", "ApiHost", RyBizUrl::parse(settings.apiBase).host);
    settings.dnsServer = RyCommonConfig::value("HttpDns", "ServerAddress", kDnsServer);
    settings.dnsAccount = RyCommonConfig::value("HttpDns", "AccountId", kDnsAccount);
    // The signing secret has no built-in value: it ships in the default
    // RyCommon.ini beside the program.
    settings.dnsSecret = RyCommonConfig::value("HttpDns", "SecretKey", "");
    return settings;
}

} // namespace RYL
