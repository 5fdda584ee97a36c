/*
 * Runs a screen share: it stores the chosen window and settings, starts the capture from them, and
 * joins a second channel as the share user. The target must be selected before the start, because
 * the capture reads the stored source and region. The engine pointer arrives with the start and is
 * kept for stopping and leaving until release() drops it. Failures are gathered while the mutex is
 * held and reported after it is let go; the handler pointer is atomic, so reporting needs no lock.
 */
#include "rylivertc/RyAgoraCaptureChannelImpl.h"

#include "rylivertc/RyAgoraUserIds.h"
#include "rylivertc/RyAgoraWindowSources.h"
#include "rylivertc/RyEngineLog.h"

#include "rycommon/RyLogParams.h"

namespace RYL {

namespace {

RyLogParams record(const char *event)
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("EV", event);
    return r;
}

} // namespace

RyAgoraCaptureChannelImpl::RyAgoraCaptureChannelImpl() = default;

RyAgoraCaptureChannelImpl::~RyAgoraCaptureChannelImpl() = default;

void RyAgoraCaptureChannelImpl::init(IRyLiveEngineEventHandler *handler)
{
    // The handler is not owned; it must stay alive until release() clears it or another init()
    // replaces it.
    m_handler = handler;
    RyLogParams r;
    r.add("MOD", "liveEngine")
        .add("modeul", "CaptureChannel")
        .add("EV", "init")
        .add("stage", "end")
        .add("reason", "context.appId empty");
    W(r);
}

void RyAgoraCaptureChannelImpl::reportError(int code, const std::string &message)
{
    // Loaded once, so the null test and the call use the same pointer even if release() clears the
    // member in between.
    if (IRyLiveEngineEventHandler *handler = m_handler.load())
        handler->onError(code, message.c_str());
}

void RyAgoraCaptureChannelImpl::onWarning(int code, const char *message)
{
    if (IRyLiveEngineEventHandler *handler = m_handler.load())
        handler->onWarning(code, message);
}

void RyAgoraCaptureChannelImpl::onError(int code, const char *message)
{
    if (IRyLiveEngineEventHandler *handler = m_handler.load())
        handler->onError(code, message);
}

void RyAgoraCaptureChannelImpl::report(const Failures &failures)
{
    // Call this without m_mutex: the mutex is not recursive, so a handler that asks for
    // capturing() would otherwise deadlock.
    for (const auto &failure : failures)
        reportError(failure.first, failure.second);
}

void RyAgoraCaptureChannelImpl::join(const RyLiveCaptureChannelContext &share, Failures &failures)
{
    // The share user is a numeric user of the engine object: another text
    // would join as some other user.
    if (share.token.empty() || share.channelId.empty() || share.uid.empty() || !RyAgoraUserIds::isNumber(share.uid)) {
        // The failure goes to the handler through the list, and the record to the log. The record
        // names the app and channel but leaves out the token.
        failures.emplace_back(-10202, "Invalid parameter.Please check.");
        RyLogParams r = record("onJoin");
        r.add("stage", "invalid_join_param")
            .add("appId", share.appId)
            .add("channelId", share.channelId)
            .add("errCode", -10202)
            .add("errMsg", "Invalid parameter join.Please check.");
        W(r);
        return;
    }
    // Kept before the join is tried, so context() gives the last share with valid parameters,
    // whether or not the join worked.
    m_context = share;
    if (!m_engine)
        return;
    const int result = m_engine->joinChannel(share.token.c_str(), share.channelId.c_str(), nullptr,
                                             static_cast<agora::rtc::UserId>(RyAgoraUserIds::number(share.uid)));
    // Only a negative result is a failure; zero and above count as joined.
    if (result < 0)
        failures.emplace_back(-10203, "Join capture channel failed :" + std::to_string(result));
    else
        m_joined = 1;
}

void RyAgoraCaptureChannelImpl::leave()
{
    Failures failures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        leaveLocked(failures);
    }
    report(failures);
}

void RyAgoraCaptureChannelImpl::leaveLocked(Failures &failures)
{
    // Written before the check, so a leave with nothing joined still shows in the log.
    W(record("onLeave").add("stage", "start"));
    if (!m_joined || !m_engine)
        return;
    const int result = m_engine->leaveChannel();
    if (result < 0)
        failures.emplace_back(-10301, "Leave channel failed:" + std::to_string(result));
    // Cleared even when the engine reports a failed leave, so the next start is not turned away as
    // already running.
    m_capturing = false;
}

