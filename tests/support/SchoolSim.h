#pragma once

#include "ChildProcess.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The local school server (tools/school-sim) started for one test on a free
// loopback port, with the shipped data set plus the test's own route files.
// The program is this build's, or the one KWO_TEST_SCHOOL_SIM names.
class SchoolSim
{
public:
    struct Options
    {
        Options(std::vector<std::string> dirs = {}, std::string files = {})
            : dataDirs(std::move(dirs))
            , filesDir(std::move(files))
        {
        }

        std::vector<std::string> dataDirs; // route files read after the shipped ones
        std::string filesDir;              // served under "/files/" (with ranges)
        bool probePort = false;            // also open the on-line probe's port
        std::string secretsFile;           // the run's secrets, named in routes as "{{SECRET:name}}"

        bool operator==(const Options &other) const
        {
            return dataDirs == other.dataDirs && filesDir == other.filesDir && probePort == other.probePort
                   && secretsFile == other.secretsFile;
        }
        bool operator!=(const Options &other) const { return !(*this == other); }
    };

    // A server that runs already (one that run.sh started): only its
    // control paths are used, with the run's token ("school-sim.token" in
    // its run folder); it is neither started nor stopped here.
    struct Running
    {
        int port;
        std::string token;
    };

    SchoolSim();
    explicit SchoolSim(const Options &options);
    explicit SchoolSim(Running running);
    ~SchoolSim();
    // The process's server started with these options, for test programs
    // whose cases ctest runs several to a process (starting a server costs
    // more than most cases do): started by the first call with them and
    // reset() on each later one, so that a case calls it once, as its fixture
    // is made. A case that stops the server or leaves it busy for longer than
    // itself is the only case of its suite.
    static SchoolSim &shared(const Options &options = Options());
    SchoolSim(const SchoolSim &) = delete;
    SchoolSim &operator=(const SchoolSim &) = delete;

    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1"; }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;
    std::string url(const std::string &path) const;

    // Adds a route on top of the table (a route object or {"routes": [...]}).
    bool addRoute(const std::string &routeJson);
    // Lets the answers of routes with "hold": name go, and later ones under
    // that name are not held.
    bool release(const std::string &hold);
    // Back to the routes of the data files (every held answer goes).
    bool resetRoutes();
    // Ready for another case: the routes of the data files and no recorded
    // request (storage uploads, the notification socket and the probe port
    // stay as they are).
    bool reset();
    // Recorded requests as a JSON array text, all or those of one path.
    std::string requests(const std::string &path = {}) const;
    bool clearRequests();
    // Storage service behaviour (see the server's README).
    bool storage(const std::string &configJson);
    // Files stored by the storage service, as a JSON array text.
    std::string uploads() const;

    // The notification socket's port; -1 when it cannot be learnt.
    int websocketPort() const;
    // Sends the text to every client connected to the notification socket;
    // the number of clients it reached, -1 on a failed request.
    int pushNotice(const std::string &text);
    // What the clients sent on the notification socket, as a JSON array text
    // of {"kind", "text"}.
    std::string websocketMessages() const;
    // The socket's state as a JSON object text: {"port", "connections",
    // "handshakes": [{"path", "protocol"}]}.
    std::string websocketState() const;

    // The on-line probe's port (Options::probePort); -1 when there is none.
    int probePort() const;
    // Closes the probe port (connections are refused) or opens it again on
    // the same port; true once done.
    bool setProbeOpen(bool open);

    // Stops the server (a later request is refused); the port stays known.
    void stop();

private:
    ChildProcess m_process;
    int m_port = -1;
    std::string m_token;
};

} // namespace testsupport
