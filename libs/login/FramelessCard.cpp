#include "login/FramelessCard.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace kwologin {

void FramelessCard::setFrameless(QWidget *window)
{
    // Qt makes a widget without a parent a window of its own: the flags it
    // keeps are then Qt::Window with the hint. Asked for the hint alone
    // again, it would see other flags and re-parent the window onto itself,
    // polishing every child anew; a window that has the flags already is
    // left as it is.
    const Qt::WindowFlags kept = window->parentWidget() ? Qt::WindowFlags(Qt::FramelessWindowHint)
                                                        : (Qt::Window | Qt::FramelessWindowHint);
    if (window->windowFlags() != kept)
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
