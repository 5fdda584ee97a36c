#pragma once

#include "lesson/LivingRoomRequests.h"
#include "lesson/MessagePacer.h"
#include "lesson/VideoUser.h"

#include <calyx/CSDKManager.h>
#include "widgets/DefinitionType.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class IKWOHttpOperator;
class IKWONetworkDecetor;
class Pendra;
class QEventLoop;
class QWidget;

// Runs the student's live lesson on the GUI thread: fetches the lesson
// parameters and live status, logs in to the classroom SDK through the
// bridge, joins the room as a student, keeps one VideoUser per member,
// passes classroom messages through the scope filter, relays frames,
// volumes and member changes, and leaves with a bounded logout wait. A
// recorded lesson is played by the recorded-lesson player, which the
// controller owns and keeps for later lessons.
// One lesson at a time; the main window reuses the controller.
//
// Its members are defined in LivingRoomController.cpp (set-up, the SDK
// login, video users, joining the group, leaving and the praise polling)
// and in
// LivingRoomControllerEvents.cpp (the bridge's room events and the
// classroom messages with their scope filter),
// LivingRoomControllerGroups.cpp (member lists, the recorded lesson's start
// and the room's video of every student),
// LivingRoomControllerMembers.cpp (logins and logouts, the group members'
// media states, remote previews, the stream definition),
// LivingRoomControllerReplies.cpp (the school API replies on the road into
// a lesson) and
// LivingRoomControllerRooms.cpp (publishing in the main room or the group,
// and the moves between rooms).
class LivingRoomController : public QObject
{
    Q_OBJECT

public:
    explicit LivingRoomController(QObject *parent = nullptr);
    ~LivingRoomController() override;

    // Neither is owned; both are set before the first lesson.
    void setHttpOperator(IKWOHttpOperator *op);
    // The operator the lesson's requests go through (null before it is set).
    IKWOHttpOperator *httpOperator() const { return m_httpOperator; }
    void setNetworkDetector(IKWONetworkDecetor *detector) { m_networkDetector = detector; }

    // Lesson road.
    bool requestLivingParams(QJsonObject lesson);
    void SDKLogin();
    void joinGroupRoom();
    void leaveLivingRoom(bool = false);
    bool initSDK(bool connect);

    // Members and queries.
    VideoUser *creatVideoUser(QJsonObject member);
    // Forgets and deletes the member of that id, if any.
    void removeVideoUser(const QString &id);
    void setSpeakingUser(VideoUser *user) { m_speakingUser = user; }
    void setLinkmicUser(VideoUser *user) { m_linkmicUser = user; }
    bool isNormalLiving() const { return m_isNormalLiving; }
    VideoUser *getVideoUser(const QString &id) const { return m_users.value(id, nullptr); }
    QMap<QString, VideoUser *> getVideoUsers() const { return m_users; }
    VideoUser *getLinkmicUser() const { return m_linkmicUser; }
    VideoUser *getSpeakingUser() const { return m_speakingUser; }
    QJsonObject getLivingParams() const { return m_livingParams; }
    // The recorded lesson's player widgets; null until the first recorded
    // lesson has created the player.
    QWidget *getCamPlayerWidget() const;
    QWidget *getCWPlayerWidget() const;
    void setPushInGroup(bool push);
    // Set once the group's member list of this lesson has arrived (the SDK
    // login clears it): from then on only teammates become members.
    void setGroupInfoReceived(bool received) { m_groupInfoReceived = received; }

    // Member lists and the recorded lesson's start.
    void initGroupResult(QJsonObject data);
    void initSpecialGroupResult(QJsonArray list);
    void initRecordLiving();
    // The room's video of every student (teachers and screens left alone).
    void muteAllStudentVideo(bool mute);

    // Hands-up, the special-course microphone and room moves.
    void studentHandsUp() { m_requests.studentHandsUp(); }
    void studentCancelHandsUp() { m_requests.studentCancelHandsUp(); }
    void specialCourseStudentMicrophoneOpened(int approval)
    {
        m_requests.specialCourseStudentMicrophoneOpened(approval);
    }
    void switchLive(int switchMode) { m_requests.switchLive(switchMode); }
    // Publishes the student's own stream in the main room (true) or back in
    // the group (false); a call that changes nothing does nothing.
    void switchPushRoom(bool toParentRoom);
    // Moves the student into the lecturer's room (1) or the assistant's (2).
    void switchLivingRoom(int type);

    // Previews of remote streams.
    void startRemotePreview(QString userId, int type, bool bInGroup);
    void stopRemotePreview(QString userId, int type, bool bInGroup);

    // Praise poll.
    void startPraisePolling(int ms);
    void stopPraisePolling();
    bool isPraisePolling() const { return m_praiseTimer.isActive(); }
    int praiseInterval() const { return m_praiseInterval; }

