/*
 * Plays a falling animation, then lets a pill with the gold number rise and fade in, rest, and
 * sink and fade out again. start() begins the fall, and its end sets two timers that run the rise
 * and the fade together, first forward and then backward. The widget has to be shown before the
 * fall ends, because showEvent supplies the end points of the rise. sigGoldAddFinished comes about
 * 2000 ms after the fall.
 */
#include "group/AGoldAnimationWidget.h"

#include "group/AddGoldWidget.h"
#include "group/PkResources.h"

#include "widgets/APngAnimationLabel.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QPropertyAnimation>
#include <QTimer>

AGoldAnimationWidget::AGoldAnimationWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensurePkPictures();
    m_fall = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/pk/apng/gold_fall.png"), this);
    // At least 42 high, even when the falling picture is lower.
    setFixedHeight(qMax(m_fall->height(), 42));
    m_pill = new AddGoldWidget(this);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_fall, 0, 0, Qt::AlignHCenter);
    grid->addWidget(m_pill, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);

    auto *effect = new QGraphicsOpacityEffect(m_pill);
    effect->setOpacity(0);
    m_pill->setGraphicsEffect(effect);
    m_fade = new QPropertyAnimation(effect, "opacity", this);
    m_fade->setDuration(500);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // No start or end value yet: the pill's place is known only once the layout has run.
    m_rise = new QPropertyAnimation(m_pill, "pos", this);
    m_rise->setDuration(500);

    connect(m_fall, &APngAnimationLabel::movieFinished, this, &AGoldAnimationWidget::onFallFinished);
    connect(m_rise, &QPropertyAnimation::finished, this, &AGoldAnimationWidget::onRiseFinished);
}

void AGoldAnimationWidget::setGoldNum(int num)
{
    m_pill->setGoldNum(num);
}

void AGoldAnimationWidget::start()
{
    m_fall->start();
}

void AGoldAnimationWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The laid-out position is the start, and one pill height above it the end: (40, 80) with a
    // height of 30 rises to (40, 50). The pill is hidden only after being measured.
    const QPoint from = m_pill->pos();
    m_rise->setStartValue(from);
    m_rise->setEndValue(QPoint(from.x(), from.y() - m_pill->height()));
    m_pill->hide();
}

void AGoldAnimationWidget::onFallFinished()
{
    QTimer::singleShot(500, this, [this] {
        m_pill->show();
        m_rise->setDirection(QAbstractAnimation::Forward);
        m_fade->setDirection(QAbstractAnimation::Forward);
        m_rise->start();
        m_fade->start();
    });
    // Counted from the end of the fall, like the first timer. The rise lasts from 500 to 1000 ms,
    // so the pill rests for 500 ms before it sinks.
    QTimer::singleShot(1500, this, [this] {
        m_rise->setDirection(QAbstractAnimation::Backward);
        m_fade->setDirection(QAbstractAnimation::Backward);
        m_rise->start();
        m_fade->start();
    });
}

void AGoldAnimationWidget::onRiseFinished()
{
    // The forward run also ends here and is ignored. The fade needs no handler, as it has the same
    // length and starts alongside.
    if (m_rise->direction() == QAbstractAnimation::Backward)
        emit sigGoldAddFinished();
}
