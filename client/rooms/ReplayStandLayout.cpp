/*
 * Shows a player's courseware view in a replay and reports when the drawn picture moves. setData()
 * takes the view from the player, lays it over the host and watches its events. A paint or layout
 * request queues one checkPicture(), which signals only if the rectangle differs from the last one
 * told.
 */
#include "rooms/ReplayStandLayout.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "rooms/RoomGeometry.h"
#include "shell/PlayerWrapper.h"

#include <playback/PlayBack.h>

#include <QEvent>

ReplayStandLayout::ReplayStandLayout(QWidget *parent)
    : RoomLayout(parent)
{
}

void ReplayStandLayout::setData(const QJsonObject &lesson)
{
    if (m_coursewareView)
        m_coursewareView->removeEventFilter(this);
    m_coursewareView = PlayerWrapper::instance()->getPlayBack()->CWPlayerObj();
    adoptView(m_coursewareView, m_viewHost, true);
    // The view's size hint is the recording's picture size once it is known.
    if (m_coursewareView)
        m_coursewareView->installEventFilter(this);
    // The starting rectangle is stored without a signal, so only later differences are told.
    m_toldPicture = getVideoRect();
    m_chat->attachRoom(0, 0, ownUserId(lesson), ownName(lesson));
    applyMuteStatus(lesson);
}

void ReplayStandLayout::resetRoom()
{
    if (m_coursewareView)
        m_coursewareView->removeEventFilter(this);
    // Without a view, getVideoRect() falls back to the whole view area.
    m_coursewareView = nullptr;
    m_chat->detachRoom();
}

QRect ReplayStandLayout::getVideoRect() const
{
    return RoomGeometry::keepingAspect(viewArea(), m_coursewareView ? m_coursewareView->sizeHint() : QSize());
}

bool ReplayStandLayout::eventFilter(QObject *watched, QEvent *event)
{
    const bool redrawn = event->type() == QEvent::Paint || event->type() == QEvent::LayoutRequest;
    if (watched == m_coursewareView && redrawn && !m_pictureCheckQueued) {
        // Not while the view paints: the pop-ups placed in answer move then.
        m_pictureCheckQueued = true;
        QMetaObject::invokeMethod(this, &ReplayStandLayout::checkPicture, Qt::QueuedConnection);
    }
    return RoomLayout::eventFilter(watched, event);
}

void ReplayStandLayout::checkPicture()
{
    // Cleared before the signal goes out, so a repaint caused by its receivers can queue another
    // check.
    m_pictureCheckQueued = false;
    const QRect picture = getVideoRect();
    if (picture == m_toldPicture)
        return;
    m_toldPicture = picture;
    videoSizeChanged();
}
