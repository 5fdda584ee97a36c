/*
 * Implements the cloud interface on top of an rtcsim endpoint. Calls leave a line in the journal,
 * and those with an effect go on to the endpoint or change state kept here. Answers come back as
 * events: onEvent walks the registered callbacks and dispatch turns the event into the matching
 * callback method. Pictures take their own path through onVideo to the renderer registered for the
 * user. m_lock guards callbacks, renderers, mute state and sub clouds, and is released before
 * application callbacks run. The process-wide instance at the end has a separate lock.
 */
#include "trtc/TRTCCloudImpl.h"
#include "trtc/TRTCSimControl.h"

#include "trtc/TRTCScreenSourceList.h"

#include "rtcsim/RtcSimControl.h"

#include <algorithm>
#include <sstream>

using namespace trtc;

namespace trtcsim {

namespace {

// Where a failed check of the enter parameters leads.
int enterParamsResult(const TRTCParams &params)
{
    // The first failed check decides the code, so with both the app id and the user missing the
    // app id is reported.
    if (params.sdkAppId == 0)
        return ERR_SDK_APPID_INVALID;
    // Either form of room id is enough: number 0 with the string "a" passes.
    if (params.roomId == 0 && (!params.strRoomId || !*params.strRoomId))
        return ERR_ROOM_ID_INVALID;
    if (!params.userId || !*params.userId)
        return ERR_USER_ID_INVALID;
    if (!params.userSig || !*params.userSig)
        return ERR_USER_SIG_INVALID;
    // Zero means accepted; enterRoom treats anything else as a refusal.
    return 0;
}

} // namespace

TRTCCloudImpl::TRTCCloudImpl(const std::string &name, bool sub)
    : m_endpoint(name)
    , m_sub(sub)
    , m_micTest(name + "-mic")
    , m_speakerTest(name + "-spk")
    , m_cameraTest(name + "-camtest")
{
    // Set in the body, when all members exist, because the sinks can be called as soon as they are
    // installed.
    m_endpoint.setEventSink([this](const rtcsim::Event &event) { onEvent(event); });
    m_endpoint.setVideoSink([this](const std::string &user, rtcsim::VideoFrame &frame) { onVideo(user, frame); });
}

TRTCCloudImpl::~TRTCCloudImpl()
{
    // The device tests report through m_endpoint, so they end first. Then the sinks are removed,
    // since they capture this object, and only after that do the members go away.
    m_micTest.stop();
    m_speakerTest.stop();
    m_cameraTest.stop();
    m_endpoint.setEventSink(nullptr);
    m_endpoint.setVideoSink(nullptr);
    m_endpoint.setAudioSink(nullptr);
    // Sub clouds still alive are destroyed with their parent, so pointers from createSubCloud end
    // here at the latest.
    m_subClouds.clear();
}

// Writes width and height only when the id is known, so callers can preset defaults. Id 108 gives
// 640 x 360; an id that is not in the table returns false.
bool TRTCCloudImpl::resolutionSize(int id, uint32_t *width, uint32_t *height)
{
    static const struct
    {
        int id;
        uint32_t w, h;
    } sizes[] = {{1, 120, 120},   {3, 160, 160},   {5, 270, 270},   {7, 480, 480},    {50, 160, 120},
                 {52, 240, 180},  {54, 280, 210},  {56, 320, 240},  {58, 400, 300},   {60, 480, 360},
                 {62, 640, 480},  {64, 960, 720},  {100, 160, 90},  {102, 256, 144},  {104, 320, 180},
                 {106, 480, 270}, {108, 640, 360}, {110, 960, 540}, {112, 1280, 720}, {114, 1920, 1080}};
    for (const auto &s : sizes) {
        if (s.id == id) {
            *width = s.w;
            *height = s.h;
            return true;
        }
    }
    return false;
}

void TRTCCloudImpl::journal(const std::string &line)
{
    m_endpoint.journal(line);
}

ITRTCCloud *TRTCCloudImpl::createSubCloud()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The serial only grows, so a name is not used again after its sub cloud is destroyed:
    // "trtc-main-sub1", then "trtc-main-sub2".
    const std::string name = m_endpoint.name() + "-sub" + std::to_string(++m_subSerial);
    // The parent owns the sub cloud and the caller gets a plain pointer. The true marks it as a
    // sub cloud, which keeps device changes from being reported there.
    m_subClouds.push_back(std::make_unique<TRTCCloudImpl>(name, true));
    journal("createSubCloud");
    return m_subClouds.back().get();
}

