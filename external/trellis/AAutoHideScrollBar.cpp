/*
 * Turns AHoverScrollBar's auto-hide on and gives the handle a second colour for while the pointer
 * is on the bar.
 */
#include "trellis/AAutoHideScrollBar.h"

AAutoHideScrollBar::AAutoHideScrollBar(Qt::Orientation orientation, QWidget *parent)
    : AHoverScrollBar(orientation, parent)
{
    autoHide = true;
    // The base constructor built the style before autoHide was set, so it is built again.
    updateLook();
}

void AAutoHideScrollBar::setScrollBarHoverColor(const QColor &color)
{
    m_hoverColor = color;
    updateLook();
}

QColor AAutoHideScrollBar::handleColor() const
{
    return m_barHovered ? m_hoverColor : m_color;
}
