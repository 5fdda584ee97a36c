#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace schoolsim {

// The port that the client's on-line detector knocks at: a plain TCP
// listener that accepts every connection and closes it at once. Tests close
// it for a while (connections are refused) and open it again on the same
// port. One thread of its own owns the socket; it ends with the object.
class ProbeListener
{
public:
    ProbeListener() = default;
    ~ProbeListener();
    ProbeListener(const ProbeListener &) = delete;
    ProbeListener &operator=(const ProbeListener &) = delete;

    // Listens on host:port (0 = a free port); false with a message on failure.
    bool start(const std::string &host, int port, std::string &error);
    // Closes or reopens the listener; false with a message when it could not
    // be reopened (the port was taken meanwhile) or was never started.
    bool setOpen(bool open, std::string &error);
    bool isOpen() const;
    // The bound port, after start(); -1 before.
    int port() const;
    void stop();

private:
    void run();
    bool openSocket(std::string &error);
    void closeSocket();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_host;
    int m_port = -1;
    int m_fd = -1; // touched by the thread only once it runs
    bool m_wantOpen = true;
    bool m_open = false;
    bool m_stopping = false;
    unsigned m_applied = 0; // counts the thread's answers to setOpen
    unsigned m_requested = 0;
    std::string m_lastError;
    std::thread m_thread;
};

} // namespace schoolsim
