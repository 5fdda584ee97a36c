#include "RyLiveSubEngineTRTCImpl.h"

#include "RyRtcBizReporter.h"
#include "RyTrtcInstance.h"
#include "RyTrtcValues.h"

#include "RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <vector>

namespace RYL {

RyLiveSubEngineTRTCImpl::RyLiveSubEngineTRTCImpl()
    : m_playWatches([this](const char *event) { return record(event); })
    , m_scheduler(std::make_unique<RyEngineScheduler>("ryl-trtc-sub"))
{
}

RyLiveSubEngineTRTCImpl::~RyLiveSubEngineTRTCImpl()
{
    // Nothing of the sub cloud reaches the engine once these return; then
    // the pending checks are dropped.
    if (trtc::ITRTCCloud *cloud = m_subCloud.exchange(nullptr)) {
        cloud->removeCallback(this);
        // A barrier for the sub cloud's frames too.
        if (trtc::ITRTCCloud *shared = RyTrtcInstance::peek())
            shared->destroySubCloud(cloud);
    }
    m_scheduler.reset();
}

RyLogParams RyLiveSubEngineTRTCImpl::record(const char *event) const
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "TRTC").add("EV", event).add("channelId", m_join.roomId);
    return r;
}

trtc::ITRTCCloud *RyLiveSubEngineTRTCImpl::cloudFor(const char *event, const char *errMsg) const
{
    trtc::ITRTCCloud *cloud = m_subCloud.load();
    if (!cloud) {
        RyLogParams r = record(event);
        r.add("subCloud", "null");
        if (errMsg)
            r.add("errMsg", errMsg);
        W(r);
    }
    return cloud;
}

int RyLiveSubEngineTRTCImpl::init(const RyLiveInitContext &context)
{
    W(record("init"));
    if (context.appId.empty()) {
        W(record("init").add("appId", "empty").add("sort", "sub"));
        return -10102;
    }
    if (!m_subCloud.load()) {
        if (trtc::ITRTCCloud *shared = RyTrtcInstance::get())
            m_subCloud = shared->createSubCloud();
    }
    if (context.eventHandler) {
        m_handler = context.eventHandler;
        if (trtc::ITRTCCloud *cloud = m_subCloud.load())
            cloud->addCallback(this);
    }
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        m_init = context;
    }
    W(record("init").add("appId", context.appId));
    return 0;
}

void RyLiveSubEngineTRTCImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    m_handler = handler;
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->addCallback(this);
}

void RyLiveSubEngineTRTCImpl::join(const RyLiveJoinContext &context)
{
    trtc::ITRTCCloud *cloud = m_subCloud.load();
    if (!cloud) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "TRTC").add("EV", "joinFail").add("channelId", "");
        W(r.add("subCloud", "null"));
        return;
    }
    if (context.sdkAppId.empty() || context.roomId.empty() || context.userId.empty() || context.userSig.empty()) {
        W(record("joinFail").add("errCode", -10202).add("errMsg", "Invalid parameter.Please check"), 5);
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
    // The role sent is the one the latest setRole replaced.
    params.role = m_previousRole == 2 ? trtc::TRTCRoleAudience : trtc::TRTCRoleAnchor;
    const trtc::TRTCAppScene scene =
        m_profile == 0 ? trtc::TRTCAppSceneVideoCall : trtc::TRTCAppSceneLIVE;
    W(record("join").add("sort", "sub"));
    cloud->enterRoom(params, scene);
}

void RyLiveSubEngineTRTCImpl::leave()
{
    W(record("leave"));
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->exitRoom();
}

void RyLiveSubEngineTRTCImpl::setRole(int role)
{
    trtc::ITRTCCloud *cloud = cloudFor("setRole");
    if (!cloud)
        return;
    m_previousRole = m_currentRole.load();
    m_currentRole = role;
    W(record("setRole").add("oldRole", m_previousRole.load()).add("newRole", role));
    if (role == 2)
        cloud->switchRole(trtc::TRTCRoleAudience);
    else if (role == 1)
        cloud->switchRole(trtc::TRTCRoleAnchor);
}

void RyLiveSubEngineTRTCImpl::setProfile(int profile)
{
    m_profile = profile;
    W(record("setProfile").add("profile", profile));
}

void RyLiveSubEngineTRTCImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &)
{
    W(record("setVideoEncoderConfiguration").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &)
{
    W(record("setAudioEncoderConfiguration").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::setupLocalVideoHwnd(HWND)
{
    W(record("setupLocalVideo").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        m_remoteViews[text(userId)] = window;
    }
    W(record("setupRemoteVideoView").add("UID", text(userId)));
}

void RyLiveSubEngineTRTCImpl::setupRemoteSubStreamView(const char *userId, HWND window)
{
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        m_subStreamViews[text(userId)] = window;
    }
    W(record("setupRemoteSubStreamView").add("UID", text(userId)));
}

int RyLiveSubEngineTRTCImpl::setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *)
{
    W(record("setLocalVideoRenderCallback"));
    return 0;
}

int RyLiveSubEngineTRTCImpl::setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                                          IRyLiveVideoRenderCallback *callback)
{
    trtc::ITRTCCloud *cloud = cloudFor("setRemoteVideoRenderCallback");
    if (!cloud)
        return -1;
    const std::string user = text(userId);
    if (pixelFormat == 0 && bufferType == 0 && !callback)
        return cloud->setRemoteVideoRenderCallback(user.c_str(), trtc::TRTCVideoPixelFormat_Unknown,
                                                   trtc::TRTCVideoBufferType_Unknown, nullptr);
    {
        std::unique_lock<std::mutex> lock(m_renderGuard.mutex());
        m_renders[user] = callback;
    }
    return cloud->setRemoteVideoRenderCallback(user.c_str(), static_cast<trtc::TRTCVideoPixelFormat>(pixelFormat),
                                               static_cast<trtc::TRTCVideoBufferType>(bufferType), this);
}

