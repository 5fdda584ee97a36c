// Media operations of the HRTC engine: encoders, preview, remote views,
// render callbacks, mutes, mirrors, volumes, loopback and the watermark.

#include "RyLiveEngineHRTCImpl.h"

#include "RyEngineLog.h"
#include "RyLiveSdkHolderHRTC.h"
#include "RyRtcBizReporter.h"
#include "RyWaterMarkHRTC.h"

#include "rylivertc/IRyLiveDeviceManager.h"
#include "rylivertc/RyLiveRtc.h"

#include <algorithm>

namespace RYL {

namespace {

RyLiveSdkHolderHRTC &holder()
{
    return RyLiveSdkHolderHRTC::getInstance();
}

// The small stream one level down, for a small stream as large as the main one.
void stepDown(huawei::rtc::HRTCVideoEncoderConfig &c)
{
    const bool fourThree = c.height * 4 == c.width * 3;
    switch (c.level) {
    case 3:
        c.width = 640, c.height = fourThree ? 480 : 360, c.level = 2;
        break;
    case 2:
        c.width = fourThree ? 240 : 320, c.height = 180, c.level = 1;
        break;
    case 1:
        c.width = fourThree ? 120 : 160, c.height = 90, c.level = 0;
        break;
    default:
        break;
    }
}

} // namespace

void RyLiveEngineHRTCImpl::applyVideoEncoderParam(RyLogParams &record, int key, bool enable)
{
    (void)record;
    std::vector<huawei::rtc::HRTCVideoEncoderConfig> entries;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_videoEncoderParams.find(key);
        if (!enable) {
            if (it != m_videoEncoderParams.end())
                m_videoEncoderParams.erase(it);
        }
        auto main = m_videoEncoderParams.find(0);
        auto small = m_videoEncoderParams.find(1);
        if (main != m_videoEncoderParams.end() && small != m_videoEncoderParams.end()
            && main->second.width == small->second.width && main->second.height == small->second.height)
            stepDown(small->second);
        for (const auto &entry : m_videoEncoderParams)
            entries.push_back(entry.second);
    }
    auto *vendor = holder().getVendorEngine();
    if (!vendor)
        return;
    const int r = vendor->setVideoEncoderConfigs(4096, entries.data(), static_cast<int>(entries.size()));
    if (r != 0) {
        if (auto *h = handler())
            h->onError(-4001, "SetVideoEncoderConfiguration .Video solution not supported.Check width and height");
    }
}

void RyLiveEngineHRTCImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = record("setVideoEncoderConfiguration");
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const int s = std::min(config.width, config.height);
        huawei::rtc::HRTCVideoEncoderConfig c;
        c.level = s > 360 ? 3 : s > 180 ? 2 : s > 90 ? 1 : 0;
        c.width = config.width;
        c.height = config.height;
        c.frameRate = config.frameRate;
        c.reserved1 = config.reserved;
        c.bitrate = config.bitrate;
        c.reserved2 = config.minBitrate;
        m_videoEncoderParams[0] = c;
    }
    applyVideoEncoderParam(r, 0, true);
}

void RyLiveEngineHRTCImpl::enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = record("enableSmallVideoStream");
    r.add("width", config.width).add("height", config.height).add("frameRate", config.frameRate);
    r.add("bitrate", config.bitrate).add("enable", enable);
    W(r);
    if (enable) {
        std::lock_guard<std::mutex> lock(m_lock);
        const int s = std::min(config.width, config.height);
        huawei::rtc::HRTCVideoEncoderConfig c;
        c.level = s > 360 ? 3 : s > 180 ? 2 : s > 90 ? 1 : 0;
        c.width = config.width;
        c.height = config.height;
        c.frameRate = config.frameRate;
        c.reserved1 = config.reserved;
        c.bitrate = config.bitrate;
        c.reserved2 = config.minBitrate;
        m_videoEncoderParams[1] = c;
    }
    applyVideoEncoderParam(r, 1, enable);
}

void RyLiveEngineHRTCImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config)
{
    RyLogParams r = record("setAudioEncoderConfiguration");
    r.add("bitrate", config.bitrate).add("volume", config.volume);
    W(r);
    if (auto *vendor = holder().getVendorEngine())
        if (auto *audio = vendor->getAudioDeviceManager())
            audio->setRecordingVolume(config.volume);
}

void RyLiveEngineHRTCImpl::setupLocalVideoHwnd(HWND window)
{
    RyLogParams r = record("HsetupLocalVideoHwnd");
    r.add("windowId", window != nullptr);
    W(r);
    holder().localWindow = reinterpret_cast<uintptr_t>(window);
    holder().localIsSelfRender = false;
    holder().localSubIsSelfRender = false;
}

void RyLiveEngineHRTCImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteVideoView");
    r.add("remoteUserId", user);
    W(r);
    setRemoteView(user, window);
    if (holder().remoteSelefRender) {
        holder().remoteSelefRender = false;
        holder().remoteSubSelefRender = false;
        holder().setVideoSelfRender();
    }
}

void RyLiveEngineHRTCImpl::setupRemoteSubStreamView(const char *userId, HWND window)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteSubStreamView");
    r.add("remoteUserId", user).add("windowId", window != nullptr);
    W(r);
    setSubStreamView(user, window);
    if (holder().remoteSubSelefRender) {
        holder().remoteSubSelefRender = false;
        holder().setVideoSelfRender();
    }
}

bool RyLiveEngineHRTCImpl::acceptRender(RyLogParams &record, int pixelFormat, int bufferType,
                                        IRyLiveVideoRenderCallback *callback)
{
    if (pixelFormat == 1 && bufferType == 1 && callback)
        return true;
    record.add("formate", pixelFormat).add("type", bufferType).add("stage", "hw not support");
    W(record);
    return false;
}

int RyLiveEngineHRTCImpl::setLocalVideoRenderCallback(int pixelFormat, int bufferType,
                                                      IRyLiveVideoRenderCallback *callback)
{
    RyLogParams r = record("setLocalVideoRenderCallback");
    W(r);
    if (!callback && pixelFormat == 0 && bufferType == 0) {
        callbacks().setRender("", nullptr);
        return 0;
    }
    if (!holder().localIsSelfRender) {
        holder().localIsSelfRender = true;
        holder().localSubIsSelfRender = true;
        holder().setVideoSelfRender();
    }
    if (acceptRender(r, pixelFormat, bufferType, callback))
        callbacks().setRender("", callback);
    return 0;
}

int RyLiveEngineHRTCImpl::setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                                       IRyLiveVideoRenderCallback *callback)
{
    const std::string user = text(userId);
    RyLogParams r = record("setRemoteVideoRenderCallback");
    r.add("remoteUserId", user);
    W(r);
    if (!callback && pixelFormat == 0 && bufferType == 0) {
        callbacks().setRender(user, nullptr);
        return 0;
    }
    if (!acceptRender(r, pixelFormat, bufferType, callback))
        return 0;
    if (!holder().remoteSelefRender) {
        holder().remoteSelefRender = true;
        holder().remoteSubSelefRender = true;
        holder().setVideoSelfRender();
    }
    callbacks().setRender(user, callback);
    return 0;
}

void RyLiveEngineHRTCImpl::startPreview()
{
    RyLogParams r = record("startPreview");
    W(r);
    m_deviceChange.setCameraDevice(nullptr);
    m_deviceChange.setMicDevice(nullptr);
    m_deviceChange.setSpeakerDevice(nullptr);
    if (auto *manager = getDeviceManager()) {
        m_deviceChange.setAudioCaptureVolume(static_cast<int>(manager->getRecordingDeviceVolume()));
        m_deviceChange.SetPlaybackDeviceVolume(static_cast<int>(manager->getPlaybackDeviceVolume()));
    }
    holder().previewOn = true;
    auto *vendor = holder().engine();
    if (vendor) {
        vendor->enableLocalVideo(true);
        if (holder().previewOn)
            vendor->startLocalView(holder().localIsSelfRender ? 1 : holder().localWindow.load(), 1);
    }
    if (auto *created = holder().getVendorEngine())
        created->previewStep();
    if (auto *h = handler())
        h->onLocalVideoStateChanged(1, 0);
    r.add("renderE", holder().localIsSelfRender.load());
    W(r);
}

