/*
 * Joins the pages of a voice talk to its controller. The controller's signals are passed to the
 * reading page or the result page, and the reading page's start and stop of a line go back as
 * startMark and stopMark. The window shows the loading page until the topic is in, then the
 * dialogue, then the result, and returns to the dialogue for review. setVoiceTalkResult reaches
 * that review directly from saved data, with no controller needed. m_finished records that the
 * review was reached and decides what closing reports.
 */
#include "voice/talk/AVoiceTalkWidget.h"

#include "lesson/ClassroomValues.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkPage.h"
#include "voice/talk/AVoiceTalkResultPage.h"

#include "widgets/ALoadingPage.h"
#include <common/AppPropertyKeys.h>
#include <common/FreedMemoryRelease.h>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The object as JSON on one line, for the log.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

AVoiceTalkWidget::AVoiceTalkWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    // Its result page's decoded animation frames go with it.
    kwo::FreedMemoryRelease::afterDestroyed(this);
    setObjectName(QStringLiteral("voiceTalk"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_loadingPage = new ALoadingPage(m_stack);
    m_readingPage = new AVoiceTalkPage(m_stack);
    m_resultPage = new AVoiceTalkResultPage(m_stack);
    // The order of these calls fixes the indices that setCurrentIndex takes in the slots: 0
    // loading, 1 reading, 2 result.
    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_readingPage);
    m_stack->addWidget(m_resultPage);
    m_stack->setCurrentIndex(0);
    initConnect();
}

void AVoiceTalkWidget::initConnect()
{
    connect(m_loadingPage, &ALoadingPage::sigCloseButtonClicked, this, &AVoiceTalkWidget::slotCloseWidget);
    connect(m_readingPage, &AVoiceTalkPage::sigCloseButtonClicked, this, &AVoiceTalkWidget::slotCloseWidget);
    connect(m_resultPage, &AVoiceTalkResultPage::sigCloseWidget, this, &AVoiceTalkWidget::slotResultCloseWidget);
    connect(m_readingPage, &AVoiceTalkPage::sigStartRecord, this, &AVoiceTalkWidget::slotStartRecord);
    connect(m_readingPage, &AVoiceTalkPage::sigStopRecord, this, &AVoiceTalkWidget::slotStopRecord);
    connect(m_readingPage, &AVoiceTalkPage::sigToastTip, this, &AVoiceTalkWidget::sigToastTip);
    connect(m_resultPage, &AVoiceTalkResultPage::sigToastTip, this, &AVoiceTalkWidget::sigToastTip);
}

// With null the window still works, but slotStartRecord and slotStopRecord then reach no one.
void AVoiceTalkWidget::setController(AVoiceTalkController *controller)
{
    m_controller = controller;
    if (!controller)
        return;
    // Setting the same controller again adds no second connection; with a double one, each signal
    // would run its slot twice and startNextTalk would move the list two steps.
    const auto unique = Qt::UniqueConnection;
    connect(controller, &AVoiceTalkController::signalRecVoiceTalkTopic, this, &AVoiceTalkWidget::slotRecVoiceTalkTopic,
            unique);
    connect(controller, &AVoiceTalkController::signalRecSource, this, &AVoiceTalkWidget::slotRecSource, unique);
    connect(controller, &AVoiceTalkController::signalStartNextTalk, this, &AVoiceTalkWidget::slotStartNextTalk, unique);
    connect(controller, &AVoiceTalkController::signalRecOtherAudio, this, &AVoiceTalkWidget::slotRecOtherAudio, unique);
    connect(controller, &AVoiceTalkController::signalRecResultInfo, this, &AVoiceTalkWidget::slotRecResultInfo, unique);
    connect(controller, &AVoiceTalkController::sigTalkItemChanged, this, &AVoiceTalkWidget::slotTalkItemChanged,
            unique);
    connect(controller, &AVoiceTalkController::signalReadingFailed, this, &AVoiceTalkWidget::slotReadingFailed, unique);
}

void AVoiceTalkWidget::slotRecVoiceTalkTopic(QJsonObject data)
{
    qDebug() << "AVoiceTalkWidget::slotRecVoiceTalkTopic" << compact(data);
    // The page gets its lines before the stack turns to it, so it is not shown with an earlier
    // topic.
    m_readingPage->setTopic(data.toVariantMap());
    m_loadingPage->stopLoading();
    m_stack->setCurrentIndex(1);
}

void AVoiceTalkWidget::slotRecSource(QString source, QString id)
{
    qDebug() << "AVoiceTalkWidget::slotRecSource"
             << "score:" << source << "id:" << id;
    m_readingPage->recSource(source, id);
}

