/*
 * Implements the engine interface on top of the rtcsim endpoint. A call is written to the journal
 * and may then act on the endpoint through m_link; events and frames come back through onEvent()
 * and onVideo() to the handler given to initialize(). instance() creates the engine on first use
 * and release() deletes it, both under instanceLock(). m_lock guards the connections, the screen
 * source list and the share settings. The C functions at the end hand out the engine and set two
 * process-wide test switches.
 */
#include "hrtc/HRTCEngineImpl.h"

#include "hrtc/HRTCConnectionImpl.h"

#include "rtcsim/RtcSimControl.h"

#include <algorithm>
#include <condition_variable>

namespace hrtcsim {

namespace {

// A local static is built on first use, and safely so between threads, so it does not depend on
// the order in which globals are initialised.
std::mutex &instanceLock()
{
    static std::mutex lock;
    return lock;
}

// Returns a reference so that callers can set the pointer as well as read it. They must hold
// instanceLock() meanwhile.
HRTCEngineImpl *&instancePointer()
{
    static HRTCEngineImpl *engine = nullptr;
    return engine;
}

// Atomic because event callbacks read it without a lock while a test may change it.
std::atomic<bool> &heldFlag()
{
    static std::atomic<bool> held{false};
    return held;
}

// Accepts even sizes up to 1920x1080 and levels 0 to 3. 1280x720 passes, 1281x720 fails as odd,
// and 1080x1920 fails because the height limit is not swapped for portrait.
bool validEncoder(const huawei::rtc::HRTCVideoEncoderConfig &c)
{
    return c.width > 0 && c.height > 0 && c.width <= 1920 && c.height <= 1080 && c.width % 2 == 0 && c.height % 2 == 0
           && c.level >= 0 && c.level <= 3;
}

// The flag is read and changed only under the lock; otherwise a waiter could miss a change between
// its test and its sleep.
struct JoinBlock
{
    std::mutex lock;
    std::condition_variable changed;
    bool on = false;
};

JoinBlock &joinBlock()
{
    static JoinBlock block;
    return block;
}

} // namespace

bool confirmationsHeld()
{
    return heldFlag().load();
}

void waitWhileJoinsBlocked()
{
    JoinBlock &block = joinBlock();
    std::unique_lock<std::mutex> lock(block.lock);
    // Returns at once when the switch is off. The predicate is tested again after each wake-up, so
    // a spurious one does not let a join through.
    block.changed.wait(lock, [&block] { return !block.on; });
}

// The caller gets a plain pointer that stays valid until release(). A call after that builds a new
// engine with fresh state.
HRTCEngineImpl *HRTCEngineImpl::instance()
{
    std::lock_guard<std::mutex> lock(instanceLock());
    auto *&engine = instancePointer();
    if (!engine)
        engine = new HRTCEngineImpl();
    return engine;
}

HRTCEngineImpl::HRTCEngineImpl()
    : m_link("hrtc", "")
    , m_devices(m_link)
{
    // Both sinks capture this, so they have to be cleared before the engine goes away.
    m_link.endpoint().setEventSink([this](const rtcsim::Event &event) { onEvent(event); });
    m_link.endpoint().setVideoSink(
        [this](const std::string &user, rtcsim::VideoFrame &frame) { onVideo(user, frame); });
}

HRTCEngineImpl::~HRTCEngineImpl()
{
    // All four callbacks are detached first, so the endpoint no longer holds any into this engine
    // or its observers while the rest is taken down.
    m_link.endpoint().setCaptureFilter(nullptr);
    m_link.endpoint().setAudioSink(nullptr);
    m_link.endpoint().setEventSink(nullptr);
    m_link.endpoint().setVideoSink(nullptr);
    std::vector<std::unique_ptr<HRTCConnectionImpl>> connections;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Moved to a local list so that the connections are destroyed without m_lock held; a
        // callback that needs the lock cannot then deadlock with their destructors. They still go
        // before the engine's members, which they refer to.
        connections.swap(m_connections);
    }
    connections.clear();
}

