/*
 * Starts Xvfb from the PATH and points DISPLAY at a server for a while. The display name is filled
 * only after the server has reported a number, so each earlier return leaves it empty and ok()
 * false. ScopedDisplay does not own a server; it only swaps the variable.
 */
#include "XvfbServer.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace testsupport {

namespace {
std::string findProgram(const std::string &name)
{
    const char *path = getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry means the current directory: "/usr/bin::/bin" tries ./Xvfb second.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}
} // namespace

XvfbServer::XvfbServer(const std::vector<std::string> &extraArgs)
{
    const std::string program = findProgram("Xvfb");
    if (program.empty())
        return;
    // -displayfd: the server takes the first free display number and writes
    // it to our end of the pipe once it accepts connections.
    std::vector<std::string> args{"-displayfd", "1", "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!m_process.start(program, args))
        return;
    const std::string number = m_process.readLine(30000);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        m_process.stop();
        return;
    }
    m_display = ":" + number;
}

ScopedDisplay::ScopedDisplay(const std::string &display)
{
    if (const char *old = getenv("DISPLAY")) {
        // Kept apart from the value, so that a DISPLAY that was set but empty is put back and not
        // removed.
        m_had = true;
        m_old = old;
    }
    setenv("DISPLAY", display.c_str(), 1);
}

ScopedDisplay::~ScopedDisplay()
{
    if (m_had)
        setenv("DISPLAY", m_old.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace testsupport
