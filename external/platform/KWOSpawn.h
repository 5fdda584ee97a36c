#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts programs without copying this process first (posix_spawn: the new
// process shares this one's memory until the program runs). A copy of the
// client, whose memory is large, costs a copy of its page tables, and then
// a fault on every page the client writes while the copy shares it: tens of
// milliseconds per start, and far more under a hypervisor.
//
// A program without a slash is looked for on PATH. No shell reads the
// arguments. The program's signal mask is empty and its signals have their
// default actions.
class KWOSpawn
{
public:
    struct Output
    {
        bool started = false; // the program could be started
        bool ran = false;     // it started and ended within the wait
        int exitCode = -1;    // when it ended by itself
        QByteArray standardOutput;
    };

    // Runs program with args, its standard input and error on /dev/null, and
    // returns what it wrote on standard output (at most maxBytes; the rest is
    // read and dropped) once it ended. After waitMs it is killed, ran is
    // false and the output is what came until then.
    static Output run(const QString &program, const QStringList &args, int waitMs, qint64 maxBytes = qint64(1) << 20);

    // Starts program with args as a process this one neither waits for nor
    // keeps as its child (a shell starts it in the background and ends, which
    // hands it to the system); its standard input is /dev/null, its output
    // goes where this process's goes, and it ignores SIGINT and SIGQUIT, as
    // any program started in the background by a shell does. False when the
    // program is not an executable file or could not be started.
    static bool detached(const QString &program, const QStringList &args);
};
