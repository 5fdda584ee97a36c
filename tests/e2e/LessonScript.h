#pragma once

// The lesson scripts the demo teachers play, and what a case checks of
// their steps.

#include <QString>

#include <string>
#include <vector>

// A lesson script of the demo users' school data.
std::string lessonFile(const std::string &name);

// Writes to path a short lesson of the steps of the given names (in the
// script's order) out of the script run.sh would play: KWO_RUN_LESSON when
// set (the sanitizers' copy, played later, with a smaller camera picture),
// else the demo lesson. The first step kept keeps its time; each later one
// comes as long after the step kept before it as it came after its own
// predecessor in the whole script, so that the gaps of the steps left out
// go and every gap still grows with the script's slow-down. An empty
// string, or why the short lesson could not be written.
std::string writeShortLesson(const std::vector<std::string> &keep, const std::string &path);

// The longest fixed part of the demo teacher's chat answer (the lesson
// script's "chat"."answer", around its "{name}" place-holder).
QString chatAnswerPart();

// What one step of a lesson must show: the request it causes on
// the school server (path end, and a part of its body or query), a widget
// that shows or goes, a toast's text.
struct LessonStep
{
    const char *name;
    const char *request = nullptr;
    const char *requestPart = nullptr;
    const char *shows = nullptr;
    const char *hides = nullptr;
    const char *toast = nullptr;
};

// A number a step leaves on a widget, read through the hook: the property
// of the first visible widget of that name, at least (or exactly) a value
// (a flag reads as 0 or 1).
struct StepReading
{
    const char *step;
    QString widget;
    const char *property;
    int value;
    bool exact;
};

// A text a step puts on (or takes off) the visible widgets of a name.
struct StepText
{
    const char *step;
    QString widget;
    const char *text;
    bool shown;
};
