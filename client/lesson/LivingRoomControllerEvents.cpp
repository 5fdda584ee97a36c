// The controller's handling of the SDK bridge's room events: stream and
// mute states, join results, remote media states, frames, volumes, logout,
// room mute, network loss, and the classroom messages with their scope filter.
#include "common/AppPropertyKeys.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"

#include "lesson/ClassroomMessage.h"
#include "lesson/VideoUser.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>

#include <vector>

using namespace classroom;

namespace {

// Both flags are mute flags, so true in the log means silent or dark, the reverse of the enable
// values the stream state carries.
void muteLog(const char *handler, bool audio, bool video)
{
    qDebug() << handler << "localAudioMuteState ===" << audio << "localVideoMuteState ==" << video;
}

// A JSON object text; an empty object for anything else.
QJsonObject parseObject(const QString &text, bool *isObject)
{
    // Text that fails to parse, an empty string included, and valid JSON that is not an object,
    // such as an array, both end with isObject false. The caller can so tell a missing object from
    // an empty one, which the returned value alone does not show.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    *isObject = error.error == QJsonParseError::NoError && doc.isObject();
    return *isObject ? doc.object() : QJsonObject();
}

} // namespace

// Takes mute flags but writes enable flags, so each is inverted: audioMuted true gives enableAudio
// false. The join handlers add their own keys to this common part before they update or create the
// member.
QJsonObject LivingRoomController::localMemberJson(bool audioMuted, bool videoMuted) const
{
    return QJsonObject{{"id", localId()},
                       {"type", "student"},
                       {"isLocal", true},
                       {"isOnline", true},
                       {"enableVideo", !videoMuted},
                       {"enableAudio", !audioMuted},
                       {"info", QJsonObject{{"studentName", prop(kwo::appkey::StudentShowName)},
                                            {"qvzStudentId", prop(kwo::appkey::QvzStudentId)}}}};
}

// Works from the difference between the new state and m_localStreamState, the last one applied.
// The early returns leave that copy untouched, so a state that arrives before the local member
// exists does not become the base of the next comparison.
void LivingRoomController::slotLocalStreamStateChanged(QVariant state, int reason)
{
    Q_UNUSED(reason)
    const QJsonObject ls =
        m_livingParams.value("livingStatus").toObject().value("studentLecturerRoomStatus").toObject();
    const bool special = qApp->property(kwo::appkey::IsSpecialCourse).toBool();
    // A special course never takes the teacher-room path, whatever its live status says; it has
    // its own shorter handling further down.
    const bool teacherRoomLive = !special && countOf(ls.value("teacherRoomLiveStatus")) == 1;
    VideoUser *local = getVideoUser(localId());
    const CRyStreamState s = state.value<CRyStreamState>();
    CSDKManager *bridge = sdk();

    if (teacherRoomLive) {
        if (!local)
            return;
        const CRyStreamState old = m_localStreamState;
        const bool a = audioMute(s);
        const bool v = videoMute(s);
        muteLog("LivingRoomController::slotLocalStreamStateChanged", a, v);
        const bool parentAudioChanged = s.parentRoomEnableAudio != old.parentRoomEnableAudio;
        const bool userAudioChanged = s.userEnableAudio != old.userEnableAudio;
        // True only when the room's audio flag moved and the result is either room audio off or
        // the student's own audio on. Room 1 to 0 gives true; room 0 to 1 gives true with the
        // student's flag at 1 and false with it at 0.
        const bool bTeacher = parentAudioChanged && (s.parentRoomEnableAudio == 0 || s.userEnableAudio != 0);
        // With neither audio flag changed, the report is handled as a video change. A student who
        // is not speaking and has video on only gets the tutor video state set; otherwise the
        // member's video and the SDK's local stream are switched together.
        if (!userAudioChanged && !parentAudioChanged) {
            if (!local->isSpeaking() && s.userEnableVideo != 0) {
                local->setTutorVideoState(!v);
            } else {
                local->setEnableVideo(!v);
                // The second argument follows where the student publishes: true while the stream
                // goes to the group, false once it is pushed in the parent room. Only in the
                // latter case does unmuting also start publishing.
                bridge->MuteLocalVideoStream(v, !local->isPushInParentRoom());
                if (local->isPushInParentRoom() && !v)
                    bridge->StartPublish();
            }
        } else if (parentAudioChanged || s.parentRoomEnableAudio == 1) {
            // Reached when the room's audio flag moved, or when the student's own flag moved while
            // the room's is 1. A student flag going 1 to 0 under a room flag of 0 takes the branch
            // below instead.
            local->setEnableAudio(!a, bTeacher);
            bridge->MuteLocalAudioStream(a, true);
            local->setTutorAudioState(s.userEnableAudio != 0);
        } else {
            // Only the student's own flag moved and the room's audio is not on. The real audio
            // follows that flag just for a speaking student; for the others the tutor state alone
            // is updated.
            if (local->isSpeaking()) {
                local->setEnableAudio(s.userEnableAudio == 1, false);
                bridge->MuteLocalAudioStream(s.userEnableAudio == 0, !local->isPushInParentRoom());
            }
            local->setTutorAudioState(s.userEnableAudio != 0);
        }
        // Stored last, because the next report is compared with it to find which flag moved.
        m_localStreamState = s;
        return;
    }
    if (!special)
        return;
    if (!local || !local->isLocal() || !local->isSpecialCourseStudent())
        return;
    // In a special course only the student's own flag decides, and just the value 1 means on; the
    // parent room's flag is not consulted.
    const bool a = s.userEnableAudio != 1;
    const bool v = s.userEnableVideo != 1;
    muteLog("LivingRoomController::slotLocalStreamStateChanged", a, v);
    local->setEnableAudio(s.userEnableAudio == 1, false);
    bridge->MuteLocalAudioStream(a, false);
    local->emitSpecialCourseAudioState(s.userEnableAudio == 1);
    m_localStreamState = s;
}

