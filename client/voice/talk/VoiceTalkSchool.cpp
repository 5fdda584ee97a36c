/*
 * Posts the topic and notice requests over one link and lets out the result of the latest topic
 * request only. askTopic keeps the id its post returns; both slots drop whatever carries another
 * id, and set the kept id back to -1 before they emit, so a topic request is reported once at
 * most.
 */
#include "voice/talk/VoiceTalkSchool.h"

#include "voice/talk/VoiceTalkRequests.h"

#include "lesson/ClassroomValues.h"

#include <QDebug>

VoiceTalkSchool::VoiceTalkSchool(QObject *parent)
    : QObject(parent)
{
    connect(&m_link, &KWORequestsUnderWay::answered, this, &VoiceTalkSchool::slotAnswered);
    connect(&m_link, &KWORequestsUnderWay::failed, this, &VoiceTalkSchool::slotFailed);
}

void VoiceTalkSchool::setOperator(IKWOHttpOperator *httpOperator)
{
    m_link.setOperator(httpOperator);
}

void VoiceTalkSchool::askTopic(const QJsonObject &exercise, bool localRecordMode)
{
    const QJsonObject body = VoiceTalkRequests::topicDetail(exercise, localRecordMode);
    qDebug() << "AVoiceTalkController::getVoiceTalkTopic" << classroom::masked(body);
    m_topicRequestId = m_link.post(body, QString::fromLatin1(VoiceTalkRequests::kTopicDetailPath));
}

void VoiceTalkSchool::notice(const QJsonObject &exercise, bool partnerGone)
{
    const QJsonObject body = VoiceTalkRequests::replyNotice(exercise, partnerGone);
    qDebug() << "AVoiceTalkController::replyNotice" << partnerGone << classroom::masked(body);
    // The id of the notice is not kept, so its answer or failure ends at the id check of the
    // slots.
    m_link.post(body, QString::fromLatin1(VoiceTalkRequests::kReplyNoticePath));
}

void VoiceTalkSchool::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    qDebug() << "AVoiceTalkController::slotAnswered" << api << classroom::masked(jsonObj);
    if (requestId != m_topicRequestId)
        return; // a notice's answer, or the topic of a talk that has ended
    // Cleared before the emit: a receiver that calls askTopic straight from the signal would
    // otherwise have its new id wiped.
    m_topicRequestId = -1;
    emit topicAnswered(jsonObj);
}

// The topic that cannot be had ends the talk as a refused one does.
void VoiceTalkSchool::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    qDebug() << "AVoiceTalkController::slotFailed" << api << why << status;
    if (requestId != m_topicRequestId)
        return;
    m_topicRequestId = -1;
    emit topicFailed();
}
