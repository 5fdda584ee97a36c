// Prints the business API settings read from "RyCommon.ini" beside this
// program, one "key=value" line each.
#include "rymanager/RyBizSettings.h"

#include <iostream>

int main()
{
    const RYL::RyBizSettings settings = RYL::RyBizSettings::fromIni();
    std::cout << "apiBase=" << settings.apiBase << "\n"
              << "apiHost=" << settings.apiHost << "\n"
              << "dnsServer=" << settings.dnsServer << "\n"
              << "dnsAccount=" << settings.dnsAccount << "\n"
              << "dnsSecretLength=" << settings.dnsSecret.size() << "\n"
              << "dnsSecretIsEmpty=" << settings.dnsSecret.empty() << "\n"
              << "dnsSecret=" << (settings.dnsSecret == "custom-secret" ? "custom-secret" : "other") << std::endl;
    return 0;
}