int HRTCEngineImpl::setLogConfig(int enable, const huawei::rtc::HRTCLogInfo &info)
{
    journal("setLogConfig " + std::to_string(enable) + " " + std::to_string(info.level) + " " + text(info.path));
    return 0;
}

int HRTCEngineImpl::initialize(const char *server, const char *appId, huawei::rtc::IHRTCEngineEventHandler *handler)
{
    journal("initialize \"" + text(server) + "\" \"" + text(appId) + "\" " + (handler ? "handler" : "null"));
    // Joins use this id, those of the connections included, so initialize() has to come before any
    // joinRoom().
    m_appId = text(appId);
    m_handler = handler;
    return 0;
}

void HRTCEngineImpl::release()
{
    journal("release");
    {
        // The pointer is cleared before the delete, so instance() cannot hand out an engine that
        // is being destroyed. The inner block ends the lock first, which keeps the destructor out
        // of it.
        std::lock_guard<std::mutex> lock(instanceLock());
        if (instancePointer() == this)
            instancePointer() = nullptr;
    }
    // No member may be touched after this. The connections die with the engine, so pointers from
    // createConnection() become invalid too.
    delete this;
}

huawei::rtc::IHRTCConnection *HRTCEngineImpl::createConnection(const char *roomId,
                                                               huawei::rtc::IHRTCConnectionEventHandler *handler)
{
    const std::string room = text(roomId);
    journal("createConnection " + room);
    std::lock_guard<std::mutex> lock(m_lock);
    // An empty room id or one that already has a connection gives null; there is at most one
    // connection for a room.
    if (room.empty())
        return nullptr;
    for (const auto &c : m_connections)
        if (c->roomId() == room)
            return nullptr;
    // The serial is the current count plus one, so the third connection gets 3.
    m_connections.push_back(
        std::make_unique<HRTCConnectionImpl>(*this, room, handler, static_cast<int>(m_connections.size()) + 1));
    // The engine keeps ownership. The address stays valid while the list grows, because the list
    // holds pointers and not the objects themselves.
    return m_connections.back().get();
}

int HRTCEngineImpl::enableSelfRenderA(int local, int remote)
{
    // Only journalled; whether onVideo() delivers local frames depends on the window set by
    // startLocalView().
    journal("enableSelfRenderA " + std::to_string(local) + " " + std::to_string(remote));
    return 0;
}

int HRTCEngineImpl::enableSelfRenderB(int local, int remote)
{
    journal("enableSelfRenderB " + std::to_string(local) + " " + std::to_string(remote));
    return 0;
}

int HRTCEngineImpl::prepareJoinA()
{
    journal("prepareJoinA");
    return 0;
}

int HRTCEngineImpl::prepareJoinB()
{
    journal("prepareJoinB");
    return 0;
}

int HRTCEngineImpl::setJoinOption(int option)
{
    journal("setJoinOption " + std::to_string(option));
    return 0;
}

int HRTCEngineImpl::joinRoom(const huawei::rtc::HRTCJoinParam &param, const char *roomId, int option)
{
    journal("joinRoom " + text(roomId) + " " + text(param.userId) + " " + std::to_string(param.role) + " "
            + std::to_string(param.ctime) + " " + std::to_string(option));
    // Waits after journalling, so a test sees the call before it is let through. No lock is held
    // here, so other calls can go on meanwhile.
    waitWhileJoinsBlocked();
    return m_link.join(m_appId, text(roomId), param);
}

int HRTCEngineImpl::leaveRoom()
{
    journal("leaveRoom");
    return m_link.leave();
}

int HRTCEngineImpl::setUserRole(int role)
{
    journal("setUserRole " + std::to_string(role));
    // The handler hears of the change later, when the SwitchRole event reaches onEvent().
    return m_link.setRole(role);
}

int HRTCEngineImpl::enableLocalVideo(bool enable)
{
    journal(std::string("enableLocalVideo ") + (enable ? "1" : "0"));
    if (enable)
        m_link.endpoint().startCamera();
    else
        m_link.endpoint().stopCamera();
    return 0;
}

