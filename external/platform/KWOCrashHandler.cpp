/*
 * Prepares everything a crash record needs in static buffers, then writes the record from inside a
 * signal handler. The install step fills in the paths, application name and UTC offset before it
 * registers the handler. After that, a caller may replace the crash dot text at any moment, which
 * also refreshes the UTC offset. On a fatal signal the handler builds the file name from those
 * buffers, writes the signal facts and a backtrace, stores the last published dot text and raises
 * the signal again with its default action.
 */
#include "platform/KWOCrashHandler.h"

#include "platform/KWOSignalStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kPathMax = 4096;
// Size of one dot buffer in bytes; setCrashDot cuts longer text here.
constexpr size_t kDotMax = 16384;

// Prepared outside the handler.
char g_dumpDir[kPathMax];
char g_appName[256];
char g_dotPath[kPathMax];
// Seconds to add to UTC for local time, looked up in advance because localtime_r is not
// async-signal-safe.
long g_utcOffset = 0;
std::atomic<bool> g_installed{false};

// Two buffers for the dot text: the writer fills the one not in use and
// then publishes it, so the handler always reads a whole text.
struct DotBuffer
{
    char text[kDotMax];
    size_t size = 0;
};
DotBuffer g_dots[2];
// Index of the published buffer; -1 means no text has been set, and the handler then leaves the
// pending-dot file alone.
std::atomic<int> g_currentDot{-1};

// Small async-signal-safe text building.
struct Text
{
    char *out;
    // Counts the closing zero too, so at most cap - 1 characters fit and the rest is dropped
    // silently.
    size_t cap;
    size_t len = 0;
    void add(const char *s)
    {
        while (*s && len + 1 < cap)
            out[len++] = *s++;
        out[len] = '\0';
    }
    void hex(unsigned long v)
    {
        char digits[2 * sizeof(unsigned long) + 1];
        int n = 0;
        // The digits come out lowest first and are copied backwards below; the do loop makes zero
        // print as "0".
        do {
            digits[n++] = "0123456789abcdef"[v & 0xf];
            v >>= 4;
        } while (v);
        while (n > 0 && len + 1 < cap)
            out[len++] = digits[--n];
        out[len] = '\0';
    }
    void dec(long v, int width)
    {
        char digits[24];
        int n = 0;
        // There is no sign output: negative values print as 0.
        unsigned long u = v < 0 ? 0 : static_cast<unsigned long>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        // Pads with leading zeros, so dec(5, 2) gives "05"; width must not exceed the 24 places of
        // digits.
        while (n < width)
            digits[n++] = '0';
        while (n > 0 && len + 1 < cap)
            out[len++] = digits[--n];
        out[len] = '\0';
    }
};

