/*
 * Writes Qt messages to hourly files and bounds their size and age. handle does the work for each
 * message under logMutex: it builds the line, removes old files when the path changes, rolls a
 * full file over and appends. The folder, the current path and the size bound are shared state
 * guarded by that mutex; install sets the folder before it registers handle. rollOver and
 * removeOldFiles take no lock and rely on their caller holding it.
 */
#include "shell/KWOLogHandler.h"

#include <common/LogMask.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {
// Function statics are built on first use, so this and the accessors below work whatever the order
// of static initialisation.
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

// The hour file written last: a new one starts the removal of old hours.
QString &currentPath()
{
    static QString path;
    return path;
}

qint64 &maxFileBytes()
{
    static qint64 bytes = KWOLogHandler::MaxFileBytes;
    return bytes;
}
} // namespace

void KWOLogHandler::setMaxFileBytes(qint64 bytes)
{
    QMutexLocker lock(&logMutex());
    maxFileBytes() = bytes;
}

// With KeptFiles at 3, .3 is deleted, .2 becomes .3, .1 becomes .2 and the full file becomes .1.
// The order matters, as QFile::rename does not overwrite an existing file.
void KWOLogHandler::rollOver(const QString &path)
{
    const auto rolled = [&path](int n) { return path + QLatin1Char('.') + QString::number(n); };
    QFile::remove(rolled(KeptFiles));
    for (int n = KeptFiles - 1; n >= 1; --n)
        QFile::rename(rolled(n), rolled(n + 1));
    QFile::rename(path, rolled(1));
}

void KWOLogHandler::removeOldFiles(const QString &folder, const QDateTime &now)
{
    static const QRegularExpression name(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}-\\d{2}) KWOStudent\\.log(\\.\\d+)?$"));
    const QDateTime oldest = now.addDays(-KeptDays);
    const QStringList files = QDir(folder).entryList({QStringLiteral("* KWOStudent.log*")}, QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch match = name.match(file);
        if (!match.hasMatch())
            continue;
        const QDateTime hour = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd-hh"));
        // A file goes only when its whole hour had ended by the limit: with the limit at 09:30,
        // that day's 08 file goes (it ended at 09:00) and its 09 file stays.
        if (hour.isValid() && hour.addSecs(3600) <= oldest)
            QFile::remove(folder + QLatin1Char('/') + file);
    }
}

void KWOLogHandler::install(const QString &logDir)
{
    {
        // The lock ends before mkpath: the mutex is not recursive, so a message logged in there
        // through an already installed handler would wait for itself.
        QMutexLocker lock(&logMutex());
        logFolder() = logDir;
        currentPath().clear();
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
    const QString where =
        QStringLiteral("File:(%1) Line:(%2)").arg(QString::fromUtf8(file ? file : ""), QString::number(line));
    // Filling all places in one call keeps a "%1" inside the message text from being replaced.
    return QStringLiteral("%1 %2 %3 %4").arg(stamp, levelWord(type), where, kwo::LogMask::maskText(text));
}

void KWOLogHandler::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QMutexLocker lock(&logMutex());
    // One time serves both the stamp and the file name, so a line at the change of hour lands in
    // the file its stamp names.
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray line = formatLine(type, context.file, context.line, text, now).toUtf8() + "\r\n";
    const QString path = logFolder() + QLatin1Char('/') + fileName(now);
    if (path != currentPath()) {
        currentPath() = path;
        removeOldFiles(logFolder(), now);
    }
    const qint64 size = QFileInfo(path).size();
    // A missing file has size 0 and does not roll. With a bound of 100, 80 + 20 bytes still fit,
    // while 90 + 20 roll over first.
    if (size > 0 && size + line.size() > maxFileBytes())
        rollOver(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line);
    file.close();
}
