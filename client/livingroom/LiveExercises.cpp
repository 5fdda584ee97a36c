/*
 * Runs the exercises of a live lesson. receive() puts up a fresh check notice, stores the exercise
 * in an application property and sends it by topic and layout to read-aloud scoring, the role-play
 * talk or the web question page. The notice's button leads to reacquire(), which reads the stored
 * exercise back and either starts it again or opens its result. The question page loads hidden
 * behind a loading page and is shown once it reports that it has loaded. Positions are asked of
 * the room at the moment of use, so they follow the current layout.
 */
#include "livingroom/LiveExercises.h"

#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "widgets/ALoadingPage.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>

using classroom::masked;
using classroom::prop;

namespace {

// Builds the fields the trace records share; the exercise's log id goes in as messageId, which
// ties the records of one exercise together.
QJsonObject traceRecord(const char *eventId, const QString &eventName, const QJsonObject &exercise)
{
    return QJsonObject{{"eventId", QString::fromUtf8(eventId)},
                       {"eventName", eventName},
                       {"eventLevel", "info"},
                       {"eventType", "interactiveTraceLog"},
                       {"messageId", classroom::asText(exercise.value(QStringLiteral("exciseLogId")))}};
}

// Both values have to match: topic 7 with layout 3 is no voice scoring and opens in the question
// page.
bool isVoiceScore(int topicType, int layoutId)
{
    return topicType == 7 && layoutId == 4;
}

} // namespace

LiveExercises::LiveExercises(IKWOCefManager *cefManager, QWidget *popupParent, QGridLayout *grid, int titleHeight,
                             Room room, QObject *parent)
    : QObject(parent)
    , m_cefManager(cefManager)
    , m_popupParent(popupParent)
    , m_grid(grid)
    , m_titleHeight(titleHeight)
    , m_room(std::move(room))
{
    // One question widget serves all exercises and is reused, so openQuestion() closes its old web
    // page before loading the next.
    m_questionWidget = new InteractQuestionWidget(m_cefManager, m_popupParent);
    connect(m_questionWidget, &InteractQuestionWidget::signalComboChanged, this, &LiveExercises::comboChanged);
    connect(m_questionWidget, &InteractQuestionWidget::sigAddDot_Y, this, &LiveExercises::traceDot);
    connect(m_questionWidget, &InteractQuestionWidget::signalH5LoadFinished, this, &LiveExercises::showLoadedQuestion);
    // A reload repeats what the notice's button now offers, fetching the exercise again or viewing
    // its result. Passing reload as true keeps it from being traced as a click. Without a notice
    // nothing is reloaded.
    connect(m_questionWidget, &InteractQuestionWidget::signalReload, this, [this]() {
        if (m_checkNotice)
            reacquire(m_checkNotice->buttonText(), true, true);
    });
    m_questionWidget->hide();
}

void LiveExercises::setController(LivingRoomController *controller)
{
    m_controller = controller;
}

CheckInteractiveProblemWidget *LiveExercises::checkNotice() const
{
    return m_checkNotice;
}

AVoiceScoreWidget *LiveExercises::voiceScore() const
{
    return m_voiceScoreWidget;
}

// The question page.

void LiveExercises::openQuestion(QJsonValue data)
{
    qInfo().noquote() << "OnEserciseSend:" << classroom::maskedValue(data);
    // Both early returns come before anything is touched, so a malformed exercise leaves the
    // question now open, its loading page and the notice as they are.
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
    showCheckNoticeInLiveCourse();

    m_questionWidget->closeWeb();
    m_questionWidget->setLive(!m_room.recordedLessonOver());
    // An exercise without checkAnswer counts as 2, the value reacquire() sets for fetching again;
    // it sets 1 for viewing the result.
    const int checkAnswer = exercise.contains(QStringLiteral("checkAnswer"))
                                ? classroom::countOf(exercise.value(QStringLiteral("checkAnswer")))
                                : 2;
    m_questionWidget->loadExercise(classroom::countOf(exercise.value(QStringLiteral("interactType"))),
                                   prop(kwo::appkey::CourseId), prop(kwo::appkey::DiyLessonId), exerciseId,
                                   kwo::JsonText::id(exercise, "exciseLogId"),
                                   classroom::countOf(exercise.value(QStringLiteral("source"))), checkAnswer);

    // The loading page covers the question until the page reports it has
    // loaded (showLoadedQuestion) or the student closes it.
    emit coversRoom();
    ALoadingPage *loading = m_questionPage.ask(m_popupParent);
    // It stands where the question page will (in a group class the
    // courseware's place, beside the scoreboard and the combo badge).
    placeLoadingPage();
    // The exercise is captured by value, so the trace names the one this loading page was opened
    // for, even if another has arrived since.
    connect(loading, &ALoadingPage::sigCloseButtonClicked, this, [this, exercise]() { onLoadingPageClosed(exercise); });
    loading->show();
    loading->raise();
    loading->startLoading();
}

