#pragma once

#include "rylivertc/RyWatchTimer.h"

#include "rycommon/RyLogParams.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RYL {

// The play watches of one engine: per remote user, whether the main and the
// sub stream showed their first frame in time. Each start gets an id, so a
// delayed check of a replaced watch leaves the newer one alone.
class RyPlayWatchTable
{
public:
    // Builds the engine's log record of an event.
    using RecordMaker = std::function<RyLogParams(const char *event)>;
    explicit RyPlayWatchTable(RecordMaker record);

    // A fresh watch for the user, replacing any; its id for the check.
    uint64_t start(const std::string &user);
    // A first frame of the user within limitMs logs "play" with its duration.
    void firstFrame(const std::string &user, int streamType, int64_t limitMs);
    // Logs "playFail" for each stream not seen, then forgets the watch.
    void check(const std::string &user, uint64_t watchId, int mainStreamType);

private:
    RecordMaker m_record;
    std::mutex m_lock;
    std::map<std::string, std::pair<uint64_t, std::unique_ptr<RyPlayWatch>>> m_watches;
    uint64_t m_serial = 0;
};

} // namespace RYL
