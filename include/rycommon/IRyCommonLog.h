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

class RyLogParams;

namespace RYL {

// The SDK's one log, a process-wide object over glog. Levels: 3 information,
// 4 warning, 5 error; every other level writes nothing. Secret values are
// masked before a line is written.
class RYCOMMON_API IRyCommonLog
{
protected:
    IRyCommonLog();
    IRyCommonLog(const IRyCommonLog &);
    IRyCommonLog &operator=(const IRyCommonLog &);
    virtual ~IRyCommonLog();

public:
    // Base folder of the log files; set before init.
    virtual void setLogPath(const char *folder) = 0;
    virtual std::string getLogPath() = 0;
    // Folder below the base folder ("morvane" when none is set).
    virtual void setSubFolder(const char *name) = 0;
    virtual void setUploadUrl(const char *url) = 0;
    virtual void setCommonInfo(const char *userId, const char *userName, const char *roomId, int appId, int role) = 0;
    // Creates the folder and starts writing files; false when the folder
    // cannot be created.
    virtual bool init() = 0;
    virtual bool isInited() = 0;
    virtual void release() = 0;
    virtual void writeLog(const char *text, int level) = 0;
    // Writes "[key=value]" per pair, in the record's order.
    virtual void writeKeyValueLog(const RyLogParams &record, int level) = 0;
    // There is no log upload in this system: returns at once.
    virtual void uploadLog(const char *logText, const char *storeText) = 0;
    // The report channel: accepts the record and records nothing.
    virtual void reportKeyValueLog(const RyLogParams &record, int level) = 0;
    virtual void reportLog(std::string text, int level) = 0;
};

} // namespace RYL

// The process-wide log, created on the first call; callers never delete it.
RYCOMMON_API RYL::IRyCommonLog *getRyCommonLogInstance();
