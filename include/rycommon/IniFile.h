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

// Reads values of an ini file the way the private-profile reader does:
// section and key names compared without case, blanks around keys and values
// dropped, one pair of surrounding double quotes removed, lines beginning
// with ";" or "#" ignored.
class RYCOMMON_API IniFile
{
public:
    // The value, or defaultValue when the file, section or key is missing.
    static std::string readValue(const std::string &filePath, const std::string &section, const std::string &key,
                                 const std::string &defaultValue);
};

} // namespace RYL
