/*
 * Keeps a pool of flower widgets, each with its own geometry animation, and lets a random
 * selection fall together in one parallel group. Resizing and starting both recompute the pool's
 * limits from the widget's area. A start first takes the animations of the last run out of the
 * group, then draws keys, sets new paths and runs the group, whose end is passed on as finished.
 */
#include "widgets/AScatterFlowers.h"

#include "widgets/AScatterFlowersGraphics.h"

#include <QDebug>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <cstdlib>

using kwowidgets::FlowerInfo;
using kwowidgets::FlowerStyle;

AScatterFlowers::AScatterFlowers(QWidget *parent)
    : QWidget(parent)
    , m_group(new QParallelAnimationGroup(this))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(400, 400);
    connect(m_group, &QParallelAnimationGroup::finished, this, &AScatterFlowers::finished);
}

int AScatterFlowers::random(int n)
{
    // The test avoids a remainder by zero when the widget has no width, no height or no flowers.
    return n > 0 ? std::rand() % n : 0;
}

void AScatterFlowers::setDuration(int ms)
{
    m_duration = ms;
}

void AScatterFlowers::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateGraphicsInfo();
}

void AScatterFlowers::newPoints(FlowerInfo &flower) const
{
    const int w = width();
    const int h = height();
    // With a height of 400, y starts between -400 and -1 and ends between 400 and 799. The end x
    // may lie up to half a width outside either side, which makes the paths slant.
    flower.start = QPoint(random(w), random(h) - h);
    flower.end = QPoint(int(random(2 * w) - w / 2.0), h + random(h));
}

void AScatterFlowers::updateGraphicsInfo()
{
    // At 400 x 400 with cells of 20 this gives 160000 / 8000 = 20 flowers, of which int(7.416) = 7
    // are sent. The cap of 60 takes hold from 162 flowers.
    m_maximum = width() * height() / (m_cellSize * m_cellSize * 20);
    m_sendCount = qMin(60, int(m_maximum * 0.618 * 0.6));

    // The pool only grows, so its keys run without gaps from 0 and a later enlargement reuses the
    // flowers hidden below.
    for (int key = m_flowers.size(); key < m_maximum; ++key) {
        FlowerInfo flower;
        newPoints(flower);
        FlowerStyle style;
        style.angle = random(90);
        style.color = QColor(random(255), random(255), random(255), 255);
        style.size = qMax(10, random(m_cellSize));
        flower.style = style;
        flower.item = new AScatterFlowersGraphics(style, this);
        flower.item->hide();
        flower.item->setCellSize(m_cellSize);
        flower.item->move(flower.start);
        flower.animation = new QPropertyAnimation(flower.item, "geometry", this);
        flower.animation->setDuration(m_duration);
        flower.inGroup = false;
        m_flowers.insert(key, flower);
    }

    for (auto it = m_flowers.lowerBound(m_maximum); it != m_flowers.end(); ++it) {
        if (!it->item) {
            qDebug() << "AScatterFlowers::updateGraphicsInfo"
                     << "Update graphics info is fail";
            return;
        }
        it->item->hide();
    }
}

void AScatterFlowers::startScatterFlowers()
{
    updateGraphicsInfo();
    for (FlowerInfo &flower : m_flowers) {
        if (flower.item)
            flower.item->hide();
        if (flower.inGroup) {
            // removeAnimation hands ownership back to the caller, hence the new parent on the next
            // line.
            m_group->removeAnimation(flower.animation);
            flower.animation->setParent(this); // the group gave it up
            flower.inGroup = false;
        }
    }

    bool failed = false;
    for (int i = 0; i < m_sendCount; ++i) {
        // The same key can come up twice. The later draw then replaces the path, so fewer flowers
        // than m_sendCount may fall.
        const int key = random(m_maximum);
        auto it = m_flowers.find(key);
        if (it == m_flowers.end() || !it->item || !it->animation) {
            failed = true;
            continue;
        }
        FlowerInfo &flower = *it;
        newPoints(flower);
        flower.item->show();
        flower.inGroup = true;
        const QSize itemSize = flower.item->size();
        // Both rectangles have the item's own size, so animating the geometry moves the flower
        // without resizing it.
        flower.animation->setKeyValueAt(0, QRect(flower.start, itemSize));
        flower.animation->setKeyValueAt(1, QRect(flower.end, itemSize));
        flower.animation->setDuration(m_duration);
        m_group->addAnimation(flower.animation);
    }

    // A single failed lookup keeps the whole group from starting.
    if (!failed) {
        m_group->start();
    } else {
        qDebug() << "AScatterFlowers::startScatterFlowers"
                 << "Scatter Flowers is fail";
    }
    show();
}
