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

// Finds, starts and ends programs by their executable file name. Only the
// current user's processes are looked at; names are compared exactly.
class RYCOMMON_API UtilProgress
{
public:
    UtilProgress();
    UtilProgress(const UtilProgress &other);
    UtilProgress &operator=(const UtilProgress &other);
    virtual ~UtilProgress();

    // True when one of the user's processes runs an executable of that name.
    static bool judgeProgressExist(std::string name);
    // Starts the program at path (no arguments, its own folder as working
    // folder); true when the process was created.
    static bool openProgress(std::string path);
    // Ends the first of the user's processes with that executable name:
    // 0 when it was ended, 1 when none matched or it could not be ended.
    static int killProgress(std::string name);
};

} // namespace RYL
