#pragma once

#include <QString>

class QVariant;

// The gold the student earned in this lesson: the application property
// "lessonGoldNum", to which the interactions add what they earn.
class LessonGold
{
public:
    // Adds coins (which a page may report) and returns the new total, held
    // within the int range.
    static int add(int coins);
    // A gain that a school reply names ("coinsCount", "diamondsCount"): a
    // whole number from 0 up to the int range, as a number or as text; 0,
    // with a log line, for anything else (the reply's key names it).
    static int replyGain(const QVariant &coins, const char *key);

    // The largest gain a web page may report at once, and the most that one
    // page (one exercise) may add up to in a lesson.
    static constexpr int MaxPageGain = 10000;
    // Pages of a lesson whose gains are counted; a further page adds nothing.
    static constexpr int MaxPagesPerLesson = 1000;
    // Adds a gain that the page of an exercise (pageKey: its log id)
    // reported: only 0 up to MaxPageGain coins, and only as far as that
    // page's gains in this lesson ("diyLessonId") stay within MaxPageGain;
    // anything else is logged and left out. True when something was added.
    static bool addFromPage(int coins, const QString &pageKey);
};