void TRTCCloudImpl::destroySubCloud(ITRTCCloud *cloud)
{
    // Declared outside the block so that the sub cloud's destructor, which stops tests and removes
    // sinks, runs after m_lock is released.
    std::unique_ptr<TRTCCloudImpl> gone;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_subClouds.begin(), m_subClouds.end(),
                               [cloud](const std::unique_ptr<TRTCCloudImpl> &c) { return c.get() == cloud; });
        // A pointer that is not a sub cloud of this object, null included, is ignored without a
        // journal line.
        if (it == m_subClouds.end())
            return;
        gone = std::move(*it);
        m_subClouds.erase(it);
    }
    journal("destroySubCloud");
}

void TRTCCloudImpl::addCallback(ITRTCCloudCallback *callback)
{
    if (!callback)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    // A callback added twice is kept once, so it hears each event once and a single removeCallback
    // is enough.
    if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end())
        m_callbacks.push_back(callback);
    journal("addCallback");
}

void TRTCCloudImpl::removeCallback(ITRTCCloudCallback *callback)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback), m_callbacks.end());
        journal("removeCallback");
    }
    // Has to come after the lock is released: onEvent takes m_lock, so waiting for a running event
    // while holding it could hang.
    m_endpoint.eventBarrier();
}

void TRTCCloudImpl::enterRoom(const TRTCParams &params, TRTCAppScene scene)
{
    std::ostringstream line;
    line << "enterRoom sdkAppId=" << params.sdkAppId << " roomId=" << params.roomId << " userId=" << text(params.userId)
         << " role=" << static_cast<int>(params.role) << " scene=" << static_cast<int>(scene);
    journal(line.str());
    const int refused = enterParamsResult(params);
    if (refused) {
        // A refusal takes the same way as a real answer: it reaches the application as onEnterRoom
        // with the error code, and the endpoint is never asked to enter.
        m_endpoint.deliver(rtcsim::Event{rtcsim::EventKind::EnterRoom, std::string(), refused, 0, 0, std::string()});
        return;
    }
    // The number wins when both are given: 1001 with "a" enters "1001".
    const std::string room = params.roomId ? std::to_string(params.roomId) : text(params.strRoomId);
    // userId can be passed on as it is, because the check above has ruled out null. The last
    // argument is 0 for a video call and 1 for any other scene.
    m_endpoint.enter(std::to_string(params.sdkAppId), room, params.userId, params.role == TRTCRoleAnchor,
                     scene == TRTCAppSceneVideoCall ? 0 : 1);
}

void TRTCCloudImpl::exitRoom()
{
    journal("exitRoom");
    m_endpoint.exit();
}

void TRTCCloudImpl::switchRole(TRTCRoleType role)
{
    journal("switchRole role=" + std::to_string(static_cast<int>(role)));
    // The endpoint knows only anchor or not, so every other role counts as not being an anchor.
    m_endpoint.switchRole(role == TRTCRoleAnchor);
}

void TRTCCloudImpl::startLocalPreview(HWND rendView)
{
    // The window is only noted as present or absent. Local pictures reach the application through
    // the renderer set with setLocalVideoRenderCallback.
    journal(std::string("startLocalPreview window=") + (rendView ? "1" : "0"));
    m_endpoint.startCamera();
}

void TRTCCloudImpl::stopLocalPreview()
{
    journal("stopLocalPreview");
    m_endpoint.stopCamera();
}

void TRTCCloudImpl::muteLocalVideo(bool mute)
{
    journal(std::string("muteLocalVideo mute=") + (mute ? "1" : "0"));
    m_endpoint.muteVideo(mute);
}

