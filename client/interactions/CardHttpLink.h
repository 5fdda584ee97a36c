#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

class IKWOHttpOperator;

// A card's road to the school API: the shared HTTP operator whose reply
// signals reach the card's slots slotRequestReturn(QString,QJsonObject,QString),
// slotHttpRequestError(QString,int,QString) and slotHttpTimeOut(QString).
// The operator's object is watched: once it is gone the card posts nothing.
class CardHttpLink
{
public:
    // Links receiver to the network centre's shared operator. The centre is
    // asked without a parent, so no card becomes the owner of the
    // program-wide centre. A receiver whose time-out slot has another name
    // gives its signature (as SLOT() writes it).
    explicit CardHttpLink(QObject *receiver, const char *timeoutSlot = nullptr);
    CardHttpLink(const CardHttpLink &) = delete;
    CardHttpLink &operator=(const CardHttpLink &) = delete;

    // Moves the receiver's slots to another operator (not owned; null
    // unlinks them).
    void setOperator(IKWOHttpOperator *httpOperator);
    IKWOHttpOperator *httpOperator() const;

    // Posts a school API request with the common header to the configured
    // host; the request id, or -1 when there is no operator.
    int post(const QJsonObject &body, const QString &path);

    // Stops the finish and error signals; time-outs and failures by id
    // still arrive.
    void dropRepliesAndErrors();
    // Also links the operator's failures by request id,
    // sglHttpRequestFailed(int,QString,int,QString), to the receiver's slot
    // (as SLOT() writes it), and its time-outs by request id,
    // sglHttpRequestTimedOut(int,QString), to timedOutSlot when given, now
    // and after each change of operator.
    void linkFailuresById(const char *failedSlot, const char *timedOutSlot = nullptr);

    // Whether a reply's "errorCode" ended the user's session elsewhere.
    static bool isKickOffCode(const QString &errorCode);

private:
    void link(bool on, bool timeoutToo);

    QObject *m_receiver;
    const char *m_timeoutSlot;
    const char *m_failedSlot = nullptr;
    const char *m_timedOutSlot = nullptr;
    IKWOHttpOperator *m_operator = nullptr;
    QPointer<QObject> m_object;
};
