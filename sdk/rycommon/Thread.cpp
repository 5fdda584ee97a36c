/*
 * Wraps a std::thread that is created by start() rather than by the constructor, and lets it run
 * on detached if nobody joined it.
 */
#include "rycommon/private/Thread.h"

#include <atomic>

namespace RYL {

namespace {
std::atomic<int> g_threadNumber{0};
}

Thread::Thread(std::function<void()> function, int index)
    : m_name("Thread" + std::to_string(g_threadNumber++))
    , m_function(std::move(function))
    , m_index(index)
{
}

Thread::~Thread()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    if (m_started && !m_joined && m_thread && m_thread->joinable())
        m_thread->detach();
}

void Thread::start()
{
    m_started = true;
    m_thread = std::make_shared<std::thread>(m_function);
}

bool Thread::joinable() const
{
    return m_thread && m_thread->joinable();
}

// Needs an earlier start(), as there is no thread object before it.
void Thread::join()
{
    m_joined = true;
    m_thread->join();
}

std::thread::id Thread::id() const
{
    // Before start() this is the default id, which matches no running thread.
    return m_thread ? m_thread->get_id() : std::thread::id();
}

} // namespace RYL
