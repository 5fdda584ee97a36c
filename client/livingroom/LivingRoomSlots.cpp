// The classroom window's state slots: the controller's member, video, reply
// and kick-off signals and a few widget signals.
#include "livingroom/LivingRoom.h"

#include "livingroom/LiveRoomViews.h"
#include "classroom/ClassroomCards.h"
#include "widgets/AboveSiblings.h"
#include "widgets/ALoadingPage.h"
#include "widgets/AMaskPopWidget.h"
#include "interactions/APraiseWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "lesson/ClassroomValues.h"
#include "interactions/EvaluationWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "lesson/LivingRoomController.h"
#include "group/MicrophoneWidget.h"
#include "group/ReportWidget.h"
#include "group/SettlementWidget.h"
#include "interactions/SignInWidget.h"
#include "lesson/VideoUser.h"
#include "livingroom/KickOffNotice.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveGroupClass.h"
#include "livingroom/LiveLinkMic.h"
#include "common/AppPropertyKeys.h"
#include "common/WholeNumber.h"
#include "interactions/LessonGold.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QTimer>

#include <limits>

namespace {

bool isTeacherStream(const QString &userId)
{
    return userId.contains(QLatin1String("tav_t")) || userId.contains(QLatin1String("tav_a"));
}

} // namespace

void LivingRoom::slotAddDot_Y(QJsonObject value)
{
    value.insert(QStringLiteral("userId"), qApp->property(kwo::appkey::QvzStudentId).toString());
    value.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    value.insert(QStringLiteral("liveType"),
                 qApp->property(kwo::appkey::CourseTypeFlag).toString() == QLatin1String("1") ? 1 : 3);
    qInfo().noquote() << "LivingRoom::slotAddDot_Y"
                      << "dotJson ==="
                      << kwo::LogMask::excerpt(QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)),
                                               classroom::LoggedEventBytes);
    emit sigAddDot_Y(value);
}

void LivingRoom::slotOnUserJoin(VideoUser *user)
{
    if (!user) {
        qInfo() << "LivingRoom::slotOnUserJoin"
                << "user == nullprt";
        return;
    }
    qInfo() << "LivingRoom::slotOnUserJoin"
            << "userid ==" << user->getId();
    const bool cartoon = m_rooms->skin() == 0;
    const bool newJoined = user->getInfo().value(QStringLiteral("isNewJoined")).toBool();
    if (user->getType() == 2 && user->isSameGroup()) {
        if (cartoon && newJoined)
            newGroupStudentJoined(user);
        m_rooms->addVideoUser(user);
    } else if (user->getType() == 2) {
        if (user->isSpecialCourseStudent()) {
            if (user->isLocal()) {
                const QJsonValue live = m_livingParams.value(QStringLiteral("livingStatus"))
                                            .toObject()
                                            .value(QStringLiteral("studentAssistantRoomStatus"))
                                            .toObject()
                                            .value(QStringLiteral("assistantRoomLiveStatus"));
                // The status is a number (1 live): read as a truth value.
                user->setTutorTakeLessons(live.toVariant().toBool());
            }
            m_rooms->addVideoUser(user);
        }
    } else {
        if (cartoon && newJoined)
            newGroupStudentJoined(user);
        m_rooms->addVideoUser(user);
    }

    if (user->isLocal()) {
        if (m_localUser && m_localUser != user) {
            disconnect(m_localUser, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged);
            disconnect(m_localUser, &VideoUser::signalSpecialCourseAudioStateChange, this,
                       &LivingRoom::slotSpecialCourseAudioChanged);
        }
        connect(user, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged,
                Qt::UniqueConnection);
        connect(user, &VideoUser::signalSpecialCourseAudioStateChange, this, &LivingRoom::slotSpecialCourseAudioChanged,
                Qt::UniqueConnection);
        m_localUser = user;
        m_micRefreshTimer.start();
    }
}

