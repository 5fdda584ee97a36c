/*
 * Implements the Agora engine interface on two simulated clients, one for the camera user and one
 * for a second user who shares a window. A typical call writes a journal line, checks its
 * arguments and records the wanted state under m_lock; updateMedia and updateSubscription turn
 * that state into start, stop and subscribe calls. In the other direction the camera client's
 * sinks deliver events, which onEvent translates into handler callbacks, and frames, which onVideo
 * paints into the registered window. Both copy what they need under the lock and let go of it
 * before calling out.
 */
#include "agora/AgoraEngineImpl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

using namespace agora::rtc;

namespace agorasim {

namespace {

// Numbers the engines of this process from 1. The counter is atomic so that engines created on two
// threads at once still get different client names.
int nextSerial()
{
    static std::atomic<int> serial{0};
    return ++serial;
}

// Building a std::string from a null pointer is undefined, so the optional C strings of the
// interface pass through here and null becomes empty.
std::string text(const char *value)
{
    return value ? value : "";
}

// A simulated member's id as the engine's number (0 when it is none).
UserId number(const std::string &user)
{
    char *end = nullptr;
    const unsigned long value = std::strtoul(user.c_str(), &end, 10);
    // Parsing must reach the end of the text: "42" gives 42, while "42a" stops at the letter and
    // gives 0. The empty text needs its own test because parsing it also ends on the terminator.
    return end && *end == '\0' && !user.empty() && value <= 0xffffffffUL ? static_cast<UserId>(value) : 0;
}

const char *flag(bool on)
{
    return on ? "1" : "0";
}

} // namespace

// Both client names are built from m_serial, so it has to stay declared before m_camera and
// m_share in the class: members are initialised in the order of declaration.
AgoraEngineImpl::AgoraEngineImpl()
    : m_serial(nextSerial())
    , m_camera("agora-" + std::to_string(m_serial))
    , m_share("agora-" + std::to_string(m_serial) + "-share")
{
    // The sinks capture this, so they must be cleared before the object goes; release and the
    // destructor both do that.
    m_camera.setEventSink([this](const rtcsim::Event &event) { onEvent(event); });
    m_camera.setVideoSink([this](const std::string &user, rtcsim::VideoFrame &frame) { onVideo(user, frame); });
}

AgoraEngineImpl::~AgoraEngineImpl()
{
    m_camera.setEventSink(nullptr);
    m_camera.setVideoSink(nullptr);
}

void AgoraEngineImpl::journal(const std::string &line) const
{
    m_camera.journal(line);
}

// Returns a copy of the pointer so that callbacks run without m_lock. A handler may then call back
// into the engine, whose methods take this same non-recursive mutex.
IRtcEngineEventHandler *AgoraEngineImpl::handler()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_handler;
}

int AgoraEngineImpl::initialize(const EngineContext &context)
{
    journal("initialize appId=" + text(context.appId));
    // A null or empty id is refused before any state changes, so an earlier id and handler stay in
    // place.
    if (!context.appId || !*context.appId)
        return -2;
    std::lock_guard<std::mutex> lock(m_lock);
    m_appId = context.appId;
    m_handler = context.eventHandler;
    m_initialized = true;
    return 0;
}

void AgoraEngineImpl::release(bool sync)
{
    journal(std::string("release sync=") + flag(sync));
    {
        // The handler goes first, so an event that begins from here on finds none and returns at
        // once. The lock must be free again before the sinks are cleared: clearing waits for a
        // callback under way, and that callback may itself be waiting for m_lock.
        std::lock_guard<std::mutex> lock(m_lock);
        m_handler = nullptr;
    }
    // The sinks' barriers: a notice or frame under way ends before the
    // object goes.
    m_camera.setEventSink(nullptr);
    m_camera.setVideoSink(nullptr);
    // The engine ends itself, so neither this method nor the caller may touch it afterwards. The
    // sync flag only reaches the journal; the waiting above happens either way.
    delete this;
}

int AgoraEngineImpl::setChannelProfile(int profile)
{
    journal("setChannelProfile profile=" + std::to_string(profile));
    if (profile != 0 && profile != 1)
        return -2;
    std::lock_guard<std::mutex> lock(m_lock);
    // The profile is read when the camera user joins, so a change made inside a channel counts
    // from the next join.
    m_profile = profile;
    return 0;
}

