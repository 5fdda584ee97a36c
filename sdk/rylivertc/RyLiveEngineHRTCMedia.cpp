// Media operations of the HRTC engine: encoders, preview, remote views,
// render callbacks, mutes, mirrors, volumes, loopback and the watermark.

#include "rylivertc/RyLiveEngineHRTCImpl.h"

#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"
#include "rylivertc/RyRtcBizReporter.h"
#include "rylivertc/RyWaterMarkHRTC.h"

#include "rylivertc/IRyLiveDeviceManager.h"
#include "rylivertc/RyLiveRtc.h"

#include <algorithm>

namespace RYL {

namespace {

// The small stream one level down, for a small stream as large as the main one.
void stepDown(huawei::rtc::HRTCVideoEncoderConfig &c)
{
    // Cross-multiplying keeps the 4:3 test in whole numbers: 640x480 gives 1920 on both sides,
    // while 640x360 gives 1440 against 1920 and counts as wide.
    const bool fourThree = c.height * 4 == c.width * 3;
    switch (c.level) {
    case 3:
        c.width = 640, c.height = fourThree ? 480 : 360, c.level = 2;
        break;
    case 2:
        // From level 2, 640x480 becomes 240x180 and 640x360 becomes 320x180. The level must change
        // with the size, because the next step down starts from it.
        c.width = fourThree ? 240 : 320, c.height = 180, c.level = 1;
        break;
    case 1:
        c.width = fourThree ? 120 : 160, c.height = 90, c.level = 0;
        break;
    // Level 0 has nothing below it, so the entry keeps its size even when it equals the main
    // stream.
    default:
        break;
    }
}

} // namespace

// Key 0 is the main stream and key 1 the small one. Each call changes one entry, then sends the
// whole table again, so a change to one stream also carries the other's current settings.
void RyLiveEngineHRTCImpl::applyVideoEncoderParam(int key, bool enable, const RyLiveVideoEncoderConfig &config)
{
    std::vector<huawei::rtc::HRTCVideoEncoderConfig> entries;
    {
        std::lock_guard<std::mutex> lock(m_encoderLock);
        if (enable) {
            // The shorter side picks the level, so portrait and landscape are treated alike:
            // 1280x720 gives 3, 640x360 gives 2 (360 is not above 360), 320x180 gives 1 and 160x90
            // gives 0.
            const int s = std::min(config.width, config.height);
            huawei::rtc::HRTCVideoEncoderConfig c;
            c.level = s > 360 ? 3 : s > 180 ? 2 : s > 90 ? 1 : 0;
            c.width = config.width;
            c.height = config.height;
            c.frameRate = config.frameRate;
            c.reserved1 = config.reserved;
            c.bitrate = config.bitrate;
            c.reserved2 = config.minBitrate;
            m_videoEncoderParams[key] = c;
        } else {
            m_videoEncoderParams.erase(key);
        }
        // The comparison runs after either stream changes, so the order in which the caller sets
        // them does not matter. With both at 640x360 the small one becomes 320x180. The reduced
        // size is stored, so a main stream later set to 320x180 steps the small one down again, to
        // 160x90.
        auto main = m_videoEncoderParams.find(0);
        auto small = m_videoEncoderParams.find(1);
        if (main != m_videoEncoderParams.end() && small != m_videoEncoderParams.end()
            && main->second.width == small->second.width && main->second.height == small->second.height)
            stepDown(small->second);
        // The entries are copied out so that the SDK call and the handler's onError run after the
        // lock is released. The map's order puts the main stream first.
        for (const auto &entry : m_videoEncoderParams)
            entries.push_back(entry.second);
    }
    // Without an SDK engine the entry still stays in the table, and goes out with the next call
    // that finds an engine.
    auto *vendor = hrtcHolder().getVendorEngine();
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
    applyVideoEncoderParam(0, true, config);
}

// When disabling, the config only goes into the log record; the small stream's entry is dropped
// and the table is sent without it.
void RyLiveEngineHRTCImpl::enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config)
{
    W(smallStreamRecord(enable, config));
    applyVideoEncoderParam(1, enable, config);
}

void RyLiveEngineHRTCImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config)
{
    RyLogParams r = record("setAudioEncoderConfiguration");
    r.add("bitrate", config.bitrate).add("volume", config.volume);
    W(r);
    // Only the volume is applied here, as the recording volume of the SDK's audio devices; the
    // bitrate goes into the record alone.
    if (auto *vendor = hrtcHolder().getVendorEngine())
        if (auto *audio = vendor->getAudioDeviceManager())
            audio->setRecordingVolume(config.volume);
}

void RyLiveEngineHRTCImpl::setupLocalVideoHwnd(HWND window)
{
    RyLogParams r = record("HsetupLocalVideoHwnd");
    r.add("windowId", window != nullptr);
    W(r);
    // Nothing is sent to the SDK here. startPreview reads the window from the holder, and the
    // cleared flags make it pass this window instead of the self-render value.
    hrtcHolder().localWindow = reinterpret_cast<uintptr_t>(window);
    hrtcHolder().localIsSelfRender = false;
    hrtcHolder().localSubIsSelfRender = false;
}

int RyLiveEngineHRTCImpl::setLocalVideoRenderCallback(int pixelFormat, int bufferType,
                                                      IRyLiveVideoRenderCallback *callback)
{
    RyLogParams r = record("setLocalVideoRenderCallback");
    W(r);
    // Null with both types 0 is the request to unregister. It removes the callback but leaves the
    // self-render flags on; setupLocalVideoHwnd is what clears them.
    if (!callback && pixelFormat == 0 && bufferType == 0) {
        callbacks().setRender("", nullptr);
        return 0;
    }
    // The flag guards the switch, so registering another callback while self-rendering is on does
    // not repeat setVideoSelfRender.
    if (!hrtcHolder().localIsSelfRender) {
        hrtcHolder().localIsSelfRender = true;
        hrtcHolder().localSubIsSelfRender = true;
        hrtcHolder().setVideoSelfRender();
    }
    // A callback that acceptRender turns down is not stored, so the earlier one stays in place;
    // the result is 0 either way.
    if (acceptRender(r, pixelFormat, bufferType, callback))
        callbacks().setRender("", callback);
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
    // Set before the engine is looked at, so the wish for a preview is remembered in the shared
    // holder even when there is no engine yet.
    hrtcHolder().previewOn = true;
    auto *vendor = hrtcHolder().engine();
    if (vendor) {
        vendor->enableLocalVideo(true);
        // The flag is read again once the camera is on, so a preview ended meanwhile gets no view.
        // Self-rendering passes 1 in place of a window handle.
        if (hrtcHolder().previewOn)
            vendor->startLocalView(hrtcHolder().localIsSelfRender ? 1 : hrtcHolder().localWindow.load(), 1);
    }
    if (auto *created = hrtcHolder().getVendorEngine())
        created->previewStep();
    if (auto *h = handler())
        h->onLocalVideoStateChanged(1, 0);
    // The second record closes the call and tells which of the two render ways was in force.
    r.add("renderE", hrtcHolder().localIsSelfRender.load());
    W(r);
}

void RyLiveEngineHRTCImpl::endPreview()
{
    auto *vendor = hrtcHolder().engine();
    // The view is taken down before the flag is cleared, since this test reads the flag. A second
    // call therefore skips the view but still turns the camera off.
    if (vendor && hrtcHolder().previewOn)
        vendor->startLocalView(0, 1);
    hrtcHolder().previewOn = false;
    if (vendor)
        vendor->enableLocalVideo(false);
}

// The state event is raised here and not in endPreview, so code that calls endPreview directly
// ends the preview without telling the handler.
void RyLiveEngineHRTCImpl::stopPreview()
{
    endPreview();
    if (auto *h = handler())
        h->onLocalVideoStateChanged(0, 0);
    W(record("stopPreview"));
}

void RyLiveEngineHRTCImpl::enableLocalVideo(bool enable)
{
    // The atomic is loaded once into a local, so the pointer tested is the pointer called, even if
    // m_hwEngine changes in between.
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
    // The first argument chooses the medium: true for video here, false for audio in
    // muteLocalAudioStream.
    muteLocal(true, mute, m_hwEngine.load());
}

