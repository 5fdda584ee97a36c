/*
 * Turns global screen points into the area's own coordinates, starts the diamonds there and
 * credits the gold at once, without waiting for them to land.
 */
#include "classroom/GoldFlight.h"

#include "classroom/GoldFlyAnimation.h"
#include "interactions/LessonGold.h"

#include <QParallelAnimationGroup>
#include <QWidget>

void GoldFlight::stop()
{
    // Deleting the group destroys its remaining animations, and each of those takes its diamond
    // label along. The QPointer then reads null.
    delete m_group.data();
}

void GoldFlight::fly(QWidget *area, const QPoint &globalStart, const QPoint &globalEnd, int count, QObject *owner)
{
    if (count <= 0)
        return;
    // With the area's corner at (100, 50), a global start of (300, 250) becomes (200, 200).
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    m_group = GoldFlyAnimation::start(area, globalStart - origin, globalEnd - origin, count,
                                      GoldFlyAnimation::defaultDurations(), GoldFlyAnimation::defaultOffsets(), owner);
    // At most five diamonds fly; the lesson's gold grows by the whole count.
    LessonGold::add(count);
}

QParallelAnimationGroup *GoldFlight::group() const
{
    return m_group;
}
