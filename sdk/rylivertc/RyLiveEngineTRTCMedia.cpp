// Encoders, previews, local media and the caller's local render and audio
// callbacks of the TRTC engine.

#include "rylivertc/RyLiveEngineTRTCImpl.h"

#include "rylivertc/RyTrtcInstance.h"
#include "rylivertc/RyTrtcSdkConfig.h"
#include "rylivertc/RyTrtcResolutionTable.h"

#include "rylivertc/RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <thread>

namespace RYL {

void RyLiveEngineTRTCImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = encoderRecord(config);
    R(r);
    const int id = RyTrtcResolutionTable::find(config);
    // An id of 0 means the table has no resolution for this config. The cloud then keeps its
    // present encoder settings and the handler is told -4001.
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
    error.add("errCode", -4001)
        .add("errMsg", ".Video solution not supported")
        .add("errType", "get trtc video solution");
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
    // Only the volume reaches the cloud; the bitrate is just recorded.
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setAudioCaptureVolume(config.volume);
}

void RyLiveEngineTRTCImpl::enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = smallStreamRecord(enable, config);
    W(r);
    // Looked up for a disable as well, so turning the small stream off also needs a config the
    // table knows; otherwise the cloud is not called and the handler gets -4001.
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
    // The log says only whether a window was given, not its handle.
    W(record("setupLocalVideoHwnd").add("windowId", window ? "1" : "0"));
    // Nothing is sent to the cloud here: the window is used by the next startPreview, so it has to
    // be set before that call.
    m_localWindow = window;
}

void RyLiveEngineTRTCImpl::startPreview()
{
    RyLogParams r = record("startPreview");
    W(r);
    R(r);
    // Only a setting of exactly 1 switches the strategy on; any other value is sent as 0.
    const std::string json = std::string(
                                 "{\"api\":\"setAudioDeviceSwitchStrategy\",\"params\" :{\"autoSwitchStrategy\":")
                             + (RyTrtcSdkConfig::useTrtcDeviceChange() == 1 ? "1" : "0") + "}}";
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    if (cloud)
        cloud->callExperimentalAPI(json.c_str());
    r.add("callExperimentalAPI", json);
    W(r);
    setRole(2);
    // With custom rendering the preview gets no window, because the frames go to the caller
    // through onRenderVideoFrame. The flag is read at this moment, so a render callback set later
    // does not change the window already passed.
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
    // The handler is told state 0 for both video and audio, even when there was no cloud to stop.
    if (IRyLiveEngineEventHandler *h = handler()) {
        h->onLocalVideoStateChanged(0, 0);
        h->onLocalAudioStateChanged(0);
    }
}

int RyLiveEngineTRTCImpl::setLocalVideoRenderCallback(int pixelFormat, int bufferType,
                                                      IRyLiveVideoRenderCallback *callback)
{
    W(record("setLocalVideoRenderCallback"));
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    // Only all three arguments being zero or null means removal; a null callback with a pixel
    // format still takes the registering path below.
    if (!pixelFormat && !bufferType && !callback) {
        m_localCustomRendering = false;
        // The empty user id is the key of the local stream. The flag and the stored render are
        // cleared even without a cloud, though the result is then -1.
        callbacks().setRender(std::string(), nullptr);
        return cloud ? cloud->setLocalVideoRenderCallback(trtc::TRTCVideoPixelFormat_Unknown,
                                                          trtc::TRTCVideoBufferType_Unknown, nullptr)
                     : -1;
    }
    m_localCustomRendering = true;
    // Stored before the engine is registered with the cloud, so the first frame delivered already
    // finds the caller's callback.
    callbacks().setRender(std::string(), callback);
    if (!cloud)
        return -1;
    return cloud->setLocalVideoRenderCallback(static_cast<trtc::TRTCVideoPixelFormat>(pixelFormat),
                                              static_cast<trtc::TRTCVideoBufferType>(bufferType), this);
}

void RyLiveEngineTRTCImpl::enableLocalVideo(bool enable)
{
    RyLogParams r = record("enableLocalVideo");
    r.add("enable", enable);
    // No cloud call is made for this switch: the request goes to refuseUnsupported with its
    // record, for enable and disable alike.
    refuseUnsupported(r);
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

void RyLiveEngineTRTCImpl::setAudioCaptureVolume(int volume)
{
    W(record("setAudioCaptureVolume").add("volume", volume));
    // The cloud gets 0 to 100: -5 becomes 0 and 130 becomes 100. The log line above keeps the
    // value asked for.
    const int clamped = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setAudioCaptureVolume(clamped);
}

int RyLiveEngineTRTCImpl::getAudioCaptureVolume()
{
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    // Without a cloud the volume is -1, which cannot be mistaken for a level in the 0 to 100 range
    // that the setter sends.
    const int volume = cloud ? cloud->getAudioCaptureVolume() : -1;
    W(record("setAudioCaptureVolume").add("volume", volume));
    return volume;
}

int RyLiveEngineTRTCImpl::setAudioFrameCallback(IRyLiveAudioFrameCallback *callback)
{
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    // Leaves before the callback is stored, so after a -1 the previous callback is still the one
    // in place.
    if (!cloud)
        return -1;
    if (callback) {
        // Stored first, so that a frame arriving as soon as the cloud knows the engine already has
        // a receiver.
        callbacks().setAudio(callback);
        return cloud->setAudioFrameCallback(this);
    }
    // The SDK's removal waits for a frame under way; the drain lets frames
    // already handed over reach the old callback before it is forgotten.
    const int result = cloud->setAudioFrameCallback(nullptr);
    // Blocks the calling thread for the whole drain, 500 ms unless setDelays changed it. Clearing
    // the callback before the wait would lose the frames the drain is there for.
    std::this_thread::sleep_for(std::chrono::milliseconds(delays().audioDrainMs));
    callbacks().setAudio(nullptr);
    // This is the cloud's answer to the removal, kept from before the drain.
    return result;
}

void RyLiveEngineTRTCImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    R(record("setupRemoteVideoView").add("remoteUserId", text(userId)));
    // The view is kept by user id through setRemoteView; release drops the views of the session
    // with clearViews.
    setRemoteView(text(userId), window);
}

} // namespace RYL
