#pragma once

#include "lesson/VideoUser.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class APngAnimationLabel;
class CurtainWidget;
class HandsUpWidget;
class KWOOpenGLWidget;
class QLabel;
class QPropertyAnimation;
class SpeakControlCameraWidget;
class SpeakControlReportWidget;
class SpeakLikeAnimation;
class SpeakTipWidget;

// The group room's hands-up and speaking panel. In hands-up mode a curtain
// covers the video area, the hands-up button invites the local student and
// the tip says whether a hand can be raised. In speak mode the curtain
// counts down and opens on the chosen speaker's video with the name under
// it; below it the microphone animation (the local student speaks) or the
// like counter (a teammate speaks). A press on a teammate speaker's video
// shows the report button for three seconds.
class GroupHandsUpWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ReportButtonMs = 3000;
    static constexpr int CurtainSlideMs = 600;

    explicit GroupHandsUpWidget(QWidget *parent = nullptr);
    ~GroupHandsUpWidget() override;

    // enabled: hands-up mode with the local member (or null); otherwise
    // speak mode with the speaker. handRaised 0 or 1 (2 counts as 1); a
    // larger value changes nothing.
    void setHandsUpEnabled(bool enabled, bool speechEnded, quint8 handRaised, VideoUser *member);
    void speakEndedByTutor();
    void showPanel(bool slideIn);
    void updateHandsUpTip(const QString &text);

    VideoUser *boundMember() const { return m_member; }
    bool isHandsUpMode() const { return m_handsUpMode; }
    bool isEndedByTutor() const { return m_endedByTutor; }
    bool isMicIdle() const { return m_micIdle; }
    SpeakTipWidget *tip() const { return m_tip; }
    KWOOpenGLWidget *videoTile() const { return m_video; }
    SpeakControlCameraWidget *cameraTile() const { return m_camera; }
    CurtainWidget *curtain() const { return m_curtain; }
    QLabel *waitingLabel() const { return m_waiting; }
    HandsUpWidget *handsUpButton() const { return m_handsUp; }
    APngAnimationLabel *microphoneAnimation() const { return m_microphone; }
    SpeakLikeAnimation *likeCounter() const { return m_like; }
    SpeakControlReportWidget *reportButton() const { return m_report; }
    QPropertyAnimation *curtainSlide() const { return m_curtainSlide; }
    QPropertyAnimation *tipSlide() const { return m_tipSlide; }
    const QTimer &reportHideTimer() const { return m_reportTimer; }

signals:
    void openCurtainFinished();
    void closeCurtainFinished();
    void signalShowReportWidget(QJsonObject info);
    void sigAddDot(QString et_event, QString value);

public slots:
    void speakTipAnimation();
    void videoStateChanged(bool enableVideo);
    void audioStateChanged(bool enableAudio);
    void userStateChanged(bool isOnline);
    void volumeChanged(int volume, int volumeCount, int totalVolumeCount);
    void studentHandsUp();
    void praiseCountAdd(int nCount);
    void popupHandsUpToast();
    void initGroupHandsUpStatus();
    void microphoneAnimationFinished();
    void handsUpSwitchToSpeakMode();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void handsUpEnabled(bool speechEnded, bool raised, VideoUser *member);
    void speakEnabled(VideoUser *speaker);
    void noMember();
    void connectMember(VideoUser *member);
    void disconnectMember(VideoUser *member);
    void setCurtainOpened(bool open);
    void showAnimationWidget(int index);
    void updateLayout();
    void showToast(const QString &text);
    void showSpeakerOnline(VideoUser *speaker, bool cameraOn);
    void showSpeakerOffline();
    void setTip(const QString &text, int logo);

    SpeakTipWidget *m_tip = nullptr;
    KWOOpenGLWidget *m_video = nullptr;
    SpeakControlCameraWidget *m_camera = nullptr;
    CurtainWidget *m_curtain = nullptr;
    QLabel *m_waiting = nullptr;
    HandsUpWidget *m_handsUp = nullptr;
    APngAnimationLabel *m_microphone = nullptr;
    SpeakLikeAnimation *m_like = nullptr;
    SpeakControlReportWidget *m_report = nullptr;
    QPropertyAnimation *m_curtainSlide = nullptr;
    QPropertyAnimation *m_tipSlide = nullptr;
    QTimer m_reportTimer;

    // Not owned: the controller owns every member; a member that goes away
    // while bound reads as null.
    QPointer<VideoUser> m_member;
    QString m_speakerName; // the speaker's full name, for the left-room toast
    bool m_handsUpMode = false;
    bool m_micIdle = true;
    bool m_slideIn = true;
    bool m_endedByTutor = false;
};
