#pragma once

// The gold the student earned in this lesson: the application property
// "lessonGoldNum", to which the interactions add what they earn.
class LessonGold
{
public:
    // Adds coins (which a page may report) and returns the new total, held
    // within the int range.
    static int add(int coins);
};