void AVoiceTalkWidget::slotStartNextTalk(bool isJumpOther)
{
    qDebug() << "AVoiceTalkWidget::slotStartNextTalk"
             << "isJumpOther:" << isJumpOther;
    m_readingPage->startNextTalk(isJumpOther);
}

void AVoiceTalkWidget::slotRecOtherAudio(bool enableAudio)
{
    qDebug() << "AVoiceTalkWidget::slotRecOtherAudio"
             << "enableAudio:" << enableAudio;
    m_readingPage->recOtherAudio(enableAudio);
}

// The reading page gets the score too, although it is out of sight now: its overlay shows it once
// the result page closes.
void AVoiceTalkWidget::slotRecResultInfo(QJsonObject info)
{
    // Comes before setResultInfo so that, in a visible window, the result page's showEvent has
    // hidden and placed the gold pill by the time the reveal starts.
    m_stack->setCurrentIndex(2);
    m_readingPage->setScore(classroom::countOf(info.value(QStringLiteral("voiceTalkAvgScore"))));
    m_resultPage->setResultInfo(info.toVariantMap());
}

void AVoiceTalkWidget::slotStartRecord(QVariantMap mapInfo, bool bEnd)
{
    const QJsonObject item = QJsonObject::fromVariantMap(mapInfo);
    qDebug() << "AVoiceTalkWidget::slotStartRecord" << compact(item);
    if (m_controller)
        m_controller->startMark(item, bEnd);
}

// Also runs for a line skipped by the countdown, for which slotStartRecord was not called. The end
// flag comes first here and second in slotStartRecord, in the signals as in the controller's
// methods.
void AVoiceTalkWidget::slotStopRecord(bool bEnd, QVariantMap mapInfo)
{
    const QJsonObject item = QJsonObject::fromVariantMap(mapInfo);
    qDebug() << "AVoiceTalkWidget::slotStopRecord" << compact(item);
    if (m_controller)
        m_controller->stopMark(bEnd, item);
}

void AVoiceTalkWidget::slotTalkItemChanged(QVariantMap mapItem)
{
    qDebug() << "AVoiceTalkWidget::slotTalkItemChanged" << compact(QJsonObject::fromVariantMap(mapItem));
    m_readingPage->talkItemChanged(mapItem);
}

// Goes to the page alone. Its readingFailed emits no stop, so stopMark isn't called for a line the
// controller has already saved.
void AVoiceTalkWidget::slotReadingFailed(QString sentenceId)
{
    m_readingPage->readingFailed(sentenceId);
}

// The result page's close doesn't close the window. It brings back the dialogue with the score
// overlay on it and the list open for review, and from then on the close button reports a finished
// talk.
void AVoiceTalkWidget::slotResultCloseWidget(bool isExit)
{
    Q_UNUSED(isExit)
    m_readingPage->showAnswered();
    m_readingPage->enableReview();
    m_stack->setCurrentIndex(1);
    m_finished = true;
}

// Serves the close buttons of the loading and the reading page. After a finished talk
// sigVoiceTalkFinished goes out first and sigCloseWidget(true) follows; before that only the
// latter is sent.
void AVoiceTalkWidget::slotCloseWidget()
{
    if (m_finished)
        emit sigVoiceTalkFinished();
    emit sigCloseWidget(true);
}

// Shows a finished talk from its saved data, skipping the loading and result pages. Empty data
// changes nothing and doesn't show the window.
void AVoiceTalkWidget::setVoiceTalkResult(const QJsonObject &data)
{
    qDebug() << "AVoiceTalkWidget::setVoiceTalkResult"
             << " info = " << compact(data);
    if (data.isEmpty())
        return;
    // The student's name, picture and id come from the application's properties; only the role is
    // taken from the saved data.
    const QJsonObject me{{"playerAvatarUrl", qApp->property(kwo::appkey::StudentAvatar).toString()},
                         {"playerName", qApp->property(kwo::appkey::StudentShowName).toString()},
                         {"playerId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                         {"playerRole", classroom::countOf(data.value(QStringLiteral("roleCode")))}};
    // Rebuilds the form of topic that setTopic gets in a live talk, marked as single and with the
    // student as its one player, since no partner takes part in a review.
    const QJsonObject topic{{"topicList", data.value(QStringLiteral("voiceTopicOptions")).toArray()},
                            {"playInfo", QJsonObject{{"single", 1}, {"players", QJsonArray{me}}}}};
    m_readingPage->setTopic(topic.toVariantMap());
    m_readingPage->setScore(classroom::countOf(data.value(QStringLiteral("voiceTalkAvgScore"))));
    m_readingPage->enableReview();
    m_stack->setCurrentIndex(1);
    m_readingPage->showAnswered();
    // Set here as well, because the result page, whose close sets it after a live talk, is not
    // shown on this path.
    m_finished = true;
    show();
}