    // The window's leave has begun: replies and failures of the lesson's
    // in-class requests act on nothing any more, until the next lesson's
    // parameters are asked for. The controller's own leave does the same.
    // The requests still under way are forgotten: their late answers and
    // failures are taken by nobody, the next entry sends its own.
    void endLessonReplies()
    {
        m_lessonRepliesEnded = true;
        m_requests.forgetRequestsUnderWay();
    }
    bool lessonRepliesEnded() const { return m_lessonRepliesEnded; }

    // The longest wait for the SDK's logout answer when leaving.
    void setLogoutWaitMs(int ms) { m_logoutWaitMs = ms; }
    bool isLoggedOut() const { return m_isLogout; }

    // School API requests of the lesson.
    void getNormalLivingParams() { m_requests.getNormalLivingParams(); }
    void getRecordLivingParams() { m_requests.getRecordLivingParams(); }
    void getLivingStatusV2() { m_requests.getLivingStatusV2(); }
    void getGroupStudent() { m_requests.getGroupStudent(); }
    void getGroupInitInfo() { m_requests.getGroupInitInfo(); }
    void getGroupSpeakResult() { m_requests.getGroupSpeakResult(); }
    void getLikeCount() { m_requests.getLikeCount(); }
    void getSignalPkResult(QJsonValue data) { m_requests.getSignalPkResult(data); }
    void getFinalPkResult() { m_requests.getFinalPkResult(); }
    void getSpecialCourseStudentList() { m_requests.getSpecialCourseStudentList(); }
    void getPraiseStatus() { m_requests.getPraiseStatus(); }
    void getPraiseList() { m_requests.getPraiseList(); }
    void getPraiseStar(int count) { m_requests.getPraiseStar(count); }
    void getLocalComboData(QString logId, QString studentId) { m_requests.getLocalComboData(logId, studentId); }
    void getRankingCount(const QJsonObject &extra) { m_requests.getRankingCount(extra); }
    void getEvaluationWidgetIsVisible() { m_requests.getEvaluationWidgetIsVisible(); }
    void getEvaluationLabel() { m_requests.getEvaluationLabel(); }
    void getVoiceTalkResult() { m_requests.getVoiceTalkResult(); }
    void reportEnterRoom() { m_requests.reportEnterRoom(); }
    void reacquireInteractiveProblem() { m_requests.reacquireInteractiveProblem(); }
    void saveTeacherEvaluation(QJsonArray evaluationList) { m_requests.saveTeacherEvaluation(evaluationList); }
    void collectStatus(int status) { m_requests.collectStatus(status); }
    // The homework page's diamond total; its reply replaces lessonGoldNum.
    void updateDiamonds() { m_requests.updateDiamonds(); }

signals:
    void signalSDKKickOff();
    void signalReceiveSpeakResult(QJsonObject data);
    void signalReceiveLikeCount(QJsonObject data);
    void signalReceiveGroupInitInfo(QJsonObject data);
    void signalReceivePraiseList(QJsonObject data);
    void signalBeforeSDKLogin(bool show);
    void signalUserKickOff(QString errorCode);
    void signalLivingInitResult(bool bSuccess);
    void signalOnSignalMsg(int type, QString sMsg);
    void signalRemoteVideoStateChanged(QString sUserId, int state);
    void signalFirstRemoteVideoFrame(int state, QString userId, int streamType);
    void signalStudentVideoStateChanged(QString sUserId, int state);
    void signalOnUserJoin(VideoUser *user);
    void sigOnRoomMute(bool mute);
    void signalRecGroupResult(QJsonObject json);
    void signal_update_im(QStringList ims);
    void signal_pendra_msg(long type, QString body);
    void signal_live_room_status_changed(int state);
    void sigThumbUpTotalCountInfo(QJsonObject objData);
    void signalShowEvaluationWidget(QJsonObject json);
    void signalEvaluationFinished();
    void sigPraiseStatusInfo(QJsonObject objData);
    void signalFinalPkResult(QJsonObject data);
    void signalPkResult(QJsonObject data);
    void signalStudentHandsUp(int handsUp);
    void signalRankingCount(int nCount);
    void signalShowToast(QString text);
    void signalVoteStart(QJsonValue jsonValue);
    void signalEserciseSend(QJsonValue jsonValue, bool isRestore = false, bool isStatusRestore = false);
    void signalVoiceTalkResult(QJsonObject jsonObject);
    void signalApprovalAudioException();
    void sigAddDot(QString et_event, QString value);
    void sigAddDot_Y(QJsonObject value);

public slots:
    void slotVideoDefinitionChanged(Definition_Type eDefinitionType, bool bGroupClass);

private slots:
    void slotSignalOfflineMessageEx(QVariant msg);
    void slotSignalMessageEx(QVariant msg);
    void slotReceiveVolumeChanged(QString sUserId, int volume, int volumeCount, int totalVolumeCount);
    void slotLocalStreamStateChanged(QVariant state, int reason);
    void slotLiveUserStreamStateChanged(int enableVideo, int enableAudio, QString userId);
    void slotOnJoinGroupResult(int result);
    void slotOnJoinParentRoomResult(int result);
    void slotOnLogout();
    void slotReceiveVideoData(QString uid, int type, uchar *ptr, uint width, uint height);
    void slotRemoteVideoStateChanged(QString sUserId, int state);
    void slotRemoteAudioStateChanged(QString sUserId, int state);
    void slotFirstRemoteVideoFrame(int state, QString userId, int reason, int streamType, int width, int height);
    void slotOnMute(bool mute);
    void slotNetworkStatus(bool normal);
    void slotStudentVideoStateChanged(QString sUserId, int state);
    void slotStudentAudioStateChanged(QString sUserId, int state);
    void slotUserLogin(QVariant user);
    void slotUserLogout(QVariant user);
    // The answers to this lesson's own requests, and their failures.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);
    void slotSDKLoginResult(int state);
    void slotPraiseTimeout();
    void slotRecordLivingStarted(bool isSuccess);

private:
    // The connections to the bridge, the operator and the detector, made
    // (connect) or removed in one order.
    void connectBridge(bool connect);
    void connectOperator(bool connect);
    // The player's start result and its three relays.
    void connectPlayer(bool connect);
    // Creates the member or updates the known one and announces it again;
    // false when the controller went away meanwhile.
    bool createOrUpdateMember(const QString &id, const QJsonObject &member);
    // The recorded lesson's resources are unusable: false and the box.
    void failRecordLiving();
    // Modal information box on the parent widget with one Yes button;
    // false when the controller was deleted while it was open.
    bool showInfoBox(const QString &title, const QString &text);
    // Lesson start-up replies.
    void onNormalLivingParams(const QJsonObject &reply);
    void onRecordLivingParams(const QJsonObject &reply);
    void onLivingStatus(const QJsonObject &reply);
    void takeLinkmicMember(const QJsonObject &data, int switchStream);
    // In-class replies, by their row of the dispatch table; ok is the row's
    // success test.
    void onInClassReply(int row, const QJsonObject &reply, bool ok);
    void onGroupStudent(const QJsonObject &reply);
    void onLastPushLog(const QJsonObject &reply);
    void onComboData(const QJsonObject &data);
    void onApprovalAudio(const QJsonObject &reply, bool ok);
    // A failed or timed-out request the student is told about.
    void reportFailedRequest(const QString &url, bool timedOut);
    // Ends the lesson start-up: false, disconnected, then the kick-off
    // signal or the box; false when the controller went away meanwhile.
    bool failLesson(const QString &errorCode);
    // The member JSON of the local student from a stream state.
    QJsonObject localMemberJson(bool audioMute, bool videoMute) const;
    // The member key of a live uid: the SDK's answer is asked once per uid
    // and session, not for every frame.
    QString memberKeyOfUid(const QString &uid) const;
    // The member a camera frame of the live uid goes to (null: dropped).
    // Found once per uid through its member key and kept until the members
    // or the uids' keys change, so that a frame costs one lookup.
    VideoUser *cameraFrameReceiver(const QString &uid);
    // Forgets the receivers found so far; called whenever m_users or
    // m_memberKeys changes.
    void forgetFrameReceivers() const { m_frameReceivers.clear(); }
    void waitForLogout();

