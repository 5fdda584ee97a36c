#pragma once

#include "school-sim/ControlApi.h"
#include "school-sim/ControlToken.h"
#include "school-sim/HeldAnswers.h"
#include "school-sim/HttpDnsService.h"
#include "school-sim/ProbeListener.h"
#include "school-sim/RequestRecorder.h"
#include "school-sim/RouteResponder.h"
#include "school-sim/RouteTable.h"
#include "school-sim/RunSecrets.h"
#include "school-sim/ShutdownSignal.h"
#include "school-sim/StaticFiles.h"
#include "school-sim/StorageService.h"
#include "school-sim/WebSocketService.h"

#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

namespace schoolsim {

// The local school server: canned routes from JSON files, the storage
// service, static files with ranges, and the control paths for tests
// (behind a token when one is given). Every request except the control
// paths is recorded.
class SchoolSimServer
{
public:
    struct Options
    {
        std::string host = "127.0.0.1";
        int port = 8600;                   // 0: any free port
        std::vector<std::string> dataDirs; // route files, later folders override earlier ones
        std::string filesDir;              // served under "/files/"; empty: none
        std::string secretsFile;           // the run's secrets (RunSecrets); empty: every default
        int probePort = -1;                // the on-line probe's port; 0: any free port; -1: none
        std::string controlTokenFile;      // the token the control paths ask for (ControlToken); empty: none
        // The client's token: a request under "/<token>/..." is served as
        // "/..." and may reach private routes; empty: none.
        std::string clientTokenFile;
    };

    explicit SchoolSimServer(Options options);
    ~SchoolSimServer();
    SchoolSimServer(const SchoolSimServer &) = delete;
    SchoolSimServer &operator=(const SchoolSimServer &) = delete;

    // Reads the route files and binds the port; false with a message on failure.
    bool start(std::string &error);
    // The bound port, after start().
    int port() const { return m_port; }
    // The notification socket's own port, after start().
    int websocketPort() const { return m_websocket.port(); }
    // The probe port, after start(); -1 when none was asked for.
    int probePort() const { return m_probe.port(); }
    const std::string &host() const { return m_options.host; }
    // Serves until stop(); false when serving could not begin.
    bool run();
    // Ends run() and cuts every deliberate wait short; safe from any thread.
    void stop();

private:
    void handle(const httplib::Request &request, httplib::Response &response);

    Options m_options;
    int m_port = -1;
    int m_listenSocket = -1;
    ShutdownSignal m_shutdown;
    HeldAnswers m_held;
    RouteTable m_routes;
    RunSecrets m_secrets;
    ControlToken m_clientToken;
    RequestRecorder m_recorder;
    StorageService m_storage;
    HttpDnsService m_httpDns;
    RouteResponder m_responder;
    std::unique_ptr<StaticFiles> m_files;
    ProbeListener m_probe;
    ControlApi m_control;
    ControlToken m_controlToken;
    WebSocketService m_websocket;
    httplib::Server m_server;
};

} // namespace schoolsim
