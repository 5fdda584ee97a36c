/*
 * Feeds command lines from a Unix socket and from a scenario file to control::command(), each
 * source on its own thread. The socket thread polls the listening socket and its clients in one
 * loop, so the client list belongs to that thread and needs no lock. The scenario thread runs its
 * lines in order and sleeps in short steps. Both threads watch m_stopping, which the destructor
 * sets before it joins them and closes the listening socket.
 */
#include "rtcsim/ControlServer.h"

#include "rtcsim/RtcSimControl.h"

#include <atomic>
#include <cerrno>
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
#include <vector>

namespace rtcsim {

namespace {
// In bytes: the longest unfinished line kept for a client, and the longest scenario line that is
// run.
constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxScenarioLines = 10000;
constexpr int kDefaultClientIdleMs = 10000;
// Atomic because other threads may set it while serve() reads it each round; a new value applies
// to open clients too.
std::atomic<int> g_clientIdleMs{kDefaultClientIdleMs};
} // namespace

void ControlServer::startFromEnvironment()
{
    static ControlServer server; // ended at process exit
    static std::once_flag once;
    // Later calls must not start the threads again: assigning to a std::thread that is still
    // joinable ends the process.
    std::call_once(once, [] {
        if (const char *socket = std::getenv("RTCSIM_CONTROL"); socket && *socket)
            server.startSocket(socket);
        if (const char *scenario = std::getenv("RTCSIM_SCENARIO"); scenario && *scenario)
            server.startScenario(scenario);
    });
}

// The threads are joined before the descriptor is closed, so serve() does not poll a closed one.
// The socket loop sees the stop within its 100 ms poll, a sleeping scenario within about 20 ms.
ControlServer::~ControlServer()
{
    m_stopping = true;
    if (m_socketThread.joinable())
        m_socketThread.join();
    if (m_scenarioThread.joinable())
        m_scenarioThread.join();
    // m_listenFd stays -1 until startSocket() succeeds, so a path this server did not bind is not
    // removed.
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(m_socketPath.c_str());
    }
}

void ControlServer::startSocket(const std::string &path)
{
    sockaddr_un address{};
    // The terminating zero must fit as well, so with the 108 bytes of Linux the longest path is
    // 107.
    if (path.size() >= sizeof(address.sun_path))
        return;
    // Only a stale socket of ours is replaced; any other file stays.
    struct stat st;
    // lstat() looks at a symbolic link itself, so a link at this path is not taken for a socket
    // and ends the start.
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
    // The mask belongs to the whole process, so it is put back right after bind().
    const mode_t old = ::umask(0177); // the socket is the current user's only
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    // Both members are set before the thread starts, since serve() reads m_listenFd without a
    // lock.
    m_listenFd = fd;
    m_socketPath = path;
    m_socketThread = std::thread([this] { serve(); });
}

// One connection, owned by serve(), which must close fd by hand. pending holds the bytes after the
// last newline. lastLine moves only when a whole line arrives, so partial input does not renew the
// idle limit.
struct ControlServer::Client
{
    int fd;
    std::string pending;
    std::chrono::steady_clock::time_point lastLine;
};

void ControlServer::setClientIdleMs(int ms)
{
    g_clientIdleMs = ms > 0 ? ms : kDefaultClientIdleMs;
}

void ControlServer::serve()
{
    pthread_setname_np(pthread_self(), "rtcsim-control");
    std::vector<Client> clients;
    std::vector<pollfd> watched;
    while (!m_stopping) {
        // Entry 0 is the listener and entry i + 1 belongs to clients[i]; the list is rebuilt each
        // round because clients come and go.
        watched.assign(1, pollfd{m_listenFd, POLLIN, 0});
        for (const Client &client : clients)
            watched.push_back(pollfd{client.fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), 100) < 0)
            continue;
        const auto now = std::chrono::steady_clock::now();
        const auto idle = std::chrono::milliseconds(g_clientIdleMs.load());
        // Going backwards keeps the pairing with watched intact when a client is erased, as only
        // entries already visited shift.
        for (size_t i = clients.size(); i-- > 0;) {
            Client &client = clients[i];
            // A quiet client is judged by its idle time. Any event, a hang-up included, goes to
            // serveInput(), where read() tells data from the end.
            const bool open = watched[i + 1].revents == 0 ? now - client.lastLine < idle : serveInput(client);
            if (!open) {
                ::close(client.fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (!(watched[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        // The kernel supplies the peer's user id. Another user, a failed lookup or a seventeenth
        // client is closed at once.
        ucred cred{};
        socklen_t length = sizeof(cred);
        if (clients.size() < kMaxClients && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0
            && cred.uid == ::getuid())
            clients.push_back(Client{fd, std::string(), now});
        else
            ::close(fd);
    }
    for (const Client &client : clients)
        ::close(client.fd);
}

bool ControlServer::serveInput(Client &client)
{
    char buffer[512];
    const ssize_t n = ::read(client.fd, buffer, sizeof buffer);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    if (n == 0)
        return false;
    // A read may end inside a line or carry several. After "res" and then "et\nmute", the command
    // "reset" runs and "mute" stays pending.
    client.pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = client.pending.find('\n')) != std::string::npos) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        client.lastLine = std::chrono::steady_clock::now();
        // Answers are short; a client that does not read them is dropped.
        const std::string answer = control::command(line) + "\n";
        // MSG_DONTWAIT keeps one slow reader from stalling the other clients, and MSG_NOSIGNAL
        // turns a closed peer into an error instead of SIGPIPE.
        if (::send(client.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
            != static_cast<ssize_t>(answer.size()))
            return false;
    }
    // Tested after the whole lines are taken out, so it measures one unfinished line and not a
    // burst of short ones.
    if (client.pending.size() > kMaxLine) {
        const std::string answer = "error line too long\n";
        ::send(client.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        return false;
    }
    return true;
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
    // Blank, overlong and sleep lines count towards the limit too.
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
            // Sleeps in 20 ms steps so that a long wait does not hold up the destructor's join.
            while (!m_stopping && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // The answer is dropped, so a bad line does not stop the lines after it.
        control::command(line);
    }
}

} // namespace rtcsim
