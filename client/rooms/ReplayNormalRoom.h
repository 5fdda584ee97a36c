#pragma once

#include "rooms/RoomStack.h"

#include <QJsonArray>

class ReplayNormalSitRoom;
class ReplayNormalStandRoom;

// The replay view in the normal skin: a stand and a sit layout for the
// replay player's views and the replayed chat.
class ReplayNormalRoom : public RoomStack
{
    Q_OBJECT
public:
    explicit ReplayNormalRoom(QWidget *parent = nullptr);

    // A special course's member list, for the sit layout only.
    void setSpecialCourseInfo(const QJsonArray &students);

    ReplayNormalStandRoom *standRoom() const;
    ReplayNormalSitRoom *sitRoom() const;
};
