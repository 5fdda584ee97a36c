/*
 * Plays short animations of praise pictures in a transparent graphics view. Each call of
 * addRandomAnimation makes an item and drives it with two parallel animations of RiseMs: a time
 * line for path and size, and a property animation for opacity. When the fade ends, a short
 * delayed step removes and deletes the parts, so several pictures can be in flight without sharing
 * state.
 */
#include "interactions/ARandomImageWidget.h"

#include "widgets/AImageItem.h"
#include "interactions/RewardPictures.h"

#include <QGraphicsItemAnimation>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QTimeLine>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

ARandomImageWidget::ARandomImageWidget(QWidget *parent)
    : QWidget(parent)
    , m_scene(new QGraphicsScene(this))
    , m_view(new QGraphicsView(m_scene, this))
{
    kwointeractions::ensureRewardPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(150, 370);
    // As large as the view, so one scene unit is one pixel and y runs from -185 at the top to 185
    // at the bottom.
    m_scene->setSceneRect(-75, -185, 150, 370);
    m_view->setStyleSheet(QStringLiteral("border:0px;background:transparent"));
    m_view->setMinimumSize(150, 370);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void ARandomImageWidget::addRandomAnimation()
{
    m_pictureIndex = m_pictureIndex >= 9 ? 1 : m_pictureIndex + 1;
    m_lastPicture = QStringLiteral("imageDir:/interactWidget/praise/%1.png").arg(m_pictureIndex);
    auto *item = new AImageItem(m_lastPicture);
    // Below the bottom edge at 185, so the picture is out of sight until the path places it.
    item->setPos(0, 300);

    // Every part of one picture belongs to this widget, so a widget that goes
    // away takes the pictures in flight with it.
    auto *timeLine = new QTimeLine(RiseMs, this);
    timeLine->setEasingCurve(QEasingCurve::InCurve);
    timeLine->setLoopCount(1);
    auto *motion = new QGraphicsItemAnimation(this);
    motion->setItem(item);
    motion->setTimeLine(timeLine);

    auto *effect = new QGraphicsOpacityEffect;
    effect->setOpacity(1);
    item->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(RiseMs);
    // Opacity falls as 1 - p * p: halfway through it is still 0.75, and most of the fading happens
    // near the top.
    fade->setEasingCurve(QEasingCurve::InQuad);

    const int k = static_cast<int>(QRandomGenerator::global()->bounded(9));
    qDebug("ARandomImageWidget::addRandomAnimation %d", k);
    // Shifts the sway by quarter turns. The sine repeats after four of them, so k = 0, 4 and 8
    // give the same path, and there are four different ones.
    const double phase = k * M_PI / 2;
    for (int i = 0; i < PathSteps; ++i) {
        const double t = i * 2 * M_PI / PathSteps;
        const qreal at = qreal(i) / PathSteps;
        // Swings 50 px to either side of the centre over one full sine wave, while y goes from 185
        // to -184 in steps of one.
        const int x = static_cast<int>(float(std::sin(t + phase)) * 100 * 0.5f);
        motion->setPosAt(at, QPointF(x, 185 - i));
        // The first quarter of the wave grows the picture from 0 to about 0.9997 at i = 91.
        // Further keys would shrink it again and then turn the scale negative.
        if (i < 92)
            motion->setScaleAt(at, std::sin(t), std::sin(t));
    }

    m_scene->addItem(item);
    timeLine->start();
    fade->start();

    connect(fade, &QPropertyAnimation::finished, this, [this, item, motion, fade, timeLine] {
        // The time line lasts as long as the fade but ends on its own, and motion holds a plain
        // pointer to the item. The extra 100 ms let the last step pass before the item is deleted.
        QTimer::singleShot(CleanUpDelayMs, this, [this, item, motion, fade, timeLine] {
            // The scene owns the item until removeItem hands it back, which makes the delete below
            // ours.
            m_scene->removeItem(item);
            delete item; // with its opacity effect
            motion->deleteLater();
            fade->deleteLater();
            timeLine->deleteLater();
        });
    });
}
