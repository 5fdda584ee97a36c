#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>

class QObject;
class QParallelAnimationGroup;
class QWidget;

// The one flight of diamonds that a classroom window shows at a time, from
// where gold was earned to the title's gold counter (GoldFlyAnimation's five
// diamonds at their default times and offsets); the live and the replay
// window each keep one. A new flight follows the end of the one before, and
// the lesson's gold grows by the whole count.
class GoldFlight
{
public:
    // Ends the running flight: its group goes.
    void stop();
    // Flies count diamonds over area from globalStart to globalEnd (global
    // coordinates); the group is a child of owner. Nothing for a count of 0
    // or less.
    void fly(QWidget *area, const QPoint &globalStart, const QPoint &globalEnd, int count, QObject *owner);
    // The running (or last) flight; null before the first and after stop.
    QParallelAnimationGroup *group() const;

private:
    QPointer<QParallelAnimationGroup> m_group;
};
