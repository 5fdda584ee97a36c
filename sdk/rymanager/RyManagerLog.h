#pragma once

#include "rycommon/RyLogParams.h"

namespace RYL {

// The key/value log of the library's managers and business API, written
// through the common log (nothing happens before it exists).

// Writes the record to the log file, at level 3 (information) or 5 (error).
void writeLog(const RyLogParams &record, int level = 3);
// Hands the record to the common log's report channel only.
void reportLog(const RyLogParams &record, int level = 3);

} // namespace RYL
