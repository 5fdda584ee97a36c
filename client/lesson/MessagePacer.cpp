#include "lesson/MessagePacer.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <utility>

MessagePacer::MessagePacer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, [this] {
        m_turnOpen = false;
        drain();
    });
}

bool MessagePacer::turnHasRoom() const
{
    return !m_turnOpen || m_turnCount < SliceSize;
}

void MessagePacer::startTurn()
{
    if (m_turnOpen)
        return;
    m_turnOpen = true;
    m_turnCount = 0;
    // The turn ends when the loop comes back to this timer.
    m_next.start();
}

void MessagePacer::post(int type, const QString &text)
{
    // Handled at once while nothing waits and the turn has room (a handler
    // that posts again is queued behind the message it handles).
    if (m_queue.empty() && !m_handling && turnHasRoom()) {
        startTurn();
        ++m_turnCount;
        QPointer<MessagePacer> alive(this);
        m_handling = true;
        m_handler(type, text);
        if (alive)
            m_handling = false;
        return;
    }
    const bool repeat = std::any_of(m_queue.begin(), m_queue.end(),
                                    [&](const Item &item) { return item.type == type && item.text == text; });
    if (repeat)
        return;
    if (int(m_queue.size()) >= Capacity) {
        qWarning() << "MessagePacer: more than" << Capacity << "messages wait; the oldest is dropped";
        m_queue.pop_front();
    }
    m_queue.push_back({type, text});
    if (!m_next.isActive())
        m_next.start();
}

void MessagePacer::clear()
{
    m_queue.clear();
}

void MessagePacer::drain()
{
    // With nothing waiting the turn stays closed and the timer idle: the
    // next message opens a turn of its own.
    if (m_handling || m_queue.empty())
        return;
    startTurn();
    while (!m_queue.empty() && turnHasRoom()) {
        const Item item = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_turnCount;
        // The handler may end the lesson, and this pacer with it.
        QPointer<MessagePacer> alive(this);
        m_handling = true;
        m_handler(item.type, item.text);
        if (!alive)
            return;
        m_handling = false;
    }
}