void RyLiveEngineHRTCImpl::muteLocalAudioStream(bool mute)
{
    muteLocal(false, mute, m_hwEngine.load());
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

// No SDK call is made; the request is only logged as unsupported.
void RyLiveEngineHRTCImpl::setSubVideoMixVolume(int volume)
{
    RyLogParams r = record("setSubVideoMixVolume");
    r.add("volume", volume).add("state", "unspooort");
    W(r);
}

void RyLiveEngineHRTCImpl::startSystemAudioLoopback(const char *)
{
    W(record("startSystemAudioLoopback"));
    // The holder keeps the choice before the engine is asked for, so it is recorded even with no
    // engine open. The path argument is ignored.
    hrtcHolder().loopbackOn = true;
    if (auto *vendor = hrtcHolder().engine())
        vendor->enableSystemAudioLoopback(true);
}

void RyLiveEngineHRTCImpl::stopSystemAudioLoopback()
{
    W(record("stopSystemAudioLoopback"));
    hrtcHolder().loopbackOn = false;
    if (auto *vendor = hrtcHolder().engine())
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
    auto *vendor = hrtcHolder().getVendorEngine();
    if (!vendor)
        return;
    // The engine becomes the SDK's frame observer here only when no local render callback is
    // stored, under the key that setLocalVideoRenderCallback uses.
    if (!hasRender(""))
        if (auto *frames = vendor->getMediaFrameManager())
            frames->registerVideoFrameObserver(this);
    // The image is loaded before any placement field changes, so a file that cannot be loaded
    // leaves the previous position and on/off state as they were.
    if (!RyWaterMarkHRTC::getInstance().load(mark.imagePath.c_str())) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "setWaterMark fail, file not exist");
        r.add("channelId", "");
        W(r);
        return;
    }
    W(record("setWaterMark"));
    // Taken only after loading and logging, so the lock is held just for the fields, which change
    // together as one placement.
    std::lock_guard<std::mutex> lock(m_waterMarkLock);
    m_waterMarkX = mark.xOffset;
    m_waterMarkY = mark.yOffset;
    m_waterMarkWidth = mark.widthRatio;
    m_waterMarkOn = true;
    // No real frame is 0 wide, so the stored width cannot match that of the next frame.
    m_lastFrameWidth = 0;
}

void RyLiveEngineHRTCImpl::muteRemoteAllAudioStream(bool mute)
{
    W(record("muteRemoteAllAudioStream"));
    if (auto *vendor = hrtcHolder().getVendorEngine())
        vendor->muteAllRemoteAudio(mute);
}

void RyLiveEngineHRTCImpl::muteRemoteAllVideoStream(bool mute)
{
    W(record("muteRemoteAllVideoStream"));
    if (auto *vendor = hrtcHolder().getVendorEngine())
        vendor->muteAllRemoteVideo(mute);
}

void RyLiveEngineHRTCImpl::setLocalViewMirror(bool mirror)
{
    applyMirror("setLocalViewMirror", mirror, &huawei::rtc::IHRTCEngine::setLocalViewMirror);
}

void RyLiveEngineHRTCImpl::setVideoEncoderMirror(bool mirror)
{
    applyMirror("setVideoEncoderMirror", mirror, &huawei::rtc::IHRTCEngine::setEncoderMirror);
}

void RyLiveEngineHRTCImpl::applyMirror(const char *event, bool mirror, int (huawei::rtc::IHRTCEngine::*set)(int))
{
    // The SDK setters take 1 for mirrored and 2 for not mirrored, so the bool must not be passed
    // straight through: false would arrive as 0.
    const int type = mirror ? 1 : 2;
    RyLogParams r = record(event);
    r.add("mirror", mirror).add("mirrorType", type);
    W(r);
    if (auto *vendor = hrtcHolder().getVendorEngine())
        (vendor->*set)(type);
}

int RyLiveEngineHRTCImpl::getAudioCaptureVolume()
{
    // Reads through the same member that startPreview fills with the device manager's recording
    // volume.
    return m_deviceChange.getAudioCaptureVolume();
}

void RyLiveEngineHRTCImpl::setAudioCaptureVolume(int volume)
{
    m_deviceChange.setAudioCaptureVolume(volume);
}

int RyLiveEngineHRTCImpl::setAudioFrameCallback(IRyLiveAudioFrameCallback *callback)
{
    // With no SDK engine the callback is not stored, so after -1 the caller has to register it
    // again.
    if (!hrtcHolder().getVendorEngine())
        return -1;
    callbacks().setAudio(callback);
    return 0;
}

} // namespace RYL
