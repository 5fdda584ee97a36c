// Encoders, previews, publishing, remote views and the caller's render and
// audio callbacks of the TRTC engine.

#include "RyLiveEngineTRTCImpl.h"

#include "RyRtcBizReporter.h"
#include "RyTrtcInstance.h"
#include "RyTrtcSdkConfig.h"
#include "RyTrtcResolutionTable.h"

#include "RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <thread>

namespace RYL {

void RyLiveEngineTRTCImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = record("setVideoEncoderConfiguration");
    r.add("width", config.width)
        .add("height", config.height)
        .add("frameRate", config.frameRate)
        .add("bitrate", config.bitrate)
        .add("profile", m_profile.load());
    R(r);
    const int id = RyTrtcResolutionTable::find(config);
    if (id) {
        if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
            cloud->setVideoEncoderParam(RyTrtcResolutionTable::encParam(config, id));
        r.add("stage", "end").add("resolution", id);
        W(r);
        return;
    }
    r.add("stage", "end").add("result", "resoluion_not_supported");
    W(r);
    RyLogParams error = record("error");
    error.add("errCode", -4001).add("errMsg", ".Video solution not supported").add("errType", "get trtc video solution");
    R(error, 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(-4001, "SetVideoEncoderConfiguration .Video solution not supported.Check width and height");
}

void RyLiveEngineTRTCImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config)
{
    RyLogParams r = record("setAudioEncoderConfiguration");
    r.add("bitrate", config.bitrate).add("volume", config.volume);
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setAudioCaptureVolume(config.volume);
}

void RyLiveEngineTRTCImpl::enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = record("enableSmallVideoStream");
    r.add("width", static_cast<unsigned>(config.width))
        .add("height", static_cast<unsigned>(config.height))
        .add("frameRate", static_cast<unsigned>(config.frameRate))
        .add("bitrate", static_cast<unsigned>(config.bitrate))
        .add("enable", enable);
    W(r);
    const int id = RyTrtcResolutionTable::find(config);
    if (id) {
        if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
            cloud->enableEncSmallVideoStream(enable, RyTrtcResolutionTable::encParam(config, id));
        return;
    }
    RyLogParams error = record("error");
    error.add("errCode", -4001).add("errMsg", "Video solution not supported").add("errType", "enableSmallVideoStream");
    W(error, 5);
    R(error, 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(-4001, "SetSubVideoEncoderParam .Video solution not supported.Check width and height");
}

void RyLiveEngineTRTCImpl::setVideoEncoderMirror(bool mirror)
{
    W(record("setVideoEncoderMirror").add("mirror", mirror));
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setVideoEncoderMirror(mirror);
}

void RyLiveEngineTRTCImpl::setLocalViewMirror(bool mirror)
{
    W(record("setLocalViewMirror").add("mirror", mirror));
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setLocalViewMirror(mirror);
}

void RyLiveEngineTRTCImpl::setupLocalVideoHwnd(HWND window)
{
    W(record("setupLocalVideoHwnd").add("windowId", window ? "1" : "0"));
    m_localWindow = window;
}

void RyLiveEngineTRTCImpl::startPreview()
{
    RyLogParams r = record("startPreview");
    W(r);
    R(r);
    const std::string json = std::string("{\"api\":\"setAudioDeviceSwitchStrategy\",\"params\" :{\"autoSwitchStrategy\":")
                             + (RyTrtcSdkConfig::useTrtcDeviceChange() == 1 ? "1" : "0") + "}}";
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (cloud)
        cloud->callExperimentalAPI(json.c_str());
    r.add("callExperimentalAPI", json);
    W(r);
    setRole(2);
    if (cloud)
        cloud->startLocalPreview(m_localCustomRendering ? nullptr : m_localWindow);
}

void RyLiveEngineTRTCImpl::stopPreview()
{
    RyLogParams r = record("stopPreview");
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->stopLocalPreview();
    if (IRyLiveEngineEventHandler *h = handler()) {
        h->onLocalVideoStateChanged(0, 0);
        h->onLocalAudioStateChanged(0);
    }
}

int RyLiveEngineTRTCImpl::setRenderCallback(const std::string &user, IRyLiveVideoRenderCallback *callback)
{
    // A later callback replaces an earlier one; removing waits until a
    // frame under way has left the old callback.
    std::unique_lock<std::mutex> lock(m_renderGuard.mutex());
    if (callback)
        m_renders[user] = callback;
    else
        m_renders.erase(user);
    m_renderGuard.waitIdle(lock);
    return 0;
}

