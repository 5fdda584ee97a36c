/*
 * Gathers Qt's log messages in one process-wide list from a LogCapture's construction, which
 * empties the list and swaps the message handler, to its destruction, which puts the former
 * handler back. A mutex guards the list, as messages can come from several threads.
 */
#include "LogCapture.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

namespace {
QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&g_mutex);
    // Messages are only stored, not passed on to the former handler, so they don't appear in its
    // output meanwhile.
    g_lines << message;
}
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker locker(&g_mutex);
    g_lines.clear();
    g_previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&g_mutex);
    return g_lines;
}

QStringList LogCapture::linesWith(const QString &text) const
{
    return lines().filter(text);
}
