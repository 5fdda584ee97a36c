#pragma once

#include <string>

// A program folder of the client made as run.sh makes the demo's: a copy of
// KWOStudent, links to everything else the build put beside it, and its own
// version.ini (the shipped one plus the hosts of the local school server),
// RyCommon.ini and et.json. Below root; nothing outside it is written.
class StartupProgramFolder
{
public:
    // buildBin: the folder the build put KWOStudent in; baseUrl: the school
    // server, "http://127.0.0.1:<port>"; probePort and websocketPort: its
    // on-line probe and notification socket.
    static bool make(const std::string &root, const std::string &buildBin, const std::string &baseUrl, int probePort,
                     int websocketPort, std::string *error);
};
