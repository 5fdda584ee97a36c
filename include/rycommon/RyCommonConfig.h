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

// The SDK's settings file "RyCommon.ini" beside the host program.
//
// Keys read by this library (defaults in brackets):
//   [Profile] Host            whole API base URL   [built-in API base]
//   [Logfile] Host            whole log upload URL [built-in upload URL]
//   [Logfile] StoreUrl        whole log store URL  [built-in store URL]
//   [Http]    CaFile          CA bundle used when the client has none set
//                             [empty: the system's CA store]
//   [Http]    MaxResponseBytes  largest response body (after decoding) and
//                             header block kept; a larger response fails
//                             [67108864]
//   [Socket]  ServerBindAddress  address the socket server listens on [127.0.0.1]
class RYCOMMON_API RyCommonConfig
{
public:
    // Folder of the running program, ending with "/".
    static std::string programDir();
    // Full name of the running program's executable ("" when unknown).
    static std::string programPath();
    // programDir() + "RyCommon.ini".
    static std::string iniPath();
    static bool iniExists();
    // A value of "RyCommon.ini", read anew on every call.
    static std::string value(const std::string &section, const std::string &key,
                             const std::string &defaultValue = std::string());
    // A URL value with one trailing "/" removed ("" when the file is missing).
    static std::string urlValue(const std::string &section, const std::string &key);
};

} // namespace RYL
