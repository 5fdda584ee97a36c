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

#include <cstdint>
#include <string>

namespace RYL {

// GUID texts, random numbers and request ids.
class RYCOMMON_API UtilsId
{
public:
    UtilsId();
    UtilsId(const UtilsId &other);
    UtilsId &operator=(const UtilsId &other);
    virtual ~UtilsId();

    // A new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters).
    static std::string getUuid();
    // The first n characters of a new GUID text when 0 < n < 38, else all 38.
    static std::string getUuidBylen(int n);
    // A non-negative 64-bit random number from a clock-seeded generator;
    // its first n decimal digits when 0 < n < its number of digits.
    static int64_t randomNum(int n);
    static std::string randomNumString(int n);
    // A six-digit decimal text from 100000 to 999999, all equally likely.
    static std::string requestId();
};

} // namespace RYL
