#pragma once

#include "rooms/LiveRoomLayout.h"

class AChatListWidget;
class KWOOpenGLWidget;

// The live 16:9 layout: the teacher's camera filling the view, the bottom
// bar with the chat input near its lower edge and the chat floating above
// the bar at the right.
class NormalStandRoom : public LiveRoomLayout
{
    Q_OBJECT
public:
    explicit NormalStandRoom(QWidget *parent = nullptr);

    void setData(const QJsonObject &lesson) override;
    void resetRoom() override;
    QRect getVideoRect() const override;
    void setVideoUser(VideoUser *user) override;
    void setRecordedPlayer(QWidget *courseware);

    KWOOpenGLWidget *video() const { return m_video; }
    AChatListWidget *chatList() const { return m_chatList; }

public slots:
    void slotSaveMarkImage(const QString &path) override;

protected:
    void applyStatus(int status) override;
    void delayedStep() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KWOOpenGLWidget *m_video = nullptr;
    AChatListWidget *m_chatList = nullptr;
};
