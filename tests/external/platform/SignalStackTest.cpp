// Threads the program starts: each has a signal stack of its own while it
// runs, and a sanitizer that checks the program knows each of them (its leak
// check reads what each holds in its thread-local storage, the program's and
// a loaded module's).
#include <platform/KWOSignalStack.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <utility>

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

// Puts a block in a thread-local slot and gives back what was there.
using Swap = char *(*)(char *);

// A thread that holds a block only in its own thread-local storage (the slot
// `swap` fills) until it is let go.
class HoldingThread
{
public:
    // The block comes from the calling thread, as a thread's own records
    // often do (a thread object's data, made where the thread object is).
    HoldingThread(char *block, Swap swap)
        : m_swap(swap)
        , m_handed(block)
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
        m_swap(m_handed);
        m_handed = nullptr;
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_release; });
        delete[] m_swap(nullptr);
    }

    const Swap m_swap;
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

    // The module's storage is made on the thread's first use of it, apart
    // from the program's.
    void *module = ::dlopen(KWO_THREAD_SLOT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto swapInModule = reinterpret_cast<Swap>(::dlsym(module, "kwoSwapThreadSlot"));
    ASSERT_NE(swapInModule, nullptr);

    const struct
    {
        const char *where;
        Swap swap;
    } cases[] = {
        {"the program's thread-local storage", [](char *block) { return std::exchange(t_held, block); }},
        {"a loaded module's thread-local storage", swapInModule},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        HoldingThread thread(newBlock(), c.swap);
        EXPECT_TRUE(thread.hadSignalStack());
#ifdef KWO_TEST_LEAK_CHECK
        // Storage the sanitizer does not read (a thread it does not know, or
        // blocks it keeps wrong records of) leaves the block reported as a
        // leak, or ends the check.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    }
    ::dlclose(module);
}

} // namespace
