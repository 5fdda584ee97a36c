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

QString logText(const QJsonValue &value)
{
    if (value.isObject())
        return masked(value.toObject());
    return value.toVariant().toString();
}

QString jsonText(const QJsonObject &object, QJsonDocument::JsonFormat format)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(format));
}

} // namespace

void LivingRoom::OnEserciseSend(QJsonValue data)
{
    qInfo().noquote() << "OnEserciseSend:" << logText(data);
    if (!data.isObject()) {
        qInfo() << "OnEserciseSend:failed.";
        return;
    }
    const QJsonObject exercise = data.toObject();
    const QString exerciseId = kwo::JsonText::id(exercise, "exciseId");
    if (exerciseId.isEmpty()) {
        qInfo() << "OnEserciseSend: no exercise id, the question page is not asked for.";
        return;
    }
    if (m_checkProblemWidget && classroom::propInt(kwo::appkey::CourseTypeFlag) == 1)
        m_checkProblemWidget->show();

    m_questionWidget->closeWeb();
    m_questionWidget->setLive(!isRecordedLessonOver());
    const int checkAnswer = exercise.contains(QStringLiteral("checkAnswer"))
                                ? classroom::countOf(exercise.value(QStringLiteral("checkAnswer")))
                                : 2;
    m_questionWidget->loadExercise(classroom::countOf(exercise.value(QStringLiteral("interactType"))),
                                   prop(kwo::appkey::CourseId), prop(kwo::appkey::DiyLessonId), exerciseId,
                                   kwo::JsonText::id(exercise, "exciseLogId"),
                                   classroom::countOf(exercise.value(QStringLiteral("source"))), checkAnswer);

    // The loading page covers the question until the page reports it has
    // loaded (slotShowEsercise) or the student closes it.
    m_cards->closeVoteResult();
    ALoadingPage *loading = m_questionPage.ask(m_mainbackWidget);
    // It stands where the question page will (in a group class the
    // courseware's place, beside the scoreboard and the combo badge).
    placeLoadingPage();
    connect(loading, &ALoadingPage::sigCloseButtonClicked, this, [this, exercise]() { onLoadingPageClosed(exercise); });
    loading->show();
    loading->raise();
    loading->startLoading();
}

void LivingRoom::OnEserciseEnd(QJsonValue data)
{
    qInfo().noquote() << "OnEserciseEnd:" << logText(data);
    // The end takes the loading page of a page that never loaded along.
    loadingPageEnd();
    if (!m_questionWidget)
        return;
    m_questionWidget->closeWeb();
    const QString logId = kwo::JsonText::id(data.toObject(), "exciseLogId");
    if (m_questionWidget->isAnswered() || !m_controller)
        return;
    if (logId.isEmpty())
        qInfo() << "OnEserciseEnd: no exercise log id, the combo is not asked for.";
    else
        m_controller->getLocalComboData(logId, prop(kwo::appkey::QvzStudentId));
}

void LivingRoom::onVoiceScoreStart(QVariantMap data)
{
    qInfo().noquote() << "LivingRoom::onVoiceScoreStart" << masked(QJsonObject::fromVariantMap(data));
    if (m_checkProblemWidget)
        m_checkProblemWidget->hide();

    hideVoiceScoreWidget();
    m_voiceScoreWidget = new AVoiceScoreWidget();
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::sigToastTip, this, &LivingRoom::slotShowToast);
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::signalCompleteAnswer, this, &LivingRoom::onVoiceScoreCompleted);
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::sigGoldPosAnimationFinihsed, this,
            &LivingRoom::playGoldFlyAnimation);
    m_voiceScoreWidget->setFixedHeight(VoiceScoreHeight);
    m_voiceScoreWidget->setNormalStyle(m_rooms->skin());
    // The grid layout makes the pop-up parent its owner.
    m_gridLayout->addWidget(m_voiceScoreWidget, 0, 0, Qt::AlignBottom);

    QVariantMap request = data;
    request.insert(QStringLiteral("playType"), 1);
    m_voiceScoreWidget->requestInteractDetail(request);
}

void LivingRoom::onVoiceScoreCompleted(bool done)
{
    if (!m_checkProblemWidget || !done)
        return;
    m_checkProblemWidget->setViewQuestionText();
    if (classroom::propInt(kwo::appkey::CourseTypeFlag) == 1)
        m_checkProblemWidget->show();
}