void LiveExercises::endQuestion(QJsonValue data)
{
    qInfo().noquote() << "OnEserciseEnd:" << classroom::maskedValue(data);
    // The end takes the loading page of a page that never loaded along.
    endLoadingPage();
    if (!m_questionWidget)
        return;
    // The web page closes whether or not the question was answered.
    m_questionWidget->closeWeb();
    const QString logId = kwo::JsonText::id(data.toObject(), "exciseLogId");
    // The combo is asked for here just for a question that ended unanswered. Data that is no
    // object gives an empty log id, which is logged and not sent.
    if (m_questionWidget->isAnswered() || !m_controller)
        return;
    if (logId.isEmpty())
        qInfo() << "OnEserciseEnd: no exercise log id, the combo is not asked for.";
    else
        m_controller->getLocalComboData(logId, prop(kwo::appkey::QvzStudentId));
}

void LiveExercises::showLoadedQuestion()
{
    // Only the page now asked for shows: not one that finishes loading after
    // the student closed its loading page, nor one taken back meanwhile.
    if (!m_questionWidget || !m_questionPage.pageLoaded())
        return;
    qInfo() << "[ Function:"
            << "LivingRoom::slotShowEsercise"
            << "Line:" << 2740 << "] ="
            << "show interactQuestionWidget";
    // Placed now and not when the load began, since the room's layout may have changed while the
    // page was loading.
    m_questionWidget->setGeometry(m_room.questionPageRect());
    m_questionWidget->show();
}

void LiveExercises::closeQuestion()
{
    m_questionWidget->closeWeb();
}

// A page still hidden behind its loading page is not reloaded.
void LiveExercises::reloadQuestion()
{
    if (m_questionWidget->isVisible())
        m_questionWidget->reload();
}

// The result tells the caller whether the student had closed the loading page before this end.
bool LiveExercises::endLoadingPage()
{
    const bool userClosed = m_questionPage.end();
    qInfo() << "LivingRoom::loadingPageEnd" << QStringLiteral("user close loading is %1").arg(int(userClosed));
    return userClosed;
}

void LiveExercises::placeQuestion()
{
    m_questionWidget->setGeometry(m_room.questionPageRect());
}

void LiveExercises::placeLoadingPage()
{
    ALoadingPage *loading = m_questionPage.loadingPage();
    if (!loading)
        return;
    // The inset below is the part of the title's band that reaches into the page: with a title 60
    // high and the page's top at 20, the top 40 pixels are kept clear; with the page at 0, all 60.
    const QRect place = m_room.questionPageRect();
    loading->setFixedSize(place.size());
    loading->move(place.topLeft());
    // Its close button stays clear of the title that comes over it.
    loading->setTopInset(m_titleHeight - place.top());
}

void LiveExercises::onLoadingPageClosed(QJsonObject exercise)
{
    emit traceDot(QJsonObject{{"eventId", "interactiveNALoadingClosePage"},
                              {"eventName", QStringLiteral("loading过程中关闭互动题")},
                              {"eventLevel", "info"},
                              {"eventType", "interactiveTraceLog"},
                              {"messageId", classroom::asText(exercise.value(QStringLiteral("exciseLogId")))}});
    // Just the loading page is taken down here; the web page behind it is not closed, and
    // showLoadedQuestion() decides what becomes of it when it reports in.
    if (ALoadingPage *loading = m_questionPage.loadingPage()) {
        loading->stopLoading();
        loading->close();
    }
}

