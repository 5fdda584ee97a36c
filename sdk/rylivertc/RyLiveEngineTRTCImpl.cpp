// Set-up, join and release of the TRTC engine.

#include "rylivertc/RyLiveEngineTRTCImpl.h"

#include "rylivertc/RyJoinQueue.h"
#include "rylivertc/RyRtcBizReporter.h"
#include "rylivertc/RyTrtcInstance.h"

#include "rylivertc/RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <cerrno>
#include <utility>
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
    m_enterAnswers.setBoundMs(delays.endedAnswersMs);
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
    std::lock_guard<std::mutex> lock(m_joinLock);
    if (m_heldJoins.empty() && !m_enterAnswers.awaitsEnded()) {
        enterRoom(context);
        return;
    }
    // The cloud still owes an ended session's answers: this join's answer
    // would come after them, so its enter waits until they came or their
    // bound passed.
    W(record("join").add("stage", "after the ended session's answers"));
    m_heldJoins.push_back(context);
    if (m_heldJoins.size() == 1)
        runLater(m_enterAnswers.boundMs(), [this] { sendHeldJoins(); });
}

void RyLiveEngineTRTCImpl::sendHeldJoins()
{
    std::lock_guard<std::mutex> lock(m_joinLock);
    if (m_heldJoins.empty())
        return;
    if (m_enterAnswers.awaitsEnded()) {
        // An answer came, not the last one owed: the bound's own check
        // comes later.
        return;
    }
    const std::deque<RyLiveJoinContext> joins = std::exchange(m_heldJoins, {});
    for (const RyLiveJoinContext &context : joins)
        enterRoom(context);
}

void RyLiveEngineTRTCImpl::leave()
{
    std::deque<RyLiveJoinContext> ended;
    {
        std::lock_guard<std::mutex> lock(m_joinLock);
        ended.swap(m_heldJoins);
    }
    // Joins held back never reached the cloud: each is refused as a join
    // the engine did not start.
    if (IRyLiveEngineEventHandler *h = handler())
        for (size_t i = 0; i < ended.size(); ++i)
            h->onError(RyJoinQueue::kNotStarted, "join ended by leave");
    RyLiveEngineTRTCBase::leave();
}

void RyLiveEngineTRTCImpl::enterSent()
{
    m_enterAnswers.sent();
}

bool RyLiveEngineTRTCImpl::enterAnswerOfEndedSession()
{
    if (!m_enterAnswers.takeIsEnded())
        return false;
    sendHeldJoins();
    return true;
}

int RyLiveEngineTRTCImpl::release()
{
    W(record("release"));
    // Back to audience and the live profile.
    setInitialState(2, 1);
    // Removing the callback waits for an event under way: once it returns
    // no TRTC event reaches the handler. The enter answers the cloud still
    // owes are this session's: the engine hears them (and passes none on),
    // and the next session's joins wait for them, within their bound. One
    // that came while the engine was no callback is given up at the bound.
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (cloud)
        cloud->removeCallback(this);
    setHandler(nullptr);
    bool owed = false;
    {
        std::lock_guard<std::mutex> lock(m_joinLock);
        m_heldJoins.clear();
        owed = m_enterAnswers.endSession();
    }
    if (owed && cloud)
        cloud->addCallback(this);
    // The publish and play checks and the mute-bypass requests are this
    // session's.
    dropDelayedWork();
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
