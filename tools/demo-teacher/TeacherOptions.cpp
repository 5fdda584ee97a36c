/*
 * Turns the command line into the option fields, then loads the secrets from the files named
 * there. parse() has to run first, because readPassword() takes its paths from the fields that
 * parse() fills. Both stop at the first problem and return false with its text in `error`; fields
 * set before that point keep their new values.
 */
#include "demo-teacher/TeacherOptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demoteacher {

namespace {

constexpr size_t kMaxPasswordFile = 4096;

bool startsWith(const std::string &text, const char *prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// The first line of a small file that holds a secret; `open` tells whether
// others than its owner may read it. The error never holds the secret.
bool readFirstLine(const std::string &path, const std::string &what, std::string *line, bool *open, std::string *error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = "cannot open " + what + ": " + std::string(std::strerror(errno));
        return false;
    }
    // Asks about the open descriptor rather than the path, so the type, size and mode belong to
    // the very file that is read below, even if the path is replaced meanwhile.
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxPasswordFile)) {
        ::close(fd);
        *error = what + " is not a regular file of at most 4 KiB";
        return false;
    }
    *open = (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    std::string text(kMaxPasswordFile, '\0');
    size_t length = 0;
    // read() may deliver less than was asked for, so the loop goes on until the end of the file or
    // a full buffer; a call interrupted by a signal is repeated.
    while (length < text.size()) {
        const ssize_t n = ::read(fd, &text[length], text.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(length);
    // Cutting at either character also copes with Windows line ends: "abc\r\n" gives "abc". A file
    // that begins with a line break counts as empty.
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    if (text.empty()) {
        *error = what + " is empty";
        return false;
    }
    *line = std::move(text);
    return true;
}

} // namespace

const char *TeacherOptions::usage()
{
    return "usage: demo-teacher --script FILE --sim http://127.0.0.1:PORT --broker tcp://127.0.0.1:PORT\n"
           "                    --broker-user USER --broker-password-file FILE --rtc-control SOCKET_PATH\n"
           "                    [--platform rtc_tencent|rtc_huawei|svc_xylink|rtc_agora] [--log FILE]\n"
           "                    [--sim-token-file FILE] [--pace-file FILE]\n";
}

bool TeacherOptions::parse(int argc, char **argv, std::string *error)
{
    struct Option
    {
        const char *name;
        std::string *value;
    };
    // The order matters: the check for required options below takes the first six entries, so a
    // new optional one belongs after them.
    const Option options[] = {{"--script", &scriptPath},
                              {"--sim", &simUrl},
                              {"--broker", &brokerUrl},
                              {"--broker-user", &brokerUser},
                              {"--broker-password-file", &passwordFile},
                              {"--rtc-control", &rtcControlPath},
                              {"--platform", &platform},
                              {"--log", &logPath},
                              {"--sim-token-file", &simTokenFile},
                              {"--pace-file", &paceFile}};
    // Each round takes an option and the argument after it, whatever that looks like: "--log
    // --sim" sets the log path to "--sim". An option given twice keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const Option *found = nullptr;
        for (const Option &option : options)
            if (arg == option.name)
                found = &option;
        if (!found) {
            *error = "unknown argument " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            *error = arg + " needs a value";
            return false;
        }
        *found->value = argv[++i];
    }
    const Option required[] = {options[0], options[1], options[2], options[3], options[4], options[5]};
    // Tests the values rather than whether the option appeared, so an option given with an empty
    // text is refused like a missing one.
    for (const Option &option : required)
        if (option.value->empty()) {
            *error = std::string(option.name) + " is required";
            return false;
        }
    if (!startsWith(simUrl, "http://")) {
        *error = "--sim must be an http:// address";
        return false;
    }
    if (!startsWith(brokerUrl, "tcp://")) {
        *error = "--broker must be a tcp:// address";
        return false;
    }
    // The field has a default, so it is empty only when an empty value was given. Only the length
    // is checked, not whether the name is among those in the usage text.
    if (platform.empty() || platform.size() > 32) {
        *error = "--platform is not a platform name";
        return false;
    }
    return true;
}

bool TeacherOptions::readPassword(std::string *error)
{
    if (!readFirstLine(passwordFile, "the broker password file", &brokerPassword, &passwordFileOpen, error))
        return false;
    bool tokenFileOpen = false;
    // Without a token file this succeeds and leaves simToken as it was.
    return simTokenFile.empty()
           || readFirstLine(simTokenFile, "the school server's token file", &simToken, &tokenFileOpen, error);
}

} // namespace demoteacher
