#pragma once

// The gold the student earned in this lesson: the application property
// "lessonGoldNum", to which the interactions add what they earn.
class LessonGold
{
public:
    // Adds coins (which a page may report) and returns the new total, held
    // within the int range.
    static int add(int coins);

    // The largest gain a web page may report at once.
    static constexpr int MaxPageGain = 10000;
    // Adds a gain that a web page reported: only 0 up to MaxPageGain coins;
    // anything else is logged and left out. True when it was added.
    static bool addFromPage(int coins);
};
