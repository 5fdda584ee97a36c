/*
 * Runs a child program with its standard output on a pipe and its standard error in a file, and
 * puts a time limit on each wait for its lines or its end. start() forks and keeps the pid and the
 * pipe's read end; readLine() cuts lines out of what it collects in m_buffer, and waitForLine()
 * repeats it. A positive m_pid means a child not yet reaped, so waitExit() resets it and the
 * destructor kills and reaps only such a child.
 */
#include "TeacherProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef KWO_DEMO_TEACHER_PROGRAM
#error "KWO_DEMO_TEACHER_PROGRAM must name the demo teacher program"
#endif

TeacherProcess::~TeacherProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (m_stdout >= 0)
        close(m_stdout);
}

bool TeacherProcess::start(const std::vector<std::string> &args, const std::string &stderrFile)
{
    // Close-on-exec drops both ends in the new program; the copies dup2 makes lack the flag and
    // stay open.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const int errFd = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (errFd < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    std::vector<std::string> store{KWO_DEMO_TEACHER_PROGRAM};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : store)
        argv.push_back(arg.data());
    // The pointers lead into the strings of store, so store must not change from here to execv.
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect sends no death signal; a changed parent pid
        // shows that case.
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this end open, read() could not report the end of the child's output.
    close(fds[1]);
    close(errFd);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_stdout = fds[0];
    return true;
}

std::string TeacherProcess::readLine(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (m_stdout < 0 || left <= 0)
            return std::string();
        pollfd p{m_stdout, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = read(m_stdout, chunk, sizeof chunk);
        // With -1 stored, the next round returns empty once no whole line is left, and the
        // destructor does not close the descriptor again.
        if (n <= 0) {
            close(m_stdout);
            m_stdout = -1;
            continue;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

bool TeacherProcess::waitForLine(const std::string &line, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (readLine(static_cast<int>(left)) == line)
            return true;
    }
    return false;
}

int TeacherProcess::waitExit(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            // SIGTERM, number 15, comes out as 143.
            return 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int TeacherProcess::terminate(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGTERM);
    return waitExit(timeoutMs);
}
