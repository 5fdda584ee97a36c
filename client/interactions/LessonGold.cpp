#include "interactions/LessonGold.h"

#include <QCoreApplication>
#include <QDebug>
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

bool LessonGold::addFromPage(int coins)
{
    if (coins < 0 || coins > MaxPageGain) {
        qWarning() << "LessonGold: a page's gain of" << coins << "coins left out";
        return false;
    }
    add(coins);
    return true;
}
