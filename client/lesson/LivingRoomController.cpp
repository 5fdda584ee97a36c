/*
 * Runs a lesson from entry to leave. Entry connects the SDK bridge and the reply handlers, then
 * asks for the lesson parameters; SDKLogin() turns the stored parameters into a login, and the
 * login result either joins the live room and creates the members or starts the recorded lesson.
 * Leaving undoes this in reverse and waits in a nested event loop for the logout. m_users holds
 * the members by id, while m_isLogout and m_leaving decide whether a leave still has work to do.
 * Emitted signals and nested loops can delete the controller, hence the guarded self pointers.
 */
#include "lesson/LivingRoomController.h"

#include "common/AppPropertyKeys.h"
#include "lesson/ClassroomValues.h"
#include "lesson/VideoUser.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWONetworkDecetor.h>
#include <pendra/Pendra.h>

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <limits>

using namespace classroom;

namespace {

// Pause after leaving the group and after leaving the room, so that the SDK
// has sent its leave before the next step.
constexpr unsigned long kLeavePauseMs = 200;

} // namespace

LivingRoomController::LivingRoomController(QObject *parent)
    : QObject(parent)
{
    // A child, so that the poll can be watched; stopped and gone with the
    // controller.
    m_praiseTimer.setParent(this);
    m_praiseTimer.setInterval(m_praiseInterval);
    m_messagePacer = new MessagePacer([this](int type, const QString &text) { emit signalOnSignalMsg(type, text); },
                                      this);
}

LivingRoomController::~LivingRoomController()
{
    // The loop lives on the stack of waitForLogout(), which is still running when this happens;
    // quitting it lets that call return and find the controller gone.
    qDebug() << "LivingRoomController::~LivingRoomController";
    // A leave waiting for the logout returns at once and touches nothing.
    if (m_logoutLoop)
        m_logoutLoop->quit();
}

void LivingRoomController::setHttpOperator(IKWOHttpOperator *op)
{
    // Kept as well as passed on, because creatVideoUser() gives it to each new member. It must be
    // set before initSDK(true), since connectOperator() connects nothing without it.
    m_httpOperator = op;
    m_requests.setHttpOperator(op);
}

// --- Connections ---------------------------------------------------------

bool LivingRoomController::initSDK(bool connect)
{
    CSDKManager *bridge = sdk();
    if (connect) {
        // This unique connection doubles as the lock for the whole set. A second initSDK(true)
        // without a disconnect between fails here and returns false, so the connections in
        // connectBridge(), which are not unique, are never made twice by it.
        const bool made = bool(QObject::connect(bridge, &CSDKManager::sigVolumeChanged, this,
                                                &LivingRoomController::slotReceiveVolumeChanged, Qt::UniqueConnection));
        qDebug() << "LivingRoomController::initSDK"
                 << "isConnected ===" << made;
        if (!made)
            return false;
        connectBridge(true);
        connectOperator(true);
        return true;
    }
    QObject::disconnect(bridge, &CSDKManager::sigVolumeChanged, this, &LivingRoomController::slotReceiveVolumeChanged);
    connectBridge(false);
    connectOperator(false);
    // The player's start result and relays go with the lesson, whichever
    // kind it was: a later recorded start makes them again.
    connectPlayer(false);
    return true;
}

