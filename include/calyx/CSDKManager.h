#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

#include "calyx/CDeviceInfo.h"
#include "calyx/CalyxEnums.h"
#include "calyx/CalyxRecords.h"
#include "calyx/calyx_global.h"
#include "wintypes/WinTypes.h"

// The bridge between the client and the classroom SDK: one object for the
// whole process, living on the GUI thread. Calls return at once; outcomes
// and SDK events are delivered as queued Qt signals on the bridge's thread.
//
// Session: Login answers sigLoginStatus exactly once per call (0 ready, 1
// failed, 2 playback resources failed); Logout always answers sigLogout
// within a bound, also without a login. After Leave or Logout no member,
// message or media event is delivered until the next Join or Login.
// Media calls take a last flag that picks the group (sub) engine.
//
// Its members are defined in external/calyx: CSDKManager.cpp (set-up, the
// registered codes and the session), CSDKManagerDevices.cpp (device lists,
// choices, volumes and the device tests) and CSDKManagerMedia.cpp (rooms,
// media, state, chat, playback records and the temporary group).
class CALYX_EXPORT CSDKManager : public QObject
{
    Q_OBJECT

public:
    // The one bridge of the process, created on first use; never null.
    static CSDKManager *GetSDKManagerInst();

    // Prepares the bridge: remembers the log folder (created when missing) and
    // the client type. Returns false, and changes nothing, when the folder is
    // empty or cannot be created, when the client type is not a known one, or
    // when the bridge is already initialised (UnInit first).
    bool Init(const QString &logDir, ESDK_CLIENT_TYPE clientType);
    // Logs out of a running session (bounded wait), undoes Init and forgets
    // the registered signalling codes. Safe to call at any time, also twice.
    void UnInit();
    bool IsInitialized() const;
    QString LogDir() const;
    ESDK_CLIENT_TYPE ClientType() const;

    // Adds the classroom signalling codes the client wants to receive. Codes
    // are kept in the order of their first registration; a code registered
    // again keeps its place. Works before and after Init; codes added during a
    // session are received from the next Login on.
    void RegisterSignalType(const QList<int> &types);
    // The registered codes, in registration order.
    QList<int> RegisteredSignalTypes() const;
    bool IsSignalTypeRegistered(int type) const;

    // --- Session ---------------------------------------------------------
    // Messages missed while the signalling reconnected come as one
    // sigSignalOfflineMessageEx (from the next Login on).
    void EnableOfflineMessages(bool enable);
    // Chooses the playback of the next playback login.
    void SetPlaybackParams(int playbackId, bool loadGroups, bool loadParent, bool twoStreams);
    void Login(const CRyRoomLoginParam &param, bool playback);
    void Logout();

    // --- Rooms -----------------------------------------------------------
    // Joins the main engine: the parent (teacher) room when teacherRoom is true
    // and the session has one, else the login room.
    void Join(ERY_LIVE_ROLE_TYPE role, bool teacherRoom);
    void Leave();
    void JoinGroup();
    void LeaveGroup();
    QList<CRyUser> GetUserList();
    void EnableSubGroupMessageFilter(bool enable);
    void SetVideoConfig(int width, int height, int bitrate, int fps);
    // The member id of an RTC user id; empty when it is not known at once.
    QString CastcdeLiveUidToUserId(const QString &uid);

    // --- Media (last flag: the group engine) -------------------------------
    // While sigReceiveVideoData runs: the owner of its picture when data is
    // that picture, else null. A receiver that holds the owner may keep
    // reading the picture after the signal, in place of a copy; the buffer
    // goes back to the bridge when the last holder lets it go. Bridge's
    // thread only.
    static std::shared_ptr<const void> VideoFrameOwner(const uchar *data);

    void StartPublish(bool inGroup = false);
    void StopPublish(bool inGroup = false);
    void StartPushInGroup();
    void StopPushInGroup();
    // The local camera's preview, in a group as in the room: its pictures
    // come as sigReceiveVideoData with an empty uid.
    void StartGroupPreview();
    void StopGroupPreview();
    void StopPreview(bool inGroup = false);
    void StartRemotePreview(const QString &uid, E_PREVIEW_TYPE type, bool inGroup);
    void StopRemotePreview(const QString &uid, E_PREVIEW_TYPE type, bool inGroup);
    void MuteLocalVideoStream(bool mute, bool inGroup);
    void MuteLocalAudioStream(bool mute, bool inGroup);
    void MuteRemoteVideoStream(const QString &uid, bool mute, bool inGroup);
    void MuteRemoteAudioStream(const QString &uid, bool mute, bool inGroup);
    void SetUpRemoteLiveVideoStreamType(const QString &uid, int streamType, bool inGroup = false);
    void EnableLocalAudio(bool enable);

    // --- State -------------------------------------------------------------
    CRyStreamState GetStreamState();
    CDeviceState GetDeviceState();
    // Answers with exactly one sigServerTime ("" on failure or silence).
    void GetServerTime();

