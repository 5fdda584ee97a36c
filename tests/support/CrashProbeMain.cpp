// Tests that crash on purpose, run by CrashStackTest under the shared Qt
// test main: each dies of the signal it is named after. Disabled, so that
// only a run that asks for them runs them.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

namespace {

// A crash on purpose leaves no core file.
void noCoreFile()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

} // namespace

TEST(CrashProbe, DISABLED_Aborts)
{
    noCoreFile();
    std::abort();
}

TEST(CrashProbe, DISABLED_Faults)
{
    noCoreFile();
    int *volatile nowhere = nullptr;
    *nowhere = 1;
}
