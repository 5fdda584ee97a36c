// The controller's members while a lesson runs: logins and logouts, the
// group members' media states, remote previews and the stream definition.
#include "common/AppPropertyKeys.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"

#include <QDebug>

using namespace classroom;

// Has two modes. Until the group reply has been handled, a newcomer is taken whatever the group or
// role; afterwards only teammates are. In both, a known member is just set online again.
void LivingRoomController::slotUserLogin(QVariant user)
{
    const CRyUser u = user.value<CRyUser>();
    qDebug() << "LivingRoomController::slotUserLogin"
             << "user login   userid===" << u.userId;
    const QString id = u.userId;
    // A new member's media flags, as far as the main room lets them through.
    const auto newMember = [&u, &id] {
        // Read when the function object is called, not when it is defined, so early returns cost
        // no SDK call.
        const CRyStreamState s = sdk()->GetStreamState();
        return QJsonObject{{"id", id},
                           {"type", "student"},
                           {"isLocal", false},
                           {"isOnline", true},
                           {"enableVideo", u.enableVideo == 1 && s.parentRoomEnableVideo == 1},
                           {"enableAudio", u.enableAudio == 1 && s.parentRoomEnableAudio == 1},
                           {"teacherAudioMute", s.parentRoomEnableAudio == 0 ? true : u.enableAudio != 0}};
    };

    if (m_groupInfoReceived) {
        // Only teammates of the student's own group.
        if (prop(kwo::appkey::GroupId) != u.groupId || u.role != 12)
            return;
        // A member who logged out is still in the map, so coming back ends here and does not
        // create a second one.
        if (m_users.contains(id)) {
            VideoUser *known = getVideoUser(id);
            if (!known)
                return;
            known->setOnline(true);
            if (known->isSameGroup())
                getLocalComboData(QString(), asText(known->getInfo().value("qvzStudentId")));
            return;
        }
        // The local student is not to be added as a remote member by an own login event.
        if (id == localId())
            return;
        QString studentId = id;
        // Takes the prefix off to regain the plain student id: "tav_s_123" becomes "123". An id
        // without the prefix is used as it is.
        if (studentId.startsWith(QLatin1String("tav_s_")))
            studentId.remove(0, int(qstrlen("tav_s_")));
        QJsonObject member = newMember();
        member.insert("info",
                      QJsonObject{{"studentName", u.userName}, {"qvzStudentId", studentId}, {"isNewJoined", true}});
        member.insert("groupId", u.groupId);
        creatVideoUser(member);
        return;
    }
    // The group reply has not been handled yet, so there is no group to compare with.
    if (m_users.contains(id)) {
        if (VideoUser *known = getVideoUser(id))
            known->setOnline(true);
        return;
    }
    if (id == localId())
        return;
    QJsonObject member = newMember();
    // Only the name is known at this point. When the group reply later lists the same id,
    // initGroupResult passes the full info to this member through updateUser.
    member.insert("info", QJsonObject{{"studentName", u.userName}});
    creatVideoUser(member);
}

void LivingRoomController::slotUserLogout(QVariant user)
{
    const CRyUser u = user.value<CRyUser>();
    qDebug() << "LivingRoomController::slotUserLogout"
             << "user logout  usrid===" << u.userId;
    // The member stays known, so that one who comes back is found again.
    if (VideoUser *known = getVideoUser(u.userId))
        known->setOnline(false);
}

void LivingRoomController::slotStudentAudioStateChanged(QString sUserId, int state)
{
    qDebug() << "LivingRoomController::slotStudentAudioStateChanged"
             << "userid ===" << sUserId << "      state=====" << state;
    // The event carries the SDK's stream id, which has to be translated to the member id that
    // m_users is keyed by.
    VideoUser *user = getVideoUser(sdk()->CastcdeLiveUidToUserId(sUserId));
    if (!user)
        return;
    // A change of the main room's audio permission comes from the teacher.
    const CRyStreamState s = sdk()->GetStreamState();
    // Must be compared before the saved state is overwritten on the next line: saved 1 and now 0
    // gives true. An event for an unknown member has returned earlier and leaves the saved state
    // alone.
    const bool bTeacher = s.parentRoomEnableAudio != m_groupStreamState.parentRoomEnableAudio;
    m_groupStreamState = s;
    // State 0 means the microphone is on; any other value is taken as off.
    user->setEnableAudio(state == 0, bTeacher);
}