// The check notice.

void LiveExercises::placeCheckNotice(bool viewQuestion)
{
    // The old notice goes first, so the question page's completed signal and the button are wired
    // to a single notice.
    closeCheckNotice();
    m_checkNotice = new CheckInteractiveProblemWidget(m_popupParent);
    const QRect r = m_room.videoRect();
    // Stands 60 pixels above the video's lower edge: for a video at y 100 that is 500 high and a
    // notice 80 high, y is 100 + 500 - 80 - 60 = 460. The notice is not shown here; the callers
    // decide when.
    m_checkNotice->move(r.x(), r.y() + r.height() - m_checkNotice->height() - 60);
    if (viewQuestion)
        m_checkNotice->setViewQuestionText();
    connect(m_checkNotice, &CheckInteractiveProblemWidget::signalReacquireInteractiveProblem, this,
            &LiveExercises::reacquire);
    // Once the question is answered, the button changes from fetching the exercise to viewing it,
    // and its text then steers reacquire().
    connect(m_questionWidget, &InteractQuestionWidget::signalCompleteAnswer, m_checkNotice,
            &CheckInteractiveProblemWidget::setViewQuestionText);
}

void LiveExercises::closeCheckNotice()
{
    if (!m_checkNotice)
        return;
    // The delete is immediate and clears the QPointer, so the null tests elsewhere see at once
    // that the notice is gone.
    m_checkNotice->close();
    // Deleting it ends its connections to the question page, the voice
    // scoring and the window.
    delete m_checkNotice.data();
}

// With any other course type flag the notice exists but is not shown by this method.
void LiveExercises::showCheckNoticeInLiveCourse()
{
    if (m_checkNotice && classroom::propInt(kwo::appkey::CourseTypeFlag) == 1)
        m_checkNotice->show();
}

// Uses the same sum as placeCheckNotice(), the 60 included; change the two together.
void LiveExercises::followVideo(const QRect &video)
{
    if (m_checkNotice && m_checkNotice->isVisible())
        m_checkNotice->move(video.x(), video.y() + video.height() - m_checkNotice->height() - 60);
}

void LiveExercises::receive(const QJsonObject &exercise, bool isRestore, bool isStatusRestore, bool answered)
{
    // Has to come first: the branches below show this notice, hide it or change its text, and the
    // restore of an answered exercise uses it without a null test.
    placeCheckNotice(isRestore && answered);

    // Stored before the dispatch, because reacquire() takes the exercise from this property and
    // not from an argument.
    classroom::setProp(kwo::appkey::ExerciseInfo, exercise);
    const int topicType = classroom::countOf(exercise.value(QStringLiteral("topicType")));
    const int layoutId = classroom::countOf(exercise.value(QStringLiteral("layoutId")));
    // Restoring an answered exercise opens nothing and leaves the student the notice to view it.
    // An unanswered one is started again through reacquire(), which picks the kind by topic. A
    // status restore passes isBtnClicked as false, so it is traced as a restore below and not as a
    // fetch by click as well.
    if (isRestore) {
        if (answered) {
            if (classroom::propInt(kwo::appkey::CourseTypeFlag) == 1)
                m_checkNotice->show();
        } else {
            reacquire(QStringLiteral("重新获取"), false, !isStatusRestore);
        }
        if (isStatusRestore)
            emit traceDot(traceRecord("interactiveNALoadUrlByStatus", QStringLiteral("状态恢复拉取互动题"), exercise));
    } else if (isVoiceScore(topicType, layoutId)) {
        startVoiceScore(exercise.toVariantMap());
    } else if (topicType == 10) {
        startVoiceTalk(exercise);
    } else {
        openQuestion(exercise);
        emit traceDot(traceRecord("interactiveNALoadUrlBySignal", QStringLiteral("收到信令拉取互动题"), exercise));
    }
    const QString logId = classroom::asText(exercise.value(QStringLiteral("exciseLogId")));
    // The same log id is kept under both keys, and the end flag is cleared for the new exercise.
    classroom::setProp(kwo::appkey::ExciseLogId, logId);
    classroom::setProp(kwo::appkey::InteractiveLogId, logId);
    classroom::setProp(kwo::appkey::InteractiveEnd, false);
}

