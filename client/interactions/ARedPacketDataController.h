#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QObject>

class IKWOHttpOperator;

// The red packet's two school API calls: the answer (the clicks, answered
// with the gold earned or "already taken") and, in a replay, whether this
// packet's gold was taken already.
class ARedPacketDataController : public QObject
{
    Q_OBJECT
public:
    static const char *const AnswerPath;
    static const char *const GoldStatusPath;

    explicit ARedPacketDataController(QObject *parent = nullptr);

    // The operator that carries the requests: the network centre's unless set.
    void setHttpOperator(IKWOHttpOperator *httpOperator);

    void GetRedPacket(int playType, int clickCount);
    void interactGoldStatus();

    int requestId() const { return m_requestId; }
    bool isAnswerOutstanding() const { return m_answerOutstanding; }

public slots:
    // The answers to this controller's own requests: the packet's answer
    // (the one asked last) and the gold status (the one asked last).
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    // A failure of one of them: only the packet's answer ends the packet (a
    // late answer after its time-out still brings the gold).
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

signals:
    void signal_get_red_packet_finished(bool us_success, int zuanshi);
    void signalUserKickOff(QString errorCode);
    void sigGoldIsGet(bool bGet);

private:
    void answerFailed();

    KWORequestsUnderWay m_link;
    int m_requestId = -1;
    int m_goldStatusId = -1;
    bool m_answerOutstanding = false;
};
