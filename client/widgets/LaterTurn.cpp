/*
 * Defers work through one-shot timers owned by a context object; runEach() chains run() calls,
 * handing the remaining steps on after each one.
 */
#include "widgets/LaterTurn.h"

#include <QObject>
#include <QTimer>

void LaterTurn::run(QObject *context, std::function<void()> step)
{
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step = std::move(step)] {
        // Not a plain delete: the lambda now running, with step inside it, belongs to this timer's
        // connection.
        timer->deleteLater();
        step();
    });
    timer->start();
}

void LaterTurn::runEach(QObject *context, std::vector<std::function<void()>> steps)
{
    if (steps.empty())
        return;
    run(context, [context, steps = std::move(steps)]() mutable {
        steps.front()();
        steps.erase(steps.begin());
        runEach(context, std::move(steps));
    });
}
