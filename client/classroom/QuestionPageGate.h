#pragma once

#include <QPointer>

class ALoadingPage;
class QWidget;

// The exercise page a room has asked for, as its loading page stands for it:
// from the ask until the page reports that it has loaded, the take-back or
// the leave. An event of the page counts only for the page now asked for:
// once the exercise is taken back (or another is asked for and its loading
// page replaced), a late "it has loaded" of the old page shows nothing. The
// live and the replay window each keep one.
class QuestionPageGate
{
public:
    // A page is asked for: a loading page over parent covers it until it
    // loads (the one of an earlier ask goes first). The room places, shows
    // and connects it.
    ALoadingPage *ask(QWidget *parent);
    // The exercise ends (taken back, left, or its page reported loaded): the
    // loading page goes. Whether the student had closed it.
    bool end();
    // The page reported that it has loaded: whether the room shows it, true
    // only while a page is asked for and the student has not closed its
    // loading page. The loading page goes either way.
    bool pageLoaded();
    // The loading page of the page asked for; null when none is.
    ALoadingPage *loadingPage() const;

private:
    QPointer<ALoadingPage> m_loadingPage;
};
