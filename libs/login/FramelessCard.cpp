#include "FramelessCard.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace kwologin {

void FramelessCard::setFrameless(QWidget *window)
{
    window->setWindowFlags(Qt::FramelessWindowHint);
}

void FramelessCard::decorate(QWidget *window, QWidget *card)
{
    setFrameless(window);
    window->setAttribute(Qt::WA_TranslucentBackground);

    auto *fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(100);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start();

    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(Qt::lightGray));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    card->setGraphicsEffect(shadow);
}

} // namespace kwologin
