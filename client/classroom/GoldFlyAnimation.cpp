/*
 * Makes one picture label and one position animation per diamond and runs them in parallel in a
 * single group. The group owns the animations and the area owns the labels, so a chain of signals
 * ties each label's end to that of its animation.
 */
#include "classroom/GoldFlyAnimation.h"

#include <trellis/ABorderLabel.h>

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>

const char *const GoldFlyAnimation::Picture = "imageDir:/groupRoom/speakDiamond.png";

QList<int> GoldFlyAnimation::defaultDurations()
{
    // Entry i belongs with entry i of defaultOffsets(), so a diamond added to one table needs its
    // partner in the other.
    return {700, 600, 800, 700, 800};
}

QList<QPoint> GoldFlyAnimation::defaultOffsets()
{
    return {QPoint(-40, -40), QPoint(40, -40), QPoint(0, -40), QPoint(40, 40), QPoint(40, 0)};
}

QParallelAnimationGroup *GoldFlyAnimation::start(QWidget *area, const QPoint &start, const QPoint &end, int count,
                                                 const QList<int> &durations, const QList<QPoint> &offsets,
                                                 QObject *owner)
{
    // The tables hold one entry per diamond: no more diamonds fly than they
    // describe, whatever the count.
    const int diamonds = std::min({count, int(durations.size()), int(offsets.size())});
    // With five entries in both tables, a count of 8 gives five diamonds and a count of 2 gives
    // two.
    if (!area || diamonds <= 0)
        return nullptr;
    auto *group = new QParallelAnimationGroup(owner);
    for (int i = 0; i < diamonds; ++i) {
        auto *label = new ABorderLabel(QString::fromLatin1(Picture), true, area);
        label->move(start);
        label->show();
        auto *move = new QPropertyAnimation(label, "pos");
        move->setDuration(durations.at(i));
        move->setKeyValueAt(0, start);
        move->setKeyValueAt(0.1, start + offsets.at(i));
        move->setKeyValueAt(1, end);
        // The curve bends the progress of the whole path, not of each section. The key at 0.1 is
        // reached when the cubed time fraction is 0.1, at about 0.46 of the duration, or some 325
        // ms of 700; the rest of the way is covered much faster.
        move->setEasingCurve(QEasingCurve::InCubic);
        // A diamond goes with its animation, also when a newer flight
        // deletes the group before it lands.
        QObject::connect(move, &QPropertyAnimation::finished, move, &QObject::deleteLater);
        QObject::connect(move, &QObject::destroyed, label, &QObject::deleteLater);
        // The animation was made without a parent; from here the group owns it.
        group->addAnimation(move);
    }
    // The group object outlives the flight, so the caller's pointer stays valid until the group or
    // its owner is deleted.
    group->start(QAbstractAnimation::KeepWhenStopped);
    return group;
}