    QJsonObject m_livingParams;
    LivingRoomRequests m_requests{m_livingParams};
    IKWOHttpOperator *m_httpOperator = nullptr;
    IKWONetworkDecetor *m_networkDetector = nullptr;
    QMap<QString, VideoUser *> m_users;
    // Live uid -> member key, for the uids the SDK could name (bounded).
    mutable QHash<QString, QString> m_memberKeys;
    // Live uid -> the member its camera frames go to, for uids of
    // m_memberKeys whose member is in m_users.
    mutable QHash<QString, QPointer<VideoUser>> m_frameReceivers;
    bool m_isLogout = true;
    bool m_pushRoomSwitched = false;
    bool m_isNormalLiving = false;
    bool m_groupInfoReceived = false;
    CRyStreamState m_localStreamState;
    CRyStreamState m_groupStreamState;
    int m_praiseInterval = 2000;
    QTimer m_praiseTimer;
    // The teacher side's messages go on to the classroom through it, a
    // slice per turn of the event loop; a child.
    MessagePacer *m_messagePacer = nullptr;
    // Created by the first recorded lesson and kept for later ones; a child.
    QPointer<Pendra> m_pendra;
    QPointer<VideoUser> m_speakingUser;
    QPointer<VideoUser> m_linkmicUser;

    int m_logoutWaitMs = 30000;
    bool m_leaving = false;
    bool m_lessonRepliesEnded = false;
    // The detector's last report as this controller heard it: the main
    // window stores each report in "networkStatus" before this controller
    // hears it, so that property cannot tell a loss from a lasting outage.
    bool m_networkNormal = true;
    // The room the student is in (1 the lecturer's, 2 the assistant's): the
    // live status's on entry, then each move's. The scope filter reads it,
    // not the application's "roomType", which the window changes too.
    int m_roomType = 0;
    QEventLoop *m_logoutLoop = nullptr;
    // The detector object the connection was made to, so that it is removed
    // from the same object.
    QPointer<QObject> m_connectedDetector;
};
