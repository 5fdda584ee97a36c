#pragma once

#include "rooms/LiveRoomLayout.h"

class AChatListWidget;
class AChatOperateWidget;
class KWOOpenGLWidget;
class LivingRoomBottomWidget;
class NormalSpecialCourseWidget;
class QStackedLayout;
class VideoUser;

// The live 4:3 layout: the teacher's screen share on the left with the
// bottom bar; on the right the teacher's camera over the chat (or the
// special-course panel in a special course).
class NormalSitRoom : public LiveRoomLayout
{
    Q_OBJECT
public:
    explicit NormalSitRoom(QWidget *parent = nullptr);

    void setData(const QJsonObject &lesson) override;
    void resetRoom() override;
    QRect getVideoRect() const override;
    void setVideoUser(VideoUser *user) override;
    void setRecordedPlayers(QWidget *courseware, QWidget *camera);

    KWOOpenGLWidget *coursewareVideo() const { return m_coursewareVideo; }
    KWOOpenGLWidget *teacherVideo() const { return m_teacherVideo; }
    QWidget *backWidget() const { return m_backWidget; }
    QWidget *screenFrame() const { return m_screenFrame; }
    QWidget *cameraFrame() const { return m_cameraFrame; }
    AChatListWidget *chatList() const { return m_chatList; }
    AChatOperateWidget *chatInputBar() const { return m_chatInput; }
    NormalSpecialCourseWidget *specialCoursePanel() const { return m_panel; }
    QStackedLayout *chatStack() const { return m_chatStack; }
    QWidget *chatContainer() const { return m_chatContainer; }

public slots:
    void slotSaveMarkImage(const QString &path) override;
    // The program-wide toast over the chat column (special course) or the
    // whole layout.
    void slotShowToast(const QString &text);

protected:
    void hidePlayers() override;
    void applyStatus(int status) override;
    void delayedStep() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();
    void styleFrames(const QString &camera, const QString &screen);

    QWidget *m_backWidget = nullptr;
    KWOOpenGLWidget *m_coursewareVideo = nullptr;
    KWOOpenGLWidget *m_teacherVideo = nullptr;
    QWidget *m_chatContainer = nullptr;
    QStackedLayout *m_chatStack = nullptr;
    NormalSpecialCourseWidget *m_panel = nullptr;
    QWidget *m_chatPanel = nullptr;
    AChatListWidget *m_chatList = nullptr;
    AChatOperateWidget *m_chatInput = nullptr;
    QWidget *m_screenFrame = nullptr;
    QWidget *m_cameraFrame = nullptr;
    QPointer<QWidget> m_cameraPlayer;
};