void LivingRoom::slotRemoteVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotRemoteVideoStateChanged"
            << "userid ==" << sUserId << "  state ===" << state;
    if (!m_controller)
        return;
    if (isTeacherStream(sUserId)) {
        const bool stand = m_sitLayout == 0;
        const bool sit = m_sitLayout == 1;
        switch (state) {
        case 0:
            m_controller->startRemotePreview(sUserId, 0, false);
            if (stand)
                restartFirstFrameTimer();
            break;
        case 1:
            m_controller->stopRemotePreview(sUserId, 0, false);
            if (stand)
                m_firstFrameTimer->stop();
            break;
        case 4:
            if (sit) {
                m_controller->startRemotePreview(sUserId, 1, false);
                restartFirstFrameTimer();
            }
            break;
        case 5:
            if (sit) {
                m_controller->stopRemotePreview(sUserId, 1, false);
                m_firstFrameTimer->stop();
            }
            break;
        default:
            break;
        }
        return;
    }
    VideoUser *linkmic = m_controller->getLinkmicUser();
    if (!linkmic || (sUserId != linkmic->getId() && sUserId != linkmic->getSdkId()))
        return;
    if (state == 1)
        linkmic->setOnline(false);
    else if (state == 0 && !linkmic->isOnline())
        linkmic->setOnline(true);
}

void LivingRoom::slotStudentVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotStudentVideoStateChanged"
            << "userid ==" << sUserId << "  state ===" << state;
    if (state == 0 && m_controller)
        m_controller->startRemotePreview(sUserId, 0, true);
}

void LivingRoom::slotSpecialCourseAudioChanged(bool enableAudio)
{
    if (!enableAudio)
        showWindowToast(QStringLiteral("老师关闭了你的麦克风，认真听讲吧~"));
}

// Group speech, settlement, PK and praise replies.

void LivingRoom::slotRecGroupResult(QJsonObject info)
{
    qInfo().noquote() << "LivingRoom::slotRecGroupResult"
                      << "group info ==" << classroom::masked(info);
    if (m_rooms->skin() != 0)
        return;
    m_livingParams.insert(QStringLiteral("liveGroupStudentDto"),
                          info.value(QStringLiteral("liveGroupStudentDto")).toObject());
    m_group->receiveGroup(info, m_teacherClassOn);
}

void LivingRoom::slotReceiveGroupInitInfo(QJsonObject data)
{
    m_group->receiveInitInfo(data);
}

void LivingRoom::slotReceiveSpeakResult(QJsonObject data)
{
    m_group->receiveSpeakResult(data);
}

void LivingRoom::slotReceiveLikeCount(QJsonObject data)
{
    qInfo().noquote() << "LivingRoom::slotReceiveLikeCount" << classroom::masked(data);
    if (!data.value(QStringLiteral("success")).toBool())
        return;
    const QJsonObject d = data.value(QStringLiteral("data")).toObject();
    // Counts read within range: the lesson's gold grows by at most what an
    // int holds, and a count that is no whole number counts as 0.
    const int likes = int(
        kwo::WholeNumber::of(d.value(QStringLiteral("likesCount")), 0, std::numeric_limits<int>::max()).value_or(0));
    const int diamonds = LessonGold::replyGain(d.value(QStringLiteral("diamondsCount")).toVariant(), "diamondsCount");
    LessonGold::add(diamonds);
    m_settlementWidget->show();
    m_settlementWidget->setFixedSize(m_mainbackWidget->size());
    m_settlementWidget->move(0, 0);
    m_settlementWidget->raise();
    m_settlementWidget->setLikeCount(likes);
    m_settlementWidget->setDiamondCount(diamonds);
    m_settlementWidget->startAnimation();
}

void LivingRoom::slotSinglePkResult(QJsonObject data)
{
    qInfo().noquote() << "LivingRoom::slotSinglePkResult" << classroom::masked(data);
    m_rooms->updatePkScore(data.toVariantMap());
}

