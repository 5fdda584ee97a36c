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

namespace RYL {

// The system clock since 1970-01-01 00:00 UTC.
class RYCOMMON_API UtilsTime
{
public:
    UtilsTime();
    UtilsTime(const UtilsTime &other);
    UtilsTime &operator=(const UtilsTime &other);
    virtual ~UtilsTime();

    static int64_t getCurrentTimeMillonsecond();
    static int64_t getCurrentTimeSecond();
};

} // namespace RYL
