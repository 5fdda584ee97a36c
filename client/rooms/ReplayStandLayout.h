#pragma once

#include "rooms/RoomLayout.h"

class AChatListWidget;

// What the two stand layouts of a replay share: the player's courseware view
// over a host (the camera view is not shown), the read-only chat overlay.
class ReplayStandLayout : public RoomLayout
{
    Q_OBJECT
public:
    void setData(const QJsonObject &lesson) override;
    void resetRoom() override;

    AChatListWidget *chatList() const { return m_chatList; }
    QWidget *coursewareView() const { return m_coursewareView; }

protected:
    explicit ReplayStandLayout(QWidget *parent);
    // The host that the courseware view covers.
    QWidget *m_viewHost = nullptr;
    AChatListWidget *m_chatList = nullptr;
    QPointer<QWidget> m_coursewareView;
};
