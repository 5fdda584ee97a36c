/*
 * Runs a local event loop until the visible top-level windows are exposed or a timer ends it.
 * waitShown installs a temporary filter on the application, and an expose event of a window makes
 * that filter check allExposed again.
 */
#include "shell/KWOFirstPaint.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

KWOFirstPaint::KWOFirstPaint(QEventLoop *loop)
    : m_loop(loop)
{
}

bool KWOFirstPaint::allExposed()
{
    // Hidden windows are skipped; with no visible window the result is true.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !window->isExposed())
            return false;
    }
    return true;
}

bool KWOFirstPaint::waitShown(int boundMs)
{
    if (allExposed())
        return true;
    QEventLoop loop;
    KWOFirstPaint watch(&loop);
    qApp->installEventFilter(&watch);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    qApp->removeEventFilter(&watch);
    // Asked anew because the loop may have ended by the time bound.
    return allExposed();
}

bool KWOFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    // The window paints on this event after the filter: quitting only ends
    // the loop once the event has been delivered.
    if (event->type() == QEvent::Expose && watched->isWindowType() && allExposed())
        m_loop->quit();
    return QObject::eventFilter(watched, event);
}
