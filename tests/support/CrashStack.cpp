/*
 * Catches fatal signals, prints the running test's name and the thread's stack to standard error,
 * and then lets the signal end the process. install saves each signal's earlier action and
 * setTestName copies the name into a fixed buffer, so the handler finds both ready without
 * allocating. An atomic flag lets a single thread print.
 */
#include "CrashStack.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace testsupport {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previousFatal[sizeof(kCrashSignals) / sizeof(kCrashSignals[0])];
char g_crashingTest[512];
std::atomic<bool> g_crashPrinting{false};

// Goes on after a partial write and gives up on an error, as the handler has nowhere else to
// report it.
void writeToStandardError(const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

const char *fatalSignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    }
    return "a fatal signal";
}

int fatalSignalIndex(int sig)
{
    for (size_t i = 0; i < sizeof(kCrashSignals) / sizeof(kCrashSignals[0]); ++i)
        if (kCrashSignals[i] == sig)
            return static_cast<int>(i);
    return -1;
}

void printStackAndEnd(int sig, siginfo_t *info, void *)
{
    // The first thread to die prints; another one that dies meanwhile goes
    // on to the end at once.
    if (!g_crashPrinting.exchange(true)) {
        writeToStandardError("\n*** ");
        writeToStandardError(fatalSignalName(sig));
        writeToStandardError(" in ");
        writeToStandardError(g_crashingTest[0] ? g_crashingTest : "no test");
        writeToStandardError(": the stack of the thread it ended ***\n");
        void *frames[128];
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
        writeToStandardError("*** end of the stack ***\n");
    }
    // With the earlier action back in place, the repeated signal ends the process instead of
    // coming here again. A raised signal stays blocked while the handler runs and is delivered
    // when it returns.
    const int index = fatalSignalIndex(sig);
    if (index >= 0)
        ::sigaction(sig, &g_previousFatal[index], nullptr);
    // A fault the processor raised comes again as the instruction runs
    // again; one sent (abort, kill) is sent again.
    if (info && info->si_code > 0 && sig != SIGABRT)
        return;
    ::raise(sig);
}

} // namespace

void CrashStack::setTestName(const char *name)
{
    if (!name) {
        g_crashingTest[0] = '\0';
        return;
    }
    // Cuts the name to 511 bytes, leaving room for the terminator.
    const size_t n = std::min(std::strlen(name), sizeof(g_crashingTest) - 1);
    std::memcpy(g_crashingTest, name, n);
    g_crashingTest[n] = '\0';
}

void CrashStack::install()
{
    // backtrace() loads its unwinder on first use: that is done here, not in
    // the handler.
    void *frames[2];
    ::backtrace(frames, 2);

    // Room to print on when the stack itself ran over.
    static char alternate[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof(alternate);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &printStackAndEnd;
    // SA_ONSTACK is what makes the handler run on the alternate stack set above.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof(kCrashSignals) / sizeof(kCrashSignals[0]); ++i) {
        struct sigaction current;
        if (::sigaction(kCrashSignals[i], nullptr, &current) != 0)
            continue;
        // SA_SIGINFO tells which of the two handler fields is in use. An ignored signal counts as
        // handled too, and a second install finds its own handler here and leaves the saved
        // actions alone.
        const bool handled = (current.sa_flags & SA_SIGINFO) ? current.sa_sigaction != nullptr
                                                             : current.sa_handler != SIG_DFL;
        if (handled)
            continue;
        // Saved before the handler goes in, so the handler has an action to restore from its first
        // signal on.
        g_previousFatal[i] = current;
        ::sigaction(kCrashSignals[i], &action, nullptr);
    }
}

} // namespace testsupport
