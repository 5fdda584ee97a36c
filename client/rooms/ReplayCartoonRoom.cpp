/*
 * Builds the cartoon skin's two replay layouts, applies a style file to each and hands both to
 * RoomStack. Special-course calls are passed on only while isSit() holds.
 */
#include "rooms/ReplayCartoonRoom.h"

#include "rooms/ReplayCartoonSitRoom.h"
#include "rooms/ReplayCartoonStandRoom.h"
#include "group/SpecialCoursePanel.h"

ReplayCartoonRoom::ReplayCartoonRoom(QWidget *parent)
    : RoomStack(QStringLiteral("ReplayCartoonRoom"), QSize(1414, 800), parent)
{
    setStyleSheet(QStringLiteral("QWidget#ReplayCartoonRoom{background:#ffffff;border-radius:5px;}"));
    auto *stand = new ReplayCartoonStandRoom(this);
    auto *sit = new ReplayCartoonSitRoom(this);
    applyStyleFile(stand, QStringLiteral("qssDir:/cartoonReplayStandRoom/cartoonReplayStandRoom.qss"));
    applyStyleFile(sit, QStringLiteral("qssDir:/cartoonReplaySitRoom/cartoonReplaySitRoom.qss"));
    setLayouts(stand, sit);
}

// The list is not kept for later: a call made while isSit() is false is lost, so the layout has to
// be chosen first.
void ReplayCartoonRoom::setSpecialCourseInfo(const QJsonArray &students)
{
    if (isSit())
        sitRoom()->setSpecialCourseStudentList(students);
}

void ReplayCartoonRoom::onRoomClosed()
{
    if (isSit() && sitRoom()->specialCoursePanel())
        sitRoom()->specialCoursePanel()->setTeammateUser(nullptr);
}

// The cast is unchecked and relies on the constructor having given setLayouts this type as its
// first argument.
ReplayCartoonStandRoom *ReplayCartoonRoom::standRoom() const
{
    return static_cast<ReplayCartoonStandRoom *>(m_stand);
}

ReplayCartoonSitRoom *ReplayCartoonRoom::sitRoom() const
{
    return static_cast<ReplayCartoonSitRoom *>(m_sit);
}
