#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class IKWOHttpOperator;

// One member of a live lesson room (teacher, teacher screen or student, the
// local student included). Holds the member's identity and media state; its
// setters drive the SDK bridge's mute, preview and publish calls and emit the
// signals that the member's tiles follow. Lives on the GUI thread, owned by
// the live lesson controller.
class VideoUser : public QObject
{
    Q_OBJECT

public:
    enum Type { Teacher = 0, TeacherScreen = 1, Student = 2 };

    explicit VideoUser(const QJsonObject &member, QObject *parent = nullptr);
    ~VideoUser() override;

    // Reads the member JSON again (all keys but "lectureLinkmic"; the SDK id
    // stays) and always emits signalComboChanged.
    void updateUser(const QJsonObject &member);
    // Not owned; its replies reach slotRequestReturn.
    void setHttpOperator(IKWOHttpOperator *op);

    QString getId() const { return m_id; }
    int getType() const { return m_type; }
    bool isLocal() const { return m_isLocal; }
    bool isOnline() const { return m_isOnline; }
    QJsonObject getInfo() const { return m_info; }
    bool isEnableAudio() const { return m_enableAudio; }
    bool isEnableVideo() const { return m_enableVideo; }
    QString getSdkId() const { return m_sdkid; }
    int getCombo() const { return m_combo; }
    bool isSpeaking() const { return m_speaking; }
    bool getTutorAudioState() const { return m_tutorAudioState; }
    bool isPushInParentRoom() const { return m_pushInParentRoom; }
    bool isLectureLinkmic() const { return m_lectureLinkmic; }
    bool hasVideoStream() const { return m_hasVideoStream; }
    bool isFastMode() const { return m_fastMode; }
    bool isVideoMutedByRoom() const { return m_videoMutedByRoom; }
    bool isWatchVideo() const { return m_watchVideo; }
    bool isSpecialCourseStudent() const { return m_isSpecialCourseStudent; }
    bool isTutorTakeLessons() const { return m_tutorTakeLessons; }
    bool getAssistantRoomLiveStatus() const { return m_assistantRoomLiveStatus; }

    // True when the member has a group and it is the application's "groupId".
    bool isSameGroup() const;
    bool isMicEnable() const;
    bool isVideoDeviceEnable() const;
    // Whether the local audio stream is open in the parent room.
    bool isLocalAudioStreamOn() const;

    void setSdkId(const QString &sdkId) { m_sdkid = sdkId; }
    void setGroupId(const QString &groupId) { m_groupId = groupId; }
    void updateEnableAudio(bool enable) { m_enableAudio = enable; }
    void setWatchVideo(bool watch) { m_watchVideo = watch; }
    void setPushInParentRoom(bool push) { m_pushInParentRoom = push; }
    void setHasVideoStream(bool has) { m_hasVideoStream = has; }
    void setAssistantRoomLiveStatus(bool live) { m_assistantRoomLiveStatus = live; }

    void setEnableAudio(bool enableAudio, bool bTeacher);
    void setCombo(int combo);
    void setOnline(bool online);
    void setTutorAudioState(bool enable);
    void setTutorVideoState(bool enable);
    void setTutorTakeLessons(bool take);
    void emitSpecialCourseAudioState(bool enableAudio);
    void updateVolume(int volume, int volumeCount, int totalVolumeCount);

    void setEnableVideo(bool enable);
    void setVideoMutedByRoom(bool mute);
    void setFastMode(bool fast);
    void setSpeaking(bool speaking);
    void openVideo(bool open);
    void setLectureLinkmic(bool on);
    void muteAudio(bool mute);

    // Group requests of this member: raise the hand, like the speaker.
    void onStudentHand();
    void onStudentLike(int count);

signals:
    void signalReceiveVideoData(uchar *ptr, uint width, uint height);
    void signalVideoStateChanged(bool enableVideo);
    void signalAudioStateChanged(bool enableAudio, bool bTeacher = true);
    void signalSpecialCourseAudioStateChange(bool enableAudio);
    void signalUserStateChanged(bool isOnline);
    void signalVolumeChanged(int volume, int volumeCount, int totalVolumeCount);
    void signalPlayLikeAnimation();
    void signalStudentHanup(bool isShow);
    void signalSpeakingStateChanged(bool isStart);
    void signalTutorAudioState(bool enable);
    void signalTutorVideoState(bool enable);
    void signalComboChanged(int combo);
    void signalTutorTakeLessons(bool take);

public slots:
    void slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl);
    void slotHttpTimeOut(QString api);
    void slotHttpRequestError(QString urlPath, int errCode, QString requestUrl);

private:
    void readMember(const QJsonObject &member);
    void applyRoomVideoMute(bool mute);
    // The body keys both group requests share.
    static QJsonObject groupRequestBody();
    void postGroupRequest(const char *what, const QJsonObject &body, const QString &path);

    IKWOHttpOperator *m_operator = nullptr;
    QString m_id;
    int m_type = Student;
    bool m_isLocal = false;
    bool m_enableAudio = false;
    bool m_enableVideo = true;
    QString m_sdkid;
    bool m_isOnline = false;
    QJsonObject m_info;
    bool m_teacherAudioMute = false;
    bool m_speaking = false;
    bool m_tutorAudioState = true;
    bool m_pushInParentRoom = false;
    bool m_lectureLinkmic = false;
    bool m_hasVideoStream = false;
    int m_combo = 0;
    QString m_groupId;
    bool m_fastMode = false;
    bool m_videoMutedByRoom = false;
    bool m_watchVideo = true;
    bool m_isSpecialCourseStudent = false;
    bool m_tutorTakeLessons = false;
    bool m_assistantRoomLiveStatus = false;
};