void LivingRoomController::connectBridge(bool connect)
{
    CSDKManager *bridge = sdk();
    // The wildcard also removes the volume connection, which lets the next initSDK(true) succeed.
    if (!connect) {
        // Everything the bridge delivers to the controller, in one go.
        QObject::disconnect(bridge, nullptr, this, nullptr);
        return;
    }
    using C = LivingRoomController;
    QObject::connect(bridge, &CSDKManager::sigLoginStatus, this, &C::slotSDKLoginResult);
    QObject::connect(bridge, &CSDKManager::sigRemoteVideoStateChanged, this, &C::slotRemoteVideoStateChanged);
    QObject::connect(bridge, &CSDKManager::sigRemoteAudioStateChanged, this, &C::slotRemoteAudioStateChanged);
    QObject::connect(bridge, &CSDKManager::sigGroupRemoteVideoStateChanged, this, &C::slotStudentVideoStateChanged);
    QObject::connect(bridge, &CSDKManager::sigGroupRemoteAudioStateChanged, this, &C::slotStudentAudioStateChanged);
    QObject::connect(bridge, &CSDKManager::sigSignalMessageEx, this, &C::slotSignalMessageEx);
    QObject::connect(bridge, &CSDKManager::sigReceiveVideoData, this, &C::slotReceiveVideoData);
    QObject::connect(bridge, &CSDKManager::sigLogout, this, &C::slotOnLogout);
    QObject::connect(bridge, &CSDKManager::sigOnJoinGroup, this, &C::slotOnJoinGroupResult);
    QObject::connect(bridge, &CSDKManager::sigOnJoin, this, &C::slotOnJoinParentRoomResult);
    QObject::connect(bridge, &CSDKManager::sigUserLogin, this, &C::slotUserLogin);
    QObject::connect(bridge, &CSDKManager::sigUserLogout, this, &C::slotUserLogout);
    QObject::connect(bridge, &CSDKManager::sigOnRoomMute, this, &C::slotOnMute);
    QObject::connect(bridge, &CSDKManager::sigLiveUserStreamStateChanged, this, &C::slotLiveUserStreamStateChanged);
    QObject::connect(bridge, &CSDKManager::sigStreamStateChanged, this, &C::slotLocalStreamStateChanged);
    QObject::connect(bridge, &CSDKManager::sigKickOff, this, &C::signalSDKKickOff);
    QObject::connect(bridge, &CSDKManager::sigFirstRemoteVideoFrame, this, &C::slotFirstRemoteVideoFrame);
    QObject::connect(bridge, &CSDKManager::sigSignalOfflineMessageEx, this, &C::slotSignalOfflineMessageEx);
}

void LivingRoomController::connectOperator(bool connect)
{
    KWORequestsUnderWay &replies = m_requests.replies();
    if (!connect) {
        QObject::disconnect(&replies, nullptr, this, nullptr);
        // The detector that was actually connected is remembered, so the disconnect reaches the
        // right object even if m_networkDetector has been changed since.
        if (m_connectedDetector)
            QObject::disconnect(m_connectedDetector, SIGNAL(sglNetWorkState(bool)), this,
                                SLOT(slotNetworkStatus(bool)));
        m_connectedDetector = nullptr;
        return;
    }
    if (!m_httpOperator || !m_httpOperator->getObject())
        return;
    QObject::connect(&replies, &KWORequestsUnderWay::answered, this, &LivingRoomController::slotAnswered,
                     Qt::UniqueConnection);
    QObject::connect(&replies, &KWORequestsUnderWay::failed, this, &LivingRoomController::slotFailed,
                     Qt::UniqueConnection);
    QObject *detector = m_networkDetector ? m_networkDetector->getObject() : nullptr;
    if (!detector)
        return;
    m_connectedDetector = detector;
    // The detector is known here only as a QObject, so the signal is named as text: a misspelt
    // name or signature shows up at run time, not when compiling.
    QObject::connect(detector, SIGNAL(sglNetWorkState(bool)), this, SLOT(slotNetworkStatus(bool)));
}

// --- Lesson parameters and login ----------------------------------------

bool LivingRoomController::requestLivingParams(QJsonObject lesson)
{
    // While an earlier entry is still connected this returns false before any property or request
    // is touched.
    if (!initSDK(true))
        return false;
    // What an earlier entry asked for answers nothing of this one.
    m_requests.forgetRequestsUnderWay();
    m_lessonRepliesEnded = false;
    setProp(kwo::appkey::LectureId, QStringLiteral("-1"));
    setProp(kwo::appkey::CourseId, asText(lesson.value("courseId")));
    // Without a lecture object the type stays 1, a live lesson. With one, its flag decides: 1 is
    // live and any other value is recorded, including the 0 that toInt() gives for a missing flag.
    int lessonType = 1;
    if (lesson.contains("learningLetureDto")) {
        const QJsonObject d = lesson.value("learningLetureDto").toObject();
        lessonType = d.value("courseTypeFlag").toInt();
        setProp(kwo::appkey::CourseTypeFlag, asText(d.value("courseTypeFlag")));
        setProp(kwo::appkey::LectureId, asText(d.value("lectureId")));
        setProp(kwo::appkey::LecturePackageId, asText(d.value("lecturePackageId")));
        setProp(kwo::appkey::LectureType, countOf(d.value("lectureType")));
    }
    m_isNormalLiving = lessonType == 1;
    if (m_isNormalLiving)
        getNormalLivingParams();
    else
        getRecordLivingParams();
    return true;
}

