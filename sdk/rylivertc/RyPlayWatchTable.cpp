/*
 * Holds one watch per remote user: start creates it, firstFrame marks its streams and check logs
 * those still missing. The watch goes once both streams are seen or its check has run. The lock is
 * held while m_record is called, so the record maker must not call back into the table.
 */
#include "rylivertc/RyPlayWatchTable.h"

#include "rylivertc/RyEngineLog.h"

namespace RYL {

namespace {

void reportAndWrite(const RyLogParams &r, int level)
{
    R(r, level);
    W(r, level);
}

} // namespace

RyPlayWatchTable::RyPlayWatchTable(RecordMaker record)
    : m_record(std::move(record))
{
}

uint64_t RyPlayWatchTable::start(const std::string &user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto watch = std::make_unique<RyPlayWatch>();
    watch->timer.start();
    const uint64_t id = ++m_serial;
    // Frees the user's older watch, whose pending check then no longer matches the id.
    m_watches[user] = std::make_pair(id, std::move(watch));
    return id;
}

void RyPlayWatchTable::firstFrame(const std::string &user, int streamType, int64_t limitMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_watches.find(user);
    if (it == m_watches.end())
        return;
    RyPlayWatch &watch = *it->second.second;
    const int64_t elapsed = watch.timer.elapsedMs();
    // A late frame leaves its stream unseen, so the check still logs "playFail" for it.
    if (elapsed >= limitMs)
        return;
    RyLogParams r = m_record("play");
    r.add("remoteUserId", user).add("streamType", streamType).add("duration", static_cast<long long>(elapsed));
    reportAndWrite(r, 3);
    (streamType == 0 || streamType == 1 ? watch.mainSeen : watch.subSeen) = true;
    // Types 0 and 1 both count as main, others as sub: 0 then 2 ends the watch, 0 then 1 keeps it.
    if (watch.mainSeen && watch.subSeen)
        m_watches.erase(it);
}

void RyPlayWatchTable::check(const std::string &user, uint64_t watchId, int mainStreamType)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_watches.find(user);
    // A watch replaced by a later start has its own check.
    if (it == m_watches.end() || it->second.first != watchId)
        return;
    const RyPlayWatch &watch = *it->second.second;
    // A stream that never showed has no type of its own to log, so the caller supplies the main
    // one.
    if (!watch.mainSeen)
        reportAndWrite(m_record("playFail").add("remoteUserId", user).add("streamType", mainStreamType), 5);
    if (!watch.subSeen)
        reportAndWrite(m_record("playFail").add("remoteUserId", user).add("streamType", 2), 5);
    m_watches.erase(it);
}

} // namespace RYL