void TRTCCloudImpl::startLocalAudio()
{
    journal("startLocalAudio");
    m_endpoint.startMicrophone();
}

void TRTCCloudImpl::stopLocalAudio()
{
    journal("stopLocalAudio");
    m_endpoint.stopMicrophone();
}

void TRTCCloudImpl::muteLocalAudio(bool mute)
{
    journal(std::string("muteLocalAudio mute=") + (mute ? "1" : "0"));
    m_endpoint.muteAudio(mute);
}

void TRTCCloudImpl::setVideoEncoderParam(const TRTCVideoEncParam &params)
{
    uint32_t w = 0, h = 0;
    journal("setVideoEncoderParam resolution=" + std::to_string(params.videoResolution)
            + " fps=" + std::to_string(params.videoFps) + " bitrate=" + std::to_string(params.videoBitrate));
    // An unknown resolution leaves the encoder as it was, frame rate included. The bitrate goes no
    // further than the journal.
    if (resolutionSize(params.videoResolution, &w, &h))
        m_endpoint.setVideoEncoder(w, h, static_cast<int>(params.videoFps));
}

int TRTCCloudImpl::enableEncSmallVideoStream(bool enable, const TRTCVideoEncParam &smallVideoParam)
{
    journal(std::string("enableEncSmallVideoStream enable=") + (enable ? "1" : "0")
            + " resolution=" + std::to_string(smallVideoParam.videoResolution));
    // The call is only recorded, and 0 reports success.
    return 0;
}

void TRTCCloudImpl::setVideoEncoderMirror(bool mirror)
{
    journal(std::string("setVideoEncoderMirror mirror=") + (mirror ? "1" : "0"));
}

void TRTCCloudImpl::setLocalViewMirror(bool mirror)
{
    journal(std::string("setLocalViewMirror mirror=") + (mirror ? "1" : "0"));
}

void TRTCCloudImpl::setAudioCaptureVolume(int volume)
{
    journal("setAudioCaptureVolume volume=" + std::to_string(volume));
    m_endpoint.setCaptureVolume(volume);
}

int TRTCCloudImpl::getAudioCaptureVolume()
{
    return m_endpoint.captureVolume();
}

void TRTCCloudImpl::enableAudioVolumeEvaluation(uint32_t interval)
{
    // The interval is recorded but not handed to the endpoint.
    journal("enableAudioVolumeEvaluation interval=" + std::to_string(interval));
}

void TRTCCloudImpl::startRemoteView(const char *userId, HWND rendView)
{
    journal("startRemoteView userId=" + text(userId) + " window=" + (rendView ? "1" : "0"));
    // A null or empty user is journaled but not subscribed to. As with the local preview, the
    // window itself is not used; pictures go to the renderer registered for the user.
    if (userId && *userId)
        m_endpoint.subscribe(userId, rtcsim::kMainStream, true);
}

void TRTCCloudImpl::stopRemoteView(const char *userId)
{
    journal("stopRemoteView userId=" + text(userId));
    if (userId && *userId)
        m_endpoint.subscribe(userId, rtcsim::kMainStream, false);
}

void TRTCCloudImpl::stopAllRemoteView()
{
    journal("stopAllRemoteView");
    // Asks the endpoint to drop its subscriptions; renderers and mute state kept here stay
    // registered.
    m_endpoint.unsubscribeAll();
}

void TRTCCloudImpl::startRemoteSubStreamView(const char *userId, HWND rendView)
{
    journal("startRemoteSubStreamView userId=" + text(userId) + " window=" + (rendView ? "1" : "0"));
    // The sub stream is subscribed to separately from the main one, so stopping either leaves the
    // other alone.
    if (userId && *userId)
        m_endpoint.subscribe(userId, rtcsim::kSubStream, true);
}

void TRTCCloudImpl::stopRemoteSubStreamView(const char *userId)
{
    journal("stopRemoteSubStreamView userId=" + text(userId));
    if (userId && *userId)
        m_endpoint.subscribe(userId, rtcsim::kSubStream, false);
}

