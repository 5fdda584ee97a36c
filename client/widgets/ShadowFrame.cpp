/*
 * Paints back to front: the body, the outline rings, then the face, which reaches 5 px further out
 * than the body and so covers it when opaque.
 */
#include "widgets/ShadowFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

void ShadowFrame::paint(QPainter &painter, const QSize &size, const QColor &face)
{
    const int w = size.width();
    const int h = size.height();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    body.addRoundedRect(QRectF(10, 10, w - 20, h - 20), 5, 5);
    painter.fillPath(body, QColor(65, 65, 65));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 5; ++i) {
        QColor colour(45, 45, 45);
        // The alpha falls 100, 50, 29, 13, 0, so the outermost ring is fully transparent.
        colour.setAlpha(static_cast<int>(100 - 50 * qSqrt(i)));
        painter.setPen(colour);
        painter.drawRoundedRect(QRectF(5 - i, 5 - i, w - 10 + 2 * i, h - 10 + 2 * i), 5, 5);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(5, 5, w - 10, h - 10), 5, 5);
}
