/*
 * A room layout on top of LiveRoomLayout that adds a bottom bar and a list of group tiles. Signals
 * travel upwards: a tile raises one, the list repeats it, and the room repeats it again for its
 * owner. Chat messages and the discussion switch travel the other way, unchanged, into m_chat.
 */
#include "CartoonStandRoom.h"

#include "AChatBusiness.h"
#include "AGroupListWidget.h"
#include "LivingRoomBottomWidget.h"
#include "VideoUser.h"

CartoonStandRoom::CartoonStandRoom(QWidget *parent)
    : LiveRoomLayout("CartoonStandRoom", 0, parent)
{
    applyOnlyChangedStatus();
    // The bar and the group list are children of the room, so Qt deletes them with it and no
    // destructor has to.
    m_bottomBar = new LivingRoomBottomWidget(this);
    m_bottomBar->setupUi(false);
    m_groupList = new AGroupListWidget(this);
    // Only the report and kick-off signals are relayed here. The list's sigAddDot and
    // signalShowToast are not connected in this constructor, so a room that needs them must add
    // its own connection.
    connect(m_groupList, &AGroupListWidget::signalShowReportWidget, this, &CartoonStandRoom::signalShowReportWidget);
    connect(m_groupList, &AGroupListWidget::signalUserKickOff, this, &CartoonStandRoom::signalUserKickOff);
}

void CartoonStandRoom::setData(const QJsonObject &) {}
void CartoonStandRoom::resetRoom() {}
QRect CartoonStandRoom::getVideoRect() const { return QRect(); }
void CartoonStandRoom::setVideoUser(VideoUser *) {}
void CartoonStandRoom::setPlayer(QWidget *) {}
// As in CartoonSitRoom, m_chat is used without a null test and must be set before this is called.
void CartoonStandRoom::receiveIMMsg(const QVariant &msg) { m_chat->slotReceiveIMMsg(msg); }
void CartoonStandRoom::setChatEnabled(bool enable, bool announce) { m_chat->setDiscussionEnabled(enable, announce); }
void CartoonStandRoom::setToolBarVisible(bool) {}
void CartoonStandRoom::onHandsUp(bool, bool, bool) {}
void CartoonStandRoom::onSpeakingChanged(bool, VideoUser *, bool, bool) {}
void CartoonStandRoom::setPkData(const QVariantMap &) {}
void CartoonStandRoom::updatePkScore(const QVariantMap &) {}
void CartoonStandRoom::startPk() {}
void CartoonStandRoom::addPkScore(const QVariantMap &) {}
void CartoonStandRoom::slotSaveMarkImage(const QString &) {}
void CartoonStandRoom::slotShowToast(const QString &) {}
void CartoonStandRoom::slotAnimationFinished() {}
void CartoonStandRoom::slotSpeakWidgetAnimationFinished() {}
void CartoonStandRoom::applyStatus(int) {}
void CartoonStandRoom::delayedStep() {}
void CartoonStandRoom::resizeEvent(QResizeEvent *event) { LiveRoomLayout::resizeEvent(event); }
void CartoonStandRoom::showStatusFrame(const QString &, const QString &) {}
void CartoonStandRoom::layoutColumn(int, int) {}
QRect CartoonStandRoom::layoutRow(int, int) { return QRect(); }
void CartoonStandRoom::setSpeakMode(int, bool) {}
