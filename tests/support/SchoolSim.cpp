/*
 * Runs the school server as a child process, or attaches to one that runs already, and steers it
 * over HTTP on the loopback address. Starting waits for the server's ready line, which carries the
 * port; each control method then makes a short-lived client for that port and turns the reply into
 * a bool, a number or JSON text. A port above 0 is the mark of a usable server. Shared servers are
 * kept in a list for the whole process and reset between uses.
 */
#include "SchoolSim.h"
#include "JsonQuoted.h"
#include "WaitScale.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>

namespace testsupport {

namespace {
httplib::Client client(int port, const std::string &token)
{
    httplib::Client c("127.0.0.1", port);
    // Only a server that was running already comes with a token; for one started here it stays
    // empty and no header is sent.
    if (!token.empty())
        c.set_default_headers({{"X-Sim-Token", token}});
    // Longer in the sanitizers' checking builds and on a loaded machine.
    c.set_connection_timeout(std::chrono::milliseconds(scaledMs(5000)));
    c.set_read_timeout(std::chrono::milliseconds(scaledMs(10000)));
    return c;
}

bool okStatus(const httplib::Result &r)
{
    // The result is false when no reply came at all, so it is tested before its status is read.
    return r && r->status >= 200 && r->status < 300;
}

// The server program: KWO_TEST_SCHOOL_SIM when set (the sanitizers' runs
// name the plain build's, scripts/sanitize.sh), else this build's own.
const char *schoolSimProgram()
{
    const char *program = std::getenv("KWO_TEST_SCHOOL_SIM");
    // A variable that is set but empty counts as not set.
    return program && *program ? program : KWO_SCHOOL_SIM_PROGRAM;
}
} // namespace

SchoolSim::SchoolSim()
    : SchoolSim(Options{})
{
}

SchoolSim::SchoolSim(Running running)
    : m_port(running.port)
    , m_token(std::move(running.token))
{
}

SchoolSim::SchoolSim(const Options &options)
{
    // Port 0 lets the system choose a free port, so several servers can run side by side; the real
    // number comes from the ready line.
    std::vector<std::string> args = {"--host", "127.0.0.1", "--port", "0", "--data", KWO_SCHOOL_SIM_DATA};
    for (const auto &dir : options.dataDirs) {
        args.push_back("--data");
        args.push_back(dir);
    }
    if (!options.filesDir.empty()) {
        args.push_back("--files");
        args.push_back(options.filesDir);
    }
    if (!options.secretsFile.empty()) {
        args.push_back("--secrets");
        args.push_back(options.secretsFile);
    }
    if (options.probePort) {
        args.push_back("--probe-port");
        args.push_back("0");
    }
    // Returning here leaves the port at -1, so ok() is false.
    if (!m_process.start(schoolSimProgram(), args))
        return;
    // The server prints "school-sim listening on 127.0.0.1:<port>" once ready.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs(10000));
    // Lines other than the ready line are passed over as long as the process runs. An early exit
    // ends the wait before the deadline, with the port still -1.
    while (m_port <= 0 && std::chrono::steady_clock::now() < end) {
        const std::string line = m_process.readLine(200);
        const auto colon = line.rfind(':');
        if (line.rfind("school-sim listening on", 0) == 0 && colon != std::string::npos)
            m_port = std::stoi(line.substr(colon + 1));
        else if (!m_process.running())
            break;
    }
}

SchoolSim::~SchoolSim()
{
    stop();
}

SchoolSim &SchoolSim::shared(const Options &options)
{
    struct Started
    {
        Options options;
        std::unique_ptr<SchoolSim> sim;
    };
    // The pointers keep each server at its address when the vector grows, so references handed out
    // earlier stay valid. Only a server replaced after a failed reset() leaves its old references
    // dangling.
    static std::vector<Started> started;
    for (Started &s : started) {
        if (s.options == options) {
            // One that no longer answers its control paths gives way to a new one.
            if (!s.sim->reset())
                s.sim = std::make_unique<SchoolSim>(options);
            return *s.sim;
        }
    }
    started.push_back({options, std::make_unique<SchoolSim>(options)});
    return *started.back().sim;
}

void SchoolSim::stop()
{
    // The port is not cleared, so ok() stays true after a stop.
    m_process.stop();
}

std::string SchoolSim::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::string SchoolSim::url(const std::string &path) const
{
    std::string base = baseUrl();
    // The base ends with a slash, so one is dropped here: "/files/a" and "files/a" give the same
    // address.
    if (!path.empty() && path.front() == '/')
        base.pop_back();
    return base + path;
}

bool SchoolSim::addRoute(const std::string &routeJson)
{
    auto c = client(m_port, m_token);
    // The text is sent as given, so the caller must pass valid JSON; release() below quotes its
    // name itself.
    return okStatus(c.Post("/__sim/routes", routeJson, "application/json"));
}

bool SchoolSim::release(const std::string &hold)
{
    auto c = client(m_port, m_token);
    return okStatus(c.Post("/__sim/release", "{\"hold\":" + jsonQuoted(hold) + "}", "application/json"));
}

bool SchoolSim::resetRoutes()
{
    auto c = client(m_port, m_token);
    return okStatus(c.Delete("/__sim/routes"));
}

bool SchoolSim::reset()
{
    // When the routes cannot be reset the requests are not cleared either, and shared() takes the
    // false as the sign to start a new server.
    return resetRoutes() && clearRequests();
}

std::string SchoolSim::requests(const std::string &path) const
{
    auto c = client(m_port, m_token);
    httplib::Params params;
    // Without the parameter the server lists the requests of every path.
    if (!path.empty())
        params.emplace("path", path);
    auto r = c.Get("/__sim/requests", params, httplib::Headers{});
    // A failed request reads the same as an empty list, so "[]" alone does not prove that nothing
    // was requested.
    return okStatus(r) ? r->body : std::string("[]");
}

bool SchoolSim::clearRequests()
{
    auto c = client(m_port, m_token);
    return okStatus(c.Delete("/__sim/requests"));
}

bool SchoolSim::storage(const std::string &configJson)
{
    auto c = client(m_port, m_token);
    return okStatus(c.Post("/__sim/storage", configJson, "application/json"));
}

std::string SchoolSim::uploads() const
{
    auto c = client(m_port, m_token);
    auto r = c.Get("/__sim/storage/uploads");
    return okStatus(r) ? r->body : std::string("[]");
}

namespace {
// The integer after "key": in a compact JSON object text, or -1.
int intMember(const std::string &text, const std::string &key)
{
    // The colon must follow the key directly. In {"port":40123} the tag is "port": with its
    // quotes, and stoi reads from the 4 up to the closing brace. The first match in the text
    // counts.
    const std::string tag = "\"" + key + "\":";
    const auto at = text.find(tag);
    if (at == std::string::npos)
        return -1;
    try {
        return std::stoi(text.substr(at + tag.size()));
    } catch (const std::exception &) {
        // stoi throws when no number follows, as with null, and when the number does not fit an
        // int.
        return -1;
    }
}
} // namespace

int SchoolSim::websocketPort() const
{
    auto c = client(m_port, m_token);
    auto r = c.Get("/__sim/ws");
    if (!okStatus(r))
        return -1;
    // The same reply that websocketState() hands back whole.
    return intMember(r->body, "port");
}

int SchoolSim::probePort() const
{
    auto c = client(m_port, m_token);
    auto r = c.Get("/__sim/probe");
    if (!okStatus(r))
        return -1;
    return intMember(r->body, "port");
}

bool SchoolSim::setProbeOpen(bool open)
{
    auto c = client(m_port, m_token);
    return okStatus(c.Post("/__sim/probe", open ? R"({"open":true})" : R"({"open":false})", "application/json"));
}

int SchoolSim::pushNotice(const std::string &text)
{
    auto c = client(m_port, m_token);
    auto r = c.Post("/__sim/ws/push", text, "application/json");
    if (!okStatus(r))
        return -1;
    // 0 is a good answer that reached no client; -1 means that the request failed or gave no
    // number.
    return intMember(r->body, "sent");
}

std::string SchoolSim::websocketMessages() const
{
    auto c = client(m_port, m_token);
    auto r = c.Get("/__sim/ws/messages");
    return okStatus(r) ? r->body : std::string("[]");
}

std::string SchoolSim::websocketState() const
{
    auto c = client(m_port, m_token);
    auto r = c.Get("/__sim/ws");
    // The fallback is an empty object, not a list, to match the shape of a good reply.
    return okStatus(r) ? r->body : std::string("{}");
}

} // namespace testsupport
