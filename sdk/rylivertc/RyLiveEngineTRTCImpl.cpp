// Set-up, join and release of the TRTC engine.

#include "rylivertc/RyLiveEngineTRTCImpl.h"

#include "rylivertc/RyRtcBizReporter.h"
#include "rylivertc/RyTrtcInstance.h"

#include "rylivertc/RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <cerrno>
#include <sys/stat.h>

namespace RYL {

RyLiveEngineTRTCImpl::RyLiveEngineTRTCImpl()
    : RyLiveEngineTRTCBase(false, "ryl-trtc-sched")
    , m_sources(std::make_unique<RyScreenCaptureSourceList>())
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
        for (const std::string &user : callbacks().renderUsers()) {
            if (user.empty())
                cloud->setLocalVideoRenderCallback(trtc::TRTCVideoPixelFormat_Unknown,
                                                   trtc::TRTCVideoBufferType_Unknown, nullptr);
            else
                cloud->setRemoteVideoRenderCallback(user.c_str(), trtc::TRTCVideoPixelFormat_Unknown,
                                                    trtc::TRTCVideoBufferType_Unknown, nullptr);
        }
        if (m_trtcSources)
            m_trtcSources->release();
        m_trtcSources = nullptr;
    }
    endDelayedWork();
    m_sources.reset();
    RyTrtcInstance::destroy();
}

trtc::ITRTCCloud *RyLiveEngineTRTCImpl::cloud() const
{
    return RyTrtcInstance::get();
}

void RyLiveEngineTRTCImpl::setDelays(const Delays &delays)
{
    std::lock_guard<std::mutex> lock(m_delayLock);
    m_delays = delays;
    watches().setCheckDelays(delays.publishCheckMs, delays.playCheckMs);
}

RyLiveEngineTRTCImpl::Delays RyLiveEngineTRTCImpl::delays() const
{
    std::lock_guard<std::mutex> lock(m_delayLock);
    return m_delays;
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
    if (refuseEmptyAppId(context))
        return -10102;
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (context.eventHandler) {
        setHandler(context.eventHandler);
        if (cloud)
            cloud->addCallback(this);
    }
    setInitRecord(context);
    r.add("appId", context.appId);
    R(r);
    W(r);
    return 0;
}

void RyLiveEngineTRTCImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    RyLogParams r = record("registerEventHandle");
    W(r);
    setHandler(handler);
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
    enterRoom(context);
}

void RyLiveEngineTRTCImpl::enterSent()
{
    m_enterAnswers.sent();
}

bool RyLiveEngineTRTCImpl::enterAnswerOfEndedSession()
{
    return m_enterAnswers.takeIsEnded();
}

int RyLiveEngineTRTCImpl::release()
{
    W(record("release"));
    // Back to audience and the live profile.
    setInitialState(2, 1);
    // Removing the callback waits for an event under way: once it returns
    // no TRTC event reaches the handler.
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (cloud)
        cloud->removeCallback(this);
    setHandler(nullptr);
    // The publish and play checks and the mute-bypass requests are this
    // session's.
    dropDelayedWork();
    // The enter answers the cloud still owes are this session's: the engine
    // hears them (and passes none on) until the next session's answers come.
    if (m_enterAnswers.endSession() && cloud)
        cloud->addCallback(this);
    m_localWindow = nullptr;
    clearViews();
    m_localCustomRendering = false;
    callbacks().clearRenders();
    m_sources->release();
    RyRtcBizReporter::getInstance().release();
    W(record("release").add("stage", "end"));
    return 0;
}

} // namespace RYL
