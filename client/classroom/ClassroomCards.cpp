/*
 * Creates, places and deletes the four kinds of card on behalf of a classroom window. An open call
 * makes the widget as a child of the pop-up parent, gives it the HTTP operator if one is set,
 * connects its signals to this object's and then fills or starts it. The cards are held in
 * QPointers, which turn null when a card is deleted here or by its parent, so the null tests
 * elsewhere also cover cards that went by themselves. setHttpOperator() has to come before the
 * open calls, since existing cards are not updated.
 */
#include "classroom/ClassroomCards.h"

#include "interactions/ACourseRecommendController.h"
#include "interactions/ACourseRecommendWidget.h"
#include "interactions/ARedPacketDataController.h"
#include "interactions/ARedPacketWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "interactions/VoteResultWidget.h"

#include <QWidget>

ClassroomCards::ClassroomCards(QWidget *popupParent, int recommendBottom, QObject *parent)
    : QObject(parent)
    , m_popupParent(popupParent)
    , m_recommendBottom(recommendBottom)
{
}

NormalAnswerWidget *ClassroomCards::answer() const
{
    return m_answer;
}

VoteResultWidget *ClassroomCards::voteResult() const
{
    return m_voteResult;
}

ARedPacketWidget *ClassroomCards::redPacket() const
{
    return m_redPacket;
}

ACourseRecommendWidget *ClassroomCards::courseRecommend() const
{
    return m_courseRecommend;
}

void ClassroomCards::openAnswer(const QRect &video, const QString &interactLogId, const QJsonValue &data, bool live)
{
    m_answer = new NormalAnswerWidget(m_popupParent);
    if (m_httpOperator)
        m_answer->setHttpOperator(m_httpOperator);
    m_answer->setFixedSize(video.size());
    connect(m_answer, &NormalAnswerWidget::sigAddDot, this, &ClassroomCards::sigAddDot);
    connect(m_answer, &NormalAnswerWidget::signalUserKickOff, this, &ClassroomCards::signalUserKickOff);
    connect(m_answer, &NormalAnswerWidget::signalComboChanged, this, &ClassroomCards::signalComboChanged);
    m_answer->setLive(live);
    m_answer->setInteractLogId(interactLogId);
    m_answer->move(video.topLeft());
    m_answer->setOption(data);
    // Shown last, so the card first appears at its final size and place with its options set.
    m_answer->show();
}

bool ClassroomCards::closeAnswer()
{
    // False therefore has two meanings: no card was open, or the open one had no submitted answer.
    if (!m_answer)
        return false;
    // Must be read before the delete, since the answer state goes with the card.
    const bool submitted = m_answer->isSubmitted();
    m_answer->close();
    // Deleting through data() lets the QPointer clear itself. Had close() already destroyed the
    // card, this would delete null, which does nothing.
    delete m_answer.data();
    return submitted;
}

void ClassroomCards::openVoteResult(const QString &interactLogId)
{
    m_voteResult = new VoteResultWidget(m_popupParent);
    if (m_httpOperator)
        m_voteResult->setHttpOperator(m_httpOperator);
    // The parent's size is taken once, at opening; followVideo() does not touch this card.
    m_voteResult->setFixedSize(m_popupParent->size());
    m_voteResult->setMyChoiceVisible(true);
    m_voteResult->move(0, 0);
    connect(m_voteResult, &VoteResultWidget::signalUserKickOff, this, &ClassroomCards::signalUserKickOff);
    // Posts the statistics request; the card shows itself with the reply.
    m_voteResult->getVoteResult(interactLogId);
}

void ClassroomCards::closeVoteResult()
{
    delete m_voteResult.data();
}

ARedPacketWidget *ClassroomCards::newRedPacket()
{
    delete m_redPacket.data();
    m_redPacket = new ARedPacketWidget(m_popupParent);
    // These string-based connections are matched at run time, so a changed signal signature would
    // still compile and only give a warning when the card is made.
    connect(m_redPacket, SIGNAL(sigAddDot(QString, QString)), this, SIGNAL(sigAddDot(QString, QString)));
    connect(m_redPacket, SIGNAL(signalUserKickOff(QString)), this, SIGNAL(signalUserKickOff(QString)));
    if (m_httpOperator)
        m_redPacket->dataController()->setHttpOperator(m_httpOperator);
    return m_redPacket;
}

void ClassroomCards::placeRedPacket(const QRect &place)
{
    if (!m_redPacket)
        return;
    m_redPacket->resize(place.size());
    m_redPacket->move(place.topLeft());
}

void ClassroomCards::closeRedPacket()
{
    delete m_redPacket.data();
}

void ClassroomCards::openCourseRecommend(const QRect &video)
{
    // Deletes the earlier card first; without this it would stay on the parent with nothing
    // pointing to it.
    closeCourseRecommend();
    m_courseRecommend = new ACourseRecommendWidget(m_popupParent);
    if (m_httpOperator)
        m_courseRecommend->controller()->setHttpOperator(m_httpOperator);
    connect(m_courseRecommend, &ACourseRecommendWidget::sigAddDot, this, &ClassroomCards::sigAddDot);
    connect(m_courseRecommend, &ACourseRecommendWidget::sigToastTip, this, &ClassroomCards::sigToastTip);
    placeCourseRecommend(video);
    // Comes after the operator and the signal connections, so the request uses the right operator
    // and a toast or dot it causes is not lost.
    m_courseRecommend->getRecommendList();
}

void ClassroomCards::placeCourseRecommend(const QRect &video)
{
    if (!m_courseRecommend)
        return;
    // The card's bottom edge stands m_recommendBottom above the video's. For a video at (0, 100)
    // sized 800 x 600, a card 120 high and a distance of 10, the position is x = 20 and y = 100 +
    // 600 - 120 - 10 = 570. It depends on the card's current height, so a card that changes height
    // has to be placed again.
    m_courseRecommend->move(video.x() + 20,
                            video.y() + video.height() - m_courseRecommend->height() - m_recommendBottom);
}

void ClassroomCards::closeCourseRecommend()
{
    delete m_courseRecommend.data();
}

void ClassroomCards::followVideo(const QRect &video)
{
    // Either card may be absent: the answer card is tested here, the recommendation inside
    // placeCourseRecommend(). The red packet is not moved; the window does that through
    // placeRedPacket().
    if (m_answer) {
        m_answer->setFixedSize(video.size());
        m_answer->move(video.topLeft());
    }
    placeCourseRecommend(video);
}
