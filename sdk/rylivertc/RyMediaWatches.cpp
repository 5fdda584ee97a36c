/*
 * Times one engine's publishing with its own stopwatch and flag, and passes the play side to a
 * per-user table under the same limit.
 */
#include "rylivertc/RyMediaWatches.h"

#include "rylivertc/RyEngineLog.h"

namespace RYL {

// m_record must stay declared before m_playWatches, since the argument is copied first and moved
// from second.
RyMediaWatches::RyMediaWatches(RecordMaker record)
    : m_record(record)
    , m_playWatches(std::move(record))
{
}

void RyMediaWatches::setCheckDelays(int publishMs, int playMs)
{
    m_publishCheckMs = publishMs;
    m_playCheckMs = playMs;
}

void RyMediaWatches::publishSent(int streamType)
{
    const int64_t elapsed = m_publishWatch.elapsedMs();
    bool expected = false;
    // The limit is tested first, so a late frame leaves the flag unset: 9999 ms is logged, 10000
    // ms is not. The exchange lets one of several racing calls log.
    if (elapsed < kLimitMs && m_publishSuccess.compare_exchange_strong(expected, true)) {
        RyLogParams r = m_record("publishSuccess");
        r.add("streamType", streamType).add("duration", static_cast<long long>(elapsed));
        R(r);
        W(r);
    }
}

void RyMediaWatches::checkPublish()
{
    if (m_publishSuccess)
        return;
    RyLogParams r = m_record("publishFail");
    R(r, 5);
    W(r, 5);
}

void RyMediaWatches::firstFrame(const std::string &user, int streamType)
{
    m_playWatches.firstFrame(user, streamType, kLimitMs);
}

void RyMediaWatches::checkPlay(const std::string &user, uint64_t watchId)
{
    m_playWatches.check(user, watchId, m_remoteStreamType.load());
}

} // namespace RYL
