#pragma once

#include <QList>
#include <QPoint>

class QObject;
class QParallelAnimationGroup;
class QWidget;

// The diamonds that fly from where gold was earned to the title's gold
// counter, shared by the live classroom and the replay window. Each diamond
// is a picture label on the given area that moves from the start point,
// through the start point plus its offset at a tenth of its time, to the end
// point (InCubic); a finished diamond and its animation are deleted later.
class GoldFlyAnimation
{
public:
    // The picture of one diamond.
    static const char *const Picture;
    // The durations (ms) and offsets of the five diamonds.
    static QList<int> defaultDurations();
    static QList<QPoint> defaultOffsets();

    // Starts min(count, durations, offsets) diamonds on area, start and end in
    // area's coordinates, and returns the running group (a child of owner,
    // kept when stopped); null when there is nothing to fly.
    static QParallelAnimationGroup *start(QWidget *area, const QPoint &start, const QPoint &end, int count,
                                          const QList<int> &durations, const QList<QPoint> &offsets, QObject *owner);
};