int TRTCCloudImpl::setRemoteVideoStreamType(const char *userId, TRTCVideoStreamType type)
{
    journal("setRemoteVideoStreamType userId=" + text(userId) + " type=" + std::to_string(static_cast<int>(type)));
    return 0;
}

void TRTCCloudImpl::muteRemoteAudio(const char *userId, bool mute)
{
    // Recorded only; in contrast to the video mute below, no state is kept.
    journal("muteRemoteAudio userId=" + text(userId) + " mute=" + (mute ? "1" : "0"));
}

void TRTCCloudImpl::muteRemoteVideoStream(const char *userId, bool mute)
{
    journal("muteRemoteVideoStream userId=" + text(userId) + " mute=" + (mute ? "1" : "0"));
    // Muting does not touch the subscription: frames still arrive and onVideo drops them, so
    // unmuting works without subscribing again. Repeated mutes count once.
    std::lock_guard<std::mutex> lock(m_lock);
    if (mute)
        m_videoMuted.insert(text(userId));
    else
        m_videoMuted.erase(text(userId));
}

void TRTCCloudImpl::muteAllRemoteAudio(bool mute)
{
    journal(std::string("muteAllRemoteAudio mute=") + (mute ? "1" : "0"));
}

void TRTCCloudImpl::muteAllRemoteVideoStreams(bool mute)
{
    journal(std::string("muteAllRemoteVideoStreams mute=") + (mute ? "1" : "0"));
    std::lock_guard<std::mutex> lock(m_lock);
    // Kept apart from the per-user set: lifting the mute for all leaves users muted one by one
    // still muted.
    m_allVideoMuted = mute;
}

int TRTCCloudImpl::setLocalVideoRenderCallback(TRTCVideoPixelFormat pixelFormat, TRTCVideoBufferType bufferType,
                                               ITRTCVideoRenderCallback *callback)
{
    // The empty user stands for the local camera, matching the empty user the endpoint gives with
    // its own frames.
    return setRemoteVideoRenderCallback("", pixelFormat, bufferType, callback);
}

int TRTCCloudImpl::setRemoteVideoRenderCallback(const char *userId, TRTCVideoPixelFormat pixelFormat,
                                                TRTCVideoBufferType bufferType, ITRTCVideoRenderCallback *callback)
{
    const std::string user = text(userId);
    journal((user.empty() ? "setLocalVideoRenderCallback" : "setRemoteVideoRenderCallback userId=" + user)
            + " format=" + std::to_string(static_cast<int>(pixelFormat))
            + " bufferType=" + std::to_string(static_cast<int>(bufferType)) + " callback=" + (callback ? "1" : "0"));
    // The format matters only when a renderer is set; removing one with null works with any
    // format.
    if (callback && (pixelFormat != TRTCVideoPixelFormat_I420 || bufferType != TRTCVideoBufferType_Buffer))
        return ERR_INVALID_PARAMETER; // only I420 memory buffers are made here
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // One renderer per user: a new one replaces the old, and null removes it.
        if (callback)
            m_renders[user] = callback;
        else
            m_renders.erase(user);
    }
    // Called without m_lock, since onVideo takes it. A frame may have fetched the old renderer
    // just before the change, and that is what the barrier is for.
    m_endpoint.videoBarrier();
    return 0;
}

int TRTCCloudImpl::setAudioFrameCallback(ITRTCAudioFrameCallback *callback)
{
    journal(std::string("setAudioFrameCallback callback=") + (callback ? "1" : "0"));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_audio = callback;
    }
    if (!callback) {
        m_endpoint.setAudioSink(nullptr);
        return 0;
    }
    // The pointer is captured by value, so the sink neither reads m_audio nor takes m_lock for
    // each frame.
    m_endpoint.setAudioSink([callback](rtcsim::AudioFrame &frame) {
        TRTCAudioFrame f;
        f.audioFormat = TRTCAudioFrameFormatPCM;
        // Points into the endpoint's frame without a copy, so a callback that changes the samples
        // changes that frame.
        f.data = reinterpret_cast<char *>(frame.data);
        f.length = frame.length;
        f.sampleRate = frame.sampleRate;
        f.channel = frame.channels;
        f.timestamp = frame.timestamp;
        callback->onCapturedAudioFrame(&f);
    });
    return 0;
}