int AgoraEngineImpl::setClientRole(int role)
{
    journal("setClientRole role=" + std::to_string(role));
    if (role != 1 && role != 2)
        return -2;
    std::lock_guard<std::mutex> lock(m_lock);
    // The old role is kept because the SwitchRole event reports both. Outside a channel the role
    // is just stored, and the next joinChannel passes it on.
    m_previousRole = m_role;
    m_role = role;
    if (m_inChannel)
        m_camera.switchRole(role == 1);
    // Going from role 1 to 2 stops the microphone, and the camera too unless the preview holds it.
    updateMedia();
    return 0;
}

int AgoraEngineImpl::joinChannel(const char *token, const char *channelId, const char *info, UserId uid)
{
    (void)info;
    journal("joinChannel channel=" + text(channelId) + " uid=" + std::to_string(uid)
            + " token=" + (token && *token ? "given" : "none"));
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialized)
        return -7;
    if (!channelId || !*channelId || uid == 0)
        return -2;
    // The first join brings in the camera user; a join made while that user is inside brings in
    // the share user. If uid 5 joins and then uid 6, they enter through m_camera and m_share;
    // repeating uid 6 on the same channel gives 0, while uid 7 gives -17.
    if (!m_inChannel) {
        m_inChannel = true;
        m_channel = channelId;
        m_uid = uid;
        m_camera.enter(m_appId, channelId, std::to_string(uid), m_role == 1, m_profile == 0 ? 0 : 1);
        // Needs m_inChannel set already, since the microphone, and the camera without a preview,
        // run only for a user inside a channel.
        updateMedia();
        return 0;
    }
    // The share user is already there: nothing to do; elsewhere: refused.
    if (m_shareInChannel)
        return m_shareChannel == channelId && m_shareUid == uid ? 0 : -17;
    m_shareInChannel = true;
    m_shareChannel = channelId;
    m_shareUid = uid;
    m_share.enter(m_appId, channelId, std::to_string(uid), true, 1);
    return 0;
}

int AgoraEngineImpl::leaveChannel()
{
    journal("leaveChannel");
    std::lock_guard<std::mutex> lock(m_lock);
    // One call takes out one user, the camera user first. With both inside, a second call is
    // needed for the share user; with nobody inside the call still gives 0.
    if (m_inChannel) {
        m_inChannel = false;
        m_camera.exit();
        updateMedia();
    } else if (m_shareInChannel) {
        m_shareInChannel = false;
        m_share.exit();
    }
    return 0;
}

int AgoraEngineImpl::setVideoEncoderConfiguration(const VideoEncoderConfiguration &config)
{
    std::ostringstream line;
    line << "setVideoEncoderConfiguration size=" << config.width << "x" << config.height << " fps=" << config.frameRate
         << " minFps=" << config.minFrameRate << " bitrate=" << config.bitrate << " minBitrate=" << config.minBitrate;
    journal(line.str());
    // Besides refusing empty pictures, this keeps negative sizes from becoming huge numbers in the
    // unsigned casts below. The bitrates and the minimum frame rate go no further than the
    // journal.
    if (config.width <= 0 || config.height <= 0 || config.frameRate <= 0)
        return -2;
    m_camera.setVideoEncoder(static_cast<uint32_t>(config.width), static_cast<uint32_t>(config.height),
                             config.frameRate);
    return 0;
}

int AgoraEngineImpl::setAudioProfile(int profile, int scenario)
{
    journal("setAudioProfile profile=" + std::to_string(profile) + " scenario=" + std::to_string(scenario));
    return 0;
}

int AgoraEngineImpl::setupLocalView(const VideoCanvas &canvas)
{
    // The canvas's channel field is read as the terminated text it must be.
    std::string channel(canvas.channelId, strnlen(canvas.channelId, sizeof canvas.channelId));
    journal(std::string("setupLocalView window=") + flag(canvas.view) + " mode=" + std::to_string(canvas.renderMode)
            + " channel=" + channel + " uid=" + std::to_string(canvas.uid));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_localView = canvas.view;
    }
    // The lock is released before this wait, because the frame being waited for may need m_lock in
    // onVideo. Afterwards the previous window is no longer drawn into.
    m_camera.videoBarrier();
    return 0;
}