void LiveExercises::reacquire(QString text, bool reload, bool isBtnClicked)
{
    qInfo().noquote() << QStringLiteral("user clicked %1. reload = %2").arg(text).arg(int(reload));
    // The property may hold a QJsonObject, as receive() stores it, or a variant map; both are
    // read. If it was never set, the result is an empty object, which openQuestion() turns away
    // for lack of an id.
    const QVariant stored = qApp->property(kwo::appkey::ExerciseInfo);
    QJsonObject info = stored.userType() == QMetaType::QJsonObject ? stored.toJsonObject()
                                                                   : QJsonObject::fromVariantMap(stored.toMap());
    const int topicType = classroom::countOf(info.value(QStringLiteral("topicType")));
    const int layoutId = classroom::countOf(info.value(QStringLiteral("layoutId")));
    // The button's text is the switch between fetching again and viewing the result, so the
    // notice's wording and this comparison have to stay the same.
    const bool fetchAgain = text == QStringLiteral("重新获取");
    // Written to the local copy; the stored exercise keeps what it came with.
    info.insert(QStringLiteral("checkAnswer"), fetchAgain ? 2 : 1);
    const bool trace = !reload && isBtnClicked;
    if (fetchAgain) {
        if (isVoiceScore(topicType, layoutId)) {
            startVoiceScore(info.toVariantMap());
        } else if (topicType == 10) {
            startVoiceTalk(info);
        } else {
            openQuestion(info);
            if (trace)
                emit traceDot(traceRecord("interactiveNALoadUrlByFetchAgain", QStringLiteral("重新获取互动题"), info));
        }
        return;
    }
    // Viewing a result has no branch for voice scoring: such an exercise opens in the question
    // page with checkAnswer 1. For a talk, that 1 makes startVoiceTalk() open the window without
    // fetching the topic, and the result is asked for after the window is up, since
    // setVoiceTalkResult() drops one that finds no window.
    if (topicType == 10) {
        startVoiceTalk(info);
        if (m_controller)
            m_controller->getVoiceTalkResult();
        return;
    }
    openQuestion(info);
    if (trace)
        emit traceDot(traceRecord("\tinteractiveNAFetchResult", QStringLiteral("获取互动题答题结果"), info));
}

// Read-aloud scoring.

void LiveExercises::startVoiceScore(QVariantMap data)
{
    qInfo().noquote() << "LivingRoom::onVoiceScoreStart" << masked(QJsonObject::fromVariantMap(data));
    // Out of the way while the student reads aloud; onVoiceScoreCompleted() can bring it back.
    if (m_checkNotice)
        m_checkNotice->hide();

    // Takes the former scoring widget out of the grid cell, which the new one is about to fill.
    hideVoiceScore();
    m_voiceScoreWidget = new AVoiceScoreWidget();
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::sigToastTip, this, &LiveExercises::toast);
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::signalCompleteAnswer, this, &LiveExercises::onVoiceScoreCompleted);
    connect(m_voiceScoreWidget, &AVoiceScoreWidget::sigGoldPosAnimationFinihsed, this, &LiveExercises::goldEarned);
    m_voiceScoreWidget->setFixedHeight(VoiceScoreHeight);
    m_voiceScoreWidget->setNormalStyle(m_room.skin());
    // The grid layout makes the pop-up parent its owner.
    m_grid->addWidget(m_voiceScoreWidget, 0, 0, Qt::AlignBottom);

    QVariantMap request = data;
    request.insert(QStringLiteral("playType"), 1);
    // Requested last, when the signals are connected and the widget has its place, so no early
    // toast or completion is missed.
    m_voiceScoreWidget->requestInteractDetail(request);
}

// An unfinished attempt changes nothing. A finished one turns the button to viewing, though the
// notice itself appears just when the course type flag is 1.
void LiveExercises::onVoiceScoreCompleted(bool done)
{
    if (!m_checkNotice || !done)
        return;
    m_checkNotice->setViewQuestionText();
    if (classroom::propInt(kwo::appkey::CourseTypeFlag) == 1)
        m_checkNotice->show();
}