int HRTCEngineImpl::enableLocalAudio(int level)
{
    journal("enableLocalAudio " + std::to_string(level));
    // Any positive level starts the microphone; the level itself is only journalled. Zero and
    // below stop it.
    if (level > 0)
        m_link.endpoint().startMicrophone();
    else
        m_link.endpoint().stopMicrophone();
    return 0;
}

int HRTCEngineImpl::startLocalView(uintptr_t window, int option)
{
    journal("startLocalView " + std::to_string(window) + " " + std::to_string(option));
    // onVideo() compares this value on each local frame, so a change takes effect from the next
    // frame on.
    m_localWindow = window;
    return 0;
}

int HRTCEngineImpl::previewStep()
{
    journal("previewStep");
    return 0;
}

int HRTCEngineImpl::muteLocalVideo(bool mute)
{
    journal(std::string("muteLocalVideo ") + (mute ? "1" : "0"));
    m_link.endpoint().muteVideo(mute);
    return 0;
}

int HRTCEngineImpl::muteLocalAudio(bool mute)
{
    journal(std::string("muteLocalAudio ") + (mute ? "1" : "0"));
    m_link.endpoint().muteAudio(mute);
    return 0;
}

int HRTCEngineImpl::setVideoEncoderConfigs(int mode, const huawei::rtc::HRTCVideoEncoderConfig *configs, int count)
{
    std::string line = "setVideoEncoderConfigs " + std::to_string(mode) + " " + std::to_string(count);
    // The null test belongs to the loop because the line is journalled before the arguments are
    // checked.
    for (int i = 0; configs && i < count; ++i)
        line += " " + std::to_string(configs[i].width) + "x" + std::to_string(configs[i].height) + "@"
                + std::to_string(configs[i].level);
    journal(line);
    // Result 1 means a missing array or a count other than 1 or 2; result 2 below means that one
    // of the configurations is out of range.
    if (!configs || count < 1 || count > 2)
        return 1;
    for (int i = 0; i < count; ++i)
        if (!validEncoder(configs[i]))
            return 2;
    // Only the first configuration reaches the endpoint; a second one is checked and journalled.
    // Nothing is applied unless all of them are valid.
    m_link.endpoint().setVideoEncoder(static_cast<uint32_t>(configs[0].width), static_cast<uint32_t>(configs[0].height),
                                      configs[0].frameRate);
    return 0;
}

int HRTCEngineImpl::setLocalViewMirror(int type)
{
    journal("setLocalViewMirror " + std::to_string(type));
    return 0;
}

int HRTCEngineImpl::setEncoderMirror(int type)
{
    journal("setEncoderMirror " + std::to_string(type));
    return 0;
}

int HRTCEngineImpl::enableAudioVolumeIndication(int intervalMs)
{
    journal("enableAudioVolumeIndication " + std::to_string(intervalMs));
    m_volumeIndication = intervalMs > 0;
    return 0;
}

int HRTCEngineImpl::setVolumeIndicationOption(int option)
{
    journal("setVolumeIndicationOption " + std::to_string(option));
    return 0;
}

int HRTCEngineImpl::enableSystemAudioLoopback(bool enable)
{
    journal(std::string("enableSystemAudioLoopback ") + (enable ? "1" : "0"));
    return 0;
}

int HRTCEngineImpl::muteAllRemoteAudio(bool mute)
{
    return m_link.muteAllRemoteAudio(mute);
}

huawei::rtc::IHRTCScreenSourceEnumerator *HRTCEngineImpl::getScreenSourceEnumerator(int kind)
{
    journal("getScreenSourceEnumerator " + std::to_string(kind));
    std::vector<huawei::rtc::HRTCScreenSource> sources;
    for (const auto &s : rtcsim::control::screenSources()) {
        huawei::rtc::HRTCScreenSource out{};
        out.sourceId = static_cast<int32_t>(s.id);
        copyText(out.name, sizeof out.name, s.name);
        // Type 1 is reported as no window, and every other type as a window.
        out.isWindow = s.type == 1 ? 0 : 1;
        sources.push_back(out);
    }
    // The list is built without the lock and only swapped in under it, so getCount() and
    // getSource() see either the old list or the new one as a whole.
    std::lock_guard<std::mutex> lock(m_lock);
    m_sources.swap(sources);
    // The engine is its own enumerator, so a further call also replaces the list seen through a
    // pointer returned earlier.
    return this;
}

