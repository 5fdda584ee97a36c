/*
 * Builds key-value records that start with MOD and EV, and passes them to the common log to be
 * written or reported; without a log instance the record is dropped.
 */
#pragma once

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"

namespace RYL {

// Records of the live manager: [MOD=liveMgr][EV=ev]...
inline RyLogParams liveRecord(const char *ev)
{
    RyLogParams params;
    params.add("MOD", "liveMgr").add("EV", ev);
    return params;
}

inline void writeLiveLog(const RyLogParams &params, int level = 3)
{
    if (IRyCommonLog *log = getRyCommonLogInstance())
        log->writeKeyValueLog(params, level);
}

inline void reportLiveLog(const RyLogParams &params, int level = 3)
{
    if (IRyCommonLog *log = getRyCommonLogInstance())
        log->reportKeyValueLog(params, level);
}

} // namespace RYL
