#include "lesson/MessagePacer.h"

#include "QtTestHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

// What the student sees of the teacher's messages that carry no id of their
// own: every close, end and on/off is the same text each time it is sent.
struct Screen
{
    bool praiseBoard = false;
    bool ranking = false;
    bool classOn = false;
    QMap<QString, bool> onAir; // link-mic, by student
    int exercisesPushed = 0;

    bool operator==(const Screen &o) const
    {
        return praiseBoard == o.praiseBoard && ranking == o.ranking && classOn == o.classOn && onAir == o.onAir
               && exercisesPushed == o.exercisesPushed;
    }
};

enum Kind { PraiseOpen = 1, PraiseClose, RankingOpen, RankingClose, ClassOn, ClassEnd, MicOn, MicOff, Exercise };

QString body(Kind kind, const QString &student = QString())
{
    // The texts as the teacher side sends them: nothing tells two closes
    // apart.
    if (kind == MicOn || kind == MicOff)
        return QStringLiteral("{\"code\":%1,\"data\":{\"logId\":\"m-1\",\"studentId\":\"%2\"}}").arg(kind).arg(student);
    return QStringLiteral("{\"code\":%1,\"data\":{}}").arg(kind);
}

void apply(Screen *screen, int type, const QString &text)
{
    switch (Kind(type)) {
    case PraiseOpen:
        screen->praiseBoard = true;
        break;
    case PraiseClose:
        screen->praiseBoard = false;
        break;
    case RankingOpen:
        screen->ranking = true;
        break;
    case RankingClose:
        screen->ranking = false;
        break;
    case ClassOn:
        screen->classOn = true;
        break;
    case ClassEnd:
        screen->classOn = false;
        break;
    case MicOn:
    case MicOff: {
        const int at = text.indexOf(QLatin1String("studentId\":\"")) + 12;
        screen->onAir[text.mid(at, text.indexOf(QLatin1Char('"'), at) - at)] = type == MicOn;
        break;
    }
    case Exercise:
        ++screen->exercisesPushed;
        break;
    }
}

struct Message
{
    Kind kind;
    QString text;
};

Screen modelOf(const QList<Message> &messages)
{
    Screen screen;
    for (const Message &m : messages)
        apply(&screen, m.kind, m.text);
    return screen;
}

// Posts the messages through a pacer, all in one turn of the loop (a burst)
// or one per turn, and returns what the handler saw, in its order.
QList<Message> throughPacer(const QList<Message> &messages, bool burst)
{
    QList<Message> handled;
    MessagePacer pacer([&](int type, const QString &text) { handled.append({Kind(type), text}); });
    for (const Message &m : messages) {
        pacer.post(m.kind, m.text);
        if (!burst)
            QCoreApplication::processEvents();
    }
    testsupport::waitUntil([&] { return pacer.waiting() == 0; });
    QCoreApplication::processEvents();
    return handled;
}

QList<Message> repeated(std::initializer_list<Kind> pattern, int times, const QString &student = QStringLiteral("s-1"))
{
    QList<Message> messages;
    for (int i = 0; i < times; ++i)
        for (Kind kind : pattern)
            messages.append({kind, body(kind, student)});
    return messages;
}

} // namespace

// The teacher's messages without an id of their own, in a burst and one by
// one: what the student sees in the end is what handling every message in its
// order gives, and the handler sees every message once, in order (no close is
// taken for a repeat of the close before it).
TEST(MessagePacerTest, EveryMessageWithoutAnIdIsHandledOnceInOrder)
{
    struct Case
    {
        const char *name;
        QList<Message> messages;
    };
    QList<Message> praise = repeated({PraiseOpen, PraiseClose}, 75);
    QList<Message> twoStudents = repeated({MicOn}, 1, "s-1") + repeated({MicOn, MicOff}, 3, "s-2")
                                 + repeated({MicOff, MicOn}, 1, "s-1");
    const Case cases[] = {
        {"75 praise boards opened and closed", praise},
        {"a ranking opened, closed and opened again", repeated({RankingOpen, RankingClose, RankingOpen}, 1)},
        {"a student put on air, off and on again", repeated({MicOn, MicOff, MicOn}, 1)},
        {"two students on and off", twoStudents},
        {"class on, end, on again", repeated({ClassOn, ClassEnd, ClassOn}, 1)},
        {"the same exercise push twice", repeated({Exercise}, 2)},
    };
    for (const Case &c : cases) {
        for (const bool burst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (burst ? ", in a burst" : ", one by one"));
            const QList<Message> handled = throughPacer(c.messages, burst);
            EXPECT_TRUE(modelOf(handled) == modelOf(c.messages));
            ASSERT_EQ(handled.size(), c.messages.size());
            for (int i = 0; i < handled.size(); ++i)
                ASSERT_EQ(handled.at(i).text, c.messages.at(i).text) << "message " << i;
        }
    }
}

