/*
 * Fades a picture of a widget instead of the widget itself. An animation drives the widgetOpacity
 * property, and each accepted change of value paints the stored snapshot at that opacity into the
 * label that fills this widget. A target has to be set first, because without one the writes are
 * refused. The animation's signals are passed on under the same names.
 */
#include "interactions/TweenedAnimation.h"

#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

TweenedAnimation::TweenedAnimation(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_animation(new QPropertyAnimation(this, "widgetOpacity", this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_label->setScaledContents(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_animation->setDuration(1000);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QPropertyAnimation::finished, this, &TweenedAnimation::finished);
    connect(m_animation, &QPropertyAnimation::stateChanged, this, &TweenedAnimation::stateChanged);
    connect(m_animation, &QPropertyAnimation::currentLoopChanged, this, &TweenedAnimation::currentLoopChanged);
    connect(m_animation, &QPropertyAnimation::directionChanged, this, &TweenedAnimation::directionChanged);
    connect(m_animation, &QPropertyAnimation::valueChanged, this, &TweenedAnimation::valueChanged);
}

// The animation is a child, stopped as QWidget deletes its children: by then
// this is no longer a TweenedAnimation, so its signals must not be relayed.
TweenedAnimation::~TweenedAnimation()
{
    m_animation->disconnect(this);
}

void TweenedAnimation::setTargetWidget(QWidget *target)
{
    if (!target)
        return;
    m_target = target;
    resize(target->size());
    takeSnapshot();
}

void TweenedAnimation::takeSnapshot()
{
    // Once the target has been deleted its QPointer is null, and the previous picture is kept.
    if (m_target)
        m_snapshot = m_target->grab();
}

void TweenedAnimation::start()
{
    if (!m_animation)
        return;
    // The picture is taken before the animation runs, because the animation's writes draw from it.
    takeSnapshot();
    m_animation->start();
    if (m_target)
        m_target->hide();
}

void TweenedAnimation::setDuration(int ms)
{
    m_animation->setDuration(ms);
}

void TweenedAnimation::setStartValue(const QVariant &value)
{
    m_animation->setStartValue(value);
}

void TweenedAnimation::setEndValue(const QVariant &value)
{
    m_animation->setEndValue(value);
}

bool TweenedAnimation::setWidgetOpacity(double opacity)
{
    if (!m_target || !m_label || opacity < 0 || opacity > 1 || m_snapshot.isNull())
        return false;
    if (qFuzzyCompare(opacity, m_opacity))
        return true;
    QPixmap faded(m_snapshot.size());
    // With a ratio of 2, a 200 x 100 target gives a 400 x 200 pixel snapshot. Copying the ratio
    // lets the painter work in the target's own coordinates, so the rectangle below covers the
    // whole picture.
    faded.setDevicePixelRatio(m_snapshot.devicePixelRatio());
    faded.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&faded);
        painter.setOpacity(opacity);
        painter.drawPixmap(QRect(0, 0, m_target->width(), m_target->height()), m_snapshot);
    }
    m_label->setPixmap(faded);
    m_opacity = opacity;
    return true;
}
