#include "LivingRoom.h"

#include <QDebug>

void LivingRoom::slotAddDot_Y(QJsonObject value)
{
    qInfo() << "LivingRoom::slotAddDot_Y";
    Q_UNUSED(value)
}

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

void LivingRoom::slotSpecialCourseAudioChanged(bool enableAudio)
{
    qInfo() << "LivingRoom::slotSpecialCourseAudioChanged";
    Q_UNUSED(enableAudio)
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

void LivingRoom::slotOnUserJoin(VideoUser *user)
{
    qInfo() << "LivingRoom::slotOnUserJoin";
    Q_UNUSED(user)
}

void LivingRoom::slotRemoteVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotRemoteVideoStateChanged";
    Q_UNUSED(sUserId) Q_UNUSED(state)
}

void LivingRoom::slotStudentVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotStudentVideoStateChanged";
    Q_UNUSED(sUserId) Q_UNUSED(state)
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
