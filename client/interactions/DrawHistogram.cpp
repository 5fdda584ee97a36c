/*
 * Draws a vertical percentage bar into a pixmap that paintEvent merely copies. Changing colours or
 * percentage repaints nothing by itself: updatePixmap has to follow, unless a resize does it.
 */
#include "interactions/DrawHistogram.h"

#include <QPainter>

DrawHistogram::DrawHistogram(QWidget *parent)
    : QWidget(parent)
{
}

void DrawHistogram::setColors(const QColor &background, int backgroundRadius, const QColor &fill, int fillRadius)
{
    m_backgroundColor = background;
    m_backgroundRadius = backgroundRadius;
    m_fillColor = fill;
    m_fillRadius = fillRadius;
}

void DrawHistogram::updatePixmap()
{
    // A negative percentage keeps the last picture.
    if (m_percent < 0)
        return;
    const int w = width();
    const int h = height();
    // A pixmap without width or height is null and cannot be painted on.
    QPixmap pixmap(qMax(1, w), qMax(1, h));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_percent != 100) {
        painter.setBrush(m_backgroundColor);
        painter.drawRoundedRect(QRect(0, 0, w, h), m_backgroundRadius, m_backgroundRadius);
    }
    if (m_percent != 0) {
        // Rounds down: at height 150, 33 percent gives 49, drawn from y = 101.
        const int fh = h * m_percent / 100;
        painter.setBrush(m_fillColor);
        painter.drawRoundedRect(QRect(0, h - fh, w, fh), m_fillRadius, m_fillRadius);
    }
    painter.end();
    m_pixmap = pixmap;
    update();
}

void DrawHistogram::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), m_pixmap);
}

void DrawHistogram::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updatePixmap();
}