void LivingRoomController::SDKLogin()
{
    const QJsonObject a = m_livingParams.value("assistantLiveRoomSignInfoDto").toObject();
    qDebug().noquote() << "LivingRoomController::SDKLogin"
                       << "assistantLiveRoomSignInfoDto ==" << masked(a);
    m_groupInfoReceived = false;
    // From here there is a session to leave; while this flag is true, leaveLivingRoom() returns
    // without touching the SDK.
    m_isLogout = false;
    const QJsonObject t = m_livingParams.value("teacherLiveRoomSignDto").toObject();
    // The assistant's room is preferred for the login, the teacher's is used when there is no
    // assistant sign. With assistant room 7 and teacher room 9 the login goes to 7, RoomId is "7"
    // and ParentRoomId "9"; without the assistant sign the login goes to 9 and RoomId is empty.
    const QJsonObject s = a.isEmpty() ? t : a;

    const CRyRoomLoginParam param = loginParam(s);

    // The names cross over: GroupId takes the sign's subGroupId, and ClassCode takes its groupId.
    setProp(kwo::appkey::GroupId, asText(s.value("subGroupId")));
    setProp(kwo::appkey::ClassCode, asText(s.value("groupId")));
    setProp(kwo::appkey::RoomId, asText(a.value("roomId")));
    setProp(kwo::appkey::ParentRoomId, asText(t.value("roomId")));

    CSDKManager *bridge = sdk();
    bridge->EnableOfflineMessages(true);
    if (m_isNormalLiving) {
        setProp(kwo::appkey::UserLectureId, QStringLiteral("-1"));
        bridge->Login(param, false);
        return;
    }
    const QJsonObject k = m_livingParams.value("courseLessonDto").toObject();
    setProp(kwo::appkey::UserLectureId, asText(k.value("userLectureId")));
    int playbackId = countOf(k.value("rylPlaybackId"));
    // A nonzero HLS id wins: 12 and 30 play 30, while 12 with a missing or zero HLS id plays 12.
    const int hls = countOf(k.value("hlsPlaybackId"));
    if (hls != 0)
        playbackId = hls;
    bridge->SetPlaybackParams(playbackId, true, true, false);
    bridge->Login(param, true);
}

void LivingRoomController::slotSDKLoginResult(int state)
{
    qDebug() << "LivingRoomController::slotSDKLoginResult"
             << "state ==" << state;
    if (state == 0 && m_isNormalLiving) {
        CSDKManager *bridge = sdk();
        bridge->Join(ERY_LIVE_ROLE_TYPE_STUDENT, propInt(kwo::appkey::RoomType) == 1);
        bridge->SetVideoConfig(propInt(kwo::appkey::VideoWidth), propInt(kwo::appkey::VideoHeight),
                               propInt(kwo::appkey::VideoBitrate), propInt(kwo::appkey::VideoFrameRate));
        reportEnterRoom();
        // A receiver of the signal can delete the controller, so no member may be read after the
        // emit until this pointer has been checked.
        QPointer<LivingRoomController> self(this);
        emit signalLivingInitResult(true);
        // The receiver may have left the lesson (or deleted the controller)
        // meanwhile: then there is nobody to create members for.
        if (!self || m_isLogout)
            return;
        const QString local = localId();
        for (const CRyUser &u : bridge->GetUserList()) {
            // A member already in the map is kept: inserting again would replace its pointer
            // without deleting the old object.
            if (m_users.contains(u.userId))
                continue;
            QJsonObject member{{"id", u.userId},
                               {"type", "student"},
                               {"isLocal", u.userId == local},
                               {"isOnline", u.status == 1},
                               {"info", QJsonObject{{"studentName", u.userName}}}};
            // Only the local student's combo is known at this point, from the application
            // properties; the others start without one.
            if (u.userId == local)
                member.insert("combo", propInt(kwo::appkey::LocalCombo));
            creatVideoUser(member);
        }
        return;
    }
    // A recorded lesson goes on in initRecordLiving(); no init result is emitted here for it.
    if (state == 0) {
        initRecordLiving();
        return;
    }
    QPointer<LivingRoomController> self(this);
    emit signalLivingInitResult(false);
    if (!self)
        return;
    // Other nonzero states are reported by the signal alone, without a box.
    if (state == 2)
        showInfoBox(QStringLiteral("初始化失败"), QStringLiteral("获取精品课资源失败"));
    else if (state == 1)
        showInfoBox(QStringLiteral("初始化失败"), QStringLiteral("SDK登录失败"));
}

