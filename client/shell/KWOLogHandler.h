#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The client's Qt message handler: every message of the process is
// appended, under a mutex, to one file per clock hour in the log folder
// ("yyyy-MM-dd-hh KWOStudent.log"), as
// "[yyyy-MM-dd hh:mm:ss ddd]   Debug: File:(file) Line:(n) text".
// Secret values (tokens, passwords, signatures) are masked before writing.
class KWOLogHandler
{
public:
    static void install(const QString &logDir);
    static void uninstall();

    static QString fileName(const QDateTime &time);
    static QString levelWord(QtMsgType type);
    static QString formatLine(QtMsgType type, const char *file, int line, const QString &text,
                              const QDateTime &time);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
};
