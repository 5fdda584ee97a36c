/*
 * Sets the value from the press height before QSlider handles it: y 50 of 200 gives 75 in 0 to
 * 100.
 */
#include "widgets/ASlider.h"

#include <QMouseEvent>

ASlider::ASlider(QWidget *parent)
    : QSlider(parent)
{
}

void ASlider::mousePressEvent(QMouseEvent *event)
{
    if (height() > 0) {
        const double part = 1.0 - double(event->pos().y()) / height();
        setValue(int(minimum() + (maximum() - minimum()) * part));
    }
    QSlider::mousePressEvent(event);
}
