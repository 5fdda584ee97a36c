#include "lesson/MessagePacer.h"

#include "QtTestHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Counts the timer events the thread's event loop hands out while it lives.
class TimerEventCount : public QObject
{
public:
    TimerEventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerEventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

// Timer events over a number of turns of the event loop that do not wait.
int timerEventsOverTurns(int turns)
{
    TimerEventCount timers;
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
    return timers.count;
}

} // namespace

// Once every message is handled, the pacer leaves the event loop alone: it
// arms no timer until the next message comes, however many turns the loop
// makes (a lesson's GUI thread sleeps between the teacher's messages rather
// than waking at once on every turn). A message after the quiet is handled at
// once, as the first was.
TEST(MessagePacerTest, NothingWaitingArmsNoTimer)
{
    struct Case
    {
        const char *name;
        int messages;
    };
    const Case cases[] = {
        {"one message", 1},
        {"a burst of several slices", MessagePacer::SliceSize * 3 + 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList handled;
        MessagePacer pacer([&](int, const QString &text) { handled << text; });
        for (int i = 0; i < c.messages; ++i)
            pacer.post(1, QString::number(i));
        ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() == c.messages; }));
        // The turn of the last slice ends.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(pacer.waiting(), 0);

        const int turns = 200;
        EXPECT_LE(timerEventsOverTurns(turns), 2) << "the loop was woken on every turn with nothing to hand on";

        pacer.post(1, "after the quiet");
        EXPECT_EQ(handled.size(), c.messages + 1) << "a message after the quiet waited for a turn";
        EXPECT_EQ(handled.last(), "after the quiet");
    }
}
