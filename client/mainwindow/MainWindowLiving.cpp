// The main window's live road: a lesson click writes the lesson's
// properties and lets the controller fetch the parameters; the consent
// prompt may come before the SDK login; the init result hands the screen to
// the classroom window (and tells the monitor), the classroom's leave brings
// the home window back. The room windows' network restore is here too.
#include "mainwindow/MainWindow.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "shell/KWOProgramObjects.h"
#include <kwonetwork/IKWOHttpOperator.h>

#include "course/LessonWidget.h"
#include "lesson/VideoUser.h"
#include "livingroom/LivingRoom.h"
#include "lesson/LivingRoomController.h"
#include "course/PromptDialog.h"
#include "replayroom/ReplayRoom.h"

#include <QApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

// Copies the lesson item into application properties, which later steps such as onlineReport read.
// CourseId is read here but not written, so it must already name the lesson's course when this
// runs.
void MainWindow::resetLessonData(const QJsonObject &lesson)
{
    // Only the lesson's identity goes to the log, not the whole item.
    qDebug() << "MainWindow::resetLessonData" << kwo::JsonText::of(lesson.value(QStringLiteral("diyLessonId")));
    const QString diyLessonId = kwo::JsonText::of(lesson.value(QStringLiteral("diyLessonId")));
    // Going through QVariant lets the time arrive as a JSON number or as a numeric string. A
    // missing or unreadable value becomes 0.
    const qint64 startTime = lesson.value(QStringLiteral("lessonStartTime")).toVariant().toLongLong();
    const qint64 endTime = lesson.value(QStringLiteral("lessonEndTime")).toVariant().toLongLong();
    const QString teacherName = lesson.value(QStringLiteral("teacherName")).toString();
    const QString lessonName = lesson.value(QStringLiteral("lessonName")).toString();
    const QString teacherId = kwo::JsonText::of(lesson.value(QStringLiteral("teacherId")));
    const QJsonValue cartoon = lesson.value(QStringLiteral("liveCartoonMode"));
    // Only a JSON number counts: 2 gives 2, while the string "2", a null or a missing field gives
    // 0.
    const int liveCartoonMode = cartoon.isDouble() ? cartoon.toInt() : 0;
    // The lesson item is not asked for the course name; it comes from the course map. A course id
    // that is not in the map gives an empty name.
    const QString courseName =
        m_courseMap[kwo::AppProperty::text(kwo::appkey::CourseId)].value(QStringLiteral("courseName")).toString();

    qApp->setProperty(kwo::appkey::CourseName, courseName);
    qApp->setProperty(kwo::appkey::TutorName, teacherName);
    qApp->setProperty(kwo::appkey::ClassName, QString());
    qApp->setProperty(kwo::appkey::CourseName, courseName);
    qApp->setProperty(kwo::appkey::LessonName, lessonName);
    qApp->setProperty(kwo::appkey::TutorId, teacherId);
    qApp->setProperty(kwo::appkey::ClassId, QString());
    qApp->setProperty(kwo::appkey::DiyLessonId, diyLessonId);
    qApp->setProperty(kwo::appkey::LiveCartoonMode, liveCartoonMode);
    qApp->setProperty(kwo::appkey::LessonStartTime, startTime);
    qApp->setProperty(kwo::appkey::LessonEndTime, endTime);
}

// The controller and the classroom window are made on the first click and reused for every later
// lesson, so anything tied to one lesson has to be set outside the two creation blocks. The
// properties are written before requestLivingParams starts the entry.
void MainWindow::slotLivingClicked(const QJsonObject &lessonData)
{
    resetLessonData(lessonData);
    // Kept because the consent prompt may open only after further replies, when the click's
    // argument is gone; forLesson reads the texts from this copy.
    m_livingLesson = lessonData;
    // An answer still under way belongs to the lesson asked before.
    m_consentRequestId = 0;

    if (!m_livingController) {
        m_livingController = new LivingRoomController(this);
        m_livingController->setHttpOperator(m_httpOperator);
        m_livingController->setNetworkDetector(m_networkDetector);
        // These string-based connections are checked only at run time: after a changed signature
        // the code still compiles, but the connection fails with a warning.
        connect(m_livingController, SIGNAL(signalLivingInitResult(bool)), this, SLOT(slotLivingInitResult(bool)));
        connect(m_livingController, SIGNAL(signalUserKickOff(QString)), this, SLOT(slotUserKickOff(QString)));
        connect(m_livingController, SIGNAL(signalBeforeSDKLogin(bool)), this, SLOT(slotBeforeSDKLogin(bool)));
    }
    if (!m_livingRoom) {
        // Made without a parent, so it is a window of its own: slotLivingInitResult hides the home
        // window, and a child widget would vanish with it. cefManager() sets up the browser
        // plug-in if nothing has done so yet, and may give null.
        m_livingRoom = new LivingRoom(cefManager(), nullptr);
        m_livingRoom->setController(m_livingController);
        m_livingRoom->setPreloadManager(m_preloadManager);
        m_livingRoom->hide();
        connect(m_livingRoom, SIGNAL(sigAddDot(QString, QString)), this, SLOT(slotAddDot(QString, QString)));
        connect(m_livingRoom, SIGNAL(sigAddDot_Y(QJsonObject)), this, SLOT(slotAddDot_Y(QJsonObject)));
        connect(m_livingRoom, SIGNAL(sigLeaveRoom(bool)), this, SLOT(slotLivingRoomClose(bool)));
        connect(m_livingRoom, SIGNAL(signalSDKKickoff()), this, SLOT(slotSDKKickoff()));
        // A kick-off that a classroom card reports ends the session like the
        // controller's.
        connect(m_livingRoom, SIGNAL(signalUserKickOff(QString)), this, SLOT(slotUserKickOff(QString)));
    }
    if (m_livingController->requestLivingParams(lessonData))
        setCoverWidgetVisible(true);
}