void LivingRoom::slotPraiseStatusInfo(QJsonObject objData)
{
    const QString logId = classroom::asText(
        objData.value(QStringLiteral("data")).toObject().value(QStringLiteral("logId")));
    qInfo() << "LivingRoom::slotPraiseStatusInfo"
            << "logId ==" << logId;
    if (m_leaveStarted)
        return;
    classroom::setProp(kwo::appkey::PraiseLogId, logId);
    if (logId == QLatin1String("0"))
        return;
    createPraiseWidget();
    if (m_controller)
        m_controller->getPraiseList();
}

void LivingRoom::slotReceivePraiseList(QJsonObject json)
{
    qInfo() << "LivingRoom::slotReceivePraiseList"
            << "success ==" << json.value(QStringLiteral("success")).toBool();
    if (m_praiseWidget) {
        if (json.value(QStringLiteral("success")).toBool()) {
            m_praiseWidget->setPraiseData(json.value(QStringLiteral("data")).toObject().toVariantMap());
            m_praiseWidget->showPraiseList();
        } else {
            m_praiseWidget->showRetryPage();
        }
        if (m_praiseWidget->isHidden()) {
            if (m_rooms->skin() == 1)
                m_praiseWidget->show();
            else
                m_praiseWidget->showWithAnimation();
        }
    }
    if (m_signInWidget && m_signInWidget->isVisible())
        m_signInWidget->raise();
}

void LivingRoom::slotThumbUpTotalCountInfo(QJsonObject objData)
{
    const int count = int(
        kwo::WholeNumber::of(objData.value(QStringLiteral("data")).toObject().value(QStringLiteral("count")), 0,
                             std::numeric_limits<int>::max())
            .value_or(0));
    if (m_praiseWidget)
        m_praiseWidget->setThumbUpTotalCount(count);
}

// Pushed exercises.

void LivingRoom::slotShowEserciseSend(QJsonValue jsonValue, bool isRestore, bool isStatusRestore)
{
    qInfo() << "LivingRoom::slotShowEserciseSend"
            << "isRestore ==" << isRestore << "isStatusRestore ==" << isStatusRestore;
    const QJsonObject status = m_livingParams.value(QStringLiteral("livingStatus"))
                                   .toObject()
                                   .value(QStringLiteral("studentLecturerRoomStatus"))
                                   .toObject()
                                   .value(QStringLiteral("interactStatus"))
                                   .toObject();
    const bool answered = classroom::countOf(status.value(QStringLiteral("answered"))) == 1;
    const QJsonObject exercise = jsonValue.toObject();
    m_exercises->receive(exercise, isRestore, isStatusRestore, answered);
    if (classroom::countOf(exercise.value(QStringLiteral("showPKProgress"))) != 0)
        m_rooms->showPkProgress();
}

// Evaluation, report and voice talk.

