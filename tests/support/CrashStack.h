#pragma once

namespace testsupport {

// Prints the stack of a thread that dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT: a fault, an abort, a smashed stack) to
// standard error, with the name of the test that ran, and then lets the
// signal end the process as it would have, so that a test that crashes
// once leaves something to diagnose. A signal that something else already
// handles (a sanitizer's report of a fault) keeps its handler. The handler
// makes only async-signal-safe calls; the stack's frames are named as the
// dynamic symbols name them (a program's own functions by their offset:
// `addr2line -e <program> <offset>`).
class CrashStack
{
public:
    // Installs the handler; the test listener keeps the running test's name.
    static void install();
    // The test the handler names (cut to its buffer); null for none.
    static void setTestName(const char *name);
};

} // namespace testsupport
