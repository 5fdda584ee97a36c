/*
 * Draws a rounded outline counter-clockwise from the bottom right, fills it into a 1-bit bitmap
 * and sets that as a widget's mask. The mask is fixed to the size read at the call, so a resized
 * widget needs setRoundMask() again.
 */
#include "lesson/RoundMask.h"

#include <QPainter>
#include <QWidget>

QPainterPath roundedMaskPath(const QSize &size, double radius, bool allCorners)
{
    const double w = size.width();
    const double h = size.height();
    const double r = radius;
    const double side = int(2 * r);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(w, allCorners ? h - r : h);
    path.lineTo(w, r);
    path.arcTo(QRectF(w - side, 0, side, side), 0, 90);
    path.lineTo(r, 0);
    path.arcTo(QRectF(0, 0, side, side), 90, 90);
    path.lineTo(0, h);
    if (allCorners) {
        // Goes back up the line just drawn to the corner; the doubled stretch encloses no area, so
        // the corner stays cut.
        path.lineTo(0, h - r);
        path.arcTo(QRectF(0, h - side, side, side), 180, 90);
        path.lineTo(r, h);
        path.arcTo(QRectF(w - side, h - side, side, side), 270, 90);
    } else {
        path.lineTo(w, h);
    }
    return path;
}

QBitmap roundedMaskBitmap(const QSize &size, double radius, bool allCorners)
{
    QBitmap bitmap(size);
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawPath(roundedMaskPath(size, radius, allCorners));
    return bitmap;
}

void setRoundMask(QWidget *widget, int radius, bool allCorners)
{
    // These returns leave a mask set earlier in place.
    if (!widget || radius == 0 || widget->size().isEmpty())
        return;
    widget->setMask(roundedMaskBitmap(widget->size(), radius, allCorners));
}