ITRTCScreenCaptureSourceList *TRTCCloudImpl::getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize)
{
    journal("getScreenCaptureSources thumb=" + std::to_string(thumbSize.cx) + "x" + std::to_string(thumbSize.cy)
            + " icon=" + std::to_string(iconSize.cx) + "x" + std::to_string(iconSize.cy));
    // A new list of the sources present now, handed to the caller. The thumbnail and icon sizes
    // are only journaled.
    return new TRTCScreenSourceList(rtcsim::control::screenSources());
}

void TRTCCloudImpl::selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const RECT &captureRect,
                                              const TRTCScreenCaptureProperty &property)
{
    std::ostringstream line;
    line << "selectScreenCaptureTarget type=" << static_cast<int>(source.type) << " name=" << text(source.sourceName)
         << " rect=" << captureRect.left << "," << captureRect.top << "," << captureRect.right << ","
         << captureRect.bottom << " mouse=" << property.enableCaptureMouse << " highlight=" << property.enableHighLight
         << " highPerformance=" << property.enableHighPerformance << " highlightColor=" << property.highLightColor
         << " highlightWidth=" << property.highLightWidth << " childWindows=" << property.enableCaptureChildWindow;
    // The choice is only recorded: startScreenCapture passes the endpoint a size and frame rate,
    // not a source.
    journal(line.str());
}

void TRTCCloudImpl::startScreenCapture(HWND rendView, TRTCVideoStreamType type, TRTCVideoEncParam *params)
{
    std::ostringstream line;
    line << "startScreenCapture window=" << (rendView ? 1 : 0) << " type=" << static_cast<int>(type);
    // Used when no parameters are given or the resolution is unknown. As resolutionSize writes
    // nothing on a miss, size and frame rate keep their defaults together. Resolution 110 at 15
    // frames gives 960 x 540 at 15.
    uint32_t w = 1920, h = 1080;
    int fps = 10;
    if (params) {
        line << " resolution=" << params->videoResolution << " fps=" << params->videoFps
             << " bitrate=" << params->videoBitrate;
        m_shareParams = *params;
    } else {
        line << " params=auto";
    }
    if (params && resolutionSize(m_shareParams.videoResolution, &w, &h))
        fps = static_cast<int>(m_shareParams.videoFps);
    journal(line.str());
    m_endpoint.startShare(w, h, fps);
}

void TRTCCloudImpl::pauseScreenCapture()
{
    journal("pauseScreenCapture");
    // Pausing and resuming are one endpoint call with a flag; the share itself stays started,
    // unlike after stopScreenCapture.
    m_endpoint.pauseShare(true);
}

void TRTCCloudImpl::resumeScreenCapture()
{
    journal("resumeScreenCapture");
    m_endpoint.pauseShare(false);
}

void TRTCCloudImpl::stopScreenCapture()
{
    journal("stopScreenCapture");
    m_endpoint.stopShare();
}

void TRTCCloudImpl::setSubStreamEncoderParam(const TRTCVideoEncParam &params)
{
    journal("setSubStreamEncoderParam resolution=" + std::to_string(params.videoResolution)
            + " fps=" + std::to_string(params.videoFps) + " bitrate=" + std::to_string(params.videoBitrate));
    m_shareParams = params;
}

void TRTCCloudImpl::setSubStreamMixVolume(uint32_t volume)
{
    journal("setSubStreamMixVolume volume=" + std::to_string(volume));
}

void TRTCCloudImpl::startSystemAudioLoopback(const char *path)
{
    // Notes only whether a path was given, not the path.
    journal(std::string("startSystemAudioLoopback path=") + (path ? "given" : "none"));
}

void TRTCCloudImpl::stopSystemAudioLoopback()
{
    journal("stopSystemAudioLoopback");
}

void TRTCCloudImpl::setSystemAudioLoopbackVolume(uint32_t volume)
{
    journal("setSystemAudioLoopbackVolume volume=" + std::to_string(volume));
}

