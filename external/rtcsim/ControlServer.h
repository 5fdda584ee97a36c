#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace rtcsim {

// Lets another process of the same user script the world: a local socket
// named by RTCSIM_CONTROL that answers one command line per line (see
// control::command), and a scenario file named by RTCSIM_SCENARIO whose
// lines run once in order ("sleep MS" waits). Started with the world; its
// threads end when the process ends. The socket serves its clients side by
// side (at most kMaxClients); a client silent for the idle limit is closed.
class ControlServer
{
public:
    // Starts what the environment asks for, once per process.
    static void startFromEnvironment();

    ~ControlServer();

    static constexpr size_t kMaxClients = 16;
    static void setClientIdleMs(int ms);

private:
    struct Client;
    ControlServer() = default;
    void startSocket(const std::string &path);
    void startScenario(const std::string &path);
    void serve();
    // Reads what the client sent and answers its whole lines; false when
    // the client is to be closed.
    bool serveInput(Client &client);
    void runScenario(const std::string &path);

    std::atomic<bool> m_stopping{false};
    int m_listenFd = -1;
    std::string m_socketPath;
    std::thread m_socketThread;
    std::thread m_scenarioThread;
};

} // namespace rtcsim
