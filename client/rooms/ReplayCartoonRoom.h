#pragma once

#include "rooms/RoomStack.h"

#include <QJsonArray>

class ReplayCartoonSitRoom;
class ReplayCartoonStandRoom;

// The replay view in the cartoon skin: a stand and a sit layout in frames,
// styled by the installation's style sheets.
class ReplayCartoonRoom : public RoomStack
{
    Q_OBJECT
public:
    explicit ReplayCartoonRoom(QWidget *parent = nullptr);

    // A special course's member list, for the sit layout only.
    void setSpecialCourseInfo(const QJsonArray &students);
    // The room is closed: the special-course panel lets go of its members.
    void onRoomClosed();

    ReplayCartoonStandRoom *standRoom() const;
    ReplayCartoonSitRoom *sitRoom() const;
};
