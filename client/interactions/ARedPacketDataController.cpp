/*
 * Sends the student's red packet answer and asks whether its gold has been received, both with ids
 * taken from application properties. Requests go out through m_link, whose answered and failed
 * signals come back for requests identified by number; slotAnswered and slotFailed compare that
 * number with the two stored ones and ignore others. An answer ends in
 * signal_get_red_packet_finished, after any gain has been added to the lesson's gold; a status
 * reply ends in sigGoldIsGet.
 */
#include "interactions/ARedPacketDataController.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "interactions/InteractParameters.h"
#include "interactions/LessonGold.h"
#include "services/KWOSchoolApi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

const char *const ARedPacketDataController::AnswerPath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);
const char *const ARedPacketDataController::GoldStatusPath = KWOSchoolApi::path(KWOSchoolApi::GoldStatus);

ARedPacketDataController::ARedPacketDataController(QObject *parent)
    : QObject(parent)
{
    connect(&m_link, &KWORequestsUnderWay::answered, this, &ARedPacketDataController::slotAnswered);
    connect(&m_link, &KWORequestsUnderWay::failed, this, &ARedPacketDataController::slotFailed);
}

void ARedPacketDataController::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_link.setOperator(httpOperator);
}

void ARedPacketDataController::GetRedPacket(int playType, int clickCount)
{
    // Without an operator nothing is sent and no finished signal follows.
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
    // insert replaces an existing key, so where both objects hold the same field, the packet's
    // value wins over the one from lessonFields.
    for (auto it = own.begin(); it != own.end(); ++it)
        body.insert(it.key(), it.value());
    m_answerOutstanding = true;
    // The id of the latest request replaces the former one, so a late reply to an earlier call no
    // longer matches.
    m_requestId = m_link.post(body, QString::fromLatin1(AnswerPath));
}

void ARedPacketDataController::interactGoldStatus()
{
    if (!m_link.httpOperator())
        return;
    const QJsonObject body{{"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"logId", kwo::AppProperty::text(kwo::appkey::PacketInteractLogId)},
                           {"ryId", kwo::AppProperty::text(kwo::appkey::RyId)}};
    m_goldStatusId = m_link.post(body, QString::fromLatin1(GoldStatusPath));
}

void ARedPacketDataController::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(api)
    if (requestId == m_requestId) {
        // A kick-off reaches the student whatever the rest of the answer
        // holds, before the packet shows its result.
        const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
        // No return here: a kick-off reply with usable data still counts its gold, and one without
        // data still ends the packet.
        if (KWORequestsUnderWay::isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        if (!jsonObj.value(QStringLiteral("data")).isObject()) {
            // An answer that cannot be read ends the packet like a failed request.
            qWarning("Red packet reply without its data");
            answerFailed();
            return;
        }
        // Cleared before the signals below, so that a later failure cannot report a second result
        // for the same answer.
        m_answerOutstanding = false;
        const QJsonObject data = jsonObj.value(QStringLiteral("data")).toObject();
        const int gold = LessonGold::replyGain(data.value(QStringLiteral("coinsCount")).toVariant(), "coinsCount");
        // The flag means that the reward was already given. If it is missing or not a boolean, it
        // reads as false and the answer counts as a success.
        const bool success = !data.value(QStringLiteral("rewardedFlag")).toBool(false);
        if (success) {
            qInfo("get zuanshi successed and add.num:%d", gold);
            // Added before the finished signal, so its receivers run after the total has changed.
            // With the flag set, nothing is added, though the signal still carries the amount next
            // to false.
            LessonGold::add(gold);
        }
        emit signal_get_red_packet_finished(success, gold);
    } else if (requestId == m_goldStatusId) {
        // Data that is missing or not a boolean reads as false, that is, as gold not received.
        emit sigGoldIsGet(jsonObj.value(QStringLiteral("data")).toBool());
    }
}

// Common end for a failed request and an unreadable reply: reports no success and 0 gold, at most
// once for each GetRedPacket.
void ARedPacketDataController::answerFailed()
{
    // Only this controller's own answer, still waiting, can fail here: another
    // window's failure on the same path says nothing about this packet.
    if (!m_answerOutstanding)
        return;
    m_answerOutstanding = false;
    emit signal_get_red_packet_finished(false, 0);
}

void ARedPacketDataController::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why,
                                          int status)
{
    qWarning() << "ARedPacketDataController::slotFailed" << api << why << status;
    // A failed status request is only logged; sigGoldIsGet is not emitted for it, so a caller must
    // not wait for it without a limit.
    if (requestId == m_requestId)
        answerFailed();
}