int AgoraEngineImpl::setupRemoteView(const VideoCanvas &canvas)
{
    journal(std::string("setupRemoteView window=") + flag(canvas.view) + " mode=" + std::to_string(canvas.renderMode)
            + " uid=" + std::to_string(canvas.uid));
    if (canvas.uid == 0)
        return -2;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (canvas.view)
            m_remoteViews[canvas.uid] = canvas.view;
        else
            m_remoteViews.erase(canvas.uid);
        // Has to follow the change to m_remoteViews, from which updateSubscription tells whether
        // the user's video is wanted.
        updateSubscription(canvas.uid);
    }
    // A window that was let go is drawn into no more once this returns.
    if (!canvas.view)
        m_camera.videoBarrier();
    return 0;
}

int AgoraEngineImpl::startPreview()
{
    journal("startPreview");
    std::lock_guard<std::mutex> lock(m_lock);
    m_preview = true;
    updateMedia();
    return 0;
}

int AgoraEngineImpl::stopPreview()
{
    journal("stopPreview");
    std::lock_guard<std::mutex> lock(m_lock);
    m_preview = false;
    updateMedia();
    return 0;
}

int AgoraEngineImpl::enableLocalVideo(bool enabled)
{
    journal(std::string("enableLocalVideo enabled=") + flag(enabled));
    std::lock_guard<std::mutex> lock(m_lock);
    m_videoEnabled = enabled;
    updateMedia();
    return 0;
}

int AgoraEngineImpl::enableLocalAudio(bool enabled)
{
    journal(std::string("enableLocalAudio enabled=") + flag(enabled));
    std::lock_guard<std::mutex> lock(m_lock);
    m_audioEnabled = enabled;
    updateMedia();
    return 0;
}

int AgoraEngineImpl::muteLocalVideoStream(bool mute)
{
    journal(std::string("muteLocalVideoStream mute=") + flag(mute));
    // Muting goes straight to the client and leaves the camera running, whereas
    // enableLocalVideo(false) stops it when there is no preview.
    m_camera.muteVideo(mute);
    return 0;
}

int AgoraEngineImpl::muteLocalAudioStream(bool mute)
{
    journal(std::string("muteLocalAudioStream mute=") + flag(mute));
    m_camera.muteAudio(mute);
    return 0;
}

int AgoraEngineImpl::muteRemoteAudioStream(UserId uid, bool mute)
{
    journal("muteRemoteAudioStream uid=" + std::to_string(uid) + " mute=" + flag(mute));
    return uid == 0 ? -2 : 0;
}

int AgoraEngineImpl::muteRemoteVideoStream(UserId uid, bool mute)
{
    journal("muteRemoteVideoStream uid=" + std::to_string(uid) + " mute=" + flag(mute));
    if (uid == 0)
        return -2;
    std::lock_guard<std::mutex> lock(m_lock);
    // The wish is remembered even for a user without a window, so it already holds when
    // setupRemoteView adds one.
    if (mute)
        m_videoMuted.insert(uid);
    else
        m_videoMuted.erase(uid);
    updateSubscription(uid);
    return 0;
}

int AgoraEngineImpl::muteAllRemoteAudioStreams(bool mute)
{
    journal(std::string("muteAllRemoteAudioStreams mute=") + flag(mute));
    return 0;
}

int AgoraEngineImpl::muteAllRemoteVideoStreams(bool mute)
{
    journal(std::string("muteAllRemoteVideoStreams mute=") + flag(mute));
    std::lock_guard<std::mutex> lock(m_lock);
    m_allVideoMuted = mute;
    // Users without a view have no subscription, so going through the views is enough. The general
    // mute is kept apart from m_videoMuted: lifting it leaves users who were muted singly as they
    // were.
    for (const auto &view : m_remoteViews)
        updateSubscription(view.first);
    return 0;
}

int AgoraEngineImpl::setDualStreamMode(bool enabled)
{
    journal(std::string("setDualStreamMode enabled=") + flag(enabled));
    return 0;
}

int AgoraEngineImpl::setRemoteVideoStreamType(UserId uid, int streamType)
{
    journal("setRemoteVideoStreamType uid=" + std::to_string(uid) + " type=" + std::to_string(streamType));
    if (uid == 0 || (streamType != 0 && streamType != 1))
        return -2;
    std::lock_guard<std::mutex> lock(m_lock);
    m_streamTypes[uid] = streamType;
    updateSubscription(uid);
    return 0;
}