void LivingRoom::slotShowEvaluationWidget(QJsonObject info)
{
    qInfo().noquote() << "LivingRoom::slotShowEvaluationWidget" << classroom::masked(info);
    const QJsonObject dot{{"courseId", classroom::prop(kwo::appkey::CourseId)},
                          {"diyLessonId", classroom::prop(kwo::appkey::DiyLessonId)},
                          {"teacherId", classroom::prop(kwo::appkey::TeacherId)},
                          {"tutorId", classroom::prop(kwo::appkey::TutorId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_161"),
                   QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
    if (m_evaluationWidget) {
        m_evaluationWidget->close();
        delete m_evaluationWidget.data();
    }
    beforeInteractWidgetPopup();
    m_evaluationWidget = new EvaluationWidget(m_mainbackWidget);
    // The title with its back button lies over the card's top band.
    m_evaluationWidget->setTopInset(TitleHeight);
    m_evaluationWidget->setFixedSize(m_mainbackWidget->size());
    m_evaluationWidget->move(0, 0);
    m_evaluationWidget->setEvaluationInfo(info);
    connect(m_evaluationWidget, &EvaluationWidget::sglAddDot, this, &LivingRoom::sigAddDot);
    if (m_controller) {
        connect(m_evaluationWidget, &EvaluationWidget::signalSaveEvaluation, m_controller.data(),
                &LivingRoomController::saveTeacherEvaluation);
        connect(m_controller.data(), &LivingRoomController::signalEvaluationFinished, m_evaluationWidget.data(),
                &EvaluationWidget::showFinishPage);
    }
    m_evaluationWidget->show();
    m_evaluationWidget->raise();
}

void LivingRoom::slotShowReportWidget(QJsonObject info)
{
    qInfo().noquote() << "LivingRoom::slotShowReportWidget"
                      << "info ==" << classroom::masked(info);
    const QJsonObject dot{{"courseId", classroom::prop(kwo::appkey::CourseId)},
                          {"diyLessonId", classroom::prop(kwo::appkey::DiyLessonId)},
                          {"ryid", classroom::prop(kwo::appkey::RyId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_90"),
                   QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
    if (m_reportWidget) {
        m_reportWidget->close();
        disconnect(m_reportWidget, &ReportWidget::sigAddDot, this, &LivingRoom::sigAddDot);
        delete m_reportWidget.data();
    }
    beforeInteractWidgetPopup();
    m_reportWidget = new ReportWidget(m_mainbackWidget);
    // The report goes out through the lesson's own operator, as the rest of
    // the lesson's requests.
    if (m_controller && m_controller->httpOperator())
        m_reportWidget->setHttpOperator(m_controller->httpOperator());
    connect(m_reportWidget, &ReportWidget::sigAddDot, this, &LivingRoom::sigAddDot);
    connect(m_reportWidget, &ReportWidget::signalUserKickOff, this, &LivingRoom::signalUserKickOff);
    connect(m_reportWidget, &ReportWidget::signalShowToast, this, &LivingRoom::slotShowToast);
    m_reportWidget->setFixedSize(m_mainbackWidget->size());
    m_reportWidget->move(0, 0);
    m_reportWidget->setStyleSheet(QStringLiteral("QWidget#report{background:rgba(0, 0, 0, 0.7);border-radius:16px;}"));
    m_reportWidget->updateCheckBtnText(info.value(QStringLiteral("reportInfo")).toObject());
    m_reportWidget->setReportStudentId(classroom::asText(info.value(QStringLiteral("qvzStudentId"))));
    m_reportWidget->setSpeakMode(info.value(QStringLiteral("speakMode")).toVariant().toBool());
    m_reportWidget->show();
}

// Homework diamonds, layout size and kick-off.

void LivingRoom::slotUpdateDiamonds()
{
    qInfo() << "LivingRoom::slotUpdateDiamonds";
    if (m_controller)
        m_controller->updateDiamonds();
}

void LivingRoom::slotVideoSizeChanged()
{
    const QRect r = videoRect();
    placeMicrophoneWidget();
    m_linkMic->followVideo();
    m_cards->followVideo(r);
    if (m_praiseWidget)
        m_praiseWidget->setGeometry(r);
    m_exercises->placeQuestion();
}

void LivingRoom::slotSDKKickOff()
{
    qInfo() << "LivingRoom::slotSDKKickOff";
    // One dialog at a time: a second kick-off while it is open adds nothing.
    if (m_kickOff->isOpen())
        return;
    // The kick-off's own way out replaces the exit confirmation.
    m_exitConfirm->hide();
    m_kickOff->show();

    if (m_exercises->voiceTalk())
        m_exercises->closeVoiceTalk(true);
    if (m_localUser) {
        m_localUser->openVideo(false);
        m_localUser->muteAudio(true);
    }
    resetRoomState();
    QPointer<LivingRoom> self(this);
    if (m_controller)
        m_controller->leaveLivingRoom();
    // Leaving waits for the SDK's logout while events run: the window may
    // be gone by then.
    if (!self || !m_kickOff->isOpen())
        return;
    // The dialog ended any way (Esc too) counts as accepted.
    if (!m_kickOff->exec())
        return;
    emit signalSDKKickoff();
}

bool LivingRoom::eventFilter(QObject *watched, QEvent *event)
{
    // A move over any page or card of the room brings the title up, as a
    // move over the room does: the back button is never out of reach.
    if (event->type() == QEvent::MouseMove && watched != this && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched)))
        mouseChanged(false);
    return QWidget::eventFilter(watched, event);
}