void LivingRoom::startVoiceTalk(QJsonValue data)
{
    qInfo().noquote() << "LivingRoom::startVoiceTalk"
                      << "jsonValue ==" << logText(data);
    if (!m_voiceTalkController) {
        m_voiceTalkController = new AVoiceTalkController(this);
        m_voiceTalkController->setLocalRecordMode(false);
        connect(m_voiceTalkController, &AVoiceTalkController::sigErrorMsg, this, &LivingRoom::slotShowToast);
        connect(m_voiceTalkController, &AVoiceTalkController::signalExitVoiceTalk, this,
                &LivingRoom::slotVoiceTalkClose);
    }
    if (m_groupClass && m_controller)
        m_controller->setPushInGroup(false);

    const QJsonObject exercise = data.toObject();
    const bool start = !exercise.contains(QStringLiteral("checkAnswer"))
                       || classroom::countOf(exercise.value(QStringLiteral("checkAnswer"))) == 2;
    if (start)
        m_voiceTalkController->getVoiceTalkTopic(exercise);

    if (!m_voiceTalkWidget) {
        m_voiceTalkWidget = new AVoiceTalkWidget(m_mainbackWidget);
        m_voiceTalkWidget->setController(m_voiceTalkController);
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigCloseWidget, this, &LivingRoom::slotVoiceTalkClose);
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigToastTip, this, &LivingRoom::slotShowToast);
        // The check notice of the moment, which may have been replaced.
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigVoiceTalkFinished, this, [this]() {
            if (m_checkProblemWidget)
                m_checkProblemWidget->show();
        });
    }
    m_voiceTalkWidget->setGeometry(0, 0, m_mainbackWidget->width(), m_mainbackWidget->height());
    m_voiceTalkWidget->show();
    if (m_checkProblemWidget)
        m_checkProblemWidget->setViewQuestionText();
}

void LivingRoom::placeLoadingPage()
{
    ALoadingPage *loading = m_questionPage.loadingPage();
    if (!loading)
        return;
    const QRect place = questionPageRect();
    loading->setFixedSize(place.size());
    loading->move(place.topLeft());
    // Its close button stays clear of the title that comes over it.
    loading->setTopInset(TitleHeight - place.top());
}

void LivingRoom::onVoteStart(QJsonValue jsonValue)
{
    qInfo().noquote() << "OnVoteStart:" << logText(jsonValue);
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
    qInfo().noquote() << "OnVoteEnd:" << logText(data);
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
    qInfo().noquote() << "OnRedPacket:" << logText(data);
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

void LivingRoom::onPraiseListStart()
{
    createPraiseWidget();
    if (m_controller)
        m_controller->getPraiseList();
}

void LivingRoom::onPraiseListEnd()
{
    delete m_praiseWidget.data();
}

void LivingRoom::onShowSign()
{
    qInfo() << "onShowSign";
    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"ryid", prop(kwo::appkey::RyId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_70"), jsonText(dot, QJsonDocument::Compact));
    const qint64 remaining = qApp->property(kwo::appkey::SignCloseTime).toLongLong()
                             - QDateTime::currentMSecsSinceEpoch();
    if (remaining <= 0)
        return;
    // One countdown for the card of the moment: a new sign-in restarts it,
    // so an older sign-in's end never closes a newer card.
    m_signCountDownTimer.start(int(qMin<qint64>(remaining, std::numeric_limits<int>::max())));

    if (m_signInWidget) {
        m_signInWidget->close();
        delete m_signInWidget.data();
    }
    beforeInteractWidgetPopup();
    m_cards->closeVoteResult();
    m_signInWidget = new SignInWidget(m_mainbackWidget);
    m_signInWidget->setFixedSize(m_mainbackWidget->size());
    connect(m_signInWidget, &SignInWidget::sigAddDot, this, &LivingRoom::sigAddDot);
    connect(m_signInWidget, &SignInWidget::signalUserKickOff, this, &LivingRoom::signalUserKickOff);
    m_signInWidget->move(0, 0);
    m_signInWidget->show();
}

void LivingRoom::showCourseRecommend(QVariantMap data)
{
    // The request is built from the application properties; the message's
    // data is not read.
    Q_UNUSED(data)
    m_cards->openCourseRecommend(videoRect());
}
