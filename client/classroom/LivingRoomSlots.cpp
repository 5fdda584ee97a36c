// The classroom window's state slots: the controller's member, video, reply
// and kick-off signals and a few widget signals.
#include "LivingRoom.h"

#include "LivingRoomController.h"
#include "VideoUser.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>

namespace {

// Recognises a teacher-side stream by finding tav_t or tav_a anywhere in the id. The match is
// case-sensitive, and an empty id does not match, so slotRemoteVideoStateChanged then goes on to
// compare it with the link-mic user.
bool isTeacherStream(const QString &userId)
{
    return userId.contains(QLatin1String("tav_t")) || userId.contains(QLatin1String("tav_a"));
}

} // namespace

// Completes the given JSON object and passes it on through sigAddDot_Y. The object is taken by
// value, so the added keys do not show up in the caller's copy.
void LivingRoom::slotAddDot_Y(QJsonObject value)
{
    // insert replaces a key that is already there, so userId, timestamp and liveType sent by the
    // caller are overwritten.
    value.insert(QStringLiteral("userId"), qApp->property("qvzStudentId").toString());
    value.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    // Only the flag "1" gives liveType 1. Any other text, and also a property that was never set,
    // gives 3.
    value.insert(QStringLiteral("liveType"), qApp->property("courseTypeFlag").toString() == QLatin1String("1") ? 1 : 3);
    qInfo().noquote() << "LivingRoom::slotAddDot_Y" << "dotJson ==="
                      << QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    emit sigAddDot_Y(value);
}

// Decides whether a joining user gets a place in the room, then, for the local user, moves the
// audio connections to the new object. Type 2 users of another group are added only if they are
// special-course students; users of other types are added without a group test.
void LivingRoom::slotOnUserJoin(VideoUser *user)
{
    if (!user) {
        qInfo() << "LivingRoom::slotOnUserJoin" << "user == nullprt";
        return;
    }
    qInfo() << "LivingRoom::slotOnUserJoin" << "userid ==" << user->getId();
    // Skin 0 is the one that calls newGroupStudentJoined, and only for users whose info has
    // isNewJoined set. Without that key the value reads as false.
    const bool cartoon = m_roomSkin == 0;
    const bool newJoined = user->getInfo().value(QStringLiteral("isNewJoined")).toBool();
    if (user->getType() == 2 && user->isSameGroup()) {
        if (cartoon && newJoined)
            newGroupStudentJoined(user);
        roomAddVideoUser(user);
    } else if (user->getType() == 2) {
        if (user->isSpecialCourseStudent()) {
            if (user->isLocal()) {
                // A missing object or key along this path yields an empty or undefined value
                // rather than an error, so the flag ends up false.
                const QJsonValue live = m_livingParams.value(QStringLiteral("livingStatus"))
                                            .toObject()
                                            .value(QStringLiteral("studentAssistantRoomStatus"))
                                            .toObject()
                                            .value(QStringLiteral("assistantRoomLiveStatus"));
                // The status is a number (1 live): read as a truth value.
                user->setTutorTakeLessons(live.toVariant().toBool());
            }
            roomAddVideoUser(user);
        }
    } else {
        if (cartoon && newJoined)
            newGroupStudentJoined(user);
        roomAddVideoUser(user);
    }

    // This also runs for a local user who was not added to the room above, so the audio slots work
    // either way.
    if (user->isLocal()) {
        // When another object takes over as the local user, the old one is disconnected first.
        // Otherwise its audio changes would still reach the same slots.
        if (m_localUser && m_localUser != user) {
            disconnect(m_localUser, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged);
            disconnect(m_localUser, &VideoUser::signalSpecialCourseAudioStateChange, this,
                       &LivingRoom::slotSpecialCourseAudioChanged);
        }
        // The same user can join again without passing through the disconnect above.
        // UniqueConnection then stops a second connection, which would run the slot twice for each
        // change.
        connect(user, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged,
                Qt::UniqueConnection);
        connect(user, &VideoUser::signalSpecialCourseAudioStateChange, this,
                &LivingRoom::slotSpecialCourseAudioChanged, Qt::UniqueConnection);
        m_localUser = user;
        m_micRefreshTimer.start();
    }
}