void TRTCCloudImpl::setWaterMark(TRTCVideoStreamType streamType, const char *srcData, TRTCWaterMarkSrcType srcType,
                                 uint32_t nWidth, uint32_t nHeight, float xOffset, float yOffset, float fWidthRatio)
{
    std::ostringstream line;
    line << "setWaterMark type=" << static_cast<int>(streamType) << " image=" << text(srcData)
         << " srcType=" << static_cast<int>(srcType) << " size=" << nWidth << "x" << nHeight << " x=" << xOffset
         << " y=" << yOffset << " ratio=" << fWidthRatio;
    journal(line.str());
}

void TRTCCloudImpl::setLogLevel(int level)
{
    journal("setLogLevel level=" + std::to_string(level));
}

void TRTCCloudImpl::setLogDirPath(const char *path)
{
    journal("setLogDirPath path=" + text(path));
}

void TRTCCloudImpl::callExperimentalAPI(const char *jsonStr)
{
    journal("callExperimentalAPI " + text(jsonStr));
}

void TRTCCloudImpl::onEvent(const rtcsim::Event &event)
{
    std::vector<ITRTCCloudCallback *> callbacks;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Works on a copy, so callbacks can add or remove others without upsetting the loop. One
        // added during an event hears the next event first.
        callbacks = m_callbacks;
    }
    for (ITRTCCloudCallback *callback : callbacks) {
        {
            // A callback removed by an earlier one of this event hears no more.
            std::lock_guard<std::mutex> lock(m_lock);
            if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end())
                continue;
        }
        // Runs without m_lock, because a callback may call methods of this cloud that take it.
        dispatch(event, callback);
    }
}

void TRTCCloudImpl::dispatch(const rtcsim::Event &e, ITRTCCloudCallback *cb)
{
    using K = rtcsim::EventKind;
    // This pointer and the text pointers below belong to the event, so a callback that needs the
    // strings later has to copy them.
    const char *user = e.user.c_str();
    switch (e.kind) {
    case K::EnterRoom:
        cb->onEnterRoom(e.a);
        break;
    case K::ExitRoom:
        cb->onExitRoom(e.a);
        break;
    case K::SwitchRole:
        cb->onSwitchRole(e.a, e.text.c_str());
        break;
    case K::RemoteUserEnter:
        cb->onRemoteUserEnterRoom(user);
        break;
    case K::RemoteUserLeave:
        cb->onRemoteUserLeaveRoom(user, e.a);
        break;
    case K::VideoAvailable:
        // The availability events carry a flag in a: zero means the stream went away, anything
        // else that it is there.
        cb->onUserVideoAvailable(user, e.a != 0);
        break;
    case K::SubStreamAvailable:
        cb->onUserSubStreamAvailable(user, e.a != 0);
        break;
    case K::AudioAvailable:
        cb->onUserAudioAvailable(user, e.a != 0);
        break;
    case K::FirstVideoFrame:
        cb->onFirstVideoFrame(user, static_cast<TRTCVideoStreamType>(e.a), e.b, e.c);
        break;
    case K::FirstAudioFrame:
        cb->onFirstAudioFrame(user);
        break;
    case K::SendFirstLocalVideo:
        cb->onSendFirstLocalVideoFrame(static_cast<TRTCVideoStreamType>(e.a));
        break;
    case K::SendFirstLocalAudio:
        cb->onSendFirstLocalAudioFrame();
        break;
    case K::NetworkQuality: {
        TRTCQualityInfo local;
        // An event without a user is passed on with a null userId. Just one entry is sent, and the
        // remote list stays empty.
        local.userId = e.user.empty() ? nullptr : user;
        local.quality = e.a;
        cb->onNetworkQuality(local, nullptr, 0);
        break;
    }
    case K::ConnectionLost:
        cb->onConnectionLost();
        break;
    case K::TryToReconnect:
        cb->onTryToReconnect();
        break;
    case K::ConnectionRecovery:
        cb->onConnectionRecovery();
        break;
    case K::UserVoiceVolume: {
        // One event describes one user, so the array passed on has a single entry that lives only
        // for the call.
        TRTCVolumeInfo info;
        info.userId = user;
        info.volume = static_cast<uint32_t>(e.a);
        cb->onUserVoiceVolume(&info, 1, static_cast<uint32_t>(e.b));
        break;
    }
    case K::ScreenCaptureStarted:
        cb->onScreenCaptureStarted();
        break;
    case K::ScreenCaptureStopped:
        cb->onScreenCaptureStoped(e.a);
        break;
    case K::Error:
        cb->onError(e.a, e.text.c_str(), nullptr);
        break;
    case K::Warning:
        cb->onWarning(e.a, e.text.c_str(), nullptr);
        break;
    case K::DeviceChange:
        // The devices are shared by every cloud of the process. Sub clouds stay silent, so an
        // application listening on both does not hear the same change twice from them.
        if (!m_sub)
            cb->onDeviceChange(e.text.c_str(), e.a, e.b);
        break;
    case K::DeviceReady:
        // The type is in a, and whatever is not a camera is reported as a microphone. The device
        // tests send this event for those two only.
        if (e.a == trtc::TRTCDeviceTypeCamera)
            cb->onCameraDidReady();
        else
            cb->onMicDidReady();
        break;
    case K::DeviceTestVolume:
        // Here the type is in a and the level in b; anything but a microphone is reported as the
        // speaker.
        if (e.a == trtc::TRTCDeviceTypeMic)
            cb->onTestMicVolume(static_cast<uint32_t>(e.b));
        else
            cb->onTestSpeakerVolume(static_cast<uint32_t>(e.b));
        break;
    }
}