void RyLiveEngineHRTCImpl::stopPreview()
{
    auto *vendor = holder().engine();
    if (vendor && holder().previewOn)
        vendor->startLocalView(0, 1);
    holder().previewOn = false;
    if (vendor)
        vendor->enableLocalVideo(false);
    if (auto *h = handler())
        h->onLocalVideoStateChanged(0, 0);
    W(record("stopPreview"));
}

void RyLiveEngineHRTCImpl::dostartRemotePreview(const std::string &userId)
{
    RyLogParams r = record("dostartRemotePreview");
    r.add("remoteUserId", userId);
    auto state = m_remoteViewState.find(userId);
    auto *vendor = m_hwEngine.load();
    if (state == m_remoteViewState.end() || !state->second.main || !vendor) {
        r.add("reason", "return");
        W(r);
        return;
    }
    int value = 3;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto type = m_remoteStreamTypes.find(userId);
        if (type != m_remoteStreamTypes.end() && type->second == 1)
            value = 0;
    }
    HWND view = nullptr;
    const bool haveWindow = remoteView(userId, view);
    const uintptr_t window = reinterpret_cast<uintptr_t>(view);
    const bool haveCallback = hasRender(userId);
    const std::string id = vendorId(userId);
    int result = -1;
    if (haveWindow) {
        result = vendor->startRemoteView(id.c_str(), window, value);
        r.add("wid", window != 0);
        W(r);
    } else if (haveCallback) {
        result = vendor->startRemoteView(id.c_str(), 1, value);
        r.add("wid", 0);
        W(r);
    } else {
        return;
    }
    if (result == 0)
        vendor->setRemoteRenderOption(id.c_str(), 1);
}

void RyLiveEngineHRTCImpl::dostartRemoteSubPreview(const std::string &userId)
{
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", userId);
    auto state = m_remoteViewState.find(userId);
    auto *vendor = m_hwEngine.load();
    if (state == m_remoteViewState.end() || !state->second.sub || !vendor)
        return;
    const uintptr_t window = reinterpret_cast<uintptr_t>(subStreamView(userId));
    const bool haveWindow = window != 0;
    const bool haveCallback = hasRender(userId);
    const std::string id = vendorId(userId);
    int result = -1;
    if (haveWindow) {
        result = vendor->startRemoteAuxView(id.c_str(), window);
    } else if (haveCallback) {
        result = vendor->startRemoteAuxView(id.c_str(), 1);
        r.add("wid", 0);
        W(r);
    } else {
        return;
    }
    if (result == 0)
        vendor->setRemoteAuxRenderOption(id.c_str(), 2);
}

void RyLiveEngineHRTCImpl::startRemoteView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", user);
    W(r);
    {
        std::lock_guard<std::mutex> lock(m_joinMutex);
        m_remoteViewState[user].main = true;
        dostartRemotePreview(user);
    }
    r.add("state", "end");
    W(r);
}

void RyLiveEngineHRTCImpl::dostopRemotePreview(const std::string &userId)
{
    RyLogParams r = record("stopRemoteView");
    auto *vendor = m_hwEngine.load();
    if (!vendor)
        return;
    if (!userId.empty()) {
        r.add("remoteUserId", userId);
        W(r);
        std::lock_guard<std::mutex> lock(m_joinMutex);
        vendor->stopRemoteView(vendorId(userId).c_str());
        m_remoteViewState[userId].main = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_joinMutex);
        for (auto &entry : m_remoteViewState) {
            vendor->stopRemoteView(vendorId(entry.first).c_str());
            entry.second.main = false;
        }
    }
    r.add("remoteUserId", "");
    W(r);
}

