#pragma once

#include "rooms/RoomStack.h"

class NormalSitRoom;
class NormalStandRoom;
class VideoUser;

// The live lesson's view in the normal look: the stand layout (16:9) or the
// sit layout (4:3) by the lesson's room type, each with its videos, bottom
// bar and chat.
class NormalRoom : public RoomStack
{
    Q_OBJECT
public:
    explicit NormalRoom(QWidget *parent = nullptr);

    // Puts a member's stream into the tile of the layout in use that shows
    // its kind; others are not shown.
    void setVideoUser(VideoUser *user);
    void setMarkEnabled(bool enabled);
    void setDiscussionEnabled(bool enabled, bool notify);
    // A recorded lesson's views (the stand layout shows only the courseware).
    void setRecordedPlayers(QWidget *courseware, QWidget *camera);
    void setLiveStatus(int status);

    NormalStandRoom *standRoom() const;
    NormalSitRoom *sitRoom() const;
};
