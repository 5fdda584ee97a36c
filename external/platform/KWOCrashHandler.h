#pragma once

#include <QByteArray>
#include <QString>

// Writes a crash record when the process dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) and then lets the signal end the
// process as it would have. Everything the handler needs is prepared
// beforehand, so that the handler itself only makes async-signal-safe
// calls: it creates the dump folder, writes
// "<dump folder>/<app name>-<yyyy_MM_dd_hh_mm_ss>-Code-<signal>-Addr-<fault
// address>-Flag-<si_code>-Para-0.dmp" (numbers in lower-case hexadecimal)
// holding the signal facts and a backtrace, and stores the prepared crash
// dot text in the pending-dot file, which the next start sends.
class KWOCrashHandler
{
public:
    // Installs the handler for the fatal signals (on an alternate stack of
    // each thread, KWOSignalStack, so that a stack overflow on any thread is
    // recorded too). dumpDir is made absolute now.
    static void install(const QString &dumpDir, const QString &appName);
    static bool isInstalled();
    // The text stored in the pending-dot file on a crash. Callable from the
    // thread that prepares it while other threads may crash.
    static void setCrashDot(const QByteArray &text);
    // The file the crash dot is kept in until the next start.
    static QString pendingDotPath(const QString &dumpDir);
    // The dump file name part for the given facts, as the handler writes it
    // (local time already broken down).
    static QString dumpFileName(const QString &appName, int year, int month, int day, int hour, int minute, int second,
                                unsigned long code, unsigned long address, unsigned long flags);
};