void RyLiveEngineHRTCImpl::stopRemoteView(const char *userId)
{
    const std::string user = text(userId);
    dostopRemotePreview(user);
    if (auto *h = handler()) {
        h->onRemoteVideoStateChanged(0, user, 3);
        h->onRemoteAudioStateChanged(0, user, 3);
    }
    W(record("stopRemoteView"));
}

void RyLiveEngineHRTCImpl::startRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("startRemoteSubStreamView");
    r.add("remoteUserId", user);
    W(r);
    std::lock_guard<std::mutex> lock(m_joinMutex);
    m_remoteViewState[user].sub = true;
    dostartRemoteSubPreview(user);
}

void RyLiveEngineHRTCImpl::stopRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("stopRemoteSubStreamView");
    r.add("remoteUserId", user);
    W(r);
    {
        std::lock_guard<std::mutex> lock(m_joinMutex);
        m_remoteViewState[user].sub = false;
    }
    if (auto *vendor = m_hwEngine.load())
        vendor->stopRemoteAuxView(vendorId(user).c_str());
}

void RyLiveEngineHRTCImpl::enableLocalVideo(bool enable)
{
    if (auto *vendor = m_hwEngine.load())
        vendor->enableLocalVideo(enable);
    RyLogParams r = record("enableLocalVideo");
    r.add("enable", enable);
    W(r);
}

void RyLiveEngineHRTCImpl::enableLocalAudio(bool enable)
{
    RyLogParams r = record("enableLocalAudio");
    r.add("enable", enable);
    W(r);
    if (auto *vendor = m_hwEngine.load())
        vendor->enableLocalAudio(enable ? 10 : 0);
}

void RyLiveEngineHRTCImpl::muteLocalVideoStream(bool mute)
{
    RyLogParams r = record("muteLocalVideoStream");
    r.add("mute", mute);
    W(r);
    if (auto *vendor = m_hwEngine.load())
        vendor->muteLocalVideo(mute);
    m_localVideoMuted = mute;
    RyRtcBizReporter::getInstance().synMediaStatus(mute, 1);
}

void RyLiveEngineHRTCImpl::muteLocalAudioStream(bool mute)
{
    RyLogParams r = record("muteLocalAudioStream");
    r.add("mute", mute);
    W(r);
    if (auto *vendor = m_hwEngine.load())
        vendor->muteLocalAudio(mute);
    m_localAudioMuted = mute;
    RyRtcBizReporter::getInstance().synMediaStatus(mute, 2);
}

void RyLiveEngineHRTCImpl::enableAudioVolumeEvaluation(int intervalMs)
{
    RyLogParams r = record("enableAudioVolumeEvaluation");
    r.add("interval", intervalMs);
    W(r);
    if (auto *vendor = m_hwEngine.load()) {
        vendor->enableAudioVolumeIndication(intervalMs);
        vendor->setVolumeIndicationOption(-1);
    }
}

void RyLiveEngineHRTCImpl::setSubVideoMixVolume(int volume)
{
    RyLogParams r = record("setSubVideoMixVolume");
    r.add("volume", volume).add("state", "unspooort");
    W(r);
}

void RyLiveEngineHRTCImpl::startSystemAudioLoopback(const char *)
{
    W(record("startSystemAudioLoopback"));
    holder().loopbackOn = true;
    if (auto *vendor = holder().engine())
        vendor->enableSystemAudioLoopback(true);
}

void RyLiveEngineHRTCImpl::stopSystemAudioLoopback()
{
    W(record("stopSystemAudioLoopback"));
    holder().loopbackOn = false;
    if (auto *vendor = holder().engine())
        vendor->enableSystemAudioLoopback(false);
}

void RyLiveEngineHRTCImpl::setSystemAudioLoopbackVolume(int volume)
{
    RyLogParams r = record("setSystemAudioLoopbackVolume");
    r.add("volume", volume).add("stage", "not support");
    W(r);
}

