// Threads the program starts: each has a signal stack of its own while it
// runs, and a sanitizer that checks the program knows each of them (its leak
// check reads what each holds).
#include <platform/KWOSignalStack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define KWO_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KWO_TEST_LEAK_CHECK 1
#endif
#endif
#ifdef KWO_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

__attribute__((noinline)) char *newBlock()
{
    return new char[4096];
}

bool hasSignalStack()
{
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

// Where a thread keeps what only it refers to.
thread_local char *t_held = nullptr;

// A thread that holds a block only in its own thread-local storage until it
// is let go.
class HoldingThread
{
public:
    // The block comes from the calling thread, as a thread's own records
    // often do (a thread object's data, made where the thread object is).
    explicit HoldingThread(char *block)
        : m_handed(block)
        , m_thread([this] { run(); })
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    ~HoldingThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    bool hadSignalStack() const { return m_hadSignalStack; }

private:
    void run()
    {
        m_hadSignalStack = hasSignalStack();
        std::unique_lock<std::mutex> lock(m_mutex);
        // Nothing but this thread's storage points at the block now.
        t_held = m_handed;
        m_handed = nullptr;
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_release; });
        delete[] t_held;
        t_held = nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    char *m_handed = nullptr;
    bool m_holding = false;
    bool m_release = false;
    std::atomic<bool> m_hadSignalStack{false};
    std::thread m_thread;
};

TEST(SignalStack, TheCallingThreadAndEveryStartedThreadHaveOneAndTheLeakCheckReadsWhatTheyHold)
{
    EXPECT_TRUE(KWOSignalStack::giveThisThread());
    EXPECT_TRUE(hasSignalStack());
    HoldingThread thread(newBlock());
    EXPECT_TRUE(thread.hadSignalStack());
#ifdef KWO_TEST_LEAK_CHECK
    // The storage of a thread the sanitizer does not know is not read: its
    // block would be reported as a leak.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
