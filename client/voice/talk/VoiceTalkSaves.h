#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class IKWOHttpOperator;

// The answer saves of the voice talks: the lines and the settlements on
// their way to the school. Each answer is matched to its own request by its
// id. A save the school refuses (a server error, or an answer that is no
// success) is sent again after a short wait, at most kMaxSends times in all;
// the first refusal of each save is reported, so that the student can be
// told. A save carries the number of the talk it was made in, and its
// answer names that talk, so that a save of an ended talk acts on no later
// one. A settlement goes after the lines of its talk: while a line's save is
// on its way (or waits to go again) the settlement is held, and sent once
// the school answered the line or the line is lost.
class VoiceTalkSaves : public QObject
{
    Q_OBJECT
public:
    // How often one save is sent at most, the first time included.
    static constexpr int kMaxSends = 3;

    explicit VoiceTalkSaves(QObject *parent = nullptr);
    ~VoiceTalkSaves() override;

    // The operator the saves go through (not owned); the network centre's
    // unless set.
    void setOperator(IKWOHttpOperator *httpOperator);
    // Sends the save made in the talk; false when there is no operator.
    bool send(const QJsonObject &body, quint64 talk);
    // The wait before a refused save goes again (2000 ms unless set).
    void setResendDelayMs(int ms) { m_resendDelayMs = ms; }
    // The ids of the saves whose answer is awaited.
    QList<int> requestIds() const { return m_onTheWay.keys(); }
    // Saves not finished yet: awaited, waiting to go again, or held.
    int pending() const { return m_onTheWay.size() + m_waiting + m_held.size(); }

signals:
    // The school took the save; its answer.
    void saved(quint64 talk, QJsonObject reply);
    // The school refused the save for the first time.
    void refused(quint64 talk);

private slots:
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

private:
    struct Save
    {
        QJsonObject body;
        quint64 talk = 0;
        int sends = 0;
    };

    bool post(Save save);
    static bool isSettlement(const QJsonObject &body);
    // A line save of the talk has finished (answered or lost): the
    // settlements held for the talk go once no line of it is on its way.
    void lineDone(quint64 talk);
    // The school refused the request; a refusal that may go again does
    // while sends are left.
    void refuse(int requestId, bool mayGoAgain, const QString &why);

    KWORequestsUnderWay m_link;
    QHash<int, Save> m_onTheWay;
    int m_waiting = 0;
    // Line saves on their way or waiting to go again, by talk.
    QHash<quint64, int> m_linesOf;
    // Settlements held until the lines of their talk are done.
    QList<Save> m_held;
    int m_resendDelayMs = 2000;
};
