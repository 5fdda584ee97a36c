#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A program started by a test. The child is ended (SIGTERM, then SIGKILL)
// when the object goes away, and also when the test process dies.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts program with args; its standard output can be read with
    // readLine; its standard error goes to stderrFile when one is named.
    bool start(const std::string &program, const std::vector<std::string> &args,
               const std::string &stderrFile = std::string());
    // Next line of the child's standard output, without the newline; empty
    // when none arrived within timeoutMs or the child closed its output.
    std::string readLine(int timeoutMs);
    // Reads lines until one equals line; false when it did not come in time.
    bool waitForLine(const std::string &line, int timeoutMs);
    bool running();
    // Waits for the child to end by itself: its exit code, 128 + N when
    // signal N ended it, -1 when it did not end in time.
    int waitExit(int timeoutMs);
    // SIGTERM, then waits as waitExit does.
    int terminate(int timeoutMs);
    void stop();
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_buffer;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int freeLoopbackPort();
// True when something accepts TCP connections on 127.0.0.1:port.
bool portAccepts(int port);

} // namespace testsupport