int AgoraEngineImpl::setVolumeIndication(int intervalMs, int smooth, bool reportVad)
{
    journal("setVolumeIndication interval=" + std::to_string(intervalMs) + " smooth=" + std::to_string(smooth)
            + " vad=" + flag(reportVad));
    std::lock_guard<std::mutex> lock(m_lock);
    // onEvent looks only at whether this is above zero: if so, volume events are passed on,
    // otherwise they are dropped.
    m_volumeIntervalMs = intervalMs;
    return 0;
}

int AgoraEngineImpl::setLogFile(const char *path)
{
    journal("setLogFile path=" + text(path));
    return 0;
}

int AgoraEngineImpl::setLogOption(int value)
{
    journal("setLogOption value=" + std::to_string(value));
    return 0;
}

int AgoraEngineImpl::setLocalMirrorMode(int mode)
{
    journal("setLocalMirrorMode mode=" + std::to_string(mode));
    return mode == 1 || mode == 2 ? 0 : -2;
}

int AgoraEngineImpl::setLoopbackRecording(bool enabled, const char *deviceName)
{
    journal(std::string("setLoopbackRecording enabled=") + flag(enabled) + " device=" + text(deviceName));
    return 0;
}

int AgoraEngineImpl::startWindowCapture(HWND window, const Region *region, const CaptureSettings *settings)
{
    // Null pointers fall back to default-made values, so the journal line and the checks below
    // need no null cases.
    const Region area = region ? *region : Region();
    const CaptureSettings use = settings ? *settings : CaptureSettings();
    std::ostringstream line;
    line << "startWindowCapture window=" << flag(window) << " region=" << area.x << "," << area.y << "," << area.width
         << "," << area.height << " size=" << use.width << "x" << use.height << " fps=" << use.frameRate
         << " bitrate=" << use.bitrate << " cursor=" << flag(use.withCursor);
    journal(line.str());
    if (!window || use.width <= 0 || use.height <= 0 || use.frameRate <= 0)
        return -2;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialized)
        return -7;
    m_capturing = true;
    m_share.setVideoEncoder(static_cast<uint32_t>(use.width), static_cast<uint32_t>(use.height), use.frameRate);
    // The window handle is only checked; the share client's simulated camera supplies the picture
    // that is sent.
    m_share.startCamera();
    return 0;
}

int AgoraEngineImpl::stopCapture()
{
    journal("stopCapture");
    std::lock_guard<std::mutex> lock(m_lock);
    // Without a capture under way nothing is stopped and the call still gives 0.
    if (m_capturing) {
        m_capturing = false;
        m_share.stopCamera();
    }
    return 0;
}

int AgoraEngineImpl::setWatermark(const WatermarkImage *image)
{
    journal("setWatermark path=" + text(image ? image->path : nullptr));
    return image && image->path ? 0 : -2;
}

// Compares the wanted state with what is running and acts on differences alone, so it can follow
// any change. The caller must hold m_lock. A preview keeps the camera on whatever the channel,
// role or enableLocalVideo say. If a preview is running and the user joins with role 1 and video
// enabled, the camera is not restarted, and a later stopPreview leaves it on.
void AgoraEngineImpl::updateMedia()
{
    const bool sending = m_inChannel && m_role == 1;
    const bool camera = m_preview || (sending && m_videoEnabled);
    const bool mic = sending && m_audioEnabled;
    if (camera != m_cameraOn) {
        m_cameraOn = camera;
        camera ? m_camera.startCamera() : m_camera.stopCamera();
    }
    if (mic != m_micOn) {
        m_micOn = mic;
        mic ? m_camera.startMicrophone() : m_camera.stopMicrophone();
    }
}

// Brings one user's subscription in line with the views, mutes and stream types; a user without a
// chosen type gets the main stream. The caller must hold m_lock. When nothing differs, neither
// branch runs, so repeated calls send no requests.
void AgoraEngineImpl::updateSubscription(UserId uid)
{
    const bool want = m_remoteViews.count(uid) && !m_allVideoMuted && !m_videoMuted.count(uid);
    auto type = m_streamTypes.find(uid);
    const int streamType = type == m_streamTypes.end() ? rtcsim::kMainStream : type->second;
    auto now = m_subscribed.find(uid);
    // A changed stream type counts as an end and a new start. Going from type 0 to 1, the client
    // first drops 0, the type remembered in m_subscribed, and the next branch then asks for 1.
    if (now != m_subscribed.end() && (!want || now->second != streamType)) {
        m_camera.subscribe(std::to_string(uid), now->second, false);
        m_subscribed.erase(now);
        // The erased iterator is invalid; setting it to end() lets the next test see that nothing
        // is subscribed.
        now = m_subscribed.end();
    }
    if (want && now == m_subscribed.end()) {
        m_camera.subscribe(std::to_string(uid), streamType, true);
        m_subscribed[uid] = streamType;
    }
}

