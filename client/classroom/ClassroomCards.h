#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class ACourseRecommendWidget;
class ARedPacketWidget;
class IKWOHttpOperator;
class NormalAnswerWidget;
class QWidget;
class VoteResultWidget;

// The cards that the live and the replay window open over the room with the
// same widgets: the answer card of a vote, the vote's statistics, the red
// packet and the course recommendation. It makes, places and ends the one
// card of each kind, a child of the window's pop-up parent; the window says
// when, with what, and whether the lesson is live or replayed. Its signals
// carry the cards' own (dots, kick-off, combo, toast); the window forwards
// the ones it uses. Everything runs on the GUI thread.
class ClassroomCards : public QObject
{
    Q_OBJECT

public:
    // popupParent: the parent of every card (not owned). recommendBottom:
    // how far above the video's bottom the recommendation card stands.
    ClassroomCards(QWidget *popupParent, int recommendBottom, QObject *parent = nullptr);

    // The operator the cards send their requests through (not owned); the
    // network centre's when null.
    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_httpOperator = httpOperator; }
    IKWOHttpOperator *httpOperator() const { return m_httpOperator; }

    NormalAnswerWidget *answer() const;
    VoteResultWidget *voteResult() const;
    ARedPacketWidget *redPacket() const;
    ACourseRecommendWidget *courseRecommend() const;

    // The answer card over the video, told whether its answers count live,
    // for the vote of that log id with the vote's options (data).
    void openAnswer(const QRect &video, const QString &interactLogId, const QJsonValue &data, bool live);
    // Closes and deletes the answer card; whether its answer was submitted.
    bool closeAnswer();
    // The vote's statistics over the whole pop-up parent: the request goes
    // out now and the card shows itself with the reply.
    void openVoteResult(const QString &interactLogId);
    void closeVoteResult();
    // A new red packet (the one before goes) over the pop-up parent, wired
    // to the signals; the window connects its own part, then places and
    // starts it.
    ARedPacketWidget *newRedPacket();
    void placeRedPacket(const QRect &place);
    void closeRedPacket();
    // The recommendation card (the one before goes) over the video's bottom
    // left; it asks the school for its list itself.
    void openCourseRecommend(const QRect &video);
    void placeCourseRecommend(const QRect &video);
    void closeCourseRecommend();
    // The video moved or resized: the answer card and the recommendation
    // follow it.
    void followVideo(const QRect &video);

signals:
    void sigAddDot(QString et_event, QString value);
    void signalUserKickOff(QString errorCode);
    // The answer card's combo changed.
    void signalComboChanged(int combo);
    void sigToastTip(QString text);

private:
    friend class LivingRoomTestAccess;

    QWidget *m_popupParent = nullptr;
    int m_recommendBottom = 0;
    IKWOHttpOperator *m_httpOperator = nullptr;
    QPointer<NormalAnswerWidget> m_answer;
    QPointer<VoteResultWidget> m_voteResult;
    QPointer<ARedPacketWidget> m_redPacket;
    QPointer<ACourseRecommendWidget> m_courseRecommend;
};
