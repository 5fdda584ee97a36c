#pragma once

#include <QObject>

class QEventLoop;

// Lets the windows just shown reach the screen before the start-up goes on
// with work that does not concern them. User input waits for the event loop,
// so nothing the user does is handled before the program has finished
// starting; other events (posted events, timers, sockets) are handled as
// the event loop would.
class KWOFirstPaint : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultBoundMs = 1000;

    // Waits until every visible top-level window has been exposed, at most
    // boundMs; true when they all were.
    static bool waitShown(int boundMs = kDefaultBoundMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KWOFirstPaint(QEventLoop *loop);
    static bool allExposed();

    QEventLoop *m_loop;
};
