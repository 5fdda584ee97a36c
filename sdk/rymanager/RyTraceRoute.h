#pragma once

#include <string>
#include <vector>

namespace RYL {

// The route diagnostic after a failed business attempt over an HTTP-DNS
// address: "traceroute <ip>" started with an argument list (no shell); its
// output, lines joined with "/", goes to the log's report channel.
class RyTraceRoute
{
public:
    // Runs the diagnostic on a detached thread; nothing when the address is
    // not an IP address or no traceroute program is installed.
    static void start(const std::string &ip, const std::string &sessionId);
    // The diagnostic itself, on the calling thread.
    static void run(const std::string &ip, const std::string &sessionId);
    // Standard output and error of the program, "" when it cannot be started.
    static std::string runCommand(const std::vector<std::string> &arguments);
    // The installed traceroute program, "" when there is none.
    static std::string program();
};

} // namespace RYL
