/*
 * Creates the stand and the sit layout up front, hands both to the base's stack and passes calls
 * on to the layout in use. initRoom comes first in a lesson, since the settings decide that layout
 * and later calls reach just the current one, not its sibling. Calls about hands-up, speaking and
 * PK end here while the sit layout is current.
 */
#include "rooms/CartoonRoom.h"

#include "rooms/CartoonSitRoom.h"
#include "rooms/CartoonStandRoom.h"
#include "classroom/LivingRoomBottomWidget.h"

#include <QStackedWidget>

CartoonRoom::CartoonRoom(QWidget *parent)
    : RoomStack(QStringLiteral("CartoonRoom"), QSize(1220, 718), parent)
{
    setStyleSheet(QStringLiteral("QWidget#CartoonRoom{background:#ffffff;border-radius:5px;}"));
    auto *stand = new CartoonStandRoom(this);
    stand->setObjectName(QStringLiteral("cartoonStandRoom"));
    applyStyleFile(stand, QStringLiteral("qssDir:/cartoonStandRoom/cartoonStandRoom.qss"));
    auto *sit = new CartoonSitRoom(this);
    sit->setObjectName(QStringLiteral("cartoonSitRoom"));
    applyStyleFile(sit, QStringLiteral("qssDir:/cartoonSitRoom/cartoonSitRoom.qss"));
    setLayouts(stand, sit);
    // Reports and kick-offs come from the stand layout's group strip and panel; the sit layout
    // declares no such signals, so there is nothing to connect for it.
    connect(stand, &CartoonStandRoom::signalShowReportWidget, this, &CartoonRoom::signalShowReportWidget);
    connect(stand, &CartoonStandRoom::signalUserKickOff, this, &CartoonRoom::signalUserKickOff);
}

CartoonStandRoom *CartoonRoom::standRoom() const
{
    // The cast needs no check because the constructor made this layout a CartoonStandRoom.
    return static_cast<CartoonStandRoom *>(m_stand);
}

CartoonSitRoom *CartoonRoom::sitRoom() const
{
    return static_cast<CartoonSitRoom *>(m_sit);
}

void CartoonRoom::initRoom(const QJsonObject &settings)
{
    setData(settings);
}

void CartoonRoom::addVideoUser(VideoUser *user)
{
    // Goes through the common base of both layouts, where the method is virtual, so no branch on
    // isSit is needed.
    static_cast<LiveRoomLayout *>(current())->setVideoUser(user);
}

void CartoonRoom::receiveIMMsg(const QVariant &msg)
{
    if (isSit())
        sitRoom()->receiveIMMsg(msg);
    else
        standRoom()->receiveIMMsg(msg);
}

void CartoonRoom::setToolBarVisible(bool visible)
{
    if (isSit())
        sitRoom()->setToolBarVisible(visible);
    else
        standRoom()->setToolBarVisible(visible);
}

void CartoonRoom::setMarkEnabled(bool enabled)
{
    static_cast<LiveRoomLayout *>(current())->bottomBar()->setMarkEnabled(enabled);
}

void CartoonRoom::setChatEnabled(bool enable, bool announce)
{
    if (isSit())
        sitRoom()->setChatEnabled(enable, announce);
    else
        standRoom()->setChatEnabled(enable, announce);
}

void CartoonRoom::setLiveStatus(int status)
{
    static_cast<LiveRoomLayout *>(current())->setLiveStatus(status);
}

void CartoonRoom::setPlayer(QWidget *courseware, QWidget *camera)
{
    // The stand layout has one video, so the camera view is not used there.
    if (isSit())
        sitRoom()->setPlayer(courseware, camera);
    else
        standRoom()->setPlayer(courseware);
    // Comes after the laying-in, so that a change to status 0 also acts on the new views.
    setLiveStatus(0);
}

void CartoonRoom::onHandsUp(bool show, bool handsUp, bool animate)
{
    if (!isSit())
        standRoom()->onHandsUp(show, handsUp, animate);
}

void CartoonRoom::onSpeakingChanged(bool isStart, VideoUser *speaker, bool speakerChosen, bool endedByTutor)
{
    if (!isSit())
        standRoom()->onSpeakingChanged(isStart, speaker, speakerChosen, endedByTutor);
}

void CartoonRoom::setPkData(const QVariantMap &data)
{
    if (!isSit())
        standRoom()->setPkData(data);
}

void CartoonRoom::updatePkScore(const QVariantMap &data)
{
    if (!isSit())
        standRoom()->updatePkScore(data);
}

void CartoonRoom::startPk()
{
    if (!isSit())
        standRoom()->startPk();
}

void CartoonRoom::addPkScore(const QVariantMap &score)
{
    if (!isSit())
        standRoom()->addPkScore(score);
}