int HRTCEngineImpl::getCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_sources.size());
}

int HRTCEngineImpl::getSource(int index, huawei::rtc::HRTCScreenSource *source)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The index is checked against the current list, which may be shorter than when the caller
    // asked getCount().
    if (!source || index < 0 || index >= static_cast<int>(m_sources.size()))
        return 1;
    *source = m_sources[static_cast<size_t>(index)];
    return 0;
}

int HRTCEngineImpl::setScreenShareFlag(bool flag)
{
    journal(std::string("setScreenShareFlag ") + (flag ? "1" : "0"));
    return 0;
}

int HRTCEngineImpl::selectScreenShareTarget(const huawei::rtc::HRTCScreenSource &source,
                                            const huawei::rtc::HRTCScreenShareParam &param)
{
    // Only the low byte of the flag is journalled: 0x101 appears as 1.
    journal("selectScreenShareTarget " + std::to_string(source.sourceId) + " " + std::to_string(source.isWindow) + " "
            + std::to_string(param.flag & 0xff) + " " + std::to_string(param.left) + "," + std::to_string(param.top)
            + "," + std::to_string(param.right) + "," + std::to_string(param.bottom));
    std::lock_guard<std::mutex> lock(m_lock);
    // Just the fact that a target was chosen is kept; the source and the rectangle are only
    // journalled. stopScreenShare() leaves the flag set, so sharing can start again without a new
    // choice.
    m_shareTarget = true;
    return 0;
}

int HRTCEngineImpl::setScreenShareEncoderConfig(const huawei::rtc::HRTCScreenShareEncoderConfig &config)
{
    journal("setScreenShareEncoderConfig " + std::to_string(config.width) + "x" + std::to_string(config.height) + "@"
            + std::to_string(config.frameRate) + " " + std::to_string(config.bitrate));
    // A refused configuration leaves the one set before in force.
    if (config.width <= 0 || config.height <= 0 || config.width > 3840 || config.height > 2160)
        return 1;
    std::lock_guard<std::mutex> lock(m_lock);
    m_shareEncoder = config;
    return 0;
}

int HRTCEngineImpl::startScreenShare()
{
    journal("startScreenShare");
    // Copied under the lock so that startShare() can run outside it with values that belong
    // together.
    huawei::rtc::HRTCScreenShareEncoderConfig config;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // selectScreenShareTarget() has to come first.
        if (!m_shareTarget)
            return 1;
        config = m_shareEncoder;
    }
    // Without a usable size all three values fall back together, to 1280x720 at 10 frames; a frame
    // rate set on its own has no effect.
    const bool set = config.width > 0 && config.height > 0;
    m_link.endpoint().startShare(set ? static_cast<uint32_t>(config.width) : 1280,
                                 set ? static_cast<uint32_t>(config.height) : 720, set ? config.frameRate : 10);
    return 0;
}

int HRTCEngineImpl::stopScreenShare()
{
    journal("stopScreenShare");
    m_link.endpoint().stopShare();
    return 0;
}

int HRTCEngineImpl::registerAudioFrameObserver(huawei::rtc::IHRTCAudioFrameObserver *observer)
{
    journal(std::string("registerAudioFrameObserver ") + (observer ? "set" : "null"));
    // A null observer takes the sink off the endpoint, which ends the callbacks.
    if (!observer) {
        m_link.endpoint().setAudioSink(nullptr);
        return 0;
    }
    // The sink keeps the bare observer pointer, so the observer must live until it is replaced,
    // unregistered with null or the engine is released.
    m_link.endpoint().setAudioSink([observer](rtcsim::AudioFrame &frame) {
        huawei::rtc::HRTCAudioFrame out;
        out.type = 0;
        out.sampleRate = static_cast<int>(frame.sampleRate);
        out.channels = static_cast<int>(frame.channels);
        out.data = frame.data;
        out.length = static_cast<int>(frame.length);
        // The frame description is a local, so the observer must not keep its address after the
        // callback.
        observer->onRecordAudioFrame(&out);
    });
    return 0;
}

