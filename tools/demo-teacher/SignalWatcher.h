#pragma once

#include <thread>

namespace schoolsim {
class ShutdownSignal;
}

namespace demoteacher {

// SIGTERM and SIGINT end the teacher: block() keeps them from every thread
// (call it before any thread starts), and the watcher's own thread takes
// them and sets the stop flag. Its thread ends once the flag is set, for
// whatever reason.
class SignalWatcher
{
public:
    explicit SignalWatcher(schoolsim::ShutdownSignal &stop);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher &) = delete;
    SignalWatcher &operator=(const SignalWatcher &) = delete;

    static bool block();
    void start();
    void join();

private:
    void run();

    schoolsim::ShutdownSignal &m_stop;
    std::thread m_thread;
};

} // namespace demoteacher
