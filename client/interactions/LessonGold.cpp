/*
 * Keeps the lesson's gold total in an application property and bounds what web pages may add to
 * it. A page's gain is checked against the sum remembered for its key before it reaches add(),
 * which holds the total within int. A gain from a school reply is only parsed by replyGain(); the
 * caller adds it.
 */
#include "interactions/LessonGold.h"

#include "common/AppPropertyKeys.h"
#include "common/WholeNumber.h"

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
    // Static, so the sums last between calls; a changed lesson id is noticed at the next call,
    // which then starts from empty sums.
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
    // Summed in 64 bits, because an int sum could overflow before it is bounded.
    const qint64 sum = qint64(qApp->property(kwo::appkey::LessonGoldNum).toInt()) + coins;
    const int total = int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max()));
    qApp->setProperty(kwo::appkey::LessonGoldNum, total);
    return total;
}

int LessonGold::replyGain(const QVariant &coins, const char *key)
{
    const std::optional<qint64> gain = kwo::WholeNumber::of(coins, 0, std::numeric_limits<int>::max());
    if (!gain && !coins.isNull())
        qWarning() << "LessonGold: a reply's" << key << "that is no whole number of coins counts as 0";
    return gain ? int(*gain) : 0;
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
    // With 9500 already earned, a gain of 800 is cut to 500, and the page adds nothing more in
    // this lesson.
    const int taken = std::min(coins, MaxPageGain - earned);
    if (taken < coins)
        qWarning() << "LessonGold: a page's gains beyond" << MaxPageGain << "coins in a lesson left out";
    if (taken <= 0)
        return false;
    earned += taken;
    add(taken);
    return true;
}
