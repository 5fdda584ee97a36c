// The classroom window's slots for the controller's member and video state
// signals, and the seams of the handlers that come with the signalling
// dispatch: those only log what they were given for now.
#include "LivingRoom.h"

#include "LivingRoomController.h"
#include "VideoUser.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>

namespace {

bool isTeacherStream(const QString &userId)
{
    return userId.contains(QLatin1String("tav_t")) || userId.contains(QLatin1String("tav_a"));
}

} // namespace

void LivingRoom::slotAddDot_Y(QJsonObject value)
{
    value.insert(QStringLiteral("userId"), qApp->property("qvzStudentId").toString());
    value.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    value.insert(QStringLiteral("liveType"), qApp->property("courseTypeFlag").toString() == QLatin1String("1") ? 1 : 3);
    qInfo().noquote() << "LivingRoom::slotAddDot_Y" << "dotJson ==="
                      << QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    emit sigAddDot_Y(value);
}

void LivingRoom::slotOnUserJoin(VideoUser *user)
{
    if (!user) {
        qInfo() << "LivingRoom::slotOnUserJoin" << "user == nullprt";
        return;
    }
    qInfo() << "LivingRoom::slotOnUserJoin" << "userid ==" << user->getId();
    const bool cartoon = m_roomSkin == 0;
    const bool newJoined = user->getInfo().value(QStringLiteral("isNewJoined")).toBool();
    if (user->getType() == 2 && user->isSameGroup()) {
        if (cartoon && newJoined)
            newGroupStudentJoined(user);
        roomAddVideoUser(user);
    } else if (user->getType() == 2) {
        if (user->isSpecialCourseStudent()) {
            if (user->isLocal()) {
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

    if (user->isLocal()) {
        if (m_localUser && m_localUser != user) {
            disconnect(m_localUser, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged);
            disconnect(m_localUser, &VideoUser::signalSpecialCourseAudioStateChange, this,
                       &LivingRoom::slotSpecialCourseAudioChanged);
        }
        connect(user, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged,
                Qt::UniqueConnection);
        connect(user, &VideoUser::signalSpecialCourseAudioStateChange, this,
                &LivingRoom::slotSpecialCourseAudioChanged, Qt::UniqueConnection);
        m_localUser = user;
        m_micRefreshTimer.start();
    }
}

void LivingRoom::slotRemoteVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotRemoteVideoStateChanged" << "userid ==" << sUserId << "  state ===" << state;
    if (!m_controller)
        return;
    if (isTeacherStream(sUserId)) {
        const bool stand = m_sitLayout == 0;
        const bool sit = m_sitLayout == 1;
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
    if (!linkmic || (sUserId != linkmic->getId() && sUserId != linkmic->getSdkId()))
        return;
    if (state == 1)
        linkmic->setOnline(false);
    else if (state == 0 && !linkmic->isOnline())
        linkmic->setOnline(true);
}

void LivingRoom::slotStudentVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotStudentVideoStateChanged" << "userid ==" << sUserId << "  state ===" << state;
    if (state == 0 && m_controller)
        m_controller->startRemotePreview(sUserId, 0, true);
}

void LivingRoom::slotSpecialCourseAudioChanged(bool enableAudio)
{
    if (!enableAudio)
        showWindowToast(QStringLiteral("老师关闭了你的麦克风，认真听讲吧~"));
}

// The handlers below belong to the classroom signalling dispatch, the
// interaction handlers, the room switching and link-mic handlers and the
// rest of the state slots; until they come these slots only log.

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

void LivingRoom::slotFinalPkResult(QJsonObject data)
{
    qInfo() << "LivingRoom::slotFinalPkResult";
    Q_UNUSED(data)
}

void LivingRoom::slotSinglePkResult(QJsonObject data)
{
    qInfo() << "LivingRoom::slotSinglePkResult";
    Q_UNUSED(data)
}

void LivingRoom::slotStudentHandsUp(int handsUp)
{
    qInfo() << "LivingRoom::slotStudentHandsUp";
    Q_UNUSED(handsUp)
}

void LivingRoom::onUpdateIM(QStringList ims)
{
    qInfo() << "LivingRoom::onUpdateIM";
    Q_UNUSED(ims)
}

void LivingRoom::onPendraMsg(long type, QString body)
{
    qInfo() << "LivingRoom::onPendraMsg";
    Q_UNUSED(type) Q_UNUSED(body)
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

void LivingRoom::slotOnSignalMsg(int type, QString sMsg)
{
    qInfo() << "LivingRoom::slotOnSignalMsg";
    Q_UNUSED(type) Q_UNUSED(sMsg)
}

void LivingRoom::slotCountDown()
{
    qInfo() << "LivingRoom::slotCountDown";
}

void LivingRoom::slotVideoSizeChanged()
{
    qInfo() << "LivingRoom::slotVideoSizeChanged";
}

void LivingRoom::slotStudentLinkmicHandsUp(bool handsUp)
{
    qInfo() << "LivingRoom::slotStudentLinkmicHandsUp";
    Q_UNUSED(handsUp)
}

void LivingRoom::slotVoiceTalkClose(bool isExit)
{
    qInfo() << "LivingRoom::slotVoiceTalkClose";
    Q_UNUSED(isExit)
}

void LivingRoom::slotSwitchRoom()
{
    qInfo() << "LivingRoom::slotSwitchRoom";
}

void LivingRoom::onVoteStart(QJsonValue jsonValue)
{
    qInfo() << "LivingRoom::onVoteStart";
    Q_UNUSED(jsonValue)
}

void LivingRoom::slotShowEserciseSend(QJsonValue jsonValue, bool isRestore, bool isStatusRestore)
{
    qInfo() << "LivingRoom::slotShowEserciseSend";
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

void LivingRoom::closeCheckProblemWidget()
{
    qInfo() << "LivingRoom::closeCheckProblemWidget";
}

void LivingRoom::onQuestionPageReload()
{
    qInfo() << "LivingRoom::onQuestionPageReload";
}

void LivingRoom::onRankingCount(int count)
{
    qInfo() << "LivingRoom::onRankingCount";
    Q_UNUSED(count)
}
