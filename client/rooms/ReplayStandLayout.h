#pragma once

#include "rooms/RoomLayout.h"

class AChatListWidget;

// What the two stand layouts of a replay share: the player's courseware view
// over a host (the camera view is not shown), the read-only chat overlay.
// The view keeps the recording's proportions: a recording of other
// proportions than the host's is drawn with margins, and the video
// rectangle that pop-ups are placed by is the picture, not the host.
class ReplayStandLayout : public RoomLayout
{
    Q_OBJECT
public:
    void setData(const QJsonObject &lesson) override;
    void resetRoom() override;
    QRect getVideoRect() const final;

    AChatListWidget *chatList() const { return m_chatList; }
    QWidget *coursewareView() const { return m_coursewareView; }

protected:
    explicit ReplayStandLayout(QWidget *parent);
    // The host that the courseware view covers, in this layout's coordinates.
    virtual QRect viewArea() const = 0;
    // A picture whose size becomes known or changes moves the video
    // rectangle: told as a change of the video's size. The view draws (or
    // lays out) a new picture size; it is compared after that event.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The host that the courseware view covers.
    QWidget *m_viewHost = nullptr;
    AChatListWidget *m_chatList = nullptr;
    QPointer<QWidget> m_coursewareView;

private:
    void checkPicture();

    QRect m_toldPicture;
    bool m_pictureCheckQueued = false;
};
