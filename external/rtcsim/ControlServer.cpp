#include "ControlServer.h"

#include "rtcsim/RtcSimControl.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace rtcsim {

namespace {
constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxScenarioLines = 10000;
} // namespace

void ControlServer::startFromEnvironment()
{
    static ControlServer server; // ended at process exit
    static std::once_flag once;
    std::call_once(once, [] {
        if (const char *socket = std::getenv("RTCSIM_CONTROL"); socket && *socket)
            server.startSocket(socket);
        if (const char *scenario = std::getenv("RTCSIM_SCENARIO"); scenario && *scenario)
            server.startScenario(scenario);
    });
}

ControlServer::~ControlServer()
{
    m_stopping = true;
    if (m_socketThread.joinable())
        m_socketThread.join();
    if (m_scenarioThread.joinable())
        m_scenarioThread.join();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(m_socketPath.c_str());
    }
}

void ControlServer::startSocket(const std::string &path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path))
        return;
    // Only a stale socket of ours is replaced; any other file stays.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
            return;
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const mode_t old = ::umask(0177); // the socket is the current user's only
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_socketPath = path;
    m_socketThread = std::thread([this] { serve(); });
}

void ControlServer::serve()
{
    pthread_setname_np(pthread_self(), "rtcsim-control");
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ucred cred{};
        socklen_t length = sizeof(cred);
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid())
            serveClient(client);
        ::close(client);
    }
}

void ControlServer::serveClient(int fd)
{
    std::string pending;
    char buffer[512];
    while (!m_stopping) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready == 0)
            continue;
        if (ready < 0)
            return;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string answer = control::command(line) + "\n";
            if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
                return;
        }
        if (pending.size() > kMaxLine) {
            const std::string answer = "error line too long\n";
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            return;
        }
    }
}

void ControlServer::startScenario(const std::string &path)
{
    m_scenarioThread = std::thread([this, path] { runScenario(path); });
}

void ControlServer::runScenario(const std::string &path)
{
    pthread_setname_np(pthread_self(), "rtcsim-scenario");
    std::ifstream in(path);
    std::string line;
    size_t count = 0;
    while (!m_stopping && count++ < kMaxScenarioLines && std::getline(in, line)) {
        if (line.size() > kMaxLine)
            continue;
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "sleep") {
            long ms = 0;
            words >> ms;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
            while (!m_stopping && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        control::command(line);
    }
}

} // namespace rtcsim