void RyLiveEngineHRTCImpl::setWaterMark(const RyLiveWaterMark &mark)
{
    auto *vendor = holder().getVendorEngine();
    if (!vendor)
        return;
    if (!hasRender(""))
        if (auto *frames = vendor->getMediaFrameManager())
            frames->registerVideoFrameObserver(this);
    if (!RyWaterMarkHRTC::getInstance().load(mark.imagePath.c_str())) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "setWaterMark fail, file not exist");
        r.add("channelId", "");
        W(r);
        return;
    }
    W(record("setWaterMark"));
    std::lock_guard<std::mutex> lock(m_waterMarkLock);
    m_waterMarkX = mark.xOffset;
    m_waterMarkY = mark.yOffset;
    m_waterMarkWidth = mark.widthRatio;
    m_waterMarkOn = true;
    m_lastFrameWidth = 0;
}

void RyLiveEngineHRTCImpl::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteVideoStreamType");
    r.add("UID", user).add("streamtype", streamType).add("hwstreamtype", streamType != 0);
    W(r);
    if (auto *vendor = m_hwEngine.load())
        vendor->setRemoteStreamType(vendorId(user).c_str(), streamType != 0);
    std::lock_guard<std::mutex> lock(m_lock);
    m_remoteStreamTypes[user] = streamType;
}

void RyLiveEngineHRTCImpl::muteRemoteAudioStream(const char *userId, bool mute)
{
    const std::string user = text(userId);
    RyLogParams r = record("muteRemoteAudioStream");
    r.add("remoteUserId", user).add("mute", mute);
    W(r);
    if (auto *vendor = m_hwEngine.load())
        vendor->muteRemoteAudio(vendorId(user).c_str(), mute);
}

void RyLiveEngineHRTCImpl::muteRemoteVideoStream(const char *userId, bool mute)
{
    const std::string user = text(userId);
    RyLogParams r = record("muteRemoteVideoStream");
    r.add("remoteUserId", user).add("sort", "main").add("mute", mute);
    W(r);
    if (auto *vendor = m_hwEngine.load())
        vendor->muteRemoteVideo(vendorId(user).c_str(), mute);
}

void RyLiveEngineHRTCImpl::muteRemoteAllAudioStream(bool mute)
{
    W(record("muteRemoteAllAudioStream"));
    if (auto *vendor = holder().getVendorEngine())
        vendor->muteAllRemoteAudio(mute);
}

void RyLiveEngineHRTCImpl::muteRemoteAllVideoStream(bool mute)
{
    W(record("muteRemoteAllVideoStream"));
    if (auto *vendor = holder().getVendorEngine())
        vendor->muteAllRemoteVideo(mute);
}

void RyLiveEngineHRTCImpl::setLocalViewMirror(bool mirror)
{
    const int type = mirror ? 1 : 2;
    RyLogParams r = record("setLocalViewMirror");
    r.add("mirror", mirror).add("mirrorType", type);
    W(r);
    if (auto *vendor = holder().getVendorEngine())
        vendor->setLocalViewMirror(type);
}

void RyLiveEngineHRTCImpl::setVideoEncoderMirror(bool mirror)
{
    const int type = mirror ? 1 : 2;
    RyLogParams r = record("setVideoEncoderMirror");
    r.add("mirror", mirror).add("mirrorType", type);
    W(r);
    if (auto *vendor = holder().getVendorEngine())
        vendor->setEncoderMirror(type);
}

int RyLiveEngineHRTCImpl::getAudioCaptureVolume()
{
    return m_deviceChange.getAudioCaptureVolume();
}

void RyLiveEngineHRTCImpl::setAudioCaptureVolume(int volume)
{
    m_deviceChange.setAudioCaptureVolume(volume);
}

int RyLiveEngineHRTCImpl::setAudioFrameCallback(IRyLiveAudioFrameCallback *callback)
{
    if (!holder().getVendorEngine())
        return -1;
    callbacks().setAudio(callback);
    return 0;
}

} // namespace RYL
