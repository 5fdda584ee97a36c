/*
 * Builds the normal skin's two replay layouts and hands them to RoomStack, the stand layout first.
 * A special course's list is passed on only while isSit() holds and is otherwise dropped.
 */
#include "rooms/ReplayNormalRoom.h"

#include "rooms/ReplayNormalSitRoom.h"
#include "rooms/ReplayNormalStandRoom.h"

ReplayNormalRoom::ReplayNormalRoom(QWidget *parent)
    : RoomStack(QStringLiteral("ReplayNormalRoom"), QSize(1220, 718), parent)
{
    setStyleSheet(QStringLiteral("QWidget#ReplayNormalRoom{background:#ffffff;"
                                 "border-bottom-left-radius:5px;border-bottom-right-radius:5px;}"));
    setLayouts(new ReplayNormalStandRoom(this), new ReplayNormalSitRoom(this));
}

void ReplayNormalRoom::setSpecialCourseInfo(const QJsonArray &students)
{
    if (isSit())
        sitRoom()->setSpecialCourseStudentList(students);
}

// The unchecked cast holds only as long as the constructor passes this type first to setLayouts.
ReplayNormalStandRoom *ReplayNormalRoom::standRoom() const
{
    return static_cast<ReplayNormalStandRoom *>(m_stand);
}

ReplayNormalSitRoom *ReplayNormalRoom::sitRoom() const
{
    return static_cast<ReplayNormalSitRoom *>(m_sit);
}
