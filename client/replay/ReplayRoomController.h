#pragma once

#include "lesson/LivingRoomRequests.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class IKWOHttpOperator;

// Runs the replay of one past lesson: fetches its parameters from the school
// API, logs in to the SDK for playback, starts the program's replay player
// with the recorded streams and messages, and passes the player's chat and
// classroom messages on. Ends the replay with a player stop and an SDK logout
// whose answer is awaited for a bounded time. GUI thread only.
//
// One controller serves every replay of the run. While it is wired to the
// bridge, the player and the HTTP operator (from startReplay to stopReplay)
// it refuses another startReplay.
class ReplayRoomController : public QObject
{
    Q_OBJECT

public:
    explicit ReplayRoomController(QObject *parent = nullptr);
    ~ReplayRoomController() override;

    // Not owned; must outlive the controller's wiring.
    void setHttpOperator(IKWOHttpOperator *op);
    QJsonObject getLivingParams() const { return m_livingParams; }

    // False, with nothing sent, while the controller is still wired from an
    // earlier replay. The outcome comes through signalReplayInitResult.
    bool startReplay(QJsonObject lesson);
    // Stops the player and logs out (at most the logout bound); unwires in
    // every case. A call made while an earlier one waits returns at once.
    void stopReplay();

    // Only the reply to the latest request of this replay is passed on.
    void getMarkListInfo() { m_markerRequestId = m_requests.getMarkListInfo(); }
    void getSpecialCourseStudentList() { m_requests.getSpecialCourseStudentList(); }

    // The longest wait for the SDK's logout answer (30000 ms unless set).
    void setLogoutWaitMs(int ms) { m_logoutWaitMs = ms; }
    bool isLoggedOut() const { return m_bLogout; }

signals:
    void signalBeforeSDKLogin(int liveMode);
    void signalUserKickOff(QString errorCode);
    // Once per startReplay: the replay started (true) or could not (false).
    void signalReplayInitResult(bool bSuccess);
    // The started replay broke off (a stream failed while playing).
    void signalReplayPlayError(QString error);
    void signalOnSignalMsg(int type, QString sMsg);
    void sigOnRoomMute(bool mute);
    // The answer to the current replay's marker list request; an empty
    // object when the request failed.
    void signalMarkerList(QJsonObject value);
    void signalSpecialCourseInfo(QJsonArray info);
    void signal_clean_im();
    void signal_update_im(QStringList ims);
    void signal_playback_msg(long type, QString body);
    void signal_pendra_msg(long type, QString body);
    void signal_live_room_status_changed(int state);

private slots:
    void slotRecordReplayStarted(bool isSuccess);
    void slot_out_start_play(bool is_success);
    void slotOnLogout();
    void slotSDKLoginResult(int state);
    // The answers to this replay's own requests, and their failures.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

private:
    bool initSDK(bool connect);
    void SDKLogin();
    void initNormalReplay();
    void onNormalParams(const QJsonObject &reply);
    void onRecordParams(const QJsonObject &reply);
    void onStatus(const QJsonObject &reply, bool v2);
    // Ends the start with false; the box (when a text is given) unless the
    // code is a kick-off, which is passed on instead. False when the
    // controller went meanwhile.
    bool failStart(const QString &errorCode, const QString &boxText);
    // The notice of a replay that cannot start, over the owner window; false
    // when the controller went while it was open.
    bool showFailureNotice(const QString &text);
    // The awaited parameter path failed at the HTTP level.
    void failAwaited(const QString &path);
    // Emits signalReplayInitResult unless this start was answered already;
    // false when it was.
    bool answerStart(bool success);

    QJsonObject m_livingParams;
    bool m_bLogout = true;
    bool m_isNormalReplay = true;
    LivingRoomRequests m_requests{m_livingParams, "ReplayRoomController"};
    // The parameter path whose reply is awaited, empty when none.
    QString m_awaitedPath;
    bool m_wired = false;
    bool m_stopping = false;
    bool m_startAnswered = false;
    // The marker-list request of the current replay; -1 when none.
    int m_markerRequestId = -1;
    int m_logoutWaitMs = 30000;
};
