/*
 * Turns left-button drags seen by an event filter into moves of the parent widget; the events are
 * only observed and still reach their receiver.
 */
#include "login/KwoDragDrop.h"

#include <QMouseEvent>
#include <QWidget>

KwoDragDrop::KwoDragDrop(QObject *parent)
    : QObject(parent)
    , target(qobject_cast<QWidget *>(parent))
{
}

bool KwoDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (target) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                pressX = mouse->pos().x();
                pressY = mouse->pos().y();
                dragging = true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (dragging) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                // Both points are in widget coordinates: pressed at (10, 10) and now at (15, 12),
                // the window shifts by (5, 2), which puts the pressed point back under the
                // pointer.
                target->move(target->pos() + mouse->pos() - QPoint(pressX, pressY));
            }
            break;
        case QEvent::MouseButtonRelease:
            dragging = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
