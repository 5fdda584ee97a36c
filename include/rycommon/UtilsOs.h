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

// Registry key handle; registry reads always answer "absent" on this platform.
typedef void *HKEY;

// System, machine and processor facts.
class RYCOMMON_API UtilsOs
{
public:
    UtilsOs();
    UtilsOs(const UtilsOs &other);
    UtilsOs &operator=(const UtilsOs &other);
    virtual ~UtilsOs();

    // "Linux".
    static std::string getSystem();
    // The kernel release ("6.1.0-18-amd64"), "" when unknown.
    static std::string getSystemVersion();
    // The computer name, "" when it cannot be read.
    static std::string getMachineId();
    // Total physical memory in MiB followed by "M".
    static std::string getMemoryInfo();
    // The processor brand string, "" when the processor gives none.
    static std::string getCPUName();
    // Always 0: the process runs with the machine's own bitness.
    static int IsWow64();
    // Registry access: there is no registry, so both answer false.
    static bool OpenRegKey(HKEY &out);
    static bool QueryRegKey(const wchar_t *subKey, const wchar_t *valueName, char *out, int outSize);
};

} // namespace RYL
