// The classroom window's interaction handlers: they open, feed, place and
// close the pop-ups of the in-class interactions (pushed question, voice
// scoring and talk, homework, vote, red packet and rankings, praise board,
// sign-in and course recommendation). The pop-ups are children of the pop-up
// parent (m_mainbackWidget); at most one of each kind exists at a time.
#include "livingroom/LivingRoom.h"

#include "livingroom/LiveRoomViews.h"
#include "classroom/ClassroomCards.h"
#include "widgets/ALoadingPage.h"
#include "interactions/APraiseWidget.h"
#include "interactions/ARedPacketWidget.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "lesson/ClassroomValues.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "lesson/LivingRoomController.h"
#include "interactions/SignInWidget.h"
#include "common/JsonText.h"
#include "common/AppPropertyKeys.h"
#include "common/UrlPath.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QJsonDocument>

#include <limits>

using classroom::asText;
using classroom::masked;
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
