#include "DeviceId.h"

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

    QProcess process;
    process.start(program, args, QIODevice::ReadWrite);
    if (!process.waitForStarted(waitMs)) {
        qDebug() << "DeviceId: command could not start:" << program;
        return QString();
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(waitMs)) {
        qDebug() << "DeviceId: command did not finish in time:" << program;
        process.kill();
        process.waitForFinished(1000);
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return clean(output, commandLine);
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
    if (!words.isEmpty())
        text.remove(words.last(), Qt::CaseInsensitive);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.simplified();
}

} // namespace dotbook
