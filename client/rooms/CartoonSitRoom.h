#pragma once

#include "rooms/LiveRoomLayout.h"

class AChatListWidget;
class AChatOperateWidget;
class KWOOpenGLWidget;
class QLabel;
class QStackedLayout;
class SpecialCourseWidget;

// The cartoon sit layout: the teacher's shared screen large in 4:3 at the
// left, his camera small at the top right over a side panel with the chat
// (or, in a special course, the special-course panel); the bottom bar lies
// over the bottom of the screen. Status pictures stand in for the videos
// before, while waiting for, and after the picture, and on network errors.
// The tiles never own their members; a recorded lesson's views stay their
// player's and are handed back on reset and when the layout goes.
class CartoonSitRoom : public LiveRoomLayout
{
    Q_OBJECT
public:
    explicit CartoonSitRoom(QWidget *parent = nullptr);

    // The lesson's settings ("userName", "userFlag", "bLivingStart",
    // "muteStatus", "courseType").
    void setData(const QJsonObject &settings) override;
    // Status frames over hidden, unbound tiles; players handed back; chat
    // detached. The lesson status keeps its value.
    void resetRoom() override;
    QRect getVideoRect() const override;
    // The teacher's camera, his shared screen, or a special-course teammate;
    // anyone else (and null) is ignored.
    void setVideoUser(VideoUser *user) override;
    // A recorded lesson's views laid into the screen and camera tiles.
    void setPlayer(QWidget *courseware, QWidget *camera);
    void receiveIMMsg(const QVariant &msg);
    void setChatEnabled(bool enable, bool announce);
    // The bar fully opaque (true) or dimmed (false).
    void setToolBarVisible(bool visible);

    // Read by tests.
    QWidget *screenBackWidget() const { return m_screenBackWidget; }
    QWidget *screenStatusFrame() const { return m_screenStatusFrame; }
    QWidget *cameraMask() const { return m_cameraMask; }
    QWidget *cameraStatusFrame() const { return m_cameraStatusFrame; }
    QLabel *cameraIcon() const { return m_cameraIcon; }
    QLabel *cameraText() const { return m_cameraText; }
    KWOOpenGLWidget *screenTile() const { return m_screenTile; }
    KWOOpenGLWidget *cameraTile() const { return m_cameraTile; }
    QWidget *cameraPlayer() const { return m_cameraPlayer; }
    QWidget *sidePanel() const { return m_sidePanel; }
    QStackedLayout *sideStack() const { return m_sideStack; }
    SpecialCourseWidget *specialCourseWidget() const { return m_specialCourseWidget; }
    QWidget *chatPanel() const { return m_chatPanel; }
    AChatListWidget *chatList() const { return m_chatList; }
    AChatOperateWidget *chatInput() const { return m_chatInput; }

public slots:
    // Writes the teacher's shared screen (the mark's picture) to path.
    void slotSaveMarkImage(const QString &path) override;
    // The program-wide toast over the side panel in a special course, else
    // over the whole layout.
    void slotShowToast(const QString &text);

protected:
    void applyStatus(int status) override;
    void delayedStep() override;
    void hidePlayers() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildScreen();
    void buildCamera();
    void buildSidePanel();
    void showStatusFrames(const QString &screenPicture, const QString &cameraText);

    QWidget *m_screenBackWidget = nullptr;
    QWidget *m_cameraMask = nullptr;
    QWidget *m_screenArea = nullptr;
    QWidget *m_screenStatusFrame = nullptr;
    QWidget *m_cameraStatusFrame = nullptr;
    QLabel *m_cameraIcon = nullptr;
    QLabel *m_cameraText = nullptr;
    KWOOpenGLWidget *m_screenTile = nullptr;
    KWOOpenGLWidget *m_cameraTile = nullptr;
    QPointer<QWidget> m_cameraPlayer;
    QWidget *m_sidePanel = nullptr;
    QStackedLayout *m_sideStack = nullptr;
    SpecialCourseWidget *m_specialCourseWidget = nullptr;
    QWidget *m_chatPanel = nullptr;
    AChatListWidget *m_chatList = nullptr;
    AChatOperateWidget *m_chatInput = nullptr;
};
