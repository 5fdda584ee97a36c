#include "lesson/MessagePacer.h"

#include <QPointer>

#include <utility>

MessagePacer::MessagePacer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, [this] {
        // The loop has turned since the messages waiting were posted.
        ++m_step;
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
    const quint64 step = m_step;
    if (!m_handling) {
        // The waiting messages of an earlier step are due now, before this
        // one.
        while (m_followsSteps && !m_queue.empty() && m_queue.front().step < step) {
            if (!handOnFront())
                return;
        }
        // Beyond the bound the oldest waiting message goes on at once.
        while (int(m_queue.size()) >= Capacity) {
            if (!handOnFront())
                return;
        }
    }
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
    m_queue.push_back({type, text, step});
    if (!m_next.isActive())
        m_next.start();
}

void MessagePacer::clear()
{
    m_queue.clear();
}

bool MessagePacer::handOnFront()
{
    const Item item = std::move(m_queue.front());
    m_queue.pop_front();
    ++m_turnCount;
    // The handler may end the lesson, and this pacer with it.
    QPointer<MessagePacer> alive(this);
    m_handling = true;
    m_handler(item.type, item.text);
    if (!alive)
        return false;
    m_handling = false;
    return true;
}

void MessagePacer::drain()
{
    // With nothing waiting the turn stays closed and the timer idle: the
    // next message opens a turn of its own.
    if (m_handling || m_queue.empty())
        return;
    startTurn();
    while (!m_queue.empty() && turnHasRoom()) {
        if (!handOnFront())
            return;
    }
}