// A remote user counts as unmuted only when the user's own flag and the parent room's flag in
// m_localStreamState are both 1. For example, enableAudio 1 under parentRoomEnableAudio 0 still
// gives muted, so the result depends on the local state stored last.
void LivingRoomController::slotLiveUserStreamStateChanged(int enableVideo, int enableAudio, QString userId)
{
    VideoUser *user = getVideoUser(userId);
    if (!user)
        return;
    const bool a = !(enableAudio == 1 && m_localStreamState.parentRoomEnableAudio == 1);
    const bool v = !(enableVideo == 1 && m_localStreamState.parentRoomEnableVideo == 1);
    muteLog("LivingRoomController::slotLiveUserStreamStateChanged", a, v);
    user->setEnableAudio(!a, false);
    // A report of video off goes to the member's video for everybody; video on reaches it only for
    // a speaking user and is otherwise kept as the tutor video state.
    if (user->isSpeaking() || enableVideo == 0)
        user->setEnableVideo(!v);
    else
        user->setTutorVideoState(!v);
}

// Reads the current stream state from the bridge, starts the group stream with it and then creates
// or refreshes the local member. A non-zero result changes nothing.
void LivingRoomController::slotOnJoinGroupResult(int result)
{
    if (result != 0)
        return;
    CSDKManager *bridge = sdk();
    bridge->EnableSubGroupMessageFilter(true);
    const CRyStreamState s = bridge->GetStreamState();
    const bool a = audioMute(s);
    const bool v = videoMute(s);
    muteLog("LivingRoomController::slotOnJoinGroupResult", a, v);
    if (!v)
        bridge->StartGroupPreview();
    bridge->EnableLocalAudio(true);
    // The push starts even for a muted student; the two mute calls after it apply the flags to the
    // group stream. The preview, by contrast, is started only when video is not muted.
    bridge->StartPushInGroup();
    bridge->MuteLocalVideoStream(v, true);
    bridge->MuteLocalAudioStream(a, true);
    QJsonObject member = localMemberJson(a, v);
    member.insert("combo", propInt(kwo::appkey::LocalCombo));
    member.insert("groupId", prop(kwo::appkey::GroupId));
    member.insert("teacherAudioMute", s.parentRoomEnableAudio == 0 ? true : s.userEnableAudio != 0);
    member.insert("tutorAudioState", s.userEnableAudio == 1);
    // This copy becomes the base that slotLocalStreamStateChanged compares with, and its
    // parent-room flags are what slotLiveUserStreamStateChanged tests for remote users. It is set
    // before the member is announced.
    m_localStreamState = s;
    m_groupStreamState = s;
    // On a repeated join the known member object is updated and announced again rather than
    // replaced, so pointers to it, such as m_speakingUser, stay valid.
    if (m_users.contains(localId())) {
        if (VideoUser *local = getVideoUser(localId())) {
            local->updateUser(member);
            emit signalOnUserJoin(local);
        }
    } else {
        creatVideoUser(member);
    }
}

