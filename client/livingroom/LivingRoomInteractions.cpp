// The classroom window's card handlers: the vote with its answer card and
// statistics, the red packet and the course recommendation (the cards both
// classroom windows open alike), the sign-in countdown and team PK result
// slots, the lesson-over test and the flying gold. The cards are children of
// the pop-up parent (m_mainbackWidget); at most one of each kind exists at a
// time.
#include "livingroom/LivingRoom.h"

#include "classroom/ClassroomCards.h"
#include "classroom/LivingRoomTitle.h"
#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "interactions/ARedPacketWidget.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "livingroom/LiveBoards.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>

using classroom::asText;
using classroom::prop;
using classroom::setProp;

namespace {

QString jsonText(const QJsonObject &object, QJsonDocument::JsonFormat format)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(format));
}

} // namespace

void LivingRoom::onVoteStart(QJsonValue jsonValue)
{
    qInfo().noquote() << "OnVoteStart:" << classroom::maskedValue(jsonValue);
    const QJsonObject data = jsonValue.toObject();
    const QString interactLogId = asText(data.value(QStringLiteral("interactLogId")));
    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"ryid", prop(kwo::appkey::RyId)},
                          {"interactLogId", interactLogId}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_66"), jsonText(dot, QJsonDocument::Compact));
    setProp(kwo::appkey::InteractiveLogId, interactLogId);
    setProp(kwo::appkey::InteractiveEnd, false);
    if (asText(data.value(QStringLiteral("templateCode"))).isEmpty()) {
        qInfo() << "LivingRoom::onVoteStart"
                << "templateCode is empty!";
        return;
    }

    m_cards->closeAnswer();
    beforeInteractWidgetPopup();
    m_cards->closeVoteResult();
    m_cards->openAnswer(videoRect(), interactLogId, data, !isRecordedLessonOver());
}

void LivingRoom::OnVoteEnd(QJsonValue data)
{
    qInfo().noquote() << "OnVoteEnd:" << classroom::maskedValue(data);
    const bool submitted = m_cards->closeAnswer();
    const QString interactLogId = kwo::JsonText::id(data.toObject(), "interactLogId");
    setProp(kwo::appkey::InteractiveLogId, interactLogId);
    setProp(kwo::appkey::InteractiveEnd, true);
    m_cards->closeVoteResult();
    if (interactLogId.isEmpty()) {
        qInfo() << "OnVoteEnd: no interact log id, neither the combo nor the vote's statistics are asked for.";
        return;
    }
    if (!submitted && m_controller)
        m_controller->getLocalComboData(interactLogId, prop(kwo::appkey::QvzStudentId));

    m_cards->openVoteResult(interactLogId);
}

void LivingRoom::OnRedPacket(QJsonValue data)
{
    qInfo().noquote() << "OnRedPacket:" << classroom::maskedValue(data);
    if (!data.isObject())
        return;
    const QJsonObject packet = data.toObject();
    beforeInteractWidgetPopup();
    setProp(kwo::appkey::PacketInteractLogId, asText(packet.value(QStringLiteral("interactLogId"))));
    setProp(kwo::appkey::PacketRoomId, asText(packet.value(QStringLiteral("roomId"))));

    m_cards->closeVoteResult();
    ARedPacketWidget *card = m_cards->newRedPacket();
    // Once closed it goes, and with it the decoded frames of its animations.
    connect(card, &ARedPacketWidget::signalClose, card, &QObject::deleteLater);
    // Queued: the ranking count is asked once the packet's own event is over.
    connect(
        card, &ARedPacketWidget::afterGoldAppear, this,
        [this](int) {
            if (m_controller)
                m_controller->getRankingCount(QJsonObject{{"pushLogId", prop(kwo::appkey::PacketInteractLogId)}});
        },
        Qt::QueuedConnection);
    card->setPlayType(isRecordedLessonOver() ? 2 : 1);
    m_cards->placeRedPacket(m_mainbackWidget->rect());
    card->startAnimation(false);
    card->show();
    card->raise();

    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"ryId", prop(kwo::appkey::RyId)},
                          {"interactLogId", asText(packet.value(QStringLiteral("interactLogId")))}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_68"), jsonText(dot, QJsonDocument::Indented));
}

void LivingRoom::showCourseRecommend(QVariantMap data)
{
    // The request is built from the application properties; the message's
    // data is not read.
    Q_UNUSED(data)
    m_cards->openCourseRecommend(videoRect());
}

void LivingRoom::slotCountDown()
{
    m_boards->countDownEnded();
}

void LivingRoom::slotFinalPkResult(QJsonObject data)
{
    m_boards->receiveFinalPkResult(data);
}

bool LivingRoom::isRecordedLessonOver() const
{
    if (!m_controller || m_controller->isNormalLiving())
        return false;
    return QDateTime::currentMSecsSinceEpoch() > qApp->property(kwo::appkey::LessonEndTime).toLongLong();
}

void LivingRoom::playGoldFlyAnimation(QPoint globalStart, int count)
{
    if (count <= 0)
        return;
    m_goldFlight.stop();
    setToolBarVisible(true);
    m_goldFlight.fly(m_mainbackWidget, globalStart, m_title->getGoldPosition(), count, this);
}
