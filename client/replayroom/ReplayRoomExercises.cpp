// The replay window's exercises, game page and voice interactions: pushed
// questions with their loading page, games of source 4, read-aloud scoring
// with its flying gold, and role-play talks recorded locally.
#include "replayroom/ReplayRoom.h"

#include "lesson/ClassroomValues.h"
#include "widgets/ALoadingPage.h"
#include "common/JsonText.h"
#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "classroom/GamePageLoader.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "classroom/LivingRoomTitle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QJsonDocument>
#include <QParallelAnimationGroup>

namespace {

// Play type of every page opened during a replay.
constexpr int kReplayPlayType = 2;

// Objects and arrays become one-line JSON. A plain value goes through QVariant instead, so the
// number 12 gives 12, a string comes without quotes, and null or a missing value gives empty text.
QString compact(const QJsonValue &value)
{
    if (!value.isObject() && !value.isArray())
        return value.toVariant().toString();
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

QString compact(const QVariantMap &map)
{
    return compact(QJsonObject::fromVariantMap(map));
}

// The message id is read through QVariant, so a numeric exciseLogId and a textual one give the
// same text. When data is no object, toObject() yields an empty one and the id stays empty.
QJsonObject traceDot(const char *eventId, const QString &eventName, const QJsonValue &data)
{
    return QJsonObject{{"eventId", QLatin1String(eventId)},
                       {"eventName", eventName},
                       {"eventLevel", "info"},
                       {"eventType", "interactiveTraceLog"},
                       {"messageId", data.toObject().value(QStringLiteral("exciseLogId")).toVariant().toString()}};
}

} // namespace

// Picks the kind of exercise from the topic type and layout. Type 7 with layout 4 is scored
// read-aloud, type 10 is a talk whatever its layout, and the rest, such as type 7 with layout 3,
// goes to the question page. The end branch in slotOnSignalMsg repeats these tests, so a new kind
// has to be added in both places.
void ReplayRoom::showEserciseSend(QJsonValue data)
{
    // Stored before the branches below, because slotEserciseCompleteAnswer and slotLoadingPage
    // receive no data and work from this copy.
    qApp->setProperty(kwo::appkey::ReplayExerciseInfo, QVariant::fromValue(data));
    const QJsonObject exercise = data.toObject();
    // Numbers may come as numbers or as numeric text.
    const int topicType = classroom::countOf(exercise.value(QStringLiteral("topicType")));
    const int layoutId = classroom::countOf(exercise.value(QStringLiteral("layoutId")));
    if (topicType == 7 && layoutId == 4) {
        onVoiceScoreStart(exercise.toVariantMap());
        return;
    }
    if (topicType == 10) {
        startVoiceTalk(data);
        return;
    }
    showLoadingPage();
    OnEserciseSend(data);
    slotAddDot_Y(traceDot("interactiveNALoadUrlBySignal", QStringLiteral("收到信令拉取互动题"), data));
}

void ReplayRoom::showLoadingPage()
{
    // The page gets a fixed size taken from the main area as it is now; nothing here makes it
    // follow a later resize.
    ALoadingPage *page = m_questionPage.ask(m_mainbackWidget);
    page->setFixedSize(m_mainbackWidget->size());
    page->move(0, 0);
    // Its close button stays clear of the title that comes over it.
    page->setTopInset(TitleHeight);
    // The lambda holds the plain page pointer. The page is also the sender, so the connection ends
    // with it and the pointer is not used after its death.
    connect(page, &ALoadingPage::sigCloseButtonClicked, this, [this, page] {
        page->stopLoading();
        page->close();
        // The page covered the title: its way out and the player's tools
        // come back at once.
        setToolsVisible(true);
    });
    page->startLoading();
    page->show();
}

bool ReplayRoom::endLoadingPage()
{
    return m_questionPage.end();
}

// Loads the question page for one exercise. The marker list and the previous question are closed
// before the id is checked, so a message without an exciseId still takes the old question down.
// Data that is no object changes nothing.
void ReplayRoom::OnEserciseSend(QJsonValue data)
{
    qInfo().noquote() << "OnEserciseSend:" << compact(data);
    if (!data.isObject()) {
        qInfo() << "OnEserciseSend:failed.";
        return;
    }
    hideMarkupWidget();
    m_questionWidget->closeWeb();
    const QJsonObject exercise = data.toObject();
    const QString exerciseId = kwo::JsonText::id(exercise, "exciseId");
    if (exerciseId.isEmpty()) {
        qInfo() << "OnEserciseSend: no exercise id, the question page is not asked for.";
        return;
    }
    // A missing checkAnswer counts as 2, the value slotOnSignalMsg also writes into a replayed
    // exercise. Once slotEserciseCompleteAnswer has run, the stored exercise carries 1 and a
    // reload passes that on.
    const int checkAnswer = exercise.contains(QStringLiteral("checkAnswer"))
                                ? classroom::countOf(exercise.value(QStringLiteral("checkAnswer")))
                                : 2;
    m_questionWidget->setLive(false);
    m_questionWidget->loadExercise(classroom::countOf(exercise.value(QStringLiteral("interactType"))),
                                   kwo::AppProperty::text(kwo::appkey::CourseId),
                                   kwo::AppProperty::text(kwo::appkey::DiyLessonId), exerciseId,
                                   kwo::JsonText::id(exercise, "exciseLogId"),
                                   classroom::countOf(exercise.value(QStringLiteral("source"))), checkAnswer);
}

void ReplayRoom::slotShowEsercise()
{
    // Only the page now asked for shows: not one that finishes loading after
    // the student closed its loading page, nor one taken back meanwhile.
    if (!m_questionPage.pageLoaded())
        return;
    if (m_questionWidget) {
        // The geometry is worked out when the page shows, not when it was asked for, so a window
        // resized during loading still gets a fitting page.
        m_questionWidget->setGeometry(InteractWindowGeometry::forContainer(m_mainbackWidget->size()));
        m_questionWidget->show();
    }
}

// Marks the stored exercise as answered, so that a later slotLoadingPage asks for it with
// checkAnswer 1. The property hands out a copy, which is why the changed object has to be written
// back.
void ReplayRoom::slotEserciseCompleteAnswer()
{
    QJsonObject exercise = qApp->property(kwo::appkey::ReplayExerciseInfo).toJsonValue().toObject();
    exercise.insert(QStringLiteral("checkAnswer"), 1);
    qApp->setProperty(kwo::appkey::ReplayExerciseInfo, QVariant::fromValue(QJsonValue(exercise)));
}

void ReplayRoom::slotLoadingPage()
{
    const QJsonObject exercise = qApp->property(kwo::appkey::ReplayExerciseInfo).toJsonValue().toObject();
    OnEserciseSend(exercise);
    showLoadingPage();
}

// The flag is raised only when the page really opened. The next ExerciseEnd looks at it first, so
// after a refused page that message is not taken for the end of this game.
void ReplayRoom::showGameWidget(QJsonObject data)
{
    qInfo().noquote() << "ReplayRoom::showGameWidget"
                      << "json:" << compact(data);
    // A recorded message may name any page: only the school's own open.
    if (GamePageLoader::open(m_gameWidget, m_preloadManager, data, kReplayPlayType, m_mainbackWidget->size()))
        m_gameWidgetShown = true;
}

void ReplayRoom::hideGameWidget(QJsonObject data)
{
    qInfo().noquote() << "ReplayRoom::hideGameWidget"
                      << "json:" << compact(data);
    if (m_gameWidget)
        m_gameWidget->closeWeb();
    // Cleared even without a widget; a flag left standing would send the end of the next ordinary
    // exercise here as well.
    m_gameWidgetShown = false;
}

// Closes whatever question is open without comparing ids; the data serves only the log and the
// trace.
void ReplayRoom::OnEserciseEnd(QJsonValue data)
{
    qInfo().noquote() << "OnEserciseEnd:" << compact(data);
    // The take-back ends the exercise, also one whose page never loaded.
    endLoadingPage();
    if (m_questionWidget)
        m_questionWidget->closeWeb();
    slotAddDot_Y(traceDot("interactiveNAReceiveTakeBackSignal", QStringLiteral("接收收题信令"), data));
}

void ReplayRoom::onVoiceScoreStart(QVariantMap mapData)
{
    qInfo().noquote() << "ReplayRoom::onVoiceScoreStart" << compact(mapData);
    hideMarkupWidget();
    // One read-aloud widget at a time: the old one leaves the layout and is deleted before its
    // successor is made. The member is not reset by hand here or in onVoiceScoreEnd, so these
    // checks rely on a pointer that clears itself when its object dies.
    if (m_voiceScoreWidget) {
        m_gridLayout->removeWidget(m_voiceScoreWidget);
        delete m_voiceScoreWidget.data();
    }
    m_voiceScoreWidget = new AVoiceScoreWidget;
    m_voiceScoreWidget->setProperty("mapData", QJsonObject::fromVariantMap(mapData));
    // Connected before requestInteractDetail, so a tip raised during the request is not lost.
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::sigToastTip, this, &ReplayRoom::slotShowToast);
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::sigGoldPosAnimationFinihsed, this, &ReplayRoom::showGoldAnimation);
    // With the bottom alignment given to the layout, this makes a strip 260 pixels high along the
    // foot of the main area.
    m_voiceScoreWidget->setFixedHeight(260);
    m_voiceScoreWidget->setReplayNormalStyle(m_style);
    // The layout makes the main area the widget's parent, so it never
    // outlives the window.
    m_gridLayout->addWidget(m_voiceScoreWidget, 0, 0, Qt::AlignBottom);
    // Only the request carries the play type; the mapData property keeps the message as it was
    // received.
    QVariantMap request = mapData;
    request.insert(QStringLiteral("playType"), kReplayPlayType);
    m_voiceScoreWidget->requestInteractDetail(request);
}

