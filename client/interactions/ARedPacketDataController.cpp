#include "interactions/ARedPacketDataController.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "interactions/InteractParameters.h"
#include "interactions/LessonGold.h"
#include "services/KWOSchoolApi.h"

#include <QCoreApplication>
#include <QVariant>

const char *const ARedPacketDataController::AnswerPath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);
const char *const ARedPacketDataController::GoldStatusPath = KWOSchoolApi::path(KWOSchoolApi::GoldStatus);

ARedPacketDataController::ARedPacketDataController(QObject *parent)
    : QObject(parent)
{
    m_link.linkFailuresById(SLOT(slotRequestFailed(int, QString, int, QString)),
                            SLOT(slotRequestTimedOut(int, QString)));
}

void ARedPacketDataController::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_link.setOperator(httpOperator);
}

void ARedPacketDataController::GetRedPacket(int playType, int clickCount)
{
    if (!m_link.httpOperator())
        return;
    QJsonObject body = InteractParameters::lessonFields();
    const QJsonObject own{{"studentId", kwo::AppProperty::text(kwo::appkey::RyId)},
                          {"roomId", kwo::AppProperty::text(kwo::appkey::PacketRoomId)},
                          {"interactType", 3},
                          {"playType", playType},
                          {"redEnvelopeClickCount", clickCount},
                          {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                          {"logId", kwo::AppProperty::text(kwo::appkey::PacketInteractLogId)},
                          {"userLectureId", kwo::AppProperty::text(kwo::appkey::UserLectureId)}};
    for (auto it = own.begin(); it != own.end(); ++it)
        body.insert(it.key(), it.value());
    m_answerOutstanding = true;
    m_requestId = m_link.post(body, QString::fromLatin1(AnswerPath));
}

void ARedPacketDataController::interactGoldStatus()
{
    if (!m_link.httpOperator())
        return;
    const QJsonObject body{{"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"logId", kwo::AppProperty::text(kwo::appkey::PacketInteractLogId)},
                           {"ryId", kwo::AppProperty::text(kwo::appkey::RyId)}};
    m_link.post(body, QString::fromLatin1(GoldStatusPath));
}

void ARedPacketDataController::slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (api == KWOSchoolApi::replyPath(KWOSchoolApi::AnswerSave)) {
        if (jsonObj.value(QStringLiteral("replayId")).toVariant().toInt() != m_requestId)
            return;
        // A kick-off reaches the student whatever the rest of the answer
        // holds, before the packet shows its result.
        const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
        if (CardHttpLink::isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        if (!jsonObj.value(QStringLiteral("data")).isObject()) {
            // An answer that cannot be read ends the packet like a failed request.
            qWarning("Red packet reply without its data");
            answerFailed();
            return;
        }
        m_answerOutstanding = false;
        const QJsonObject data = jsonObj.value(QStringLiteral("data")).toObject();
        const int gold = LessonGold::replyGain(data.value(QStringLiteral("coinsCount")).toVariant(), "coinsCount");
        const bool success = !data.value(QStringLiteral("rewardedFlag")).toBool(false);
        if (success) {
            qInfo("get zuanshi successed and add.num:%d", gold);
            LessonGold::add(gold);
        }
        emit signal_get_red_packet_finished(success, gold);
    } else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::GoldStatus)) {
        emit sigGoldIsGet(jsonObj.value(QStringLiteral("data")).toBool());
    }
}

void ARedPacketDataController::answerFailed()
{
    // Only this controller's own answer, still waiting, can fail here: another
    // window's failure on the same path says nothing about this packet.
    if (!m_answerOutstanding)
        return;
    m_answerOutstanding = false;
    emit signal_get_red_packet_finished(false, 0);
}

void ARedPacketDataController::slotHttpRequestError(QString urlPath, int errCode, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (!urlPath.contains(QLatin1String(AnswerPath)) && !urlPath.contains(QLatin1String(GoldStatusPath)))
        return;
    // Only logged: the answer path is shared with the other interactions, and
    // the packet's own failure comes by its request id (slotRequestFailed).
    qWarning("Red packet reply json error. %d", errCode);
}

void ARedPacketDataController::slotRequestFailed(int requestId, QString urlPath, int errCode, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (requestId != m_requestId || !urlPath.contains(QLatin1String(AnswerPath)))
        return;
    qWarning("Red packet answer failed. %d", errCode);
    answerFailed();
}

void ARedPacketDataController::slotHttpTimeOut(QString api)
{
    if (!api.contains(QLatin1String(AnswerPath)) && !api.contains(QLatin1String(GoldStatusPath)))
        return;
    // Only logged, like a request error: the packet's own time-out comes by
    // its request id (slotRequestTimedOut).
    qWarning("ARedPacketDataController::slotHttpTimeOut %s", qPrintable(api));
}

void ARedPacketDataController::slotRequestTimedOut(int requestId, QString api)
{
    if (requestId != m_requestId || !api.contains(QLatin1String(AnswerPath)))
        return;
    qWarning("Red packet answer timed out");
    answerFailed();
}