int HRTCEngineImpl::registerVideoFrameObserver(huawei::rtc::IHRTCVideoFrameObserver *observer)
{
    journal(std::string("registerVideoFrameObserver ") + (observer ? "set" : "null"));
    if (!observer) {
        m_link.endpoint().setCaptureFilter(nullptr);
        return 0;
    }
    // As with audio, the observer is borrowed until it is unregistered. It gets a local
    // vendorFrame() description made anew for each captured frame.
    m_link.endpoint().setCaptureFilter([observer](rtcsim::VideoFrame &frame) {
        auto out = vendorFrame(frame);
        observer->onCaptureVideoFrame(&out);
    });
    return 0;
}

void HRTCEngineImpl::onEvent(const rtcsim::Event &e)
{
    using K = rtcsim::EventKind;
    // Loaded once, so a whole event goes to one handler even if initialize() sets another
    // meanwhile.
    auto *h = m_handler.load();
    if (!h)
        return;
    // A copy of its own, so the text handed to the handler stays valid during the callback even if
    // the link's room changes.
    const std::string room = m_link.room();
    const char *user = e.user.c_str();
    switch (e.kind) {
    case K::EnterRoom: {
        // The answer names the room its enter asked for (a failure names none).
        const std::string entered = m_link.takeEnterRoom();
        // The room was taken before this test, so a refused join uses up its request too and
        // cannot lend its name to a later answer. The sign separates the cases: -3 is reported as
        // failure 3.
        if (e.a >= 0)
            h->onJoinRoomSuccess(entered.c_str(), m_link.user().c_str());
        else
            h->onJoinRoomFailure(-e.a, "join refused");
        break;
    }
    case K::ExitRoom:
        h->onLeaveRoom();
        break;
    case K::SwitchRole:
        // While held, neither confirmRole() nor the callback runs, so the link is not told of a
        // confirmation.
        if (!confirmationsHeld()) {
            const auto roles = m_link.confirmRole();
            h->onUserRoleChanged(room.c_str(), roles.first, roles.second);
        }
        break;
    case K::RemoteUserEnter:
        h->onRemoteUserOnline(room.c_str(), user);
        break;
    case K::RemoteUserLeave:
        h->onRemoteUserOffline(room.c_str(), user, e.a);
        break;
    case K::VideoAvailable:
        h->onRemoteVideoStateChanged(room.c_str(), user, e.a ? 1 : 0, 1);
        break;
    case K::AudioAvailable:
        h->onRemoteAudioStateChanged(room.c_str(), user, e.a ? 1 : 0, 0);
        break;
    case K::SubStreamAvailable:
        h->onRemoteAuxiliaryStreamAvailable(room.c_str(), user, e.a != 0);
        break;
    case K::FirstVideoFrame:
        if (e.user.empty())
            break;
        // The sub stream has a callback of its own. Events without a user were sorted out above,
        // so both callbacks speak of remote users only.
        if (e.a == rtcsim::kSubStream)
            h->onFirstRemoteAuxiliaryStreamDecoded(room.c_str(), user, e.b, e.c);
        else
            h->onFirstRemoteVideoDecoded(room.c_str(), user, e.b, e.c);
        break;
    case K::NetworkQuality: {
        huawei::rtc::HRTCQualityInfo info{};
        copyText(info.userId, sizeof info.userId, e.user);
        info.quality = e.a;
        h->onNetworkQuality(&info, 1);
        break;
    }
    case K::ConnectionLost:
        // Loss, retry and recovery are reported as states 0, 3 and 2; recovery is followed by the
        // rejoin callback as well.
        h->onConnectionStateChanged(0, 0);
        break;
    case K::TryToReconnect:
        h->onConnectionStateChanged(3, 0);
        break;
    case K::ConnectionRecovery:
        h->onConnectionStateChanged(2, 0);
        h->onRejoinRoomSuccess(room.c_str(), m_link.user().c_str());
        break;
    case K::UserVoiceVolume:
        // An empty user stands for the local one, whose volume is reported without asking hears();
        // a remote user's volume is passed on only if hears() agrees.
        if (e.user.empty()) {
            h->onLocalAudioVolumeIndication(e.a);
        } else if (m_link.hears(e.user)) {
            huawei::rtc::HRTCVolumeInfo info{};
            copyText(info.userId, sizeof info.userId, e.user);
            info.volume = e.a;
            h->onRemoteAudioVolumeIndication(&info, 1, e.b);
        }
        break;
    case K::ScreenCaptureStarted:
        if (!confirmationsHeld())
            h->onScreenShareStarted();
        break;
    case K::ScreenCaptureStopped:
        if (!confirmationsHeld())
            h->onScreenShareStopped(e.a);
        break;
    case K::Error:
        h->onError(e.a, e.text.c_str());
        break;
    case K::Warning:
        h->onWarning(e.a, e.text.c_str());
        break;
    case K::DeviceChange:
        h->onDeviceStateChanged(e.text.c_str(), e.a, e.b);
        break;
    case K::DeviceTestVolume:
        h->onDeviceVolumeChanged(e.a, e.b, 0);
        break;
    default:
        break;
    }
}

