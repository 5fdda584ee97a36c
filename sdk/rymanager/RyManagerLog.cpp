/*
 * Passes key/value records on to the common log while its instance exists; without one the record
 * is dropped silently.
 */
#include "rymanager/RyManagerLog.h"

#include "rycommon/IRyCommonLog.h"

namespace RYL {

void writeLog(const RyLogParams &record, int level)
{
    if (auto *log = getRyCommonLogInstance())
        log->writeKeyValueLog(record, level);
}

void reportLog(const RyLogParams &record, int level)
{
    if (auto *log = getRyCommonLogInstance())
        log->reportKeyValueLog(record, level);
}

} // namespace RYL
