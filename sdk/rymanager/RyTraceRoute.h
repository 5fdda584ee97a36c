#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace RYL {

// The route diagnostic after a failed business attempt over an HTTP-DNS
// address: "traceroute <ip>" started with an argument list (no shell); its
// output, lines joined with "/", goes to the log's report channel.
class RyTraceRoute
{
public:
    // Runs the diagnostic with the installed program on a thread of its own;
    // nothing when the address is not an IP address or no traceroute
    // program is installed.
    static void start(const std::string &ip, const std::string &sessionId);
    // The same with a given program. Nothing either while a diagnostic of
    // the address runs, or while two run: true when one was started.
    static bool startWith(const std::string &tool, const std::string &ip, const std::string &sessionId);
    // Diagnostics under way.
    static size_t running();
    // The diagnostic itself, on the calling thread.
    static void run(const std::string &tool, const std::string &ip, const std::string &sessionId);
    // Standard output and error of the program, "" when it cannot be started.
    static std::string runCommand(const std::vector<std::string> &arguments);
    // The installed traceroute program, "" when there is none.
    static std::string program();
};

} // namespace RYL
