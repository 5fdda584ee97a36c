#pragma once

#include "rylivertc/RyPlayWatchTable.h"
#include "rylivertc/RyWatchTimer.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace RYL {

// The publish watch and the play watches of one engine: how long publishing
// took until the first local video frame was sent, and how long each remote
// user took to show the first frames of its main and sub stream. The engine
// runs the checks after its delays; a missing first frame is only logged.
class RyMediaWatches
{
public:
    using RecordMaker = RyPlayWatchTable::RecordMaker;
    explicit RyMediaWatches(RecordMaker record);

    // How long after a publish and after a remote view the checks run.
    void setCheckDelays(int publishMs, int playMs);
    int publishCheckMs() const { return m_publishCheckMs; }
    int playCheckMs() const { return m_playCheckMs; }
    // The stream type that a failed main-stream play is logged with.
    void setRemoteStreamType(int streamType) { m_remoteStreamType = streamType; }

    // Restarts the publish stopwatch.
    void startPublish() { m_publishWatch.start(); }
    // The first local video frame was sent: within the limit, "publishSuccess"
    // with its duration, once in the engine's life.
    void publishSent(int streamType);
    // "publishFail" unless a publish has succeeded.
    void checkPublish();

    // A fresh play watch for the user, replacing any; its id for the check.
    uint64_t startPlay(const std::string &user) { return m_playWatches.start(user); }
    // A first frame of the user within the limit logs "play".
    void firstFrame(const std::string &user, int streamType);
    // "playFail" for each stream of the watch not seen, then the watch ends.
    void checkPlay(const std::string &user, uint64_t watchId);

private:
    // A first frame later than this after its start counts as missing.
    static constexpr int64_t kLimitMs = 10000;

    RecordMaker m_record;
    RyWatchTimer m_publishWatch;
    std::atomic<bool> m_publishSuccess{false};
    RyPlayWatchTable m_playWatches;
    std::atomic<int> m_remoteStreamType{0};
    std::atomic<int> m_publishCheckMs{10000};
    std::atomic<int> m_playCheckMs{10000};
};

} // namespace RYL
