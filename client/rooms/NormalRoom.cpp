/*
 * Passes each call on to whichever of the two layouts is in use, so a layout that is not current
 * gets none of them. The static_casts hold because the constructor gives the stack exactly these
 * two layout classes; the stand layout must come first and the sit layout second.
 */
#include "rooms/NormalRoom.h"

#include "chat/AChatBusiness.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "rooms/NormalSitRoom.h"
#include "rooms/NormalStandRoom.h"

NormalRoom::NormalRoom(QWidget *parent)
    : RoomStack(QStringLiteral("NormalRoom"), QSize(1220, 718), parent)
{
    setStyleSheet(QStringLiteral("QWidget#NormalRoom{background:#ffffff;border-bottom-left-radius:5px;"
                                 "border-bottom-right-radius:5px;}"));
    setLayouts(new NormalStandRoom(this), new NormalSitRoom(this));
}

NormalStandRoom *NormalRoom::standRoom() const
{
    return static_cast<NormalStandRoom *>(m_stand);
}

NormalSitRoom *NormalRoom::sitRoom() const
{
    return static_cast<NormalSitRoom *>(m_sit);
}

void NormalRoom::setVideoUser(VideoUser *user)
{
    if (isSit())
        sitRoom()->setVideoUser(user);
    else
        standRoom()->setVideoUser(user);
}

void NormalRoom::setMarkEnabled(bool enabled)
{
    static_cast<LiveRoomLayout *>(current())->bottomBar()->setMarkEnabled(enabled);
}

void NormalRoom::setDiscussionEnabled(bool enabled, bool notify)
{
    current()->chatBusiness()->setDiscussionEnabled(enabled, notify);
}

void NormalRoom::setRecordedPlayers(QWidget *courseware, QWidget *camera)
{
    if (isSit())
        sitRoom()->setRecordedPlayers(courseware, camera);
    else
        standRoom()->setRecordedPlayer(courseware);
    // Runs after the views are laid: in the sit layout status 0 hides them again behind the
    // not-started pictures, until a status 2 shows them.
    setLiveStatus(0);
}

void NormalRoom::setLiveStatus(int status)
{
    static_cast<LiveRoomLayout *>(current())->setLiveStatus(status);
}
