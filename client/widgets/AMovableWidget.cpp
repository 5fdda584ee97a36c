/*
 * Lets the user drag the widget with the mouse: a press stores the grab point, moves reposition
 * the widget through boundedPos(), and a release ends the drag.
 */
#include "widgets/AMovableWidget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

AMovableWidget::AMovableWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_area = screen->virtualGeometry();
}

QPoint AMovableWidget::boundedPos(int x, int y) const
{
    if (x < m_area.left())
        x = m_area.left();
    // The right edge is checked after the left, so it wins when both apply. In an area 1000 wide
    // starting at 0, a 200 px widget asked to go to 900 stops at 800.
    if (x + width() > m_area.left() + m_area.width())
        x = m_area.left() + m_area.width() - width();
    if (y < m_area.top())
        y = m_area.top();
    if (y + height() > m_area.top() + m_area.height())
        y = m_area.top() + m_area.height() - height();
    return QPoint(x, y);
}

void AMovableWidget::setMoveRect(const QRect &area)
{
    m_area = area;
    move(boundedPos(pos().x(), pos().y()));
}

void AMovableWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_offset = event->pos();
    QWidget::mousePressEvent(event);
}

void AMovableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        const QPoint parentOrigin = parentWidget() ? parentWidget()->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        // Cursor at 500, grab point at 20 and parent origin at 100 give 500 - 20 - 100 = 380 in
        // the parent's coordinates.
        const QPoint wanted = event->globalPos() - m_offset - parentOrigin;
        move(boundedPos(wanted.x(), wanted.y()));
    }
    QWidget::mouseMoveEvent(event);
}

void AMovableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}
