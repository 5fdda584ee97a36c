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
// what one turn handles does not hang on the machine's speed. At most
// Capacity messages wait: beyond that the oldest waiting one is dropped with
// a warning, and a message equal to one still waiting is dropped as a repeat.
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

private:
    struct Item
    {
        int type;
        QString text;
    };
    bool turnHasRoom() const;
    void startTurn();
    void drain();

    Handler m_handler;
    std::deque<Item> m_queue;
    QTimer m_next;
    // The messages of the current turn; it starts again once the loop has
    // turned.
    int m_turnCount = 0;
    bool m_turnOpen = false;
    bool m_handling = false;
};