void AgoraEngineImpl::onEvent(const rtcsim::Event &e)
{
    IRtcEngineEventHandler *h = handler();
    if (!h)
        return;
    using K = rtcsim::EventKind;
    const UserId uid = number(e.user);
    switch (e.kind) {
    case K::EnterRoom: {
        std::string channel;
        UserId self = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            channel = m_channel;
            self = m_uid;
        }
        // A negative value means the entry was refused, so it goes out as an error code and
        // onChannelJoined is not called.
        if (e.a >= 0)
            h->onChannelJoined(channel.c_str(), self, e.a);
        else
            h->onError(e.a, "join channel refused");
        break;
    }
    case K::ExitRoom:
        h->onChannelLeft(0);
        break;
    case K::SwitchRole: {
        int before, after;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            before = m_previousRole;
            after = m_role;
        }
        h->onRoleChanged(before, after);
        break;
    }
    case K::RemoteUserEnter:
        h->onUserJoined(uid, 0);
        break;
    case K::RemoteUserLeave:
        h->onUserOffline(uid, e.a == 2 ? 0 : e.a);
        break;
    case K::VideoAvailable:
        // Available: decoding as soon as a window asks; gone: stopped by
        // the sender.
        h->onRemoteVideoStateChanged(uid, e.a ? 2 : 0, e.a ? 6 : 5, 0);
        break;
    case K::FirstVideoFrame:
        // An empty user name stands for the local picture. For remote users the sub stream is
        // passed over.
        if (e.user.empty())
            h->onLocalFirstFrame(e.b, e.c, 0);
        else if (e.a != rtcsim::kSubStream)
            h->onRemoteDecodingStarted(uid, e.b, e.c, 0);
        break;
    case K::SendFirstLocalVideo:
        if (e.a == rtcsim::kMainStream)
            h->onLocalVideoStateChanged(2, 0);
        break;
    case K::NetworkQuality: {
        UserId self;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            self = m_uid;
        }
        h->onNetworkQuality(self, e.a, e.a);
        break;
    }
    case K::UserVoiceVolume: {
        UserId self;
        int interval;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            self = m_uid;
            interval = m_volumeIntervalMs;
        }
        if (interval <= 0)
            break;
        SpeakerVolume speaker;
        // number gives 0 for the empty local name, so the local speaker is reported under the uid
        // used to join.
        speaker.uid = e.user.empty() ? self : uid;
        // Scales 0 to 100 onto 0 to 255. Multiplying first matters in whole numbers: 50 gives 127,
        // whereas dividing first would give 0.
        speaker.volume = static_cast<unsigned>(e.a) * 255u / 100u;
        h->onSpeakerVolumes(&speaker, 1, e.b * 255 / 100);
        break;
    }
    case K::Error:
        h->onError(e.a, e.text.c_str());
        break;
    case K::Warning:
        h->onWarning(e.a, e.text.c_str());
        break;
    default:
        break;
    }
}

void AgoraEngineImpl::onVideo(const std::string &user, rtcsim::VideoFrame &frame)
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (user.empty()) {
            window = m_localView;
        } else {
            auto it = m_remoteViews.find(number(user));
            // The mutes are tested for each frame as well, so one that still arrives after a mute
            // finds no window and is dropped.
            if (it != m_remoteViews.end() && !m_allVideoMuted && !m_videoMuted.count(it->first))
                window = it->second;
        }
    }
    // Painting runs without m_lock, so a slow paint does not hold up the interface calls. This is
    // why setupLocalView and setupRemoteView need the video barrier: the window copied above may
    // have been removed in the meantime.
    if (window)
        m_painter.paint(window, frame);
}

} // namespace agorasim

// The caller gets a bare pointer and ends the engine through release, which deletes it. C linkage
// gives the function a plain, unmangled name.
extern "C" AGORA_API agora::rtc::IRtcEngine *createAgoraRtcEngine()
{
    return new agorasim::AgoraEngineImpl();
}
