#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

// Hands classroom messages (type and text) to a handler in their order, a
// slice at a time: one turn of the event loop handles at most SliceSize
// messages, and the rest wait for the next turns. A message that comes while
// the turn has room is handled at once; a burst leaves the GUI thread free
// between its slices. The slice is counted in messages, not in time, so that
// what one turn handles does not hang on the machine's speed.
//
// Every message posted is handed on once, in its order: none is dropped.
// Messages of the teacher side carry no id of their own in their text (every
// close is the same text), so two equal texts are two messages; repeats of
// one message are dropped by its id before it gets here. At most Capacity
// messages wait: a message posted beyond that first hands the oldest waiting
// one on at once, so that a flood costs time in that turn, never a message.
class MessagePacer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(int type, const QString &text)>;

    static constexpr int SliceSize = 20;
    static constexpr int Capacity = 1000;

    explicit MessagePacer(Handler handler, QObject *parent = nullptr);

    void post(int type, const QString &text);
    // Drops every waiting message (the lesson or replay it belonged to ended).
    void clear();
    int waiting() const { return int(m_queue.size()); }

    // For messages that come in steps of a clock, all that is due at a step
    // in one go (a replay's player): a message of a later step first hands on
    // every message still waiting, so that a burst of one step never holds a
    // later step's message back past its time. The loop turning while
    // messages wait starts a new step. Off by default.
    void setFollowsSteps(bool follows) { m_followsSteps = follows; }

private:
    struct Item
    {
        int type;
        QString text;
        quint64 step;
    };
    bool turnHasRoom() const;
    void startTurn();
    void drain();
    // Hands the oldest waiting message on; false when the handler ended this
    // pacer.
    bool handOnFront();
    Handler m_handler;
    std::deque<Item> m_queue;
    QTimer m_next;
    // The messages of the current turn; it starts again once the loop has
    // turned.
    int m_turnCount = 0;
    bool m_turnOpen = false;
    bool m_handling = false;
    bool m_followsSteps = false;
    // Counts the turns of the loop while messages wait: the turn timer
    // fires once the loop has come round after they were posted.
    quint64 m_step = 0;
};
