#pragma once

#include "interactions/CardHttpLink.h"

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
    void slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl);
    void slotHttpRequestError(QString urlPath, int errCode, QString requestUrl);
    void slotHttpTimeOut(QString api);
    // A failure of one request of the operator, by its id; an empty answer
    // to this controller's own answer request is told only here.
    void slotRequestFailed(int requestId, QString urlPath, int errCode, QString requestUrl);
    // The time-out of one request, by its id: only the packet's own answer
    // request ends the packet (its late answer still brings the gold).
    void slotRequestTimedOut(int requestId, QString api);

signals:
    void signal_get_red_packet_finished(bool us_success, int zuanshi);
    void signalUserKickOff(QString errorCode);
    void sigGoldIsGet(bool bGet);

private:
    void answerFailed();

    CardHttpLink m_link{this};
    int m_requestId = -1;
    bool m_answerOutstanding = false;
};