void HRTCEngineImpl::onVideo(const std::string &user, rtcsim::VideoFrame &frame)
{
    auto *h = m_handler.load();
    if (!h)
        return;
    const std::string room = m_link.room();
    if (user.empty()) {
        // Local frames reach the handler only when startLocalView() was given the window value 1;
        // with any other value they are dropped here.
        if (m_localWindow.load() != 1)
            return;
        auto out = vendorFrame(frame);
        h->onRenderExternalVideoFrame(room.c_str(), 0, "", &out);
        return;
    }
    // The room passed here is the engine's own; a connection makes the same call with its own room
    // id.
    m_link.renderRemote(h, room, user, frame);
}

} // namespace hrtcsim

// C linkage keeps the plain function name, and default visibility exports it even from a library
// built with hidden symbols, so it can be looked up by name at run time.
#define HRTC_ENTRY extern "C" __attribute__((visibility("default")))

// The test switch: while on, role changes and screen-share starts and stops
// are not confirmed.
HRTC_ENTRY void hrtcSimHoldConfirmations(int on)
{
    // Confirmations that fall in the time it is on are dropped, not queued: switching it off does
    // not send them later.
    hrtcsim::heldFlag() = on != 0;
}

// The test switch: while on, joinRoom (of the engine and of a connection)
// does not return; letting go lets the calls waiting go on.
HRTC_ENTRY void hrtcSimBlockJoins(int on)
{
    auto &block = hrtcsim::joinBlock();
    {
        std::lock_guard<std::mutex> lock(block.lock);
        // Set under the lock that the waiters use for their test, so no join can go to sleep on an
        // outdated value.
        block.on = on != 0;
    }
    // Several joins may be waiting, so all are woken. The lock is already free, and they can take
    // it at once.
    block.changed.notify_all();
}

#ifndef HRTC_CREATE_ONLY
// Left out when HRTC_CREATE_ONLY is defined; create() is then the only way to the engine.
HRTC_ENTRY huawei::rtc::IHRTCEngine *getRtcEngine()
{
    return hrtcsim::HRTCEngineImpl::instance();
}
#endif

// Returns the same engine as getRtcEngine(), and a repeated call makes no second one while the
// first is in use.
HRTC_ENTRY huawei::rtc::IHRTCEngine *create()
{
    return hrtcsim::HRTCEngineImpl::instance();
}