// Goes on after a short write, and gives up the remaining data at the first error or zero-length
// write.
void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(long z, int &y, int &m, int &d)
{
    // Moves day 0 to 0000-03-01, so that the leap day is the last day of a counted year. Day 0
    // becomes 719468, which is era 4, day 135080 of the era, year 369, day 306 and month index 10,
    // giving 1970-01-01.
    z += 719468;
    // Rounds down for negative days too, which keeps the day of the era within 0..146096.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the counted year, so they belong to the next calendar year.
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Shared by the handler and dumpFileName, so both give the same name. The last three numbers are
// hexadecimal: signal 11 appears as "Code-b".
void appendName(Text &t, const char *app, int year, int month, int day, int hour, int minute, int second,
                unsigned long code, unsigned long address, unsigned long flags)
{
    t.add(app);
    t.add("-");
    t.dec(year, 4);
    t.add("_");
    t.dec(month, 2);
    t.add("_");
    t.dec(day, 2);
    t.add("_");
    t.dec(hour, 2);
    t.add("_");
    t.dec(minute, 2);
    t.add("_");
    t.dec(second, 2);
    t.add("-Code-");
    t.hex(code);
    t.add("-Addr-");
    t.hex(address);
    t.add("-Flag-");
    t.hex(flags);
    t.add("-Para-0.dmp");
}

// Works with stack buffers and the prepared globals only, since the crash may have happened inside
// the allocator or with a lock held.
void onFatalSignal(int sig, siginfo_t *info, void *)
{
    const unsigned long address = info ? reinterpret_cast<unsigned long>(info->si_addr) : 0;
    // si_code can be negative; going through unsigned int keeps it at 32 bits, so -6 becomes
    // fffffffa.
    const unsigned long flags = info ? static_cast<unsigned long>(static_cast<unsigned int>(info->si_code)) : 0;

    ::mkdir(g_dumpDir, 0700);
    const long local = static_cast<long>(::time(nullptr)) + g_utcOffset;
    long days = local / 86400;
    long secs = local % 86400;
    // The remainder is negative before 1970: -1 second becomes second 86399 of day -1.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y = 0, mo = 0, d = 0;
    civilFromDays(days, y, mo, d);

    // The extra 512 bytes hold the file name even when the folder path fills its own buffer.
    char path[kPathMax + 512];
    Text name{path, sizeof(path)};
    name.add(g_dumpDir);
    name.add("/");
    appendName(name, g_appName, y, mo, d, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
               static_cast<int>(secs % 60), static_cast<unsigned long>(sig), address, flags);

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[256];
        Text facts{line, sizeof(line)};
        facts.add("signal ");
        facts.dec(sig, 0);
        facts.add(" code ");
        facts.dec(info ? info->si_code : 0, 0);
        facts.add(" address 0x");
        facts.hex(address);
        facts.add(" pid ");
        facts.dec(static_cast<long>(::getpid()), 0);
        facts.add("\n");
        // The facts go out before the backtrace, so they are already in the file if unwinding
        // fails.
        writeAll(fd, line, facts.len);
        void *frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }

    const int current = g_currentDot.load();
    if (current >= 0 && g_dotPath[0]) {
        const int dotFd = ::open(g_dotPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (dotFd >= 0) {
            writeAll(dotFd, g_dots[current].text, g_dots[current].size);
            ::close(dotFd);
        }
    }

    // Let the signal end the process as it would have without us.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof(dfl));
    // The signal is blocked while its handler runs, so the raise below stays pending and ends the
    // process when the handler returns.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

// Cuts text that is too long and always adds the closing zero; cap must be at least 1.
void copyText(char *to, size_t cap, const QByteArray &from)
{
    const size_t n = qMin(static_cast<size_t>(from.size()), cap - 1);
    std::memcpy(to, from.constData(), n);
    to[n] = '\0';
}

void refreshUtcOffset()
{
    const time_t now = ::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    g_utcOffset = local.tm_gmtoff;
}
} // namespace

// install takes the handler's path from here too, so writer and reader agree on the file.
QString KWOCrashHandler::pendingDotPath(const QString &dumpDir)
{
    return QDir(dumpDir).absoluteFilePath(QStringLiteral("pending-crash-dot.json"));
}

QString KWOCrashHandler::dumpFileName(const QString &appName, int year, int month, int day, int hour, int minute,
                                      int second, unsigned long code, unsigned long address, unsigned long flags)
{
    char buffer[1024];
    Text t{buffer, sizeof(buffer)};
    const QByteArray app = appName.toUtf8();
    appendName(t, app.constData(), year, month, day, hour, minute, second, code, address, flags);
    return QString::fromUtf8(buffer, static_cast<int>(t.len));
}

void KWOCrashHandler::install(const QString &dumpDir, const QString &appName)
{
    // With an absolute path, a later change of the working directory does not move the record.
    const QString absolute = QFileInfo(dumpDir).absoluteFilePath();
    // The handler makes the dump folder itself; what holds it must exist.
    QDir().mkpath(QFileInfo(absolute).path());
    copyText(g_dumpDir, sizeof(g_dumpDir), QFile::encodeName(absolute));
    copyText(g_dotPath, sizeof(g_dotPath), QFile::encodeName(pendingDotPath(absolute)));
    copyText(g_appName, sizeof(g_appName), appName.toUtf8());
    refreshUtcOffset();

    // backtrace() loads its unwinder on first use: do that now, not in the handler.
    void *frames[2];
    ::backtrace(frames, 2);

    // The other threads get theirs when they start.
    KWOSignalStack::giveThisThread();

    // Registered last, because the handler may run at once and needs the buffers above filled.
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &onFatalSignal;
    // SA_RESETHAND restores the default action on entry, so the same fault inside the handler ends
    // the process instead of recursing.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        ::sigaction(sig, &action, nullptr);
    g_installed = true;
}

bool KWOCrashHandler::isInstalled()
{
    return g_installed;
}

void KWOCrashHandler::setCrashDot(const QByteArray &text)
{
    // One writer at a time; the handler only ever reads.
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    while (busy.test_and_set())
        ;
    refreshUtcOffset();
    // Picks the buffer that is not published: -1 and 1 lead to 0, and 0 leads to 1.
    const int next = g_currentDot.load() == 0 ? 1 : 0;
    const size_t n = qMin(static_cast<size_t>(text.size()), kDotMax);
    std::memcpy(g_dots[next].text, text.constData(), n);
    g_dots[next].size = n;
    // Published only after text and size are complete; storing the index earlier could let a crash
    // write half a text.
    g_currentDot.store(next);
    busy.clear();
}