// Orders generated over the kinds without an id, bursts up to twice the
// bound, posted in one go or spread over turns of the loop: the handler sees
// exactly the messages posted, in their order, and the screen ends as the
// model says.
TEST(MessagePacerTest, GeneratedOrdersEndAsHandlingEveryMessageInOrder)
{
    QRandomGenerator random(20261217);
    for (int round = 0; round < 40; ++round) {
        const int size = round < 30 ? int(random.bounded(1, 120)) : int(random.bounded(1, 2 * MessagePacer::Capacity));
        QList<Message> messages;
        for (int i = 0; i < size; ++i) {
            const Kind kind = Kind(random.bounded(int(PraiseOpen), int(Exercise) + 1));
            messages.append({kind, body(kind, QStringLiteral("s-%1").arg(random.bounded(3)))});
        }
        QList<Message> handled;
        MessagePacer pacer([&](int type, const QString &text) { handled.append({Kind(type), text}); });
        const int turnEvery = int(random.bounded(1, 200));
        for (int i = 0; i < size; ++i) {
            pacer.post(messages.at(i).kind, messages.at(i).text);
            if (i % turnEvery == turnEvery - 1)
                QCoreApplication::processEvents();
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return pacer.waiting() == 0; })) << "round " << round;
        QCoreApplication::processEvents();
        SCOPED_TRACE(round);
        ASSERT_EQ(handled.size(), size);
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(handled.at(i).text, messages.at(i).text) << "message " << i;
        EXPECT_TRUE(modelOf(handled) == modelOf(messages));
    }
}

// More than the bound posted in one turn: the oldest waiting ones go on at
// once, in their order, instead of being lost, and the queue stays within
// the bound. A class-on and an exercise among them reach the handler.
TEST(MessagePacerTest, PastTheBoundTheOldestGoOnInsteadOfBeingLost)
{
    QList<Message> messages = repeated({ClassOn}, 1) + repeated({Exercise}, 1);
    for (int i = 0; i < 1300 - 2; ++i)
        messages.append({RankingOpen, QStringLiteral("{\"code\":3,\"data\":{\"n\":%1}}").arg(i)});
    QList<Message> handled;
    int mostWaiting = 0;
    MessagePacer pacer([&](int type, const QString &text) { handled.append({Kind(type), text}); });
    for (const Message &m : messages) {
        pacer.post(m.kind, m.text);
        mostWaiting = std::max(mostWaiting, pacer.waiting());
    }
    EXPECT_LE(mostWaiting, MessagePacer::Capacity);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pacer.waiting() == 0; }));
    ASSERT_EQ(handled.size(), messages.size());
    for (int i = 0; i < handled.size(); ++i)
        ASSERT_EQ(handled.at(i).text, messages.at(i).text) << "message " << i;
    EXPECT_EQ(modelOf(handled).exercisesPushed, 1);
    EXPECT_TRUE(modelOf(handled).classOn);
}

// Messages in steps of a clock (the replay's player hands out what is due at
// a step in one go): a message of a later step finds the burst of an earlier
// one handled, all of it and in order, before it; without steps (the live
// room) a later message waits its turn behind the burst.
TEST(MessagePacerTest, ALaterStepFindsTheBurstBeforeItHandled)
{
    for (const bool steps : {true, false}) {
        SCOPED_TRACE(steps ? "in steps" : "without steps");
        QStringList handled;
        MessagePacer pacer([&](int, const QString &text) { handled << text; });
        pacer.setFollowsSteps(steps);
        const int burst = MessagePacer::SliceSize * 10;
        for (int i = 0; i < burst; ++i)
            pacer.post(1, QString::number(i));
        // The loop turns: the next message belongs to a later step.
        QCoreApplication::processEvents();
        ASSERT_LT(handled.size(), burst) << "the burst was handled in one turn";
        pacer.post(2, QStringLiteral("later"));
        if (steps)
            EXPECT_GE(handled.size(), burst) << "the later step waited behind the burst";
        else
            EXPECT_LT(handled.size(), burst);
        ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() == burst + 1; }));
        for (int i = 0; i < burst; ++i)
            ASSERT_EQ(handled.at(i), QString::number(i));
        EXPECT_EQ(handled.last(), QStringLiteral("later"));
    }
}
