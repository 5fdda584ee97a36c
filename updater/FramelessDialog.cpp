/*
 * Gives a dialog its fade-in, its shadow effect and its dragging by the mouse. A left press stores
 * where in the window the pointer was, each move places the window so that this point stays under
 * the pointer, and a release ends the drag.
 */
#include "updater/FramelessDialog.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>

// The pictures live in the static library: register them before use.
static void initUpdaterResources()
{
    // Q_INIT_RESOURCE declares a function and must not be expanded inside a namespace, so this
    // helper stands outside updater.
    Q_INIT_RESOURCE(updater);
}

namespace updater {

FramelessDialog::FramelessDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    initUpdaterResources();
    setAttribute(Qt::WA_TranslucentBackground);
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(500);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start();
}

void FramelessDialog::addShadow(QWidget *widget)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(Qt::lightGray);
    shadow->setBlurRadius(5);
    shadow->setOffset(0, 0);
    // The widget takes ownership of the effect and deletes the one it had before.
    widget->setGraphicsEffect(shadow);
}

void FramelessDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // With the window at (100, 50) and a press at (130, 70) the offset is (30, 20); a move to
        // (200, 90) then puts the window at (170, 70).
        const QPoint offset = event->globalPos() - pos();
        m_offsetX = offset.x();
        m_offsetY = offset.y();
    }
    event->accept();
}

void FramelessDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && event->buttons() != Qt::NoButton)
        move(event->globalPos() - QPoint(m_offsetX, m_offsetY));
    event->accept();
}

void FramelessDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of any button ends the drag, not only that of the left one.
    m_dragging = false;
    event->accept();
}

} // namespace updater
