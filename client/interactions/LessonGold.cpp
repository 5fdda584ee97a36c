#include "interactions/LessonGold.h"

#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {
// What each page of the current lesson has added so far.
struct PageGains
{
    QString lesson;
    QHash<QString, int> byPage;
};

PageGains &pageGains()
{
    static PageGains gains;
    const QString lesson = qApp->property(kwo::appkey::DiyLessonId).toString();
    if (gains.lesson != lesson) {
        gains.lesson = lesson;
        gains.byPage.clear();
    }
    return gains;
}
} // namespace

int LessonGold::add(int coins)
{
    const qint64 sum = qint64(qApp->property(kwo::appkey::LessonGoldNum).toInt()) + coins;
    const int total = int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max()));
    qApp->setProperty(kwo::appkey::LessonGoldNum, total);
    return total;
}

bool LessonGold::addFromPage(int coins, const QString &pageKey)
{
    if (coins < 0 || coins > MaxPageGain) {
        qWarning() << "LessonGold: a page's gain of" << coins << "coins left out";
        return false;
    }
    PageGains &gains = pageGains();
    if (!gains.byPage.contains(pageKey) && gains.byPage.size() >= MaxPagesPerLesson) {
        qWarning() << "LessonGold: gains of more than" << MaxPagesPerLesson << "pages in a lesson left out";
        return false;
    }
    int &earned = gains.byPage[pageKey];
    const int taken = std::min(coins, MaxPageGain - earned);
    if (taken < coins)
        qWarning() << "LessonGold: a page's gains beyond" << MaxPageGain << "coins in a lesson left out";
    if (taken <= 0)
        return false;
    earned += taken;
    add(taken);
    return true;
}
