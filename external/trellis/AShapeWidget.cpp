/*
 * Fills the path a subclass returns from shapePath with one colour, on top of what the base class
 * paints, over a translucent background.
 */
#include "trellis/AShapeWidget.h"

#include <QPainter>

AShapeWidget::AShapeWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void AShapeWidget::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void AShapeWidget::paintEvent(QPaintEvent *event)
{
    ABaseStyleWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapePath(), m_color);
}
