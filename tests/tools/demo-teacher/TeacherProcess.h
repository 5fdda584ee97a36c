#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The demo teacher program started by a test: its standard output is read
// line by line, its standard error goes to a file, and unlike the shared
// ChildProcess it reports how the program ended. A program still running
// when the object goes away is killed (SIGKILL), and it dies with the test.
class TeacherProcess
{
public:
    TeacherProcess() = default;
    ~TeacherProcess();
    TeacherProcess(const TeacherProcess &) = delete;
    TeacherProcess &operator=(const TeacherProcess &) = delete;

    bool start(const std::vector<std::string> &args, const std::string &stderrFile);
    // The next line on standard output, empty when none came in time.
    std::string readLine(int timeoutMs);
    // Reads lines until one equals `line`; false when it did not come in time.
    bool waitForLine(const std::string &line, int timeoutMs);
    // Waits for the program to end by itself; its exit code, -1 when it did
    // not end in time, 128 + N when signal N ended it.
    int waitExit(int timeoutMs);
    // Sends SIGTERM and waits as waitExit does.
    int terminate(int timeoutMs);
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_buffer;
};
