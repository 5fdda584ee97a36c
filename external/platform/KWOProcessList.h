#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The programs the current user runs, read from /proc (what "tasklist" gave
// on the original platform). Processes of other users are not listed.
class KWOProcessList
{
public:
    // File names of the running programs of the current user (the name of
    // the executable, else the first word of the command line), one per
    // process. procRoot is for tests.
    static QStringList runningProgramNames(const QString &procRoot = QStringLiteral("/proc"));

    // Process ids of the current user's processes whose program file name is
    // exactly programName; the calling process is left out.
    static QList<qint64> processIds(const QString &programName, const QString &procRoot = QStringLiteral("/proc"));

    // True when a program of the current user has exactly this file name,
    // compared without regard to case when caseSensitive is false.
    static bool isRunning(const QString &programName, Qt::CaseSensitivity cs = Qt::CaseSensitive,
                          const QString &procRoot = QStringLiteral("/proc"));
};
