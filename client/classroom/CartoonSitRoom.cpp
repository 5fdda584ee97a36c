/*
 * A room layout on top of LiveRoomLayout that adds its own bottom bar and passes chat traffic to
 * the chat object. Incoming messages and the switch for discussion go unchanged to m_chat, while
 * hiding the players and resizing are left to the base class.
 */
#include "CartoonSitRoom.h"

#include "AChatBusiness.h"
#include "LivingRoomBottomWidget.h"

CartoonSitRoom::CartoonSitRoom(QWidget *parent)
    : LiveRoomLayout("CartoonSitRoom", 0, parent)
{
    applyOnlyChangedStatus();
    m_bottomBar = new LivingRoomBottomWidget(this);
    // The argument is true here and false in CartoonStandRoom, so the two rooms share one bar
    // class in two setups.
    m_bottomBar->setupUi(true);
}

void CartoonSitRoom::setData(const QJsonObject &) {}
void CartoonSitRoom::resetRoom() {}
QRect CartoonSitRoom::getVideoRect() const { return QRect(); }
void CartoonSitRoom::setVideoUser(VideoUser *) {}
void CartoonSitRoom::setPlayer(QWidget *, QWidget *) {}
// m_chat is used without a null test and is not created in this constructor, so it must exist
// before the first message or chat switch arrives.
void CartoonSitRoom::receiveIMMsg(const QVariant &msg) { m_chat->slotReceiveIMMsg(msg); }
void CartoonSitRoom::setChatEnabled(bool enable, bool announce) { m_chat->setDiscussionEnabled(enable, announce); }
void CartoonSitRoom::setToolBarVisible(bool) {}
void CartoonSitRoom::slotSaveMarkImage(const QString &) {}
void CartoonSitRoom::slotShowToast(const QString &) {}
void CartoonSitRoom::applyStatus(int) {}
void CartoonSitRoom::delayedStep() {}
void CartoonSitRoom::hidePlayers() { LiveRoomLayout::hidePlayers(); }
void CartoonSitRoom::resizeEvent(QResizeEvent *event) { LiveRoomLayout::resizeEvent(event); }
