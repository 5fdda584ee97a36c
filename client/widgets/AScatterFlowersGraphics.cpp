/*
 * Paints one square, turned about the centre of its cell, in the colour, size and angle of its
 * style.
 */
#include "widgets/AScatterFlowersGraphics.h"

#include <QPainter>

AScatterFlowersGraphics::AScatterFlowersGraphics(const kwowidgets::FlowerStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(20, 20);
}

void AScatterFlowersGraphics::setCellSize(int size)
{
    m_cellSize = size;
    setFixedSize(size, size);
}

void AScatterFlowersGraphics::setVisible(bool visible)
{
    // QWidget's show() and hide() both go through this virtual method, so the flag follows them
    // too.
    m_hidden = !visible;
    update();
    QWidget::setVisible(visible);
}

void AScatterFlowersGraphics::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const int size = m_style.size;
    // A style that does not fit the cell, or an angle outside 0 to 90, paints nothing.
    if (size <= 0 || size > m_cellSize || m_style.angle < 0 || m_style.angle > 90)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_hidden ? QColor(255, 255, 255, 0) : m_style.color);
    // Moving the origin to the centre and back makes the rotation turn about the middle instead of
    // the top left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_style.angle);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.drawRect((width() - size) / 2, (height() - size) / 2, size, size);
}