bool LivingRoomController::showInfoBox(const QString &title, const QString &text)
{
    // The controller is the owner, so the box is placed over its parent if that is a widget. On
    // false the controller is gone and the caller must return without touching it.
    return classroom::showInfoBox(this, title, text);
}

// --- Members -------------------------------------------------------------

VideoUser *LivingRoomController::creatVideoUser(QJsonObject member)
{
    auto *user = new VideoUser(member, this);
    user->setHttpOperator(m_httpOperator);
    const QString id = asText(member.value("id"));
    // Inserted before signalOnUserJoin goes out, so that a receiver finds the member in m_users.
    // Each change to the map in these methods is followed by forgetFrameReceivers(); keep the two
    // together.
    m_users.insert(id, user);
    forgetFrameReceivers();
    qDebug() << "LivingRoomController::creatVideoUser"
             << "id ===" << id;
    emit signalOnUserJoin(user);
    return user;
}

void LivingRoomController::removeVideoUser(const QString &id)
{
    // take() gives null for an unknown id, so removing a member twice is harmless. The entry
    // leaves the map before the object is deleted, so no lookup can return a dying member.
    VideoUser *user = m_users.take(id);
    if (!user)
        return;
    forgetFrameReceivers();
    qDebug() << "LivingRoomController::removeVideoUser"
             << "id ===" << id;
    delete user;
}

void LivingRoomController::joinGroupRoom()
{
    qDebug() << "LivingRoomController::joinGroupRoom";
    sdk()->JoinGroup();
}

void LivingRoomController::setPushInGroup(bool push)
{
    CSDKManager *bridge = sdk();
    if (!push) {
        bridge->StopPushInGroup();
        return;
    }
    // Read before the push starts, so that the mutes below carry over the state that held until
    // then. Both switches must be 1 for sound or picture to go out: user 1 with parent room 0
    // gives muted.
    const CRyStreamState s = bridge->GetStreamState();
    bridge->StartPushInGroup();
    bridge->MuteLocalVideoStream(videoMute(s), true);
    bridge->MuteLocalAudioStream(audioMute(s), true);
}

// --- Leave -----------------------------------------------------------------

