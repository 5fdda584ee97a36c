#pragma once

#include "rycommon/RyCommonExport.h"

#include <string>

class RyLogParams;

namespace RYL {

// The SDK's log facade for host programs: sets the common log up below a
// folder, shuts it down, and takes key/value records. The session-manager
// library implements it and hands it out through its factory; the interface
// lives here so that every SDK library sees one definition.
class RYCOMMON_API IRyLog
{
public:
    virtual ~IRyLog();
    virtual bool init(std::string logPath) = 0;
    virtual void release() = 0;
    virtual void writeLogParams(const RyLogParams &record) = 0;
};

} // namespace RYL
