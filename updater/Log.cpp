/*
 * Turns each Qt message into one record, echoes it on standard error and appends it to the run's
 * log file. Messages come in through messageHandler; until init has run they are held in memory,
 * and init writes them out ahead of later ones. One mutex covers the file and the held lines, so
 * messages may come from several threads. Opening the file also deletes logs that have grown too
 * old.
 */
#include "updater/Log.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#include <cstdio>

namespace updater {

namespace {

const char kStampFormat[] = "yyyy_MM_dd__hh_mm_ss";

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

QString levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug");
    case QtWarningMsg:
        return QStringLiteral("Warning");
    case QtCriticalMsg:
        return QStringLiteral("Critical");
    case QtFatalMsg:
        return QStringLiteral("Fatal");
    case QtInfoMsg:
        return QStringLiteral("Info");
    }
    return QString();
}

} // namespace

Log::Log() = default;

Log::~Log()
{
    if (m_file.isOpen())
        m_file.close();
}

Log *Log::instance()
{
    static Log *log = new Log; // lives until the program ends
    return log;
}

// Runs wholly under the log's mutex, which is not recursive: nothing called from here may send a
// Qt message, or messageHandler would wait for the lock forever. When the file cannot be opened,
// the held lines are dropped and later messages reach standard error only.
void Log::init(const QString &name)
{
    QMutexLocker lock(&logMutex());
    m_name = name;
    openFile();
    m_enabled = true;
    // With 10003 messages before init, 10000 are held and this line, placed after them, reports
    // the other 3.
    if (m_heldDropped > 0)
        m_held << QStringLiteral("[Warning File: Line:0 Func: Time:%1]%2 earlier lines were not kept")
                      .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")))
                      .arg(m_heldDropped);
    if (m_file.isOpen() && !m_held.isEmpty()) {
        QTextStream out(&m_file);
        out.setCodec("UTF-8");
        for (const QString &record : qAsConst(m_held))
            out << record << "\r\n";
        out.flush();
        m_file.flush();
    }
    m_held.clear();
    m_heldDropped = 0;
}

void Log::openFile()
{
    QDir().mkpath(QStringLiteral("./log/%1/").arg(m_name));
    const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(kStampFormat));
    m_file.setFileName(QStringLiteral("./log/%1/%2.log").arg(m_name, stamp));
    m_file.open(QIODevice::ReadWrite | QIODevice::Append);
    removeOldLogs();
}

void Log::removeOldLogs()
{
    const QString folder = QStringLiteral("./log/%1/").arg(m_name);
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Readable,
                                                     QDir::Name);
    const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
    for (const QString &name : names) {
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.size() != 2)
            continue;
        const QDateTime stamp = QDateTime::fromString(parts.at(0), QLatin1String(kStampFormat));
        // An unreadable name counts as the largest time, so it is removed too.
        const quint32 then = stamp.isValid() ? quint32(stamp.toSecsSinceEpoch()) : 0xffffffffu;
        // The difference is unsigned, and 864000 seconds are ten days. A stamp in the future wraps
        // round to a huge age: 60 seconds ahead gives 4294967236, so that file goes too. The file
        // just opened has an age near 0 and stays.
        if (quint32(now - then) < 864000u)
            continue;
        QFile::remove(QStringLiteral("./log/%1/%2").arg(m_name, name));
    }
}

QString Log::record(QtMsgType type, const QMessageLogContext &context, const QString &text, const QString &time)
{
    const QString file = context.file ? QString::fromUtf8(context.file).split(QLatin1Char('\\')).last() : QString();
    const QString function = context.function ? QString::fromUtf8(context.function) : QString();
    // The five strings go in with a single arg call, so a percent sign in a file or function name
    // is not taken for a placeholder; the message is appended afterwards for the same reason.
    return QStringLiteral("[%1 File:%2 Line:%3 Func:%4 Time:%5]")
               .arg(levelWord(type), file, QString::number(context.line), function, time)
           + text;
}

void Log::writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    QMutexLocker lock(&logMutex());
    const QString line = record(type, context, text, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    if (!m_enabled) {
        if (m_held.size() < kHeldRecords)
            m_held << line;
        else
            ++m_heldDropped;
        return;
    }
    if (!m_file.isOpen())
        return;
    QTextStream out(&m_file);
    out.setCodec("UTF-8");
    out << line << "\r\n";
    out.flush();
    m_file.flush();
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Log::instance()->writeMessage(type, context, text);
}

} // namespace updater