void LivingRoomController::slotStudentVideoStateChanged(QString sUserId, int state)
{
    qDebug() << "LivingRoomController::slotStudentVideoStateChanged"
             << "userid ===" << sUserId << "      state=====" << state;
    CSDKManager *bridge = sdk();
    VideoUser *user = getVideoUser(bridge->CastcdeLiveUidToUserId(sUserId));
    if (!user)
        return;
    user->setSdkId(sUserId);
    user->setPushInParentRoom(false);
    // State 0 is on and 1 is off. Any other value changes nothing beyond the SDK id and the parent
    // room flag set above.
    if (state == 0) {
        user->setEnableVideo(true);
        user->setHasVideoStream(true);
        startRemotePreview(sUserId, 0, true);
        // The stream is unmuted only for a member whose video is being watched and who is not in
        // fast mode.
        if (user->isWatchVideo() && !user->isFastMode())
            bridge->MuteRemoteVideoStream(sUserId, false, true);
    } else if (state == 1) {
        user->setEnableVideo(false);
        user->setHasVideoStream(false);
        stopRemotePreview(sUserId, 0, true);
        bridge->MuteRemoteVideoStream(sUserId, true, true);
    }
}

// Handles three cases: a group member, a student in the main room, and the teacher, whose camera
// and screen are separate members. The teacher's member is created here on first sight.
void LivingRoomController::startRemotePreview(QString userId, int type, bool bInGroup)
{
    qDebug() << "LivingRoomController::startRemotePreview"
             << "userId ===" << userId << "   type===" << type << "  bInGroup===" << bInGroup;
    CSDKManager *bridge = sdk();
    const E_PREVIEW_TYPE previewType = type == 1 ? E_PREVIEW_TYPE_SCREEN : E_PREVIEW_TYPE_CAMERA;
    if (bInGroup) {
        VideoUser *user = getVideoUser(bridge->CastcdeLiveUidToUserId(userId));
        // Within the group a preview is started only for a known member.
        if (!user)
            return;
        bridge->StartRemotePreview(userId, previewType, true);
        user->setSdkId(userId);
        emit signalOnUserJoin(user);
        return;
    }
    // A main room student gets the camera preview whatever the type, with no member created and no
    // join announced.
    if (userId.contains(QLatin1String("tav_s"))) {
        bridge->StartRemotePreview(userId, E_PREVIEW_TYPE_CAMERA, false);
        return;
    }
    QString memberId = userId;
    QString typeText = QStringLiteral("teacher");
    // The screen needs an id of its own beside the camera: teacher 77 gives the members "77" and
    // "77_screen".
    if (type == 1) {
        memberId += QStringLiteral("_screen");
        typeText += QStringLiteral("_screen");
    }
    // The SDK is given the plain id; the suffixed one exists only as a key for members.
    bridge->StartRemotePreview(userId, previewType, false);
    if (VideoUser *user = getVideoUser(memberId)) {
        emit signalOnUserJoin(user);
        return;
    }
    // The id is taken although no member was returned for it, so none is created over the entry.
    if (m_users.contains(memberId))
        return;
    creatVideoUser(QJsonObject{
        {"id", memberId}, {"type", typeText}, {"isLocal", false}, {"enableVideo", true}, {"enableAudio", true}});
}

void LivingRoomController::stopRemotePreview(QString userId, int type, bool bInGroup)
{
    qDebug() << "LivingRoomController::stopRemotePreview"
             << "userId ===" << userId << "   type===" << type << "  bInGroup===" << bInGroup;
    // Only the SDK's preview ends; the member itself stays in m_users.
    sdk()->StopRemotePreview(userId, type == 1 ? E_PREVIEW_TYPE_SCREEN : E_PREVIEW_TYPE_CAMERA, bInGroup);
}

void LivingRoomController::slotVideoDefinitionChanged(Definition_Type eDefinitionType, bool bGroupClass)
{
    const int definition = int(eDefinitionType);
    // Fast acts on the students alone and leaves the teacher's stream type as it was.
    if (definition == Definition_Fast) {
        for (VideoUser *user : qAsConst(m_users))
            if (user && user->getType() == VideoUser::Student)
                user->setFastMode(true);
        return;
    }
    // Any definition other than these two is ignored.
    if (definition != Definition_High && definition != Definition_Standard)
        return;
    for (VideoUser *user : qAsConst(m_users))
        if (user && user->getType() == VideoUser::Teacher)
            sdk()->SetUpRemoteLiveVideoStreamType(user->getId(), definition);
    // Students leave fast mode only in a group class; otherwise the change ends with the teacher's
    // stream.
    if (!bGroupClass)
        return;
    for (VideoUser *user : qAsConst(m_users))
        if (user && user->getType() == VideoUser::Student)
            user->setFastMode(false);
}
