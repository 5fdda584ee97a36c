/*
 * Shows a like icon and hides it again when a two-second timer runs out. Three hearts beside it
 * begin fully transparent, and their fade is a separate state machine: m_step picks the next
 * pattern, and each heartTimeout() call advances it by one.
 */
#include "group/LikeAnimation.h"

#include "group/GroupRoomPictures.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

LikeAnimation::LikeAnimation(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(46, 66);

    m_like = new QLabel(this);
    m_like->setGeometry(0, 34, 32, 32);
    m_like->setStyleSheet(QStringLiteral("QLabel{border-image:url(imageDir:/groupRoom/like.png)}"));

    const QRect places[3] = {QRect(22, 21, 14, 14), QRect(35, 10, 11, 11), QRect(28, 0, 8, 8)};
    for (int i = 0; i < 3; ++i) {
        m_hearts[i] = new QLabel(this);
        m_hearts[i]->setGeometry(places[i]);
        m_hearts[i]->setStyleSheet(
            QStringLiteral("QLabel{border-image:url(imageDir:/groupRoom/heart%1.png)}").arg(i + 1));
        m_effects[i] = new QGraphicsOpacityEffect(m_hearts[i]);
        m_effects[i]->setOpacity(0);
        m_hearts[i]->setGraphicsEffect(m_effects[i]);
    }

    m_timer.setInterval(2000);
    // Stopping on its own timeout makes the repeating timer act once per play().
    connect(&m_timer, &QTimer::timeout, &m_timer, &QTimer::stop);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void LikeAnimation::play()
{
    show();
    // Starting a running timer restarts it, so a second like after 1.5 seconds keeps the icon up
    // for 3.5 seconds in all.
    m_timer.start();
}

qreal LikeAnimation::heartOpacity(int heart) const
{
    // Hearts count from 1 here but the array from 0; any other number gives 0.
    return heart >= 1 && heart <= 3 ? m_effects[heart - 1]->opacity() : 0;
}

void LikeAnimation::setHearts(qreal first, qreal second, qreal third)
{
    m_effects[0]->setOpacity(first);
    m_effects[1]->setOpacity(second);
    m_effects[2]->setOpacity(third);
}

void LikeAnimation::heartTimeout()
{
    // From step 1 the patterns run 100, 110, 111, 011, 001, 000, which returns m_step to 0. One
    // further call takes the default branch, which stops the timer and hides the widget. A run has
    // to begin with setStep(1).
    switch (m_step) {
    case 1:
        setHearts(1, 0, 0);
        m_step = 2;
        break;
    case 2:
        setHearts(1, 1, 0);
        m_step = 3;
        break;
    case 3:
        setHearts(1, 1, 1);
        m_step = 4;
        break;
    case 4:
        setHearts(0, 1, 1);
        m_step = 5;
        break;
    case 5:
        setHearts(0, 0, 1);
        m_step = 6;
        break;
    case 6:
        setHearts(0, 0, 0);
        m_step = 0;
        break;
    default:
        setHearts(0, 0, 0);
        m_step = 0;
        m_timer.stop();
        hide();
        break;
    }
}
