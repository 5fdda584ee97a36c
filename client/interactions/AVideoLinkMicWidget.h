#pragma once

#include "widgets/AMovableWidget.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

class ALabel;
class KWOOpenGLWidget;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;
#include "lesson/VideoUser.h"

// The small movable window of a video link-mic: the student raises or
// lowers a hand while the teacher chooses, then follows the chosen student's
// video with the name over it ("我" for the local student). It sends nothing
// itself: clicks go up through sigIsHandUpClicked, at most one per 5 s.
class AVideoLinkMicWidget : public AMovableWidget
{
    Q_OBJECT
public:
    static constexpr int ClickThrottleMs = 5000;
    static constexpr int SlideMs = 1000;
    static constexpr int NameWidthLimit = 140;
    enum VideoPage { WaitingPage = 0, VideoPageIndex = 1 };
    enum ButtonPage { RaisePage = 0, CancelPage = 1, ChosenPage = 2 };

    // The shadow margin around the pop-up's body; its window places it by it.
    static constexpr int OuterMargin = 5;

    explicit AVideoLinkMicWidget(QWidget *parent = nullptr);

    void showWithAnimation();
    // Where the window comes to rest: the end of its slide while it slides
    // in, else where it stands.
    QPoint restingPos() const;
    // Puts the window there; one sliding in ends its slide there.
    void placeAt(const QPoint &place);
    int currentPage() const;
    void resetState();
    void setHandsUpState(bool showRaiseButton);
    void setStudentInfo(const QVariantMap &info);
    void setVideoUser(VideoUser *user);

    QStackedWidget *videoStack() const { return m_videoStack; }
    QStackedWidget *buttonStack() const { return m_buttonStack; }
    ALabel *nameLabel() const { return m_name; }
    QLabel *underVideoLabel() const { return m_underVideo; }
    KWOOpenGLWidget *videoTile() const { return m_tile; }
    QWidget *raiseButton() const { return m_raise; }
    QWidget *cancelButton() const { return m_cancel; }
    VideoUser *boundUser() const { return m_user; }
    const QTimer &clickThrottle() const { return m_throttle; }
    // A shorter throttle for tests; 5000 ms unless changed.
    void setClickThrottleInterval(int ms) { m_throttle.setInterval(ms); }

public slots:
    void setUserIsOnline(bool bOnline);

signals:
    void sigAddDot(QString et_event, QString value);
    void sigIsHandUpClicked(bool bHandUp);
    void sigToastTip(QString strToast);

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void onHandClicked(bool handUp);
    void unbindUser();

    KWOOpenGLWidget *m_tile;
    QPointer<VideoUser> m_user;
    QMetaObject::Connection m_userState;
    QVariantMap m_info;
    QTimer m_throttle;
    QStackedWidget *m_videoStack;
    QStackedWidget *m_buttonStack;
    ALabel *m_name;
    QLabel *m_underVideo;
    QWidget *m_raise;
    QWidget *m_cancel;
    QPropertyAnimation *m_slide;
    QPropertyAnimation *m_unusedSlide;
};