// The special-course counterpart of joining a group: the stream is published in the parent room,
// and the mute calls therefore pass false where the group join passes true.
void LivingRoomController::slotOnJoinParentRoomResult(int result)
{
    if (result != 0 || !qApp->property(kwo::appkey::IsSpecialCourse).toBool())
        return;
    CSDKManager *bridge = sdk();
    const CRyStreamState s = bridge->GetStreamState();
    const bool a = s.userEnableAudio != 1;
    const bool v = s.userEnableVideo != 1;
    muteLog("LivingRoomController::slotOnJoinParentRoomResult", a, v);
    bridge->EnableLocalAudio(true);
    bridge->StartPublish();
    bridge->StartGroupPreview();
    bridge->MuteLocalVideoStream(v, false);
    bridge->MuteLocalAudioStream(a, false);
    const QJsonObject ls = m_livingParams.value("livingStatus").toObject();
    qDebug().noquote() << "LivingRoomController::slotOnJoinParentRoomResult"
                       << " livingStatus = " << masked(ls);
    // Going through QVariant accepts the status as a boolean, a number or a text: 1 and "1" are
    // true, while 0, "0" and a missing value are false. QJsonValue's own toBool would turn the
    // number 1 into false.
    const bool assistantLive = ls.value("assistantRoomLiveStatus").toVariant().toBool();
    QJsonObject member = localMemberJson(a, v);
    member.insert("isSpecialCourseStudent", true);
    member.insert("assistantRoomLiveStatus", assistantLive);
    m_localStreamState = s;
    if (m_users.contains(localId())) {
        if (VideoUser *local = getVideoUser(localId())) {
            local->updateUser(member);
            local->setTutorTakeLessons(assistantLive);
            emit signalOnUserJoin(local);
        }
    } else {
        creatVideoUser(member);
    }
}

// State 0 is handled as a stream that has appeared and state 1 as one that has gone; other values
// are only passed on. The preview calls need the live uid, while the member lookup needs the id
// the SDK maps it to.
void LivingRoomController::slotRemoteVideoStateChanged(QString sUserId, int state)
{
    qDebug() << "LivingRoomController::slotRemoteVideoStateChanged"
             << "sUserId === " << sUserId << " state == " << state;
    const QString id = sdk()->CastcdeLiveUidToUserId(sUserId);
    QString reported = sUserId;
    if (m_users.contains(id)) {
        VideoUser *user = getVideoUser(id);
        if (user && user->getType() == VideoUser::Student) {
            user->setSdkId(sUserId);
            if (state == 0) {
                user->setPushInParentRoom(true);
                user->setHasVideoStream(true);
                // A student's main-room picture is shown only while the student speaks or is
                // linked with the lecturer; for anyone else the preview is stopped although the
                // stream is recorded as present.
                if (user != m_speakingUser && !user->isLectureLinkmic()) {
                    stopRemotePreview(sUserId, 0, false);
                } else {
                    startRemotePreview(sUserId, 0, false);
                    user->setEnableVideo(true);
                    // Only in this case does the signal carry the member id; in all others it
                    // carries the live uid as reported.
                    reported = id;
                }
            } else if (state == 1) {
                stopRemotePreview(sUserId, 0, false);
                // A student not marked as pushing in the parent room keeps the video flags, since
                // the stream that ended is not the one they describe.
                if (user->isPushInParentRoom()) {
                    user->setHasVideoStream(false);
                    user->setEnableVideo(false);
                }
            }
        }
    } else if (!sUserId.contains(QLatin1String("tav_t")) && !sUserId.contains(QLatin1String("tav_a"))) {
        // A uid with no member gets no preview, unless it contains one of the two excluded marks;
        // those are only announced.
        stopRemotePreview(sUserId, 0, false);
    }
    emit signalRemoteVideoStateChanged(reported, state);
}

