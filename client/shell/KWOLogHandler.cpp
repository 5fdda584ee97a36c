#include "KWOLogHandler.h"

#include <LogMask.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace {
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &logFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void KWOLogHandler::install(const QString &logDir)
{
    {
        QMutexLocker lock(&logMutex());
        logFolder() = logDir;
    }
    QDir().mkpath(logDir);
    qInstallMessageHandler(&KWOLogHandler::handle);
}

void KWOLogHandler::uninstall()
{
    qInstallMessageHandler(nullptr);
}

QString KWOLogHandler::fileName(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd-hh")) + QStringLiteral(" KWOStudent.log");
}

QString KWOLogHandler::levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    default:
        return QString();
    }
}

QString KWOLogHandler::formatLine(QtMsgType type, const char *file, int line, const QString &text,
                                  const QDateTime &time)
{
    const QString stamp = QStringLiteral("[%1]  ").arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")));
    const QString where = QStringLiteral("File:(%1) Line:(%2)").arg(QString::fromUtf8(file ? file : ""), QString::number(line));
    return QStringLiteral("%1 %2 %3 %4").arg(stamp, levelWord(type), where, kwo::LogMask::maskText(text));
}

void KWOLogHandler::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QMutexLocker lock(&logMutex());
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = formatLine(type, context.file, context.line, text, now);
    QFile file(logFolder() + QLatin1Char('/') + fileName(now));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream stream(&file);
    stream << line << "\r\n";
    stream.flush();
    file.close();
}