void RyAgoraCaptureChannelImpl::startCaptureLocked(HWND window, Failures &failures)
{
    RyLogParams r = record("startScreenCapture");
    r.add("wid", window ? "1" : "0");
    W(r);
    // A capture that is already running is left alone and noted in a second record;
    // startScreenCapture still goes on to the join.
    if (m_capturing) {
        r.add("StartCaption", "1");
        W(r);
        return;
    }
    if (!m_engine)
        return;
    const int result = m_engine->startWindowCapture(m_sourceId, &m_captureRegion, &m_captureParams);
    // The flag is set only on success, so a failed start can be tried again.
    if (result < 0)
        failures.emplace_back(-5001, "start screen capture failed :" + std::to_string(result));
    else
        m_capturing = true;
}

IRyScreenCaptureSourceList *RyAgoraCaptureChannelImpl::getScreenCaptureSources()
{
    // Listing the windows needs no member, so it is done before the lock and does not hold up
    // other calls.
    std::map<int, RyScreenCaptureSourceInfo> windows = RyAgoraWindowSources::enumerate();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The list is made once and refilled by each call. The caller gets a pointer that this object
    // owns, and its contents change with the next call.
    if (!m_sourceList)
        m_sourceList = std::make_unique<RyScreenCaptureSourceListAgora>();
    // Read before the move, because the order in which arguments are evaluated is not fixed and
    // the map might already be empty.
    const int count = static_cast<int>(windows.size());
    m_sourceList->assign(count, std::move(windows));
    return m_sourceList.get();
}

void RyAgoraCaptureChannelImpl::selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &rect,
                                                          RyScreenCaptureProperty property)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sourceId = source.sourceId;
    // Only the low byte decides: 1 is true, 0x100 is false.
    m_captureMouse = (property.captureMouse & 0xff) != 0;
    m_highlight = (property.highlightTarget & 0xff) != 0;
    // RECT holds edges while the region holds a corner and a size: left 100 and right 740 give x
    // 100 and width 640.
    m_captureRegion.x = static_cast<int>(rect.left);
    m_captureRegion.y = static_cast<int>(rect.top);
    m_captureRegion.width = static_cast<int>(rect.right - rect.left);
    m_captureRegion.height = static_cast<int>(rect.bottom - rect.top);
    // Without both dimensions the earlier capture settings stay. An encoder config set after this
    // call is not used until a target is selected again.
    if (m_subVideoParam.width != 0 && m_subVideoParam.height != 0) {
        m_captureParams.width = m_subVideoParam.width;
        m_captureParams.height = m_subVideoParam.height;
        m_captureParams.frameRate = m_subVideoParam.frameRate;
        m_captureParams.bitrate = m_subVideoParam.bitrate;
    }
}

void RyAgoraCaptureChannelImpl::startScreenCapture(agora::rtc::IRtcEngine *engine, HWND window,
                                                   const RyLiveCaptureChannelContext &share)
{
    Failures failures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_engine = engine;
        // The capture starts before the join, and its failure does not stop the join, so one call
        // can report two errors.
        startCaptureLocked(window, failures);
        join(share, failures);
    }
    report(failures);
}

void RyAgoraCaptureChannelImpl::stopScreenCapture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // If the engine refuses, the flag stays set. The share channel stays joined; leaving it is up
    // to leave() or release().
    if (m_engine && m_engine->stopCapture() >= 0)
        m_capturing = false;
}

void RyAgoraCaptureChannelImpl::setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subVideoParam = config;
}

void RyAgoraCaptureChannelImpl::release()
{
    Failures failures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Must run first, as it needs the engine pointer and the joined flag that are cleared
        // next. The engine object is only forgotten here, not released.
        leaveLocked(failures);
        m_engine = nullptr;
        m_joined = 0;
        m_capturing = false;
    }
    // Comes before the handler is cleared, so that a failed leave is still reported.
    report(failures);
    // The caller's handler may go once the engine is released.
    m_handler = nullptr;
}

agora::rtc::Region RyAgoraCaptureChannelImpl::captureRegion() const
{
    // The copy is made under the lock, so a reader never sees a region that is half updated.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_captureRegion;
}

agora::rtc::CaptureSettings RyAgoraCaptureChannelImpl::captureParams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_captureParams;
}

HWND RyAgoraCaptureChannelImpl::sourceId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sourceId;
}

bool RyAgoraCaptureChannelImpl::capturing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_capturing;
}

RyLiveCaptureChannelContext RyAgoraCaptureChannelImpl::context() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_context;
}

} // namespace RYL
