/*
 * Passes log calls on to the common log, which is fetched for each call and may be null: init()
 * then returns false and the other methods do nothing.
 */
#include "rymanager/RyLogImpl.h"

#include "rycommon/IRyCommonLog.h"
#include "rymanager/RyManager.h"
#include "rycommon/RyLogParams.h"

namespace RYL {

RyLogImpl::~RyLogImpl()
{
    release();
}

bool RyLogImpl::init(std::string logPath)
{
    IRyCommonLog *log = getRyCommonLogInstance();
    if (!log)
        return false;
    log->setLogPath(logPath.c_str());
    log->setSubFolder("RyManage");
    return log->init();
}

void RyLogImpl::release()
{
    if (IRyCommonLog *log = getRyCommonLogInstance())
        log->release();
}

void RyLogImpl::writeLogParams(const RyLogParams &record)
{
    if (IRyCommonLog *log = getRyCommonLogInstance())
        log->reportKeyValueLog(RyLogParams(record), 3);
}

} // namespace RYL

RYL::IRyLog *getRyLogInstance()
{
    // Created on the first call and not freed here, so its destructor does not run by itself at
    // exit.
    static RYL::RyLogImpl *log = new RYL::RyLogImpl();
    return log;
}
