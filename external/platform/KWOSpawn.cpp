/*
 * Starts programs through posix_spawn in two ways. run() captures standard output through a pipe
 * and holds the reading and the wait for the exit to one time limit, killing the program when that
 * runs out. detached() lets a short-lived shell start the program and waits only for the shell.
 * Both build their argument vector with Arguments and their signal state with Attributes, and both
 * collect their direct child with waitFor, so that no zombie stays behind.
 */
#include "platform/KWOSpawn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace {

// argv as posix_spawn wants it; the strings live as long as the object.
class Arguments
{
public:
    // The pointers are taken only after m_strings is complete, because growing the vector moves
    // its elements. The closing null marks the end of the list for posix_spawn.
    Arguments(const QString &program, const QStringList &args)
    {
        m_strings.push_back(QFile::encodeName(program));
        for (const QString &arg : args)
            m_strings.push_back(arg.toLocal8Bit());
        for (QByteArray &s : m_strings)
            m_pointers.push_back(s.data());
        m_pointers.push_back(nullptr);
    }
    const char *program() const { return m_strings.front().constData(); }
    char *const *argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_strings;
    std::vector<char *> m_pointers;
};

// Attributes every start shares: an empty signal mask, default actions.
class Attributes
{
public:
    // Blocked and ignored signals would otherwise be inherited by the new program. The two flags
    // are needed for the mask and the default set to take effect.
    Attributes()
    {
        posix_spawnattr_init(&m_attr);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attr, &none);
        posix_spawnattr_setsigdefault(&m_attr, &all);
        posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~Attributes() { posix_spawnattr_destroy(&m_attr); }
    const posix_spawnattr_t *get() const { return &m_attr; }

private:
    posix_spawnattr_t m_attr;
};

class FileActions
{
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    posix_spawn_file_actions_t *get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Returns the raw wait status (zero or more), -2 when WNOHANG finds the child still running, or -1
// when waitpid fails.
int waitFor(pid_t pid, int options)
{
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, options);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return -2; // still running
    return done == pid ? status : -1;
}

} // namespace

KWOSpawn::Output KWOSpawn::run(const QString &program, const QStringList &args, int waitMs, qint64 maxBytes)
{
    Output out;
    if (program.isEmpty())
        return out;
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 makes on
    // its standard output does not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return out;
    Arguments argv(program, args);
    Attributes attributes;
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The parent's write end is closed right after this, started or not; while it stayed open,
    // read would never report the end of the output.
    const int error = ::posix_spawnp(&pid, argv.program(), actions.get(), attributes.get(), argv.argv(), environ);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        return out;
    }
    out.started = true;

    QElapsedTimer timer;
    timer.start();
    bool late = false;
    char buffer[4096];
    for (;;) {
        // The limit covers the whole run, so each poll gets only the time that is left.
        const qint64 left = waitMs - timer.elapsed();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            late = ready == 0;
            break;
        }
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // its output closed (or failed)
        // Output beyond maxBytes is still read but dropped, so the program does not block on a
        // full pipe. With maxBytes 5000 and two reads of 4096, the second adds 904 bytes.
        const qint64 room = maxBytes - out.standardOutput.size();
        if (room > 0)
            out.standardOutput.append(buffer, int(qMin<qint64>(room, got)));
    }
    ::close(pipeFds[0]);

    // Its output closed: it is ending; within what is left of the wait.
    int status = -2;
    while (!late && (status = waitFor(pid, WNOHANG)) == -2) {
        if (timer.elapsed() >= waitMs) {
            late = true;
            break;
        }
        ::usleep(1000);
    }
    // The blocking wait after SIGKILL collects the child. Output read so far stays in the result.
    if (late) {
        ::kill(pid, SIGKILL);
        waitFor(pid, 0);
        return out;
    }
    out.ran = status >= 0;
    // A program ended by a signal has a valid status but no exit code, so exitCode is left as it
    // was.
    if (out.ran && WIFEXITED(status))
        out.exitCode = WEXITSTATUS(status);
    return out;
}

bool KWOSpawn::detached(const QString &program, const QStringList &args)
{
    // A name with a slash is used as a path, any other is looked up in PATH. The checks come first
    // because the shell's own exit status does not tell whether the background program could be
    // started.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isExecutable())
        return false;
    // A shell in between starts the program in the background and ends at
    // once, which leaves the program to the system; it takes the program
    // and its arguments as its own arguments and reads none of them.
    QStringList shellArgs{QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" </dev/null &"), path};
    // With path /bin/foo and arguments a and b, the shell sees $0 as /bin/foo and "$@" as a and b,
    // so spaces or quotes in them are not interpreted.
    shellArgs += args;
    Arguments argv(QStringLiteral("/bin/sh"), shellArgs);
    Attributes attributes;
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv.program(), nullptr, attributes.get(), argv.argv(), environ) != 0)
        return false;
    const int status = waitFor(pid, 0);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
