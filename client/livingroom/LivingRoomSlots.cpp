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
#include "livingroom/LiveBoards.h"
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

// Matches either marker anywhere in the id, case-sensitively: an id like "x_tav_t7" passes, an
// empty one doesn't.
bool isTeacherStream(const QString &userId)
{
    return userId.contains(QLatin1String("tav_t")) || userId.contains(QLatin1String("tav_a"));
}

} // namespace

// The object arrives by value, so the sender's copy keeps its fields. insert() replaces a key that
// is already there, so a userId, timestamp or liveType given by the sender is overwritten here.
void LivingRoom::slotAddDot_Y(QJsonObject value)
{
    value.insert(QStringLiteral("userId"), qApp->property(kwo::appkey::QvzStudentId).toString());
    value.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    // Only the exact text "1" gives 1. An unset property reads as an empty string and gives 3.
    value.insert(QStringLiteral("liveType"),
                 qApp->property(kwo::appkey::CourseTypeFlag).toString() == QLatin1String("1") ? 1 : 3);
    qInfo().noquote() << "LivingRoom::slotAddDot_Y"
                      << "dotJson ==="
                      << kwo::LogMask::excerpt(QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)),
                                               classroom::LoggedEventBytes);
    emit sigAddDot_Y(value);
}

// Puts a joining user into the rooms by type and group, then, if it is the local member, moves the
// audio signals over to it. A type 2 user outside the group who is no special course student gets
// no place in the rooms, yet still becomes m_localUser when local.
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
    // An info map without this key counts as not newly joined, so no join handling runs for that
    // user.
    const bool newJoined = user->getInfo().value(QStringLiteral("isNewJoined")).toBool();
    if (user->getType() == 2 && user->isSameGroup()) {
        // The join handling comes before addVideoUser, and only for skin 0. In other skins the
        // user is added without it.
        if (cartoon && newJoined)
            newGroupStudentJoined(user);
        m_rooms->addVideoUser(user);
    } else if (user->getType() == 2) {
        if (user->isSpecialCourseStudent()) {
            if (user->isLocal()) {
                // A missing key at any level yields an empty object, so an incomplete status ends
                // as false instead of failing. QJsonValue::toBool would give false for the number
                // 1, hence the step through QVariant.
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
        // The former local user may still emit. Without the disconnect its audio changes would go
        // on reaching this window as if they were the current member's.
        if (m_localUser && m_localUser != user) {
            disconnect(m_localUser, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged);
            disconnect(m_localUser, &VideoUser::signalSpecialCourseAudioStateChange, this,
                       &LivingRoom::slotSpecialCourseAudioChanged);
        }
        // The same user object can join again, and the disconnect above skips that case. The
        // unique connection keeps a second join from running the slot twice for one signal.
        connect(user, &VideoUser::signalAudioStateChanged, this, &LivingRoom::slotLocalAudioChanged,
                Qt::UniqueConnection);
        connect(user, &VideoUser::signalSpecialCourseAudioStateChange, this, &LivingRoom::slotSpecialCourseAudioChanged,
                Qt::UniqueConnection);
        m_localUser = user;
        m_micRefreshTimer.start();
    }
}

// Teacher streams drive the remote previews, and all other ids matter only when they belong to the
// current link-mic user. For a teacher, states 0 and 1 start and stop the preview with second
// argument 0, and states 4 and 5 do so with second argument 1. Without a controller the change is
// only logged.
void LivingRoom::slotRemoteVideoStateChanged(QString sUserId, int state)
{
    qInfo() << "LivingRoom::slotRemoteVideoStateChanged"
            << "userid ==" << sUserId << "  state ===" << state;
    if (!m_controller)
        return;
    if (isTeacherStream(sUserId)) {
        // The first-frame timer follows the stream that the layout uses. With m_sitLayout 1, state
        // 0 still starts its preview but leaves the timer alone, and state 4 restarts it. With
        // m_sitLayout 0, states 4 and 5 do nothing.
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
    // The stream may be reported under the user's own id or its SDK id, so a match with either one
    // is enough.
    VideoUser *linkmic = m_controller->getLinkmicUser();
    if (!linkmic || (sUserId != linkmic->getId() && sUserId != linkmic->getSdkId()))
        return;
    // State 1 marks the user offline and state 0 brings an offline user back. Any other state
    // leaves the flag as it was.
    if (state == 1)
        linkmic->setOnline(false);
    else if (state == 0 && !linkmic->isOnline())
        linkmic->setOnline(true);
}

// Only state 0 has an effect, starting the preview with a true last argument where the teacher's
// calls pass false. Other states are just logged.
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
    // The group result counts for skin 0 only. Leaving here keeps both the stored parameters and
    // m_group untouched in other skins.
    if (m_rooms->skin() != 0)
        return;
    // Stored before m_group handles the result, so whatever reads m_livingParams from then on
    // finds the new group. A result without this key stores an empty object over the former one.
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
    m_boards->receiveLikeCount(data);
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
    // Once the leave has begun, a late reply must neither change the stored log id nor open a
    // praise list.
    if (m_leaveStarted)
        return;
    // Stored before the check for "0", so the property also takes that value and no earlier id
    // stays behind. With "0" the list isn't started.
    classroom::setProp(kwo::appkey::PraiseLogId, logId);
    if (logId == QLatin1String("0"))
        return;
    m_boards->startPraiseList(m_rooms->skin(), videoRect());
}

void LivingRoom::slotReceivePraiseList(QJsonObject json)
{
    m_boards->receivePraiseList(json, m_rooms->skin());
}

void LivingRoom::slotThumbUpTotalCountInfo(QJsonObject objData)
{
    m_boards->receiveThumbUpCount(objData);
}

// Pushed exercises.

void LivingRoom::slotShowEserciseSend(QJsonValue jsonValue, bool isRestore, bool isStatusRestore)
{
    qInfo() << "LivingRoom::slotShowEserciseSend"
            << "isRestore ==" << isRestore << "isStatusRestore ==" << isStatusRestore;
    // The answered flag comes from the stored room status, not from the pushed exercise. Missing
    // levels give empty objects.
    const QJsonObject status = m_livingParams.value(QStringLiteral("livingStatus"))
                                   .toObject()
                                   .value(QStringLiteral("studentLecturerRoomStatus"))
                                   .toObject()
                                   .value(QStringLiteral("interactStatus"))
                                   .toObject();
    // Only a count of exactly 1 means answered, while the PK progress below shows for any count
    // other than 0.
    const bool answered = classroom::countOf(status.value(QStringLiteral("answered"))) == 1;
    const QJsonObject exercise = jsonValue.toObject();
    m_exercises->receive(exercise, isRestore, isStatusRestore, answered);
    if (classroom::countOf(exercise.value(QStringLiteral("showPKProgress"))) != 0)
        m_rooms->showPkProgress();
}

// Evaluation and report.

void LivingRoom::slotShowEvaluationWidget(QJsonObject info)
{
    m_boards->showEvaluation(info);
}

void LivingRoom::slotShowReportWidget(QJsonObject info)
{
    m_boards->showReport(info);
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
    // Read once, so that the cards and the boards are placed by the same rectangle.
    const QRect r = videoRect();
    placeMicrophoneWidget();
    m_linkMic->followVideo();
    m_cards->followVideo(r);
    m_boards->followVideo(r);
    m_exercises->placeQuestion();
}

// Takes the room down in a fixed order: dialog up, voice talk closed, local video and audio off,
// state reset, then the leave. The signal goes out last, after the dialog has been answered.
void LivingRoom::slotSDKKickOff()
{
    qInfo() << "LivingRoom::slotSDKKickOff";
    // One dialog at a time: a second kick-off while it is open adds nothing.
    if (m_kickOff->isOpen())
        return;
    // The kick-off's own way out replaces the exit confirmation.
    m_exitConfirm->hide();
    // Shown before the teardown, because isOpen() then turns away a second kick-off arriving
    // during the leave, and the check after the leave relies on it too.
    m_kickOff->show();

    if (m_exercises->voiceTalk())
        m_exercises->closeVoiceTalk(true);
    if (m_localUser) {
        m_localUser->openVideo(false);
        m_localUser->muteAudio(true);
    }
    resetRoomState();
    // The pointer turns null if the window is deleted during the leave. It is tested before
    // m_kickOff, since reading a member of a deleted window would be undefined.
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

// Only watches: the event goes on to the base filter and isn't consumed here. The isWidgetType()
// test has to precede the static_cast, and isAncestorOf() leaves out widgets that are in another
// window.
bool LivingRoom::eventFilter(QObject *watched, QEvent *event)
{
    // A move over any page or card of the room brings the title up, as a
    // move over the room does: the back button is never out of reach.
    if (event->type() == QEvent::MouseMove && watched != this && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched)))
        mouseChanged(false);
    return QWidget::eventFilter(watched, event);
}
