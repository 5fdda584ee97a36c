// Rooms, media, state, chat, playback records and the temporary group.
#include "calyx/CSDKManager.h"

#include "calyx/CSDKManagerPrivate.h"
#include "calyx/CalyxCallLog.h"
#include "calyx/CalyxDeliveredFrame.h"
#include "calyx/CalyxRecordCopy.h"

#include "rymanager/IRyHelper.h"
#include "rymanager/IRyIMManager.h"
#include "rymanager/IRyLiveManager.h"
#include "rymanager/IRyRoomManager.h"
#include "rymanager/IRySignalManager.h"
#include "rysignal/RySignalTypes.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>

#include <atomic>

#include <memory>
#include <mutex>

namespace {
constexpr int kVolumeIntervalMs = 300;
constexpr int kI420 = 1;
constexpr int kTextureless = 1;
constexpr int kRoomScope = 1;

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
std::string s(const QString &text)
{
    return text.toStdString();
}
} // namespace

// ---------------------------------------------------------------------------
// Rooms

void CSDKManager::Join(ERY_LIVE_ROLE_TYPE role, bool teacherRoom)
{
    // A failed join is reported through sigOnJoin rather than a return value, so the caller has to
    // listen for the signal.
    calyx::logCall("Join", {QString::number(role), flag(teacherRoom)});
    // mayJoin() is false outside a ready session and after a kick-off, so both cases take the same
    // way out as a null engine.
    RYL::IRyLiveEngine *e = d->mayJoin() ? d->mainEngine() : nullptr;
    if (!e) {
        qWarning() << "CSDKManager::Join: no room engine";
        // Queued, so that sigOnJoin(-1) comes from the event loop and not from inside the caller's
        // own call to Join.
        QMetaObject::invokeMethod(
            this, [this] { emit sigOnJoin(-1); }, Qt::QueuedConnection);
        return;
    }
    RYL::IRyLiveManager *live = getLiveManager();
    RYL::RyLiveJoinContext context = live->getJoinParm();
    if (teacherRoom) {
        // The parent room's parameters replace the room's own only when they name a room. With an
        // empty parent roomId, a join with teacherRoom set still enters the room from
        // getJoinParm().
        const RYL::RyLiveJoinContext parent = live->getParentRoomJoinParm();
        if (!parent.roomId.empty())
            context = parent;
    }
    // Asked before the gate and the engine are touched: when the relay expects no further join,
    // nothing has changed and no signal is emitted from here.
    if (!d->mainRelay.expectJoin())
        return;
    // A join after one not left keeps the gate's epoch: the earlier join's
    // answer, still on its way, is not dropped.
    if (!d->gate.isOpen())
        d->gate.open();
    // The relay is registered before join(), so that the engine has a receiver for whatever it
    // answers.
    e->registerEventHandle(&d->mainRelay);
    e->enableAudioVolumeEvaluation(kVolumeIntervalMs);
    e->join(context);
    // Set as soon as the join is asked, not when it is answered, so a join still under way counts
    // as joined.
    d->mainJoined = true;
}

// Closes the gate and ends the expected joins before the engine leaves, so that what the engine
// reports while leaving no longer passes. Outside a session the engine is not called, but the
// gate, the relay and the flag are reset all the same.
void CSDKManager::Leave()
{
    calyx::logCall("Leave");
    d->gate.close();
    d->mainRelay.endJoins();
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->mainEngine() : nullptr)
        e->leave();
    d->mainJoined = false;
}

// Joins the group's room on the group engine, next to the main room, with a gate, relay and joined
// flag of its own. Calling it while a group is joined switches groups.
void CSDKManager::JoinGroup()
{
    calyx::logCall("JoinGroup");
    RYL::IRyLiveEngine *e = d->mayJoin() ? d->groupEngine() : nullptr;
    if (!e) {
        qWarning() << "CSDKManager::JoinGroup: no group engine";
        QMetaObject::invokeMethod(
            this, [this] { emit sigOnJoinGroup(-1); }, Qt::QueuedConnection);
        return;
    }
    if (d->groupJoined) {
        // A second group's join moves the student on every back end: the
        // group room is left first, as LeaveGroup leaves it (the joins asked
        // so far are over, and whatever an engine still answers them reaches
        // nobody), then the new one joined. The gate stays open, so the
        // group's events pass on.
        d->groupRelay.endJoins();
        e->leave();
        d->groupJoined = false;
    } else {
        // The group's answer and events pass until it is left, also while
        // the room is switched.
        d->groupGate.open();
    }
    // Comes after endJoins() on a switch, so the relay counts the new join apart from those of the
    // group just left.
    if (!d->groupRelay.expectJoin())
        return;
    e->registerEventHandle(&d->groupRelay);
    e->enableAudioVolumeEvaluation(kVolumeIntervalMs);
    // The parameters are read at this point, after the old group was left, from whatever the live
    // manager now holds for the sub-room.
    e->join(getLiveManager()->getSubJoinParm());
    d->groupJoined = true;
}

