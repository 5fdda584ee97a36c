#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class IKWOHttpOperator;

// The talk's requests to the school other than its answer saves: the topic
// detail of a talk, and the notices that the student goes on alone or leaves.
// The voice score asks for its topic on the same path, and an ended talk's
// topic may still be answered: only the answer to the topic request asked
// last, and not forgotten since, comes out. The notices' answers are read by
// nobody. Its log lines keep the controller's names, as the talk's log has
// always been read by them.
class VoiceTalkSchool : public QObject
{
    Q_OBJECT
public:
    // Sends through the network centre's operator unless set.
    explicit VoiceTalkSchool(QObject *parent = nullptr);

    // The operator the requests go through (not owned).
    void setOperator(IKWOHttpOperator *httpOperator);
    // Asks for the topic of the exercise; the answer of an earlier topic
    // request acts no more.
    void askTopic(const QJsonObject &exercise, bool localRecordMode);
    // The topic asked for acts no more: its talk has ended.
    void forgetTopic() { m_topicRequestId = -1; }
    // Tells the school that the student goes on alone (partnerGone) or leaves.
    void notice(const QJsonObject &exercise, bool partnerGone);

signals:
    // The answer to the topic request (a refusal too).
    void topicAnswered(QJsonObject reply);
    // The topic request failed: no answer will come.
    void topicFailed();

private slots:
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

private:
    KWORequestsUnderWay m_link;
    int m_topicRequestId = -1;
};
