/*
 * Shows a number that counts from the displayed value to a new target while it swells and shrinks.
 * setNum sets the target, startAnimation runs the count, and sigAnimationFinished follows when it
 * ends.
 */
#include "trellis/AnimationNum.h"

#include <QPainter>
#include <QVariantAnimation>

AnimationNum::AnimationNum(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(500);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // From 10 to 20 at t 0.25: the number is 10 + 3 = 13 and the scale 1.15.
        const qreal t = value.toReal();
        m_shown = m_from + qRound((m_target - m_from) * t);
        // Grows to 1.3 times at the middle and back.
        m_scale = 1.0 + 0.3 * (1.0 - qAbs(2.0 * t - 1.0));
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_shown = m_target;
        m_scale = 1.0;
        update();
        emit sigAnimationFinished();
    });
}

void AnimationNum::setNum(int num)
{
    m_target = num;
    // During a run only the target moves; the start value stays, and the next step aims at the new
    // target.
    if (m_animation->state() != QAbstractAnimation::Running) {
        m_from = m_shown;
    }
}

void AnimationNum::startAnimation()
{
    m_animation->stop();
    // Starts from the number on screen, even if a run was cut short.
    m_from = m_shown;
    m_animation->start();
}

void AnimationNum::setDuration(int ms)
{
    m_animation->setDuration(qMax(1, ms));
}

void AnimationNum::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moves the origin to the centre so that the text scales around its middle.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_scale, m_scale);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_shown));
}
