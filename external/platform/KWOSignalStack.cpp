#include "platform/KWOSignalStack.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>

namespace {

// The stack this library gave the thread, given back when the thread ends.
struct OwnedStack
{
    void *stack = nullptr;
    ~OwnedStack()
    {
        if (!stack)
            return;
        stack_t current;
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == stack) {
            stack_t off;
            std::memset(&off, 0, sizeof(off));
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        ::munmap(stack, KWOSignalStack::kSize);
    }
};
thread_local OwnedStack t_owned;

struct ThreadEntry
{
    void *(*start)(void *);
    void *arg;
};

void *startWithSignalStack(void *p)
{
    const ThreadEntry entry = *static_cast<ThreadEntry *>(p);
    delete static_cast<ThreadEntry *>(p);
    KWOSignalStack::giveThisThread();
    return entry.start(entry.arg);
}

} // namespace

bool KWOSignalStack::giveThisThread()
{
    stack_t current;
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return true;
    void *stack = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return false;
    stack_t ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.ss_sp = stack;
    ss.ss_size = kSize;
    if (::sigaltstack(&ss, nullptr) != 0) {
        ::munmap(stack, kSize);
        return false;
    }
    t_owned.stack = stack;
    return true;
}

// A sanitizer's run-time library has its own thread creation, which
// registers each thread it starts: its leak check reads the stacks and the
// thread-local storage of the threads it knows only. Linked into the program
// itself, as clang links it, it stands beside the definition below instead
// of after it, and only this name reaches it; in a program without a
// sanitizer it is null.
extern "C" int __interceptor_pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *)
    __attribute__((weak));

// Every thread of the process is created here first (the program's own
// definition comes before the C library's): its entry gets its signal stack
// before it runs, then a sanitizer's thread creation, or else the next
// definition (the C library's, or a sanitizer's library), creates the thread.
extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                                                                     void *(*start)(void *), void *arg) noexcept
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create next = __interceptor_pthread_create
                                   ? &__interceptor_pthread_create
                                   : reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!next)
        return EAGAIN;
    auto *entry = new (std::nothrow) ThreadEntry{start, arg};
    if (!entry)
        return EAGAIN;
    const int result = next(thread, attr, &startWithSignalStack, entry);
    if (result != 0)
        delete entry;
    return result;
}