void TRTCCloudImpl::onVideo(const std::string &user, rtcsim::VideoFrame &frame)
{
    ITRTCVideoRenderCallback *callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The mutes concern remote users only: local frames have an empty user and pass even when
        // everything is muted.
        if (!user.empty() && (m_allVideoMuted || m_videoMuted.count(user)))
            return;
        auto it = m_renders.find(user);
        // Frames of a user without a renderer are dropped.
        if (it == m_renders.end())
            return;
        // Copied so that the lock can be released before the renderer runs; videoBarrier in
        // setRemoteVideoRenderCallback deals with a renderer removed in between.
        callback = it->second;
    }
    TRTCVideoFrame f;
    f.videoFormat = TRTCVideoPixelFormat_I420;
    f.bufferType = TRTCVideoBufferType_Buffer;
    // The picture is not copied, so the pointer is meant for use during the call only.
    f.data = reinterpret_cast<char *>(frame.data);
    f.length = frame.length;
    f.width = frame.width;
    f.height = frame.height;
    f.timestamp = frame.timestamp;
    // Main and sub stream pictures of a user go to the same renderer, which tells them apart by
    // the stream type.
    callback->onRenderVideoFrame(user.c_str(), static_cast<TRTCVideoStreamType>(frame.streamType), &f);
}

} // namespace trtcsim

namespace {
// Guards both the instance pointer and the refusal flag, so two threads asking at once cannot
// create two instances.
std::mutex g_instanceLock;
// A plain pointer: no destructor runs by itself at process exit, only destroyTRTCShareInstance
// deletes the object.
trtcsim::TRTCCloudImpl *g_instance = nullptr;
bool g_instanceRefused = false;
} // namespace

void trtcsim::refuseShareInstance(bool refuse)
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    // Affects creation only; an instance that already exists is still handed out.
    g_instanceRefused = refuse;
}

extern "C" TRTC_API trtc::ITRTCCloud *getTRTCShareInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance && g_instanceRefused)
        return nullptr;
    // Created on first use; later calls return the same pointer until it is destroyed. Null comes
    // back only while creation is refused and no instance exists.
    if (!g_instance)
        g_instance = new trtcsim::TRTCCloudImpl("trtc-main");
    return g_instance;
}

extern "C" TRTC_API void destroyTRTCShareInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    // Deleting null does nothing, so a second call is harmless. The lock is held while the
    // destructor runs, so another thread asking for the instance waits and does not get the one
    // being deleted. Pointers handed out earlier are no longer valid.
    delete g_instance;
    g_instance = nullptr;
}
