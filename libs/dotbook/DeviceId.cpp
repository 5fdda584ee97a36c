/*
 * Obtains the device id by running a command and tidying what it prints. cached() looks in a table
 * keyed by the whole command line and falls back to read(), which splits the line, runs the
 * program and hands the output to clean(). The table is static, so all callers share it under one
 * mutex.
 */
#include "dotbook/DeviceId.h"

#include <platform/KWOSpawn.h>

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStringList>

namespace dotbook {

QString DeviceId::read(const QString &commandLine, int waitMs)
{
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return QString();
    const QString program = args.takeFirst();

    // Started without a copy of this (large) process.
    const KWOSpawn::Output result = KWOSpawn::run(program, args, waitMs);
    if (!result.started) {
        qDebug() << "DeviceId: command could not start:" << program;
        return QString();
    }
    if (!result.ran)
        qDebug() << "DeviceId: command did not finish in time:" << program;
    // Reached after a timeout too: whatever standardOutput then holds is still cleaned and
    // returned.
    return clean(QString::fromLocal8Bit(result.standardOutput), commandLine);
}

QString DeviceId::cached(const QString &commandLine, int waitMs)
{
    static QMutex lock;
    static QHash<QString, QString> answers;
    {
        QMutexLocker locked(&lock);
        const auto found = answers.constFind(commandLine);
        if (found != answers.constEnd())
            return found.value();
    }
    // Run without the lock: a slow command holds back no other caller.
    const QString answer = read(commandLine, waitMs);
    // Two callers may both have run the command; the later insert replaces the earlier one.
    if (!answer.isEmpty()) {
        QMutexLocker locked(&lock);
        answers.insert(commandLine, answer);
    }
    return answer;
}

QString DeviceId::clean(const QString &output, const QString &commandLine)
{
    QString text = output;
    const QStringList words = commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // With a command ending in "get uuid", the output "UUID\r\n4C-01\r\n" comes out as "4C-01".
    if (!words.isEmpty())
        text.remove(words.last(), Qt::CaseInsensitive);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.simplified();
}

} // namespace dotbook
