//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/RyCommonExport.h"

#include <string>

namespace RYL {

// One cookie: one line of a Netscape cookie file.
struct RYCOMMON_API CookieInfo
{
    std::string domain; // without a leading "."
    bool includeSubdomains = false;
    std::string path;
    bool secure = false;
    std::string expires;
    std::string name;
    std::string value;
};

} // namespace RYL