int RyLiveEngineTRTCImpl::setLocalVideoRenderCallback(int pixelFormat, int bufferType,
                                                      IRyLiveVideoRenderCallback *callback)
{
    W(record("setLocalVideoRenderCallback"));
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (!pixelFormat && !bufferType && !callback) {
        m_localCustomRendering = false;
        setRenderCallback(std::string(), nullptr);
        return cloud ? cloud->setLocalVideoRenderCallback(trtc::TRTCVideoPixelFormat_Unknown,
                                                          trtc::TRTCVideoBufferType_Unknown, nullptr)
                     : -1;
    }
    m_localCustomRendering = true;
    setRenderCallback(std::string(), callback);
    if (!cloud)
        return -1;
    return cloud->setLocalVideoRenderCallback(static_cast<trtc::TRTCVideoPixelFormat>(pixelFormat),
                                              static_cast<trtc::TRTCVideoBufferType>(bufferType), this);
}

void RyLiveEngineTRTCImpl::enableLocalVideo(bool enable)
{
    RyLogParams r = record("enableLocalVideo");
    r.add("enable", enable);
    R(r);
    r.add("stage", "not support");
    W(r);
}

void RyLiveEngineTRTCImpl::enableLocalAudio(bool enable)
{
    RyLogParams r = record("enableLocalAudio");
    r.add("enable", enable);
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get()) {
        if (enable)
            cloud->startLocalAudio();
        else
            cloud->stopLocalAudio();
    }
}

void RyLiveEngineTRTCImpl::muteLocalVideoStream(bool mute)
{
    RyLogParams r = record("muteLocalVideoStream");
    r.add("mute", mute);
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->muteLocalVideo(mute);
    RyRtcBizReporter::getInstance().synMediaStatus(mute, RyRtcBizReporter::kVideo);
}

void RyLiveEngineTRTCImpl::muteLocalAudioStream(bool mute)
{
    RyLogParams r = record("muteLocalAudioStream");
    r.add("mute", mute);
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->muteLocalAudio(mute);
    RyRtcBizReporter::getInstance().synMediaStatus(mute, RyRtcBizReporter::kAudio);
}

void RyLiveEngineTRTCImpl::setAudioCaptureVolume(int volume)
{
    W(record("setAudioCaptureVolume").add("volume", volume));
    const int clamped = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setAudioCaptureVolume(clamped);
}

int RyLiveEngineTRTCImpl::getAudioCaptureVolume()
{
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    const int volume = cloud ? cloud->getAudioCaptureVolume() : -1;
    W(record("setAudioCaptureVolume").add("volume", volume));
    return volume;
}

void RyLiveEngineTRTCImpl::enableAudioVolumeEvaluation(int intervalMs)
{
    W(record("enableAudioVolumeEvaluation").add("interval", intervalMs));
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->enableAudioVolumeEvaluation(static_cast<uint32_t>(intervalMs < 0 ? 0 : intervalMs));
}

int RyLiveEngineTRTCImpl::setAudioFrameCallback(IRyLiveAudioFrameCallback *callback)
{
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (!cloud)
        return -1;
    if (callback) {
        m_audio = callback;
        return cloud->setAudioFrameCallback(this);
    }
    // The SDK's removal waits for a frame under way; the drain lets frames
    // already handed over reach the old callback before it is forgotten.
    const int result = cloud->setAudioFrameCallback(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(delays().audioDrainMs));
    m_audio = nullptr;
    return result;
}

void RyLiveEngineTRTCImpl::publish()
{
    RyLogParams r = record("publish");
    R(r);
    W(r);
    m_publishWatch.start();
    runAfterDelay("1", delays().publishCheckMs, [this](std::string) { checkPublishTimeout(); });
    setRole(1);
}

void RyLiveEngineTRTCImpl::unpublish()
{
    RyLogParams r = record("unpublish");
    R(r);
    W(r);
    setRole(2);
}

void RyLiveEngineTRTCImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    R(record("setupRemoteVideoView").add("remoteUserId", text(userId)));
    m_remoteViews[text(userId)] = window;
}