// The gate before the SDK login. With show false, or consent already given to this window, the
// login starts at once. Otherwise the method returns without it, and slotPrivacyWidgetResult goes
// on once the prompt is answered.
void MainWindow::slotBeforeSDKLogin(bool show)
{
    if (show && !m_privacyAccepted) {
        // A lesson entered from its course's card: neither the lesson nor
        // a detail seen before brought the course's texts.
        const QString courseId = kwo::AppProperty::text(kwo::appkey::CourseId);
        if (!ConsentTexts::saysAnything(m_consentTexts.forLesson(m_livingLesson, courseId))) {
            requestConsentTexts(courseId);
            return;
        }
        slotShowPromptDialog(QJsonObject());
        return;
    }
    if (m_livingController)
        m_livingController->SDKLogin();
}

void MainWindow::slotShowPromptDialog(const QJsonObject &lessonData)
{
    const QJsonObject context{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                              {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
                              {"ryid", kwo::AppProperty::text(kwo::appkey::RyId)}};
    emit addDotSignal(QStringLiteral("KWOZXJSDZXZB_87"),
                      QString::fromUtf8(QJsonDocument(context).toJson(QJsonDocument::Compact)));
    hideCover();
    if (!m_lessonWidget)
        return;
    if (auto *old = m_lessonWidget->findChild<PromptDialog *>())
        old->close();

    // The mask covers the home window while the prompt is open and is the dialog's parent, so
    // deleting it deletes the dialog too. It is held by a QPointer because it dies with the window
    // if that is destroyed during exec().
    QPointer<QWidget> mask = new QWidget(this);
    mask->setObjectName(QStringLiteral("privacyMask"));
    mask->setFixedSize(width(), height());
    mask->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0.1);"));
    mask->show();

    auto *dialog = new PromptDialog(
        m_consentTexts.forLesson(m_livingLesson, kwo::AppProperty::text(kwo::appkey::CourseId)), lessonData, nullptr);
    // The flags are passed again because setParent with a parent alone clears the window flags,
    // and the dialog would become an embedded widget.
    dialog->setParent(mask, dialog->windowFlags());
    bool answered = false;
    // Capturing the local by reference works because exec() keeps this function on the stack, and
    // the dialog is gone with its mask before the function returns.
    connect(dialog, &PromptDialog::signalResult, this, [&answered] { answered = true; });
    connect(dialog, &PromptDialog::signalResult, this, &MainWindow::slotPrivacyWidgetResult);
    connect(dialog, &PromptDialog::sigAddDot, this, &MainWindow::slotAddDot);
    dialog->move((width() - dialog->width()) / 2, (height() - dialog->height()) / 2);
    m_promptDialog = dialog;
    QPointer<MainWindow> self(this);
    // exec() runs a nested event loop, in which this window itself can be destroyed. No member may
    // be touched afterwards until self has been checked.
    dialog->exec();
    if (!self)
        return;
    delete mask.data();
    // Closed without an answer (Esc, the system): the lesson is refused,
    // and the prompt comes again with the next lesson that asks for it.
    if (!answered)
        slotPrivacyWidgetResult(false);
}

void MainWindow::requestConsentTexts(const QString &courseId)
{
    const QJsonObject body = courseDetailBody(courseId);
    qDebug() << "MainWindow::requestConsentTexts" << kCourseDetailPath << "  params ===" << body;
    setCoverWidgetVisible(true);
    // The id ties the reply to the lesson being entered; slotLivingClicked sets it back to 0 when
    // another lesson is clicked. The cover stays up until takeConsentTexts or a failure ends the
    // wait.
    m_consentRequestId = m_requests.post(body, QLatin1String(kCourseDetailPath));
}