void LivingRoomController::slotRemoteAudioStateChanged(QString sUserId, int state)
{
    qDebug() << "LivingRoomController::slotRemoteAudioStateChanged"
             << "sUserId === " << sUserId << " state == " << state;
    if (state != 0 || !sUserId.contains(QLatin1String("tav_s")))
        return;
    CSDKManager *bridge = sdk();
    VideoUser *user = getVideoUser(bridge->CastcdeLiveUidToUserId(sUserId));
    if (!user) {
        // Without a member there is nothing to show that this student may speak, so the stream is
        // muted and no uid is stored.
        bridge->MuteRemoteAudioStream(sUserId, true, false);
        return;
    }
    // Students are silent in the main room unless they may speak.
    if (!user->isLectureLinkmic() && !user->isSpeaking() && !user->isSpecialCourseStudent())
        bridge->MuteRemoteAudioStream(sUserId, true, false);
    user->setSdkId(sUserId);
}

void LivingRoomController::slotFirstRemoteVideoFrame(int state, QString userId, int reason, int streamType, int width,
                                                     int height)
{
    Q_UNUSED(reason)
    Q_UNUSED(width)
    Q_UNUSED(height)
    qDebug() << "LivingRoomController::slotFirstRemoteVideoFrame"
             << "userId ===" << userId;
    emit signalFirstRemoteVideoFrame(state, userId, streamType);
}

// Members are stored under the SDK's id when it contains "tav_s_" and under the live uid itself
// otherwise; an empty uid stands for the local student.
QString LivingRoomController::memberKeyOfUid(const QString &uid) const
{
    if (uid.isEmpty())
        return localId();
    const auto known = m_memberKeys.constFind(uid);
    if (known != m_memberKeys.constEnd())
        return known.value();
    const QString id = sdk()->CastcdeLiveUidToUserId(uid);
    const QString key = id.contains(QLatin1String("tav_s_")) ? id : uid;
    // An empty answer may still be filled in by the SDK later: asked again.
    if (!id.isEmpty()) {
        constexpr int kMaxKnownUids = 1024;
        // At 1024 entries the whole table is dropped before the insert, so it never grows beyond
        // that. The receivers go with it, as they may only exist for uids whose key is known here.
        if (m_memberKeys.size() >= kMaxKnownUids) {
            m_memberKeys.clear();
            forgetFrameReceivers();
        }
        m_memberKeys.insert(uid, key);
    }
    return key;
}

VideoUser *LivingRoomController::cameraFrameReceiver(const QString &uid)
{
    const auto known = m_frameReceivers.constFind(uid);
    // The QPointer turns null when its member is deleted; such an entry counts as not found, and
    // the lookup below overwrites it if a new member has the key.
    if (known != m_frameReceivers.constEnd() && known.value())
        return known.value();
    VideoUser *user = getVideoUser(memberKeyOfUid(uid));
    // Kept only while the uid's key is settled: an empty uid (the local
    // student) or a uid the SDK could not name yet is looked up each time.
    if (user && m_memberKeys.contains(uid))
        m_frameReceivers.insert(uid, user);
    return user;
}

