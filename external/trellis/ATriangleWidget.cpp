/*
 * Gives the shape widget a triangle pointing down, from the full top edge to the bottom middle.
 */
#include "trellis/ATriangleWidget.h"

ATriangleWidget::ATriangleWidget(QWidget *parent)
    : AShapeWidget(parent)
{
}

QPainterPath ATriangleWidget::shapePath() const
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(width(), 0);
    path.lineTo(width() / 2.0, height());
    path.closeSubpath();
    return path;
}