void RyLiveSubEngineTRTCImpl::startPreview()
{
    W(record("startPreview").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::stopPreview()
{
    W(record("stopPreview").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::startRemoteView(const char *userId)
{
    trtc::ITRTCCloud *cloud = cloudFor("startRemotePreview");
    if (!cloud)
        return;
    const std::string user = text(userId);
    const uint64_t watchId = m_playWatches.start(user);
    m_scheduler->after(m_checkDelayMs, [this, user, watchId] { checkPlayTimeout(user, watchId); });
    W(record("startRemoteView").add("remoteUserId", user));
    HWND window = nullptr;
    bool hasWindow = false;
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        auto it = m_remoteViews.find(user);
        if (it != m_remoteViews.end()) {
            window = it->second;
            hasWindow = true;
        }
    }
    cloud->startRemoteView(user.c_str(), window);
    if (hasWindow)
        W(record("startRemotePreview").add("UID", user).add("wid", window != nullptr));
    else
        W(record("startRemotePreview").add("UID", user).add("customRendering", true));
}

void RyLiveSubEngineTRTCImpl::stopRemoteView(const char *userId)
{
    trtc::ITRTCCloud *cloud = cloudFor("stopRemoteView");
    if (!cloud)
        return;
    if (!userId)
        cloud->stopAllRemoteView();
    else
        cloud->stopRemoteView(userId);
    if (IRyLiveEngineEventHandler *h = handler()) {
        h->onRemoteVideoStateChanged(0, text(userId), 3);
        h->onRemoteAudioStateChanged(0, text(userId), 3);
    }
}

void RyLiveSubEngineTRTCImpl::startRemoteSubStreamView(const char *userId)
{
    trtc::ITRTCCloud *cloud = cloudFor("startRemoteSubStreamView");
    if (!cloud)
        return;
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        auto it = m_subStreamViews.find(text(userId));
        if (it != m_subStreamViews.end())
            window = it->second;
    }
    cloud->startRemoteSubStreamView(text(userId).c_str(), window);
}

void RyLiveSubEngineTRTCImpl::stopRemoteSubStreamView(const char *userId)
{
    if (trtc::ITRTCCloud *cloud = cloudFor("stopRemoteSubStreamView"))
        cloud->stopRemoteSubStreamView(text(userId).c_str());
}

void RyLiveSubEngineTRTCImpl::publish()
{
    m_publishWatch.start();
    m_publishSuccess = false;
    m_scheduler->after(m_checkDelayMs, [this] { checkPublishTimeout(); });
    setRole(1);
}

void RyLiveSubEngineTRTCImpl::unpublish()
{
    setRole(2);
}

void RyLiveSubEngineTRTCImpl::muteLocalVideoStream(bool mute)
{
    trtc::ITRTCCloud *cloud = cloudFor("muteLocalVideoStream");
    if (!cloud)
        return;
    RyRtcBizReporter::getInstance().synMediaStatus(mute, RyRtcBizReporter::kVideo);
    cloud->muteLocalVideo(mute);
}

void RyLiveSubEngineTRTCImpl::muteLocalAudioStream(bool mute)
{
    trtc::ITRTCCloud *cloud = cloudFor("muteLocalAudioStream", "subcloud null");
    if (!cloud)
        return;
    RyRtcBizReporter::getInstance().synMediaStatus(mute, RyRtcBizReporter::kAudio);
    cloud->muteLocalAudio(mute);
}

void RyLiveSubEngineTRTCImpl::enableAudioVolumeEvaluation(int intervalMs)
{
    W(record("enableAudioVolumeEvaluation").add("interval", intervalMs));
    if (trtc::ITRTCCloud *cloud = cloudFor("enableAudioVolumeEvaluation"))
        cloud->enableAudioVolumeEvaluation(static_cast<uint32_t>(intervalMs < 0 ? 0 : intervalMs));
}

void RyLiveSubEngineTRTCImpl::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    m_remoteStreamType = streamType;
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->setRemoteVideoStreamType(text(userId).c_str(), static_cast<trtc::TRTCVideoStreamType>(streamType));
}

void RyLiveSubEngineTRTCImpl::muteRemoteAudioStream(const char *userId, bool mute)
{
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->muteRemoteAudio(text(userId).c_str(), mute);
}

void RyLiveSubEngineTRTCImpl::muteRemoteVideoStream(const char *userId, bool mute)
{
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->muteRemoteVideoStream(text(userId).c_str(), mute);
}

void RyLiveSubEngineTRTCImpl::muteRemoteAllAudioStream(bool mute)
{
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->muteAllRemoteAudio(mute);
}

void RyLiveSubEngineTRTCImpl::muteRemoteAllVideoStream(bool mute)
{
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->muteAllRemoteVideoStreams(mute);
}

int RyLiveSubEngineTRTCImpl::release()
{
    W(record("release").add("stage", "begin"));
    m_previousRole = 2;
    m_currentRole = 2;
    m_profile = 1;
    trtc::ITRTCCloud *cloud = m_subCloud.exchange(nullptr);
    if (cloud)
        cloud->removeCallback(this);
    m_handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        m_remoteViews.clear();
        m_subStreamViews.clear();
    }
    {
        std::unique_lock<std::mutex> lock(m_renderGuard.mutex());
        m_renderGuard.waitIdle(lock);
        m_renders.clear();
    }
    if (cloud) {
        if (trtc::ITRTCCloud *shared = RyTrtcInstance::peek())
            shared->destroySubCloud(cloud);
    }
    W(record("release").add("stage", "end"));
    return 0;
}

} // namespace RYL
