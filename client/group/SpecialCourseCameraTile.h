#pragma once

#include "group/SpecialCourseTileSkin.h"

#include <QPointer>
#include <QWidget>

class KWOOpenGLWidget;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTimer;
class VideoUser;

// The local student's own camera in the special-course panel: the video (or
// a placeholder while the camera is off or the tutor has not started the
// class), a small microphone icon in the corner, and a dark bar with a
// camera and a microphone button that a click brings up for three seconds.
// The buttons work only while the tutor is in class and the device exists;
// a click on the microphone while the student may not yet speak asks for the
// right to speak (signalMicrophoneOpened). The camera and microphone are
// driven only through the member's participant model, which the tile never
// owns. NormalSpecialCourseCameraWidget and SpecialCourseCameraWidget are
// its two skins.
class SpecialCourseCameraTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HideDelayMs = 3000;

    ~SpecialCourseCameraTile() override;

    // Binds the local member or, with null, unbinds.
    void setVideoUser(VideoUser *member);
    VideoUser *videoUser() const;
    // 0 placeholder, 1 video; 0 also hides the microphone icon (replays).
    void setVideoPage(int page);
    int videoPage() const;

    QPushButton *cameraButton() const { return m_cameraButton; }
    QPushButton *microphoneButton() const { return m_microphoneButton; }
    QLabel *microphoneIcon() const { return m_microphoneIcon; }
    QWidget *microphoneOverlay() const { return m_microphoneOverlay; }
    QWidget *controlBar() const { return m_controlBar; }
    QWidget *videoContainer() const { return m_videoContainer; }
    KWOOpenGLWidget *videoSurface() const { return m_videoSurface; }
    QTimer *hideTimer() const { return m_hideTimer; }

public slots:
    void cameraBtnClicked(bool checked);
    void microphoneBtnClicked(bool checked);
    void slotUserStateChanged(bool isOnline);
    void slotAudioStateChanged(bool enableAudio, bool bTeacher);
    void slotTutorTakeLessons(bool take);

signals:
    void signalShowToast(const QString &text);
    void signalMicrophoneOpened();

protected:
    SpecialCourseCameraTile(const SpecialCourseTileSkin &skin, QWidget *parent);
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildVideoContainer(const SpecialCourseTileSkin &skin);
    QWidget *buildControlBar(const SpecialCourseTileSkin &skin);
    QWidget *buildMicrophoneOverlay();
    void setCameraLook(bool checked);
    void setMicrophoneLook(bool checked);
    // The microphone as the member's permission and the class allow.
    void applyMicrophoneState(bool micPresent, bool tutorInClass);
    // Puts a button back to its state before the click.
    void undoClick(QPushButton *button, bool checked);

    QPointer<VideoUser> m_member;
    QWidget *m_videoContainer = nullptr;
    QStackedLayout *m_innerStack = nullptr;
    KWOOpenGLWidget *m_videoSurface = nullptr;
    QWidget *m_controlBar = nullptr;
    QPushButton *m_cameraButton = nullptr;
    QPushButton *m_microphoneButton = nullptr;
    QWidget *m_microphoneOverlay = nullptr;
    QLabel *m_microphoneIcon = nullptr;
    QTimer *m_hideTimer = nullptr;
};