void LivingRoomController::leaveLivingRoom(bool)
{
    // The messages still waiting belong to the lesson being left.
    m_messagePacer->clear();
    // The logout has already arrived or an earlier leave has finished, so there is no session left
    // to close.
    if (m_isLogout) {
        m_pushRoomSwitched = false;
        return;
    }
    if (m_leaving) {
        // The first leave is still waiting for the logout and finishes it.
        qDebug() << "LivingRoomController::leaveLivingRoom"
                 << "already leaving";
        return;
    }
    // Stays set through the nested loop below, where events can call this method again or try to
    // start the praise poll.
    m_leaving = true;
    endLessonReplies();
    // No praise request goes out for a lesson that is being left.
    stopPraisePolling();
    // Both may point at members deleted in the loop below, so they are dropped first.
    m_speakingUser = nullptr;
    m_linkmicUser = nullptr;
    CSDKManager *bridge = sdk();
    // The loop works on a copy and the map is emptied first, so anything that looks up a member
    // during the pauses or deletes finds none.
    const QMap<QString, VideoUser *> users = m_users;
    m_users.clear();
    forgetFrameReceivers();
    for (auto it = users.constBegin(); it != users.constEnd(); ++it) {
        VideoUser *user = it.value();
        if (!user)
            continue;
        QString sdkId = it.key();
        E_PREVIEW_TYPE type = E_PREVIEW_TYPE_CAMERA;
        // A screen share has its own entry under the member's id plus a marker: "u1_screen" is
        // stopped as the screen stream of SDK id "u1".
        if (sdkId.contains(QLatin1String("_screen"))) {
            sdkId.remove(QLatin1String("_screen"));
            type = E_PREVIEW_TYPE_SCREEN;
        }
        // The local member ends preview and push and leaves the group before the room is left
        // further down. The pause blocks this thread.
        if (user->isLocal()) {
            bridge->StopGroupPreview();
            bridge->StopPushInGroup();
            bridge->LeaveGroup();
            QThread::msleep(kLeavePauseMs);
        } else {
            bridge->StopRemotePreview(sdkId, type, false);
        }
        delete user;
    }
    bridge->Leave();
    QThread::msleep(kLeavePauseMs);
    bridge->Logout();

    // The wait processes events, so the controller can be deleted before it returns.
    QPointer<LivingRoomController> self(this);
    waitForLogout();
    if (!self)
        return;
    // Still false means that the wait ran out. The session is then treated as logged out, so that
    // the lesson can be closed and a later leave returns early.
    if (!m_isLogout) {
        qWarning() << "living:sdk logout timeout";
        m_isLogout = true;
    }
    if (!m_isNormalLiving && m_pendra)
        m_pendra->LeaveLive();
    // Only now, since slotOnLogout() had to stay connected during the wait. It also comes before
    // the second clearing of m_users, so that no bridge signal can add a member afterwards.
    initSDK(false);
    // Members reported while the logout was awaited belong to the lesson
    // that was left.
    qDeleteAll(m_users);
    m_users.clear();
    forgetFrameReceivers();
    m_pushRoomSwitched = false;
    stopPraisePolling();
    m_leaving = false;
}

void LivingRoomController::waitForLogout()
{
    // The logout may already have been delivered while Logout() was running; a loop started now
    // would only end at the timeout.
    if (m_isLogout)
        return;
    QEventLoop loop;
    // The loop is the context of this connection and of the timer below, so both end with it and
    // neither can reach it after this method returns.
    QPointer<LivingRoomController> self(this);
    // Also when the controller is no longer connected to the bridge.
    QObject::connect(sdk(), &CSDKManager::sigLogout, &loop, [self, &loop] {
        if (self)
            self->m_isLogout = true;
        loop.quit();
    });
    QTimer::singleShot(m_logoutWaitMs, &loop, &QEventLoop::quit);
    // Published so that slotOnLogout() and the destructor can end the wait early.
    m_logoutLoop = &loop;
    // Clicks and keys are held back until the wait is over; timers, queued signals and network
    // events still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The destructor may have run inside the loop, and then there is no member to reset.
    if (self)
        self->m_logoutLoop = nullptr;
}

void LivingRoomController::slotOnLogout()
{
    qDebug() << "living:slotOnLogout";
    // Set before the loop is told to quit, so that the waiting leave sees a logout and not a
    // timeout.
    m_isLogout = true;
    m_memberKeys.clear();
    forgetFrameReceivers();
    if (m_logoutLoop)
        m_logoutLoop->quit();
}

// --- Praise poll -------------------------------------------------------------

void LivingRoomController::startPraisePolling(int ms)
{
    if (m_leaving) {
        qInfo() << "LivingRoomController::startPraisePolling"
                << "not while leaving";
        return;
    }
    // A zero interval would make the timer fire on every pass of the event loop. A refused value
    // leaves a running poll as it was.
    if (ms <= 0) {
        qWarning() << "LivingRoomController::startPraisePolling"
                   << "ignores the interval" << ms;
        return;
    }
    m_praiseInterval = ms;
    m_praiseTimer.setInterval(ms);
    // Starting a running timer restarts it, so the next request comes a full interval from now.
    m_praiseTimer.start();
    // The connection outlives stopPraisePolling(); being unique, it still gives one request per
    // timeout after repeated starts.
    QObject::connect(&m_praiseTimer, &QTimer::timeout, this, &LivingRoomController::slotPraiseTimeout,
                     Qt::UniqueConnection);
}

void LivingRoomController::stopPraisePolling()
{
    m_praiseTimer.stop();
}

void LivingRoomController::slotPraiseTimeout()
{
    getPraiseStar(0);
}
