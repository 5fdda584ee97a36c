#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace rtcsim {

// Lets another process of the same user script the world: a local socket
// named by RTCSIM_CONTROL that answers one command line per line (see
// control::command), and a scenario file named by RTCSIM_SCENARIO whose
// lines run once in order ("sleep MS" waits). Started with the world; its
// threads end when the process ends.
class ControlServer
{
public:
    // Starts what the environment asks for, once per process.
    static void startFromEnvironment();

    ~ControlServer();

private:
    ControlServer() = default;
    void startSocket(const std::string &path);
    void startScenario(const std::string &path);
    void serve();
    void serveClient(int fd);
    void runScenario(const std::string &path);

    std::atomic<bool> m_stopping{false};
    int m_listenFd = -1;
    std::string m_socketPath;
    std::thread m_socketThread;
    std::thread m_scenarioThread;
};

} // namespace rtcsim
