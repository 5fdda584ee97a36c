/*
 * Turns SIGTERM and SIGINT into the shared stop flag by waiting for them on a thread instead of in
 * a handler. A new thread inherits its creator's signal mask, which is why block() must come
 * first.
 */
#include "demo-teacher/SignalWatcher.h"

#include "school-sim/ShutdownSignal.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace demoteacher {

namespace {

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

SignalWatcher::SignalWatcher(schoolsim::ShutdownSignal &stop)
    : m_stop(stop)
{
}

SignalWatcher::~SignalWatcher()
{
    // Waits until the stop flag is set, but does not set it.
    join();
}

bool SignalWatcher::block()
{
    const sigset_t set = endingSignals();
    // A broken connection must not end the program either.
    std::signal(SIGPIPE, SIG_IGN);
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

void SignalWatcher::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void SignalWatcher::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void SignalWatcher::run()
{
    pthread_setname_np(pthread_self(), "teacher-signals");
    const sigset_t set = endingSignals();
    // Waking every 200 ms lets the thread notice a flag set elsewhere, without a signal.
    const timespec tick{0, 200 * 1000 * 1000};
    while (!m_stop.triggered()) {
        if (sigtimedwait(&set, nullptr, &tick) > 0)
            m_stop.trigger();
    }
}

} // namespace demoteacher
