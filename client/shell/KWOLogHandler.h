#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The client's Qt message handler: every message of the process is
// appended, under a mutex, to one file per clock hour in the log folder
// ("yyyy-MM-dd-hh KWOStudent.log"), as
// "[yyyy-MM-dd hh:mm:ss ddd]   Debug: File:(file) Line:(n) text".
// Secret values (tokens, passwords, signatures) are masked before writing.
// An hour file that reaches the size bound rolls over: it becomes
// "<name>.1" (the older ones ".2" up to ".<KeptFiles>", the oldest goes)
// and writing starts a new file of the name. Whenever writing starts in a
// new hour's file, the hour files (and their roll-overs) of hours more than
// KeptDays days back are removed; other files of the folder stay.
class KWOLogHandler
{
public:
    static constexpr qint64 MaxFileBytes = 20 * 1024 * 1024;
    static constexpr int KeptFiles = 3;
    static constexpr int KeptDays = 7;

    static void install(const QString &logDir);
    static void uninstall();
    // The size bound keeps its value; tests lower it here.
    static void setMaxFileBytes(qint64 bytes);

    static QString fileName(const QDateTime &time);
    static QString levelWord(QtMsgType type);
    static QString formatLine(QtMsgType type, const char *file, int line, const QString &text, const QDateTime &time);

private:
    // Moves the full file aside as described above.
    static void rollOver(const QString &path);
    // Removes the hour files of hours more than KeptDays days before now.
    static void removeOldFiles(const QString &folder, const QDateTime &now);
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
};