// Handles teacher streams and the link-mic user separately: a teacher stream starts or stops a
// preview, while the link-mic user only has its online flag changed. Ids that fit neither are
// logged and ignored.
void LivingRoom::slotRemoteVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotRemoteVideoStateChanged" << "userid ==" << sUserId << "  state ===" << state;
    if (!m_controller)
        return;
    if (isTeacherStream(sUserId)) {
        const bool stand = m_sitLayout == 0;
        const bool sit = m_sitLayout == 1;
        // States 0 and 1 start and stop preview 0 in any layout, but touch the first-frame timer
        // only in layout 0. States 4 and 5 do the same for preview 1, only in layout 1. So in
        // layout 1 state 0 starts preview 0 without the timer, and state 4 starts preview 1 with
        // it.
        switch (state) {
        case 0:
            m_controller->startRemotePreview(sUserId, 0, false);
            if (stand)
                restartFirstFrameTimer();
            break;
        case 1:
            m_controller->stopRemotePreview(sUserId, 0, false);
            if (stand)
                m_firstFrameTimer->stop();
            break;
        case 4:
            if (sit) {
                m_controller->startRemotePreview(sUserId, 1, false);
                restartFirstFrameTimer();
            }
            break;
        case 5:
            if (sit) {
                m_controller->stopRemotePreview(sUserId, 1, false);
                m_firstFrameTimer->stop();
            }
            break;
        default:
            break;
        }
        return;
    }
    VideoUser *linkmic = m_controller->getLinkmicUser();
    // The link-mic user may be reported under either of its two ids, so both are compared.
    if (!linkmic || (sUserId != linkmic->getId() && sUserId != linkmic->getSdkId()))
        return;
    // State 1 marks the user offline. State 0 marks it online only if it was not already, so a
    // repeated 0 makes no further setOnline call.
    if (state == 1)
        linkmic->setOnline(false);
    else if (state == 0 && !linkmic->isOnline())
        linkmic->setOnline(true);
}

void LivingRoom::slotStudentVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotStudentVideoStateChanged" << "userid ==" << sUserId << "  state ===" << state;
    // Only state 0 leads to an action. The last argument is true here, where the teacher streams
    // above pass false.
    if (state == 0 && m_controller)
        m_controller->startRemotePreview(sUserId, 0, true);
}

void LivingRoom::slotSpecialCourseAudioChanged(bool enableAudio)
{
    // Only switching off is announced, with a text telling the student that the teacher closed the
    // microphone. Switching on passes silently.
    if (!enableAudio)
        showWindowToast(QStringLiteral("老师关闭了你的麦克风，认真听讲吧~"));
}

// The state slots below are not built yet: they only log.

void LivingRoom::slotUpdateDiamonds()
{
    qInfo() << "LivingRoom::slotUpdateDiamonds";
}

void LivingRoom::slotSDKKickOff()
{
    qInfo() << "LivingRoom::slotSDKKickOff";
}

void LivingRoom::slotReceiveSpeakResult(QJsonObject data)
{
    qInfo() << "LivingRoom::slotReceiveSpeakResult";
    Q_UNUSED(data)
}

void LivingRoom::slotReceiveLikeCount(QJsonObject data)
{
    qInfo() << "LivingRoom::slotReceiveLikeCount";
    Q_UNUSED(data)
}

void LivingRoom::slotReceiveGroupInitInfo(QJsonObject data)
{
    qInfo() << "LivingRoom::slotReceiveGroupInitInfo";
    Q_UNUSED(data)
}

void LivingRoom::slotReceivePraiseList(QJsonObject json)
{
    qInfo() << "LivingRoom::slotReceivePraiseList";
    Q_UNUSED(json)
}

void LivingRoom::slotThumbUpTotalCountInfo(QJsonObject objData)
{
    qInfo() << "LivingRoom::slotThumbUpTotalCountInfo";
    Q_UNUSED(objData)
}

void LivingRoom::slotPraiseStatusInfo(QJsonObject objData)
{
    qInfo() << "LivingRoom::slotPraiseStatusInfo";
    Q_UNUSED(objData)
}

void LivingRoom::slotSinglePkResult(QJsonObject data)
{
    qInfo() << "LivingRoom::slotSinglePkResult";
    Q_UNUSED(data)
}

void LivingRoom::slotShowReportWidget(QJsonObject info)
{
    qInfo() << "LivingRoom::slotShowReportWidget";
    Q_UNUSED(info)
}

void LivingRoom::slotRecGroupResult(QJsonObject info)
{
    qInfo() << "LivingRoom::slotRecGroupResult";
    Q_UNUSED(info)
}

void LivingRoom::slotVideoSizeChanged()
{
    qInfo() << "LivingRoom::slotVideoSizeChanged";
}

void LivingRoom::slotVoiceTalkClose(bool isExit)
{
    qInfo() << "LivingRoom::slotVoiceTalkClose";
    Q_UNUSED(isExit)
}

void LivingRoom::slotShowEserciseSend(QJsonValue jsonValue, bool isRestore, bool isStatusRestore)
{
    qInfo() << "LivingRoom::slotShowEserciseSend";
    // Q_UNUSED brings its own semicolon, which is why several can follow each other on one line.
    Q_UNUSED(jsonValue) Q_UNUSED(isRestore) Q_UNUSED(isStatusRestore)
}

void LivingRoom::slotShowEsercise()
{
    qInfo() << "LivingRoom::slotShowEsercise";
}

void LivingRoom::slotShowEvaluationWidget(QJsonObject info)
{
    qInfo() << "LivingRoom::slotShowEvaluationWidget";
    Q_UNUSED(info)
}

void LivingRoom::slotReacquireExercise(QString text, bool reload, bool isBtnClicked)
{
    qInfo() << "LivingRoom::slotReacquireExercise";
    Q_UNUSED(text) Q_UNUSED(reload) Q_UNUSED(isBtnClicked)
}

void LivingRoom::slotUpdateVoiceTalkResult(QJsonObject info)
{
    qInfo() << "LivingRoom::slotUpdateVoiceTalkResult";
    Q_UNUSED(info)
}
