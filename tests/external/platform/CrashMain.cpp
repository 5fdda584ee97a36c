// Installs the crash handler with the dump folder and crash dot given on
// the command line, then dies of the signal named there:
//   kwoplatform_crash <dump folder> <dot text> segv|abort|fpe
#include <KWOCrashHandler.h>

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    }
    std::raise(SIGFPE);
    return 0;
}
