/*
 * Keeps the state that the engines share whatever their vendor, and builds the log records from
 * it. One mutex, m_recordLock, guards the init and join records and both window maps. The getters
 * hand out copies, so nothing is read outside the lock. Handler, roles and profile are atomics and
 * need no lock. The watches are armed here and their checks queued on the scheduler, which exists
 * only for an engine that was given a thread name.
 */
#include "rylivertc/RyLiveEngineBase.h"

#include "rylivertc/RyEngineLog.h"

namespace RYL {

// The watches get a callback into record(), which reads the vendor word and the join record. Both
// are declared before m_watches and so are already constructed.
RyLiveEngineBase::RyLiveEngineBase(const char *vendor, bool reports, const char *threadName)
    : m_vendor(vendor)
    , m_reports(reports)
    , m_watches([this](const char *event) { return record(event); })
    , m_scheduler(threadName ? std::make_unique<RyEngineScheduler>(threadName) : nullptr)
{
}

RyLiveEngineBase::~RyLiveEngineBase()
{
    endDelayedWork();
}

// Takes m_recordLock, and record() calls it for each log record. The mutex is not recursive, so
// building a record while holding that lock would deadlock.
std::string RyLiveEngineBase::channelId() const
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_join.roomId;
}

RyLogParams RyLiveEngineBase::record(const char *event) const
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", m_vendor).add("EV", event).add("channelId", channelId());
    return r;
}

void RyLiveEngineBase::note(const RyLogParams &r, int level) const
{
    report(r, level);
    W(r, level);
}

void RyLiveEngineBase::report(const RyLogParams &r, int level) const
{
    if (m_reports)
        R(r, level);
}

RyLogParams RyLiveEngineBase::encoderRecord(const RyLiveVideoEncoderConfig &config) const
{
    RyLogParams r = record("setVideoEncoderConfiguration");
    r.add("width", config.width)
        .add("height", config.height)
        .add("frameRate", config.frameRate)
        .add("bitrate", config.bitrate)
        .add("profile", profile());
    return r;
}

RyLogParams RyLiveEngineBase::smallStreamRecord(bool enable, const RyLiveVideoEncoderConfig &config) const
{
    RyLogParams r = record("enableSmallVideoStream");
    r.add("width", static_cast<unsigned>(config.width))
        .add("height", static_cast<unsigned>(config.height))
        .add("frameRate", static_cast<unsigned>(config.frameRate))
        .add("bitrate", static_cast<unsigned>(config.bitrate))
        .add("enable", enable);
    return r;
}

bool RyLiveEngineBase::refuseEmptyAppId(const RyLiveInitContext &context) const
{
    if (!context.appId.empty())
        return false;
    note(record("error").add("errCode", -10102).add("errMsg", "appId is empty").add("errType", "init"), 5);
    return true;
}

// Takes the record by value because it is extended between the two calls. The report goes out
// whatever reports() says, unlike in report().
void RyLiveEngineBase::refuseUnsupported(RyLogParams r) const
{
    R(r);
    r.add("stage", "not support");
    W(r);
}

void RyLiveEngineBase::setInitRecord(const RyLiveInitContext &context)
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_init = context;
}

RyLiveInitContext RyLiveEngineBase::initRecord() const
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_init;
}

void RyLiveEngineBase::setJoinRecord(const RyLiveJoinContext &context)
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_join = context;
}

RyLiveJoinContext RyLiveEngineBase::joinRecord() const
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_join;
}

void RyLiveEngineBase::refuseJoin()
{
    note(record("joinFail").add("errCode", -10202).add("errMsg", "Invalid parameter.Please check"), 5);
    // The handler is loaded once, so the null test and the call use the same pointer even if
    // another thread replaces the handler in between.
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(-10202, "Invalid parameter.Please check.");
}

void RyLiveEngineBase::setInitialState(int role, int profile)
{
    m_previousRole = role;
    m_currentRole = role;
    m_profile = profile;
}

// Asking for the same role again still shifts it: from 2/2, changeRole(1) gives previous 2 and
// current 1, and a second changeRole(1) gives 1/1.
void RyLiveEngineBase::changeRole(int role)
{
    m_previousRole = m_currentRole.load();
    m_currentRole = role;
}

void RyLiveEngineBase::setRemoteView(const std::string &user, HWND window)
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_remoteViews[user] = window;
}

// A null window that was set counts as found: the result is true and `window` becomes null. When
// the result is false, `window` is left as the caller had it.
bool RyLiveEngineBase::remoteView(const std::string &user, HWND &window) const
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    auto it = m_remoteViews.find(user);
    if (it == m_remoteViews.end())
        return false;
    window = it->second;
    return true;
}

void RyLiveEngineBase::eraseRemoteView(const std::string &user)
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_remoteViews.erase(user);
}

void RyLiveEngineBase::setSubStreamView(const std::string &user, HWND window)
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_subStreamViews[user] = window;
}

HWND RyLiveEngineBase::subStreamView(const std::string &user) const
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    auto it = m_subStreamViews.find(user);
    return it == m_subStreamViews.end() ? nullptr : it->second;
}

void RyLiveEngineBase::clearViews()
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_remoteViews.clear();
    m_subStreamViews.clear();
}

void RyLiveEngineBase::startPublishWatch()
{
    m_watches.startPublish();
    runLater(m_watches.publishCheckMs(), [this] { m_watches.checkPublish(); });
}

void RyLiveEngineBase::startPlayWatch(const std::string &user)
{
    // The id ties the queued check to this watch, as the same user may have a newer one by the
    // time it runs. The user id is captured by copy because the reference may be gone by then.
    const uint64_t watchId = m_watches.startPlay(user);
    runLater(m_watches.playCheckMs(), [this, user, watchId] { m_watches.checkPlay(user, watchId); });
}

// Without a scheduler the task is dropped silently, so a watch armed on such an engine never gets
// its delayed check.
void RyLiveEngineBase::runLater(int delayMs, std::function<void()> task)
{
    if (m_scheduler)
        m_scheduler->after(delayMs, std::move(task));
}

void RyLiveEngineBase::dropDelayedWork()
{
    if (m_scheduler)
        m_scheduler->dropPending();
}

void RyLiveEngineBase::endDelayedWork()
{
    // The scheduler itself stays until the base goes: a task under way may
    // still ask it to run more, which it then drops.
    if (m_scheduler)
        m_scheduler->stop();
}

} // namespace RYL
