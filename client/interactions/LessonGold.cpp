#include "LessonGold.h"

#include <QCoreApplication>
#include <QVariant>

#include <limits>

int LessonGold::add(int coins)
{
    const qint64 sum = qint64(qApp->property("lessonGoldNum").toInt()) + coins;
    const int total = int(qBound<qint64>(std::numeric_limits<int>::min(), sum,
                                         std::numeric_limits<int>::max()));
    qApp->setProperty("lessonGoldNum", total);
    return total;
}