void MainWindow::takeConsentTexts(const QString &api, const QJsonObject &reply)
{
    m_consentRequestId = 0;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // A reply without a "success" field counts as failed, and so does a successful one whose data
    // lacks "courseId".
    if (!reply.value(QStringLiteral("success")).toBool(false) || !data.contains(QStringLiteral("courseId"))) {
        // Not asked, not answered: the lesson is not entered, and the
        // next try asks again.
        hideCover();
        handleFailure(api, reply);
        slotPrivacyWidgetResult(false);
        return;
    }
    // The texts must be stored before the prompt opens, since it reads them from m_consentTexts.
    // Even if the group is empty the prompt opens now, so one entry does not request the detail
    // again and again.
    m_consentTexts.keepCourse(kwo::JsonText::of(data, "courseId"),
                              data.value(QStringLiteral("privacyGroupDto")).toObject());
    slotShowPromptDialog(QJsonObject());
}

// Reached from the dialog's answer, from a prompt closed without one and from a failed fetch of
// the texts. Acceptance is remembered, so later lessons skip the prompt; a refusal is not, so the
// next lesson asks again.
void MainWindow::slotPrivacyWidgetResult(bool isAccept)
{
    qDebug() << "MainWindow::slotPrivacyWidgetResult" << isAccept;
    if (isAccept) {
        m_privacyAccepted = true;
        // With this window as the timer's context, the call is dropped if the window is destroyed
        // within the delay. The cover is shown again because opening the prompt had hidden it.
        QTimer::singleShot(kPrivacyLoginDelayMs, this, [this] {
            setCoverWidgetVisible(true);
            if (m_livingController)
                m_livingController->SDKLogin();
        });
        return;
    }
    if (m_livingRoom)
        m_livingRoom->resetRoomState();
    if (m_livingController)
        m_livingController->initSDK(false);
}

// On failure the controller leaves the room and the home window stays on screen. On success the
// home window gives way to the classroom, and the monitor gets its report after m_inRoom is set.
void MainWindow::slotLivingInitResult(bool bSuccess)
{
    qDebug() << "MainWindow::slotLivingInitResult"
             << "entet livingRoom ===" << bSuccess;
    if (!bSuccess) {
        if (m_livingController)
            m_livingController->leaveLivingRoom(false);
        hideCover();
        return;
    }
    hideCover();
    hide();
    if (m_livingRoom)
        m_livingRoom->enterLivingRoom();
    m_inRoom = true;
    sendOnlineStatus(onlineReport());
}

QJsonObject MainWindow::onlineReport() const
{
    // The values come from the application properties at the time of the call, so a report
    // describes the lesson last written there. The channel joins three parts: business name "Abc"
    // and version "1.2" give "Abc_Stu:1.2".
    return QJsonObject{{"phone", kwo::AppProperty::text(kwo::appkey::StudentPhone)},
                       {"userId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                       {"name", kwo::AppProperty::text(kwo::appkey::StudentName)},
                       {"institution", kwo::AppProperty::text(kwo::appkey::InstitutionName)},
                       {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diylessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                       {"channel", kwo::AppProperty::text(kwo::appkey::BusinessName) + QStringLiteral("_Stu:")
                                       + kwo::AppProperty::text(kwo::appkey::AppVersion)}};
}

void MainWindow::slotLivingRoomClose(bool isExitApp)
{
    // Guards against this window being destroyed while the controller leaves the room;
    // afterRoomLeft uses members and must not run then.
    QPointer<MainWindow> self(this);
    if (m_livingController)
        m_livingController->leaveLivingRoom(false);
    if (self)
        afterRoomLeft(m_livingRoom, isExitApp);
}

void MainWindow::afterRoomLeft(QWidget *room, bool isExitApp)
{
    m_inRoom = false;
    if (isExitApp) {
        qDebug() << "MainWindow::slotOnClosed"
                 << "isClosed  ==" << true;
        // exit() only tells the event loop to stop, so this function returns normally and the
        // windows are left as they are.
        QCoreApplication::exit(0);
        return;
    }
    // The home window is shown before the room is hidden, so that one of them is on screen
    // throughout. The room is kept for the next lesson; with a null room only the home window is
    // shown.
    show();
    if (room)
        room->hide();
}

PromptDialog *MainWindow::promptDialog() const
{
    // Gives null once the dialog has been deleted along with its mask, because the QPointer clears
    // itself.
    return qobject_cast<PromptDialog *>(m_promptDialog.data());
}

void MainWindow::restoreRoomNetwork()
{
    // A room that was left still exists but is hidden, so visibility, not the pointer, tells
    // whether it is in use.
    if (m_replayRoom && m_replayRoom->isVisible())
        m_replayRoom->restoreNetworkStatus();
    if (m_livingRoom && m_livingRoom->isVisible())
        m_livingRoom->restoreNetworkStatus();
}
