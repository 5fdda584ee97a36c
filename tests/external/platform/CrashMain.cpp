// Installs the crash handler with the dump folder and crash dot given on
// the command line, then dies of the signal named there, or of a stack
// overflow on the main thread or on a thread it starts:
//   kwoplatform_crash <dump folder> <dot text> segv|abort|fpe|overflow|thread-overflow
#include <platform/KWOCrashHandler.h>

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
// Recurses until the stack is used up (depth never comes back to 0).
int deep(int depth)
{
    volatile char frame[1024];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    if (depth == 0)
        return 0;
    return deep(depth + 1) + frame[(depth + 1) % sizeof(frame)];
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    KWOCrashHandler::install(QString::fromLocal8Bit(argv[1]), QStringLiteral("棠溪课堂"));
    KWOCrashHandler::setCrashDot(QByteArray(argv[2]));
    std::printf("installed\n");
    std::fflush(stdout);
    if (std::strcmp(argv[3], "segv") == 0) {
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (std::strcmp(argv[3], "abort") == 0) {
        std::abort();
    } else if (std::strcmp(argv[3], "overflow") == 0) {
        return deep(1);
    } else if (std::strcmp(argv[3], "thread-overflow") == 0) {
        std::thread worker([] { deep(1); });
        worker.join();
        return 0;
    }
    std::raise(SIGFPE);
    return 0;
}
