// Set-up, join, roles and release of the TRTC engine, and the helpers that
// its other parts share.

#include "RyLiveEngineTRTCImpl.h"

#include "RyRtcBizReporter.h"
#include "RyTrtcInstance.h"
#include "RyTrtcValues.h"

#include "RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <cerrno>
#include <sys/stat.h>

namespace RYL {

RyLiveEngineTRTCImpl::RyLiveEngineTRTCImpl()
    : m_sources(std::make_unique<RyScreenCaptureSourceList>())
    , m_playWatches([this](const char *event) { return record(event); })
    , m_scheduler(std::make_unique<RyEngineScheduler>("ryl-trtc-sched"))
{
    m_shareParams.videoResolution = 108;
    m_shareParams.resMode = trtc::TRTCVideoResolutionModeLandscape;
    m_shareParams.videoFps = 15;
    m_shareParams.videoBitrate = 550;
    m_shareParams.minVideoBitrate = 0;
    m_shareParams.enableAdjustRes = false;
}

RyLiveEngineTRTCImpl::~RyLiveEngineTRTCImpl()
{
    // No TRTC event, frame or audio reaches the engine once these return;
    // then the pending checks and requests are dropped.
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::peek()) {
        cloud->removeCallback(this);
        cloud->setAudioFrameCallback(nullptr);
        for (const auto &entry : m_renders) {
            if (entry.first.empty())
                cloud->setLocalVideoRenderCallback(trtc::TRTCVideoPixelFormat_Unknown,
                                                   trtc::TRTCVideoBufferType_Unknown, nullptr);
            else
                cloud->setRemoteVideoRenderCallback(entry.first.c_str(), trtc::TRTCVideoPixelFormat_Unknown,
                                                    trtc::TRTCVideoBufferType_Unknown, nullptr);
        }
        if (m_trtcSources)
            m_trtcSources->release();
        m_trtcSources = nullptr;
    }
    m_scheduler.reset();
    m_sources.reset();
    RyTrtcInstance::destroy();
}

void RyLiveEngineTRTCImpl::setDelays(const Delays &delays)
{
    std::lock_guard<std::mutex> lock(m_delayLock);
    m_delays = delays;
}

RyLiveEngineTRTCImpl::Delays RyLiveEngineTRTCImpl::delays() const
{
    std::lock_guard<std::mutex> lock(m_delayLock);
    return m_delays;
}

std::string RyLiveEngineTRTCImpl::channelId() const
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_join.roomId;
}

RyLogParams RyLiveEngineTRTCImpl::record(const char *event) const
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "TRTC").add("EV", event).add("channelId", channelId());
    return r;
}

void RyLiveEngineTRTCImpl::runAfterDelay(std::string argument, int delayMs,
                                         std::function<void(std::string)> function)
{
    m_scheduler->after(delayMs, [argument = std::move(argument), function = std::move(function)] {
        function(argument);
    });
}

int RyLiveEngineTRTCImpl::init(const RyLiveInitContext &context)
{
    // The vendor log folder below the SDK's log folder; without a log
    // folder the vendor keeps its own default rather than a folder at the
    // file-system root.
    std::string folder;
    const std::string logPath = getRyCommonLogInstance()->getLogPath();
    if (!logPath.empty()) {
        folder = logPath + (logPath.back() == '/' ? "liteav" : "/liteav");
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0)
            ::mkdir(folder.c_str(), 0700);
    }
    RyLiveLogConfig config;
    config.level = 0;
    config.logDir = folder;
    setLogConfiguration(config);

    RyLogParams r = record("init");
    if (context.appId.empty()) {
        RyLogParams error = record("error");
        error.add("errCode", -10102).add("errMsg", "appId is empty").add("errType", "init");
        W(error, 5);
        R(error, 5);
        return -10102;
    }
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (context.eventHandler) {
        m_handler = context.eventHandler;
        if (cloud)
            cloud->addCallback(this);
    }
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        m_init = context;
    }
    r.add("appId", context.appId);
    R(r);
    W(r);
    return 0;
}

void RyLiveEngineTRTCImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    RyLogParams r = record("registerEventHandle");
    W(r);
    m_handler = handler;
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->addCallback(this);
    r.add("stage", "end");
    W(r);
}

void RyLiveEngineTRTCImpl::setLogConfiguration(RyLiveLogConfig config)
{
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get()) {
        cloud->setLogLevel(config.level);
        cloud->setLogDirPath(config.logDir.c_str());
    }
    W(record("setLogConfiguration").add("logDir", config.logDir));
}

void RyLiveEngineTRTCImpl::join(const RyLiveJoinContext &context)
{
    if (context.sdkAppId.empty() || context.roomId.empty() || context.userId.empty() || context.userSig.empty()) {
        RyLogParams r = record("joinFail");
        r.add("errCode", -10202).add("errMsg", "Invalid parameter.Please check");
        W(r, 5);
        R(r, 5);
        if (IRyLiveEngineEventHandler *h = handler())
            h->onError(-10202, "Invalid parameter.Please check.");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        m_join = context;
    }
    trtc::TRTCParams params;
    params.sdkAppId = RyTrtcValues::leadingNumber(context.sdkAppId);
    params.userId = context.userId.c_str();
    params.userSig = context.userSig.c_str();
    params.roomId = RyTrtcValues::leadingNumber(context.roomId);
    params.role = m_previousRole == 2 ? trtc::TRTCRoleAudience : trtc::TRTCRoleAnchor;
    const trtc::TRTCAppScene scene = m_profile == 0 ? trtc::TRTCAppSceneVideoCall : trtc::TRTCAppSceneLIVE;
    RyLogParams r = record("join");
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->enterRoom(params, scene);
}

void RyLiveEngineTRTCImpl::leave()
{
    RyLogParams r = record("leave");
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->exitRoom();
}

void RyLiveEngineTRTCImpl::setRole(int role)
{
    m_previousRole = m_currentRole.load();
    m_currentRole = role;
    W(record("setRole").add("oldRole", m_previousRole.load()).add("newRole", role));
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (!cloud)
        return;
    if (role == 2)
        cloud->switchRole(trtc::TRTCRoleAudience);
    else if (role == 1)
        cloud->switchRole(trtc::TRTCRoleAnchor);
}

void RyLiveEngineTRTCImpl::setProfile(int profile)
{
    m_profile = profile;
    W(record("setProfile").add("profile", profile));
}

int RyLiveEngineTRTCImpl::release()
{
    W(record("release"));
    m_previousRole = 2;
    m_currentRole = 2;
    m_profile = 1;
    // Removing the callback waits for an event under way: once it returns
    // no TRTC event reaches the handler.
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->removeCallback(this);
    m_handler = nullptr;
    m_localWindow = nullptr;
    m_remoteViews.clear();
    m_subStreamViews.clear();
    m_localCustomRendering = false;
    {
        std::unique_lock<std::mutex> lock(m_renderGuard.mutex());
        m_renders.clear();
        m_renderGuard.waitIdle(lock);
    }
    m_sources->release();
    RyRtcBizReporter::getInstance().release();
    W(record("release").add("stage", "end"));
    return 0;
}

} // namespace RYL