void LivingRoomController::slotReceiveVideoData(QString uid, int type, uchar *ptr, uint width, uint height)
{
    // Type 1 frames go to a separate member stored under the uid with "_screen" appended and are
    // looked up for each frame; other types use the remembered camera receiver.
    VideoUser *user = type == 1 ? getVideoUser(uid + QStringLiteral("_screen")) : cameraFrameReceiver(uid);
    // The picture is the bridge's buffer, handed on without a copy.
    if (user)
        emit user->signalReceiveVideoData(ptr, width, height);
}

void LivingRoomController::slotReceiveVolumeChanged(QString sUserId, int volume, int volumeCount, int totalVolumeCount)
{
    const QString id = sdk()->CastcdeLiveUidToUserId(sUserId);
    // An empty answer from the SDK is taken as the local student's volume.
    if (VideoUser *user = getVideoUser(id.isEmpty() ? localId() : id))
        user->updateVolume(volume, volumeCount, totalVolumeCount);
}

void LivingRoomController::slotOnMute(bool mute)
{
    emit sigOnRoomMute(mute);
}

void LivingRoomController::slotNetworkStatus(bool normal)
{
    // Once per loss: the detector reports every few seconds.
    const bool wasNormal = m_networkNormal;
    // Updated on each report so that only the change from normal to lost raises the toast: normal,
    // lost, lost, normal, lost shows it twice. The flag starts as normal, so a loss in the very
    // first report is shown too.
    m_networkNormal = normal;
    if (!normal && wasNormal)
        emit signalShowToast(QStringLiteral("网络未连接，请检查网络设置"));
}

void LivingRoomController::slotSignalMessageEx(QVariant msg)
{
    qDebug() << "LivingRoomController::slotSignalMessageEx"
             << "msg  ====" << msg;
    if (!msg.canConvert<CSignalMessageInfo>()) {
        qWarning() << "slotSignalMessageEx convert failed!";
        return;
    }
    const CSignalMessageInfo info = msg.value<CSignalMessageInfo>();
    bool isObject = false;
    const QJsonObject context = parseObject(info.sessionContext, &isObject);
    if (isObject) {
        const int scope = countOf(context.value("scope"));
        // Scope 0 is for every room. With m_roomType 1, scopes 0 and 1 pass and 2 is dropped; a
        // context that is not a JSON object is not filtered at all.
        if (scope != 0 && scope != m_roomType) {
            qDebug() << "LivingRoomController::slotSignalMessageEx"
                     << "Filter signal";
            return;
        }
    }
    m_messagePacer->post(info.type, info.body);
}

// Offline messages are not handed to the classroom here; each exercise message among them only
// yields a tracking event. A variant of another type that cannot be converted gives an empty list,
// and nothing happens.
void LivingRoomController::slotSignalOfflineMessageEx(QVariant msg)
{
    const std::vector<CSignalMessageInfo> records = msg.value<std::vector<CSignalMessageInfo>>();
    for (const CSignalMessageInfo &record : records) {
        // The number is read as every classroom message's is: one out of
        // range is no code, never another code.
        ClassroomMessage message;
        if (!ClassroomMessage::parse(record.body, &message))
            continue;
        qDebug().noquote() << "LivingRoomController::slotSignalOfflineMessageEx"
                           << "code ==" << message.code << "data ==" << masked(message.data.toObject());
        if (message.known != ClassroomCode::ExerciseSend)
            continue;
        const QJsonObject d = message.data.toObject();
        const int topicType = countOf(d.value("topicType"));
        // Topic type 7 is left out only together with layout 4, so 7 with another layout is still
        // reported, whereas type 10 is left out whatever its layout.
        if (topicType == 7 && countOf(d.value("layoutId")) == 4)
            continue;
        if (topicType == 10)
            continue;
        emit sigAddDot_Y(QJsonObject{{"eventId", "interactiveNAGetSignalByRemedy"},
                                     {"eventName", "获取到互动题补偿信令"},
                                     {"eventLevel", "info"},
                                     {"eventType", "interactiveTraceLog"},
                                     {"messageId", asText(d.value("exciseLogId"))}});
    }
}
