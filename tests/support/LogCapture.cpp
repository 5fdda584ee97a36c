/*
 * Keeps one Qt message handler installed while captures are alive and adds each message to all of
 * them. The first capture installs it and the last one to go puts the earlier handler back. One
 * mutex guards the list of captures, their lines and the saved handler.
 */
#include "LogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace testsupport {

namespace {
QMutex g_mutex;
// The captures alive, innermost last, and the handler from before the first.
QList<LogCapture *> g_active;
QtMessageHandler g_previous = nullptr;

} // namespace

void LogCapture::collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        for (LogCapture *capture : qAsConst(g_active))
            capture->m_lines << message;
        // Copied so that the call is made after the lock is released: a handler that logs would
        // otherwise deadlock on this non-recursive mutex.
        previous = g_previous;
    }
    if (previous)
        previous(type, context, message);
}

LogCapture::LogCapture()
{
    QMutexLocker lock(&g_mutex);
    if (g_active.isEmpty())
        g_previous = qInstallMessageHandler(collect);
    g_active << this;
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&g_mutex);
    g_active.removeOne(this);
    if (g_active.isEmpty()) {
        qInstallMessageHandler(g_previous);
        g_previous = nullptr;
    }
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return m_lines;
}

QStringList LogCapture::linesWith(const QString &text) const
{
    return lines().filter(text);
}

void LogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    m_lines.clear();
}

} // namespace testsupport