// Deletes the widget at once, which suits a call from the message dispatcher. A call from one of
// the widget's own signals would need deleteLater(), as slotVoiceTalkClose does.
void ReplayRoom::onVoiceScoreEnd(QVariantMap mapData)
{
    qInfo().noquote() << "ReplayRoom::onVoiceScoreEnd" << compact(mapData);
    if (m_voiceScoreWidget) {
        m_gridLayout->removeWidget(m_voiceScoreWidget);
        delete m_voiceScoreWidget.data();
    }
}

void ReplayRoom::showGoldAnimation(QPoint globalPos, int count)
{
    // A count of zero or less returns before the stop below, so it leaves a flight already under
    // way alone.
    if (count <= 0)
        return;
    m_goldFlight.stop();
    // The gold flies to the title, so the tools are brought back before the title is asked for its
    // gold position.
    setToolsVisible(true);
    m_goldFlight.fly(m_mainbackWidget, globalPos, m_title->getGoldPosition(), count, this);
}

// The controller is made once and kept, while the widget is made anew after each close. A second
// talk therefore finds its controller already connected and builds only the widget.
void ReplayRoom::startVoiceTalk(QJsonValue data)
{
    qInfo().noquote() << "ReplayRoom::startVoiceTalk"
                      << "jsonValue ==" << compact(data);
    if (!m_voiceTalkController) {
        m_voiceTalkController = new AVoiceTalkController(this);
        // The recorder captures the microphone itself: a replay joins no
        // temporary RTC group.
        m_voiceTalkController->setLocalRecordMode(true);
        // Connected only where the controller is created; connecting on each start would show one
        // error as several toasts.
        connect(m_voiceTalkController, &AVoiceTalkController::sigErrorMsg, this, &ReplayRoom::slotShowToast);
        connect(m_voiceTalkController, &AVoiceTalkController::signalExitVoiceTalk, this,
                &ReplayRoom::slotVoiceTalkClose);
    }
    m_voiceTalkController->getVoiceTalkTopic(data.toObject());
    if (!m_voiceTalkWidget) {
        m_voiceTalkWidget = new AVoiceTalkWidget(m_mainbackWidget);
        m_voiceTalkWidget->setController(m_voiceTalkController);
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigCloseWidget, this, &ReplayRoom::slotVoiceTalkClose);
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigToastTip, this, &ReplayRoom::slotShowToast);
    }
    // Set on each start, so a widget still open from an earlier start also takes the present size.
    m_voiceTalkWidget->setGeometry(0, 0, m_mainbackWidget->width(), m_mainbackWidget->height());
    m_voiceTalkWidget->show();
}

void ReplayRoom::endVoiceTalk(QJsonValue data)
{
    qInfo().noquote() << "ReplayRoom::endVoiceTalk"
                      << "jsonValue ==" << compact(data);
    slotVoiceTalkClose(false);
}

// Reached from endVoiceTalk with false, and from the close signals of the widget and the
// controller. The controller's data is cleared even when no widget is left.
void ReplayRoom::slotVoiceTalkClose(bool isExit)
{
    qInfo() << "ReplayRoom::slotVoiceTalkClose";
    if (m_voiceTalkWidget) {
        // Often closed from one of its own signals: it goes once that returns.
        m_voiceTalkWidget->hide();
        // The member is cleared right away, although the widget lives until the event loop deletes
        // it, so a talk started in between gets a new widget and not the dying one.
        m_voiceTalkWidget->deleteLater();
        m_voiceTalkWidget.clear();
    }
    if (m_voiceTalkController)
        m_voiceTalkController->clearData(isExit);
}
