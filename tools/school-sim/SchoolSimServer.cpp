#include "school-sim/SchoolSimServer.h"

#include "school-sim/AcceptEncoding.h"
#include "school-sim/Replies.h"
#include "school-sim/WorkerPool.h"

#include <chrono>
#include <filesystem>
#include <sys/socket.h>
#include <iostream>

namespace schoolsim {

namespace {
// Stalled and slow answers, and each kept-alive connection, hold a worker
// while they wait; workers are started as connections come, up to this many.
constexpr std::size_t kWorkerThreads = 32;
// A worker left idle this long ends.
constexpr std::chrono::seconds kWorkerIdleLimit{2};

std::string urlHost(const std::string &host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

bool anyAddress(const std::string &host)
{
    return host.empty() || host == "0.0.0.0" || host == "::";
}
} // namespace

SchoolSimServer::SchoolSimServer(Options options)
    : m_options(std::move(options))
    , m_responder(m_shutdown, m_held, m_secrets, m_recorder)
    , m_files(std::make_unique<StaticFiles>(m_options.filesDir, m_shutdown))
    , m_control(m_routes, m_held, m_recorder, m_storage, m_probe)
{
    m_server.new_task_queue = [] { return new WorkerPool(kWorkerThreads, kWorkerIdleLimit); };
    m_server.set_tcp_nodelay(true);
    // A loaded test machine can hold a client's body back for seconds: the
    // library's 5 s read wait would answer such a request with 400.
    m_server.set_read_timeout(30, 0);
    // Only SO_REUSEADDR: a second server on a port in use must fail to bind
    // rather than share the port.
    m_server.set_socket_options([this](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_listenSocket = socket;
    });
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        handle(request, response);
    };
    // Every path and method comes to one handler; the route table decides.
    const std::string everything = "[\\s\\S]*";
    m_server.Get(everything, handler);
    m_server.Post(everything, handler);
    m_server.Put(everything, handler);
    m_server.Delete(everything, handler);
    m_server.Patch(everything, handler);
    m_server.Options(everything, handler);
    m_server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
        replies::failure(response, 500, "server error: " + what);
    });
    // One line per answered request on standard error; the query is left
    // out, as it may carry credentials.
    m_server.set_logger([](const httplib::Request &request, const httplib::Response &response) {
        std::cerr << "school-sim: " << request.method << ' ' << request.path << " -> " << response.status << std::endl;
    });
}

SchoolSimServer::~SchoolSimServer()
{
    stop();
}

bool SchoolSimServer::start(std::string &error)
{
    if (!m_routes.loadDataDirs(m_options.dataDirs, error))
        return false;
    if (!m_options.secretsFile.empty() && !m_secrets.prepare(m_options.secretsFile, m_routes.secretNames(), error))
        return false;
    if (!m_options.controlTokenFile.empty() && !m_controlToken.load(m_options.controlTokenFile, error))
        return false;
    if (!m_options.clientTokenFile.empty() && !m_clientToken.load(m_options.clientTokenFile, error))
        return false;
    if (!m_options.filesDir.empty() && !std::filesystem::is_directory(m_options.filesDir)) {
        error = "files folder not found: " + m_options.filesDir;
        return false;
    }
    if (m_options.port < 0 || m_options.port > 65535) {
        error = "invalid port " + std::to_string(m_options.port);
        return false;
    }
    if (m_options.port == 0) {
        m_port = m_server.bind_to_any_port(m_options.host);
    } else if (m_server.bind_to_port(m_options.host, m_options.port)) {
        m_port = m_options.port;
    }
    if (m_port <= 0) {
        error = "cannot listen on " + m_options.host + ":" + std::to_string(m_options.port);
        m_port = -1;
        return false;
    }
    // httplib listens with a backlog of 5; tests open many connections at once.
    if (m_listenSocket >= 0)
        ::listen(m_listenSocket, SOMAXCONN);
    if (!anyAddress(m_options.host))
        m_storage.setBaseUrl("http://" + urlHost(m_options.host) + ":" + std::to_string(m_port));
    if (m_options.probePort >= 0 && !m_probe.start(m_options.host, m_options.probePort, error))
        return false;
    return m_websocket.start(m_options.host, error);
}

bool SchoolSimServer::run()
{
    if (m_port <= 0 || m_shutdown.triggered())
        return false;
    return m_server.listen_after_bind();
}

void SchoolSimServer::stop()
{
    m_shutdown.trigger();
    m_held.stop();
    m_server.stop();
    m_websocket.stop();
    m_probe.stop();
}

void SchoolSimServer::handle(const httplib::Request &request, httplib::Response &response)
{
    // The client's private prefix is taken off before anything sees the
    // path (the record and the log too), so that it is written nowhere.
    const std::size_t prefix = m_clientToken.prefixOf(request.path);
    if (prefix > 0)
        const_cast<httplib::Request &>(request).path.erase(0, prefix);
    const bool privileged = prefix > 0;
    const bool control = WebSocketService::claims(request.path) || HttpDnsService::claimsControl(request.path)
                         || ControlApi::claims(request.path);
    if (control && !m_controlToken.admits(request)) {
        replies::failure(response, 403, "the control paths need the run's token");
    } else if (WebSocketService::claims(request.path)) {
        m_websocket.serve(request, response);
    } else if (HttpDnsService::claimsControl(request.path)) {
        m_httpDns.serveControl(request, response);
    } else if (ControlApi::claims(request.path)) {
        m_control.serve(request, response);
    } else {
        m_recorder.record(request);
        const bool fileRequest = StaticFiles::claims(request.path)
                                 && (request.method == "GET" || request.method == "HEAD");
        if (m_httpDns.serve(request, response)) {
            // answered by the HTTP-DNS service
        } else if (const auto route = m_routes.take(request.method, request.path, request.params, request.body,
                                                    privileged))
            m_responder.respond(*route, request, response);
        else if (!m_storage.serve(request, response)) {
            if (fileRequest)
                m_files->serve(request, response);
            else
                replies::failure(response, 404, "no route");
        }
    }
    // httplib would cut every answer to the request's byte range once more;
    // ranges are served by StaticFiles alone, so it must see none. Nor does
    // it compress with brotli (AcceptEncoding). The request object itself
    // is not const inside httplib.
    auto &answered = const_cast<httplib::Request &>(request);
    answered.ranges.clear();
    acceptencoding::leaveOutBrotli(answered);
}

} // namespace schoolsim