// Follows the order of Leave, on the group's own gate and relay: the main room's gate and joined
// flag stay as they are.
void CSDKManager::LeaveGroup()
{
    calyx::logCall("LeaveGroup");
    d->groupGate.close();
    d->groupRelay.endJoins();
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->groupEngine() : nullptr)
        e->leave();
    d->groupJoined = false;
}

// Converts the room manager's members to the client's type, in the collection's order. The list is
// empty outside a session and when there is no collection, so an empty result does not prove an
// empty room.
QList<CRyUser> CSDKManager::GetUserList()
{
    calyx::logCall("GetUserList");
    QList<CRyUser> list;
    if (!d->inSession())
        return list;
    RYL::IRyUserCollection *users = getRoomManager()->getUserList();
    if (!users)
        return list;
    const int count = users->count();
    for (int i = 0; i < count; ++i)
        list.append(calyx::toUser(users->at(i)));
    return list;
}

// Signalling and chat filter separately, so both managers get the same value; setting one alone
// would let the two treat sub-group messages differently.
void CSDKManager::EnableSubGroupMessageFilter(bool enable)
{
    calyx::logCall("EnableSubGroupMessageFilter", {flag(enable)});
    getSignalManager()->enableSubGroupMessageFilter(enable);
    getIMManager()->enableSubGroupMessageFilter(enable);
}

void CSDKManager::SetVideoConfig(int width, int height, int bitrate, int fps)
{
    calyx::logCall("SetVideoConfig",
                   {QString::number(width), QString::number(height), QString::number(bitrate), QString::number(fps)});
    RYL::RyLiveVideoEncoderConfig config;
    config.width = width;
    config.height = height;
    config.bitrate = bitrate;
    config.frameRate = fps;
    // The configuration is not kept: a call outside a session has no effect and must be repeated
    // once the session is ready.
    if (!d->inSession())
        return;
    // The room's and the group's engines are set alike, and one that does not exist is skipped.
    // The temporary group's engine is not among them.
    for (RYL::IRyLiveEngine *e : {d->mainEngine(), d->groupEngine()})
        if (e)
            e->setVideoEncoderConfiguration(config);
}

QString CSDKManager::CastcdeLiveUidToUserId(const QString &uid)
{
    // The live manager answers at once for the uids it can read; a uid that
    // needs the server is answered later, into the cache it keeps, and is
    // empty here.
    struct Answer
    {
        std::mutex lock;
        std::string userId;
    };
    // Shared with the callback, which may run after this method has returned: a late answer then
    // writes into memory it still owns, not into a dead stack frame.
    auto answer = std::make_shared<Answer>();
    getLiveManager()->getUserIdByLiveUid(s(uid), [answer](const std::string &userId) {
        std::lock_guard<std::mutex> lock(answer->lock);
        answer->userId = userId;
    });
    // The lock covers a callback running on another thread while the text is read. Without an
    // answer by now, userId is still the empty string it started as.
    std::lock_guard<std::mutex> lock(answer->lock);
    return QString::fromStdString(answer->userId);
}

// Gives shared ownership of a picture to a receiver that has only its data pointer. It works only
// while that very picture is being delivered; for another pointer, or after the delivery, the
// result is null.
std::shared_ptr<const void> CSDKManager::VideoFrameOwner(const uchar *data)
{
    return calyx::DeliveredFrame::owner(data);
}

// ---------------------------------------------------------------------------
// Media