    // --- Chat ----------------------------------------------------------------
    // A line the signalling could not take (not connected, no session) is
    // reported by sigIMMsgSendFailed, after the call has returned.
    void SendIMMsg(const QString &text);
    void SendIMMsgToRoom(const QString &text);

    // --- Playback, after a playback login ------------------------------------
    QList<CPlaybackInfo> GetPlaybackInfo();
    QList<CPlaybackMsg> GetPlaybackMsg();

    // --- Temporary group (voice talk) ----------------------------------------
    void initTempLiveEngine(int scopeRoomId, const QString &tempLiveId);
    void JoinTempGroup();
    void LeaveTempGroup();
    void StartTempGroupPreview();
    void StopTempGroupPreview();
    void StartPushInTempGroup();
    void StopPushInTempGroup();
    void MuteTempLocalVideoStream(bool mute);
    void MuteTempLocalAudioStream(bool mute);

    // --- Devices ---------------------------------------------------------------
    // Lists are in display order; a current device is an empty record when
    // there is none. The int results are 0 when the call was passed on, -1
    // when the SDK has no device manager.
    QList<CDeviceInfo> GetVideoDevices();
    QList<CDeviceInfo> GetPlaybackDevices();
    QList<CDeviceInfo> GetRecordingDevices();
    CDeviceInfo GetCurVideoDevice();
    CDeviceInfo GetCurPlaybackDevice();
    CDeviceInfo GetCurRecordingDevice();
    int SetVideoDevice(const QString &deviceId);
    int SetPlaybackDevice(const QString &deviceId);
    int SetRecordingDevice(const QString &deviceId);
    // The camera's picture is drawn into the native window `view` until the
    // test is stopped.
    int StartVideoDeviceTest(HWND view);
    int StopVideoDeviceTest();
    // Plays the sound file on the current speaker until stopped.
    int StartPlaybackDeviceTest(const QString &audioFilePath);
    int StopPlaybackDeviceTest();
    // Reports the microphone level (0 to 100) every intervalMs through
    // sigTestRecordingDeviceVolumeChanged until stopped.
    int StartRecordingDeviceTest(int intervalMs);
    int StopRecordingDeviceTest();
    // The speaker volume, 0 to 100 (0 without a device manager).
    int GetPlaybackDeviceVolume();
    int SetPlaybackDeviceVolume(int volume);

    // Bounds, changed by tests only.
    void setLoginTimeoutMs(int ms);
    void setLogoutTimeoutMs(int ms);
    void setServerTimeTimeoutMs(int ms);

signals:
    void sigLoginStatus(int status);
    void sigLogout();
    void sigKickOff();
    void sigOnJoin(int result);
    void sigOnJoinGroup(int result);
    void sigUserLogin(QVariant user);
    void sigUserLogout(QVariant user);
    void sigSignalMessageEx(QVariant message);
    void sigSignalOfflineMessageEx(QVariant messages);
    void sigOnRoomMute(bool mute);
    void sigStreamStateChanged(QVariant state, int reason);
    void sigLiveUserStreamStateChanged(int enableVideo, int enableAudio, QString userId);
    // State 0 available, 1 gone; 4 and 5 a screen share started or stopped.
    void sigRemoteVideoStateChanged(QString uid, int state);
    void sigGroupRemoteVideoStateChanged(QString uid, int state);
    void sigRemoteAudioStateChanged(QString uid, int state);
    void sigGroupRemoteAudioStateChanged(QString uid, int state);
    void sigFirstRemoteVideoFrame(int state, QString uid, int reason, int streamType, int width, int height);
    // type 1: a screen share. The I420 picture stays valid until the member's
    // next frame of that type is delivered (after a Leave, until the next Login).
    void sigReceiveVideoData(QString uid, int type, uchar *data, uint width, uint height);
    void sigVolumeChanged(QString uid, int volume, int volumeCount, int totalVolumeCount);
    void sigServerTime(QString time);
    void sigReceiveIMMsg(QVariant message);
    // The chat line sent last did not go out.
    void sigIMMsgSendFailed();
    void sigLiveTempGroupInitialized(int result);
    void sigOnJoinTempGroup(int result);
    void sigTempGroupRemoteAudioStateChanged(QString uid, int state);
    void sigTempUserOffline(QString uid, int reason);
    // One 16-bit PCM frame, valid during the emission; local audio has uid "".
    void sigReceiveAudioData(QString uid, uchar *data, uint sampleRate, uint channels, uint timestamp, uint length);
    // The microphone level of a running recording test, 0 to 100.
    void sigTestRecordingDeviceVolumeChanged(int volume);

private:
    explicit CSDKManager(QObject *parent = nullptr);
    void reportChatNotSent();
    ~CSDKManager() override;
    Q_DISABLE_COPY(CSDKManager)

    class Private;
    std::unique_ptr<Private> d;
};