void RyLiveEngineTRTCImpl::startRemoteView(const char *userId)
{
    const std::string user = text(userId);
    const uint64_t watchId = m_playWatches.start(user);
    runAfterDelay(user, delays().playCheckMs, [this, watchId](std::string u) { checkPlayTimeout(u, watchId); });
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", user);
    R(r);
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    auto view = m_remoteViews.find(user);
    if (view != m_remoteViews.end()) {
        r.add("wid", view->second ? "1" : "0");
        W(r);
        if (cloud)
            cloud->startRemoteView(user.c_str(), view->second);
        return;
    }
    if (cloud)
        cloud->startRemoteView(user.c_str(), nullptr);
    r.add("customRendering", "1");
    W(r);
}

void RyLiveEngineTRTCImpl::stopRemoteView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("stopRemoteView");
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (!user.empty()) {
        r.add("remoteUserId", user);
        R(r);
        W(r);
        if (cloud)
            cloud->stopRemoteView(user.c_str());
    } else {
        if (cloud)
            cloud->stopAllRemoteView();
        r.add("remoteUserId", "");
        W(r);
    }
    if (IRyLiveEngineEventHandler *h = handler()) {
        h->onRemoteVideoStateChanged(0, user, 3);
        h->onRemoteAudioStateChanged(0, user, 3);
    }
}

void RyLiveEngineTRTCImpl::setupRemoteSubStreamView(const char *userId, HWND window)
{
    RyLogParams r = record("setupRemoteSubStreamView");
    r.add("remoteUserId", text(userId));
    R(r);
    m_subStreamViews[text(userId)] = window;
    r.add("windowId", window ? "1" : "0");
    W(r);
}

void RyLiveEngineTRTCImpl::startRemoteSubStreamView(const char *userId)
{
    RyLogParams r = record("startRemoteSubStreamView");
    r.add("remoteUserId", text(userId));
    R(r);
    W(r);
    HWND window = m_subStreamViews[text(userId)];
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->startRemoteSubStreamView(text(userId).c_str(), window);
}

void RyLiveEngineTRTCImpl::stopRemoteSubStreamView(const char *userId)
{
    RyLogParams r = record("stopRemoteSubStreamView");
    r.add("remoteUserId", text(userId));
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->stopRemoteSubStreamView(text(userId).c_str());
}

int RyLiveEngineTRTCImpl::setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                                       IRyLiveVideoRenderCallback *callback)
{
    const std::string user = text(userId);
    W(record("setRemoteVideoRenderCallback").add("remoteUserId", user));
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (!pixelFormat && !bufferType && !callback) {
        setRenderCallback(user, nullptr);
        return cloud ? cloud->setRemoteVideoRenderCallback(user.c_str(), trtc::TRTCVideoPixelFormat_Unknown,
                                                           trtc::TRTCVideoBufferType_Unknown, nullptr)
                     : -1;
    }
    R(record("setupRemoteVideoView").add("remoteUserId", user));
    setRenderCallback(user, callback);
    if (!cloud)
        return -1;
    return cloud->setRemoteVideoRenderCallback(user.c_str(), static_cast<trtc::TRTCVideoPixelFormat>(pixelFormat),
                                               static_cast<trtc::TRTCVideoBufferType>(bufferType), this);
}

void RyLiveEngineTRTCImpl::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    W(record("setupRemoteVideoStreamType").add("UID", text(userId)).add("streamtype", streamType));
    m_remoteStreamType = streamType;
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setRemoteVideoStreamType(text(userId).c_str(), static_cast<trtc::TRTCVideoStreamType>(streamType));
}

void RyLiveEngineTRTCImpl::muteRemoteAudioStream(const char *userId, bool mute)
{
    RyLogParams r = record("muteRemoteAudioStream");
    r.add("remoteUserId", text(userId)).add("mute", mute);
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->muteRemoteAudio(text(userId).c_str(), mute);
}

void RyLiveEngineTRTCImpl::muteRemoteVideoStream(const char *userId, bool mute)
{
    RyLogParams r = record("muteRemoteVideoStream");
    r.add("remoteUserId", text(userId)).add("mute", mute);
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->muteRemoteVideoStream(text(userId).c_str(), mute);
}

void RyLiveEngineTRTCImpl::muteRemoteAllAudioStream(bool mute)
{
    RyLogParams r = record("muteRemoteAllAudioStream");
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->muteAllRemoteAudio(mute);
}

void RyLiveEngineTRTCImpl::muteRemoteAllVideoStream(bool mute)
{
    RyLogParams r = record("muteRemoteAllVideoStream");
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->muteAllRemoteVideoStreams(mute);
}

} // namespace RYL