void CSDKManager::StartPublish(bool inGroup)
{
    calyx::logCall("StartPublish", {flag(inGroup)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr) {
        // The role is changed before publish(), so that publishing already happens as anchor.
        // StopPublish does not change the role back.
        e->setRole(RYL::RY_LIVE_ROLE_ANCHOR);
        e->publish();
    }
}

void CSDKManager::StopPublish(bool inGroup)
{
    calyx::logCall("StopPublish", {flag(inGroup)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr)
        e->unpublish();
}

// The same as StartPublish(true), and logged under that name.
void CSDKManager::StartPushInGroup()
{
    StartPublish(true);
}
void CSDKManager::StopPushInGroup()
{
    StopPublish(true);
}

void CSDKManager::StartGroupPreview()
{
    calyx::logCall("StartGroupPreview");
    if (!d->inSession())
        return;
    // The camera is captured by the room's engine, in a group too: a group's
    // engine is a sub-engine without a capture of its own, which sends what
    // the room's engine captures.
    if (RYL::IRyLiveEngine *e = d->mainEngine()) {
        // The callback is set before the preview starts, so that the first pictures have a
        // receiver. relay(false) is the room's relay, matching the engine that captures.
        e->setLocalVideoRenderCallback(kI420, kTextureless, d->relay(false));
        e->startPreview();
    }
}

// Stops the preview on the room's engine, because StartGroupPreview started it there and not on
// the group's.
void CSDKManager::StopGroupPreview()
{
    calyx::logCall("StopGroupPreview");
    if (!d->inSession())
        return;
    if (RYL::IRyLiveEngine *e = d->mainEngine())
        e->stopPreview();
}

void CSDKManager::StopPreview(bool inGroup)
{
    calyx::logCall("StopPreview", {flag(inGroup)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr)
        e->stopPreview();
}

void CSDKManager::StartRemotePreview(const QString &uid, E_PREVIEW_TYPE type, bool inGroup)
{
    calyx::logCall("StartRemotePreview", {uid, QString::number(type), flag(inGroup)});
    RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr;
    if (!e || uid.isEmpty())
        return;
    // Holds the converted uid for both engine calls below; the pointer from c_str() is valid only
    // as long as this string lives.
    const std::string user = s(uid);
    e->setRemoteVideoRenderCallback(user.c_str(), kI420, kTextureless, d->relay(inGroup));
    // Only the screen type selects the sub stream; every other type shows the user's main view.
    // The callback is registered per user, before either view starts.
    if (type == E_PREVIEW_TYPE_SCREEN)
        e->startRemoteSubStreamView(user.c_str());
    else
        e->startRemoteView(user.c_str());
}

void CSDKManager::StopRemotePreview(const QString &uid, E_PREVIEW_TYPE type, bool inGroup)
{
    calyx::logCall("StopRemotePreview", {uid, QString::number(type), flag(inGroup)});
    RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr;
    if (!e || uid.isEmpty())
        return;
    const std::string user = s(uid);
    // The type must be the one given to StartRemotePreview, since the two kinds of view are
    // stopped by different calls: stopping with another type leaves the started view running.
    if (type == E_PREVIEW_TYPE_SCREEN)
        e->stopRemoteSubStreamView(user.c_str());
    else
        e->stopRemoteView(user.c_str());
}

void CSDKManager::MuteLocalVideoStream(bool mute, bool inGroup)
{
    calyx::logCall("MuteLocalVideoStream", {flag(mute), flag(inGroup)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr)
        e->muteLocalVideoStream(mute);
}

void CSDKManager::MuteLocalAudioStream(bool mute, bool inGroup)
{
    calyx::logCall("MuteLocalAudioStream", {flag(mute), flag(inGroup)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr)
        e->muteLocalAudioStream(mute);
}

void CSDKManager::MuteRemoteVideoStream(const QString &uid, bool mute, bool inGroup)
{
    calyx::logCall("MuteRemoteVideoStream", {uid, flag(mute), flag(inGroup)});
    // The temporary string lives until the end of the full expression, so the pointer is valid
    // during the call but not after it.
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr)
        e->muteRemoteVideoStream(s(uid).c_str(), mute);
}

void CSDKManager::MuteRemoteAudioStream(const QString &uid, bool mute, bool inGroup)
{
    calyx::logCall("MuteRemoteAudioStream", {uid, flag(mute), flag(inGroup)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr)
        e->muteRemoteAudioStream(s(uid).c_str(), mute);
}

void CSDKManager::SetUpRemoteLiveVideoStreamType(const QString &uid, int streamType, bool inGroup)
{
    calyx::logCall("SetUpRemoteLiveVideoStreamType", {uid, QString::number(streamType), flag(inGroup)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->engine(inGroup) : nullptr)
        e->setupRemoteVideoStreamType(s(uid).c_str(), streamType);
}

void CSDKManager::EnableLocalAudio(bool enable)
{
    calyx::logCall("EnableLocalAudio", {flag(enable)});
    if (!d->inSession())
        return;
    // Unlike SetVideoConfig this includes the temporary engine, so one switch covers local audio
    // in the room, the group and the temporary group.
    for (RYL::IRyLiveEngine *e : {d->mainEngine(), d->groupEngine(), d->tempEngine()})
        if (e)
            e->enableLocalAudio(enable);
}

// ---------------------------------------------------------------------------
// State

CRyStreamState CSDKManager::GetStreamState()
{
    calyx::logCall("GetStreamState");
    return calyx::toStreamState(getLiveManager()->getStreamState());
}

CDeviceState CSDKManager::GetDeviceState()
{
    calyx::logCall("GetDeviceState");
    CDeviceState state;
    // Each field is 1 when at least one such device is listed, not when one is in use. With one
    // camera, no playback device and two microphones the state is enableVideo 1, enableAudio 0,
    // enableMic 1.
    state.enableVideo = GetVideoDevices().isEmpty() ? 0 : 1;
    state.enableAudio = GetPlaybackDevices().isEmpty() ? 0 : 1;
    state.enableMic = GetRecordingDevices().isEmpty() ? 0 : 1;
    return state;
}

// ---------------------------------------------------------------------------
// Chat

namespace {
// Builds a chat line and hands it to the chat manager. The callers check the session first; this
// function does not.
void sendChat(const QString &text, bool wholeRoom)
{
    RySignalMessage message;
    message.type = RYL::RY_SIGNAL_CHAT_MESSAGE_TYPE;
    // Only a line for the whole room sets the scope; otherwise the message keeps the default of
    // its type.
    if (wholeRoom)
        message.msgScope = kRoomScope;
    RYL::RyIMMessage chat;
    // The chat message only points at the signal message, so both locals have to live until
    // sendTextMessage() returns.
    chat.message = &message;
    chat.text = text.toStdString();
    getIMManager()->sendTextMessage(&chat);
}
} // namespace

void CSDKManager::SendIMMsg(const QString &text)
{
    // The text is the user's: only its length is logged.
    calyx::logCall("SendIMMsg", {QStringLiteral("length=%1").arg(text.size())});
    if (d->inSession())
        sendChat(text, false);
    else
        reportChatNotSent();
}

void CSDKManager::SendIMMsgToRoom(const QString &text)
{
    calyx::logCall("SendIMMsgToRoom", {QStringLiteral("length=%1").arg(text.size())});
    // Differs from SendIMMsg only in the scope passed on; a line outside a session is reported in
    // the same way.
    if (d->inSession())
        sendChat(text, true);
    else
        reportChatNotSent();
}

// Tells the client through sigIMMsgSendFailed, queued so that the signal does not arrive while the
// send call is still running. The text itself is not logged.
void CSDKManager::reportChatNotSent()
{
    qWarning() << "CSDKManager: a chat line outside a session is not sent";
    QMetaObject::invokeMethod(
        this, [this] { emit sigIMMsgSendFailed(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Playback

QList<CPlaybackInfo> CSDKManager::GetPlaybackInfo()
{
    calyx::logCall("GetPlaybackInfo");
    // Filled by takePlayback() before it reports a successful login, with a single entry for the
    // chosen playback. The caller gets a copy.
    return d->playbackInfo;
}

QList<CPlaybackMsg> CSDKManager::GetPlaybackMsg()
{
    calyx::logCall("GetPlaybackMsg");
    return d->playbackMessages;
}

// ---------------------------------------------------------------------------
// Temporary group

void CSDKManager::initTempLiveEngine(int scopeRoomId, const QString &tempLiveId)
{
    calyx::logCall("initTempLiveEngine", {QString::number(scopeRoomId), tempLiveId});
    if (!d->inSession()) {
        qWarning() << "CSDKManager::initTempLiveEngine: no session";
        // Only the missing session is answered from here; once the request has gone to the live
        // manager, this method emits nothing itself.
        QMetaObject::invokeMethod(
            this, [this] { emit sigLiveTempGroupInitialized(-1); }, Qt::QueuedConnection);
        return;
    }
    RYL::RyTempLiveParam param;
    param.scopeRoomId = scopeRoomId;
    param.tempLiveId = s(tempLiveId);
    getLiveManager()->initTempLiveEngine(param);
}

void CSDKManager::JoinTempGroup()
{
    calyx::logCall("JoinTempGroup");
    RYL::IRyLiveEngine *e = d->mayJoin() ? d->tempEngine() : nullptr;
    if (!e) {
        qWarning() << "CSDKManager::JoinTempGroup: no temporary engine";
        QMetaObject::invokeMethod(
            this, [this] { emit sigOnJoinTempGroup(-1); }, Qt::QueuedConnection);
        return;
    }
    // Checked before the gate opens and the relay is registered, so a refused join leaves the
    // temporary group as it was.
    if (!d->tempRelay.expectJoin())
        return;
    // The group's answer and events pass until it is left, also while the
    // room is switched.
    d->tempGate.open();
    e->registerEventHandle(&d->tempRelay);
    // The local microphone's PCM comes from the temporary engine, or from the
    // room's engine where that one has no audio frames.
    if (e->setAudioFrameCallback(&d->tempRelay) != 0)
        d->setRoomPcm(true);
    e->join(getLiveManager()->getTempGroupJoinParm());
    d->tempJoined = true;
}

// Undoes JoinTempGroup, including the detour of the microphone's PCM through the room's engine.
void CSDKManager::LeaveTempGroup()
{
    calyx::logCall("LeaveTempGroup");
    d->tempGate.close();
    d->tempRelay.endJoins();
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->tempEngine() : nullptr) {
        // The audio callback is taken off before leaving, so that the engine hands the relay no
        // more frames.
        e->setAudioFrameCallback(nullptr);
        e->leave();
    }
    // Done without an engine too, since the room's engine may still be feeding the temporary
    // group's relay.
    d->setRoomPcm(false);
    d->tempJoined = false;
}

// Preview here means hearing the temporary group: it unmutes all remote audio on that engine and
// starts no camera or view.
void CSDKManager::StartTempGroupPreview()
{
    calyx::logCall("StartTempGroupPreview");
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->tempEngine() : nullptr)
        e->muteRemoteAllAudioStream(false);
}

void CSDKManager::StopTempGroupPreview()
{
    calyx::logCall("StopTempGroupPreview");
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->tempEngine() : nullptr)
        e->muteRemoteAllAudioStream(true);
}

void CSDKManager::StartPushInTempGroup()
{
    calyx::logCall("StartPushInTempGroup");
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->tempEngine() : nullptr) {
        e->setRole(RYL::RY_LIVE_ROLE_ANCHOR);
        e->publish();
    }
}

void CSDKManager::StopPushInTempGroup()
{
    calyx::logCall("StopPushInTempGroup");
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->tempEngine() : nullptr)
        e->unpublish();
}

// Acts on the temporary engine alone; the video sent to the room or the group is not muted by it.
void CSDKManager::MuteTempLocalVideoStream(bool mute)
{
    calyx::logCall("MuteTempLocalVideoStream", {flag(mute)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->tempEngine() : nullptr)
        e->muteLocalVideoStream(mute);
}

void CSDKManager::MuteTempLocalAudioStream(bool mute)
{
    calyx::logCall("MuteTempLocalAudioStream", {flag(mute)});
    if (RYL::IRyLiveEngine *e = d->inSession() ? d->tempEngine() : nullptr)
        e->muteLocalAudioStream(mute);
}

// ---------------------------------------------------------------------------
// Server time

namespace {
// The server's time as the client may use it (it becomes part of a file
// name): decimal digits only, else empty.
QString plainTime(const std::string &text)
{
    // "1700000000000" passes unchanged, while "2024-01-01" fails at its first dash and a text of
    // 21 digits fails on length. Signs, spaces and path separators are refused in the same way.
    constexpr size_t kMaxDigits = 20;
    if (text.empty() || text.size() > kMaxDigits)
        return QString();
    for (char c : text)
        if (c < '0' || c > '9')
            return QString();
    return QString::fromStdString(text);
}
} // namespace

void CSDKManager::GetServerTime()
{
    calyx::logCall("GetServerTime");
    // Exactly one answer: the server's, or "" once the bound has passed.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // exchange() returns the old value, so the first caller sees false and emits, and a later one
    // sees true and does nothing.
    auto answer = [this, answered](const QString &time) {
        if (!answered->exchange(true))
            emit sigServerTime(time);
    };
    // The bound starts now, not when the request is sent, so time spent waiting in the call queue
    // counts towards it. With this as context, the timer does not fire into a destroyed manager.
    QTimer::singleShot(d->serverTimeTimeoutMs, this, [answer] { answer(QString()); });
    calyx::Mailbox *mailbox = &d->mailbox;
    // Asked in turn with the SDK calls before it: the end of a room session
    // that UnInit started cancels the business requests under way, and would
    // cancel this one too.
    d->sdkCalls.post([mailbox, answer] {
        getRyHelper()->getServerTime([mailbox, answer](std::string time) {
            const QString plain = plainTime(time);
            // The SDK's callback does not emit the signal itself but passes the result through the
            // mailbox. A time that plainTime() refuses still uses up the one answer, as "".
            mailbox->postControl([answer, plain] { answer(plain); });
        });
    });
}