void LiveExercises::hideVoiceScore()
{
    if (!m_voiceScoreWidget)
        return;
    m_grid->removeWidget(m_voiceScoreWidget);
    delete m_voiceScoreWidget.data();
}

// Role-play voice talk.

void LiveExercises::startVoiceTalk(QJsonValue data)
{
    qInfo().noquote() << "LivingRoom::startVoiceTalk"
                      << "jsonValue ==" << classroom::maskedValue(data);
    // The controller is made on first use and kept for later talks; the window is deleted after
    // each, and clearData() resets the controller between them.
    if (!m_voiceTalkController) {
        m_voiceTalkController = new AVoiceTalkController(this);
        m_voiceTalkController->setLocalRecordMode(false);
        connect(m_voiceTalkController, &AVoiceTalkController::sigErrorMsg, this, &LiveExercises::toast);
        connect(m_voiceTalkController, &AVoiceTalkController::signalExitVoiceTalk, this,
                &LiveExercises::closeVoiceTalk);
    }
    // In a group class the push is off during the talk; endVoiceTalk() and closeVoiceTalk() turn
    // it on again.
    if (m_room.groupClass() && m_controller)
        m_controller->setPushInGroup(false);

    const QJsonObject exercise = data.toObject();
    // A missing checkAnswer or a 2 starts the talk by fetching its topic; the 1 from viewing a
    // result opens the window alone.
    const bool start = !exercise.contains(QStringLiteral("checkAnswer"))
                       || classroom::countOf(exercise.value(QStringLiteral("checkAnswer"))) == 2;
    if (start)
        m_voiceTalkController->getVoiceTalkTopic(exercise);

    if (!m_voiceTalkWidget) {
        m_voiceTalkWidget = new AVoiceTalkWidget(m_popupParent);
        m_voiceTalkWidget->setController(m_voiceTalkController);
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigCloseWidget, this, &LiveExercises::closeVoiceTalk);
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigToastTip, this, &LiveExercises::toast);
        // The check notice of the moment, which may have been replaced.
        connect(m_voiceTalkWidget, &AVoiceTalkWidget::sigVoiceTalkFinished, this, [this]() {
            if (m_checkNotice)
                m_checkNotice->show();
        });
    }
    // Set on every start, because a window kept from an earlier call may have been sized for
    // another parent size.
    m_voiceTalkWidget->setGeometry(0, 0, m_popupParent->width(), m_popupParent->height());
    m_voiceTalkWidget->show();
    if (m_checkNotice)
        m_checkNotice->setViewQuestionText();
}

// Ends the talk from the lesson's side: the data is cleared as no exit, and the notice is not
// shown. Without an open window the delete does nothing, and the rest still runs.
void LiveExercises::endVoiceTalk()
{
    qInfo() << "LivingRoom::endVoiceTalk"
            << "window shown:" << bool(m_voiceTalkWidget);
    delete m_voiceTalkWidget;
    m_voiceTalkWidget = nullptr;
    if (m_voiceTalkController)
        m_voiceTalkController->clearData(false);
    if (m_room.groupClass() && m_controller)
        m_controller->setPushInGroup(true);
}

// Ends the talk from the window or the talk controller: isExit is passed on to the clearing, and
// the notice comes back so the student can return to the exercise.
void LiveExercises::closeVoiceTalk(bool isExit)
{
    qInfo() << "LivingRoom::slotVoiceTalkClose"
            << "isExit ==" << isExit;
    delete m_voiceTalkWidget;
    m_voiceTalkWidget = nullptr;
    if (m_voiceTalkController)
        m_voiceTalkController->clearData(isExit);
    if (m_room.groupClass() && m_controller)
        m_controller->setPushInGroup(true);
    showCheckNoticeInLiveCourse();
}

void LiveExercises::setVoiceTalkResult(QJsonObject info)
{
    if (m_voiceTalkWidget)
        m_voiceTalkWidget->setVoiceTalkResult(info);
}

// Clears the talk as an exit but, unlike the two ends above, touches neither the group push nor
// the notice.
void LiveExercises::clearVoiceTalk()
{
    delete m_voiceTalkWidget;
    m_voiceTalkWidget = nullptr;
    if (m_voiceTalkController)
        m_voiceTalkController->clearData(true);
}
