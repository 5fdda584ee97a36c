/*
 * Carries a lesson status from its arrival to the screen. A change passes through setLiveStatus(),
 * which stops the pending timer, hides the players, stores the number and hands it to the
 * subclass's applyStatus(); that may start the timer again, whose timeout runs delayedStep().
 * Player slots are QPointers, so a view deleted elsewhere reads as null here.
 */
#include "rooms/LiveRoomLayout.h"

#include "rooms/RoomsResources.h"

#include <QDebug>
#include <QMouseEvent>

LiveRoomLayout::LiveRoomLayout(const char *logTag, int delayMs, QWidget *parent)
    : RoomLayout(parent)
    , m_logTag(logTag)
{
    kworooms::ensureRoomPictures();
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(delayMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &LiveRoomLayout::delayedStep);
}

void LiveRoomLayout::setLiveStatus(int status)
{
    if (m_onlyChangedStatus) {
        if (status == m_status)
            return;
        // The pending step and the pictures stay untouched, but the stored number changes: after
        // 2, 7, 2 the second 2 is applied again.
        if (status < 0 || status > 4) {
            m_status = status;
            return;
        }
    }
    // A delayed step of an earlier status must not undo this one.
    m_statusTimer.stop();
    hidePlayers();
    m_status = status;
    applyStatus(status);
}

void LiveRoomLayout::applyOnlyChangedStatus()
{
    m_onlyChangedStatus = true;
    // No status in 0..4 equals -1, so a first status of 0 is applied too.
    m_status = -1;
}

void LiveRoomLayout::startDelayedStep()
{
    m_statusTimer.start();
}

void LiveRoomLayout::applyLessonStart(const QJsonObject &lesson)
{
    // A missing or non-boolean value reads as false and gives status 0.
    setLiveStatus(lesson.value(QStringLiteral("bLivingStart")).toBool() ? 1 : 0);
}

void LiveRoomLayout::hidePlayers()
{
    if (m_coursewarePlayer)
        m_coursewarePlayer->hide();
}

void LiveRoomLayout::layPlayer(QPointer<QWidget> &slot, QWidget *player, QWidget *video)
{
    if (!player || !video)
        return;
    // A new view takes the place of an earlier one, which goes back.
    if (slot && slot != player)
        dropPlayer(slot);
    adoptView(player, video, true);
    slot = player;
}

void LiveRoomLayout::dropPlayer(QPointer<QWidget> &slot)
{
    if (slot) {
        slot->hide();
        // Rounded corners are the layout's, not the view's.
        slot->clearMask();
        slot->setParent(nullptr);
    }
    slot = nullptr;
}

void LiveRoomLayout::mousePressEvent(QMouseEvent *event)
{
    qDebug() << QStringLiteral("%1::mousePressEvent").arg(QLatin1String(m_logTag));
    setFocus(Qt::OtherFocusReason);
    RoomLayout::mousePressEvent(event);
}

void LiveRoomLayout::mouseReleaseEvent(QMouseEvent *event)
{
    qDebug() << QStringLiteral("%1::mouseReleaseEvent").arg(QLatin1String(m_logTag));
    RoomLayout::mouseReleaseEvent(event);
}
