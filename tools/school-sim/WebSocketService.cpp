/*
 * Runs a WebSocket listener beside the HTTP server: one thread accepts, and each accepted
 * connection gets a worker that shakes hands, reads frames and closes its own socket. Handshakes
 * and messages collect in JSON arrays that the control paths show, and a push writes to the
 * clients from the control request's thread. m_mutex guards the lists and the closing of sockets,
 * a connection's writeMutex its outgoing bytes. Where both are needed, writeMutex is taken first;
 * the opposite order could deadlock. A stopped service can't run again, because the stop flag is
 * never reset.
 */
#include "school-sim/WebSocketService.h"

#include "school-sim/PeerKey.h"

#include "school-sim/JsonText.h"
#include "school-sim/Replies.h"
#include "school-sim/WebSocketFrames.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <iostream>
#include <map>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace schoolsim {

namespace {
constexpr const char *kControlPath = "/__sim/ws";
constexpr std::size_t kMaxHandshake = 16 * 1024;
// Applies twice: to each single frame and to a message joined from several frames.
constexpr std::size_t kMaxPayload = 1024 * 1024;

std::string lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    // The carriage return counts as blank at the end because getline splits at the line feed and
    // leaves it on each header line.
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads the request head up to the empty line; false when it is too long,
// does not arrive within timeoutMs or the connection ends first.
bool readHead(int fd, std::string &head, int timeoutMs)
{
    // One deadline for the whole head: a client that sends a byte now and then doesn't gain time,
    // as each round waits only for what is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char c = 0;
    while (head.size() < kMaxHandshake) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0)
            return false;
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // Read byte by byte so that nothing after the empty line is taken from the socket. Bytes
        // read too far would be missing from the first frame.
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        head.push_back(c);
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
            return true;
    }
    return false;
}
} // namespace

WebSocketService::~WebSocketService()
{
    // A std::thread destroyed while still joinable ends the program, so the threads must be joined
    // before the members go.
    stop();
}

bool WebSocketService::start(const std::string &host, std::string &error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The host must be a numeric address, as no name lookup is made. An empty host is passed as
    // null, which together with AI_PASSIVE means all local addresses.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), "0", &hints, &found) != 0 || !found) {
        error = "websocket: cannot resolve " + host;
        return false;
    }
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    const bool bound = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0;
    ::freeaddrinfo(found);
    // Service "0" lets the system choose the port, so the number has to be asked back from the
    // bound socket.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (!bound || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        error = "websocket: cannot listen on " + host;
        return false;
    }
    m_port = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    // Set before the thread starts, because the accept loop reads it without a lock.
    m_listenFd = fd;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void WebSocketService::stop()
{
    // Only the first call does the work, so the destructor may follow an explicit stop.
    if (m_stopping.exchange(true))
        return;
    // The accept thread goes first: after that no new worker can appear, and the listener isn't
    // closed while it is still being polled. The wait is about 200 ms at most when the loop is
    // idle, the length of one poll.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Shutting down wakes a worker blocked in a read; closing is left to the worker, which
        // owns that step.
        for (const Worker &worker : m_workers)
            if (worker.connection->fd >= 0)
                ::shutdown(worker.connection->fd, SHUT_RDWR);
        workers.swap(m_workers);
    }
    // Joined without m_mutex, since each worker needs it to close its connection and would
    // otherwise wait forever.
    for (Worker &worker : workers)
        worker.thread.join();
}

std::size_t WebSocketService::threadCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workers.size();
}

void WebSocketService::reapEnded()
{
    // A partition keeps the ended workers whole at the back, where remove_if could leave
    // moved-from entries with no thread to join.
    const auto ended = std::stable_partition(m_workers.begin(), m_workers.end(),
                                             [](const Worker &worker) { return !worker.connection->ended; });
    for (auto it = ended; it != m_workers.end(); ++it)
        it->thread.join();
    m_workers.erase(ended, m_workers.end());
}

void WebSocketService::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The short timeout exists so that the loop looks at m_stopping again even when nobody
        // connects.
        if (::poll(&p, 1, 200) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ended workers are cleared before the limits are checked, so that they don't use up
        // places. This happens only when a connection arrives; until then they stay in the list.
        reapEnded();
        // Shared by the worker entry, its thread and, after the handshake, the list of push
        // targets, so a push still under way can outlast the worker.
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        if (m_workers.size() >= kMaxConnections || peerFull(*connection)) {
            ::close(fd);
            continue;
        }
        // The thread starts while m_mutex is held, so it can't close its connection before its
        // entry is in the list.
        m_workers.push_back(Worker{connection, std::thread([this, connection] { serveConnection(connection); })});
    }
}

bool WebSocketService::peerFull(Connection &connection)
{
    // With fewer than 16 workers in all, no single peer can hold 16, and the lookups are spared.
    if (m_workers.size() < kMaxPerPeer)
        return false;
    const auto know = [](Connection &c) {
        if (!c.peerKnown && c.fd >= 0) {
            c.peer = peerKey(c.fd);
            c.peerKnown = true;
        }
    };
    know(connection);
    std::size_t same = 0;
    for (const Worker &worker : m_workers) {
        know(*worker.connection);
        if (worker.connection->peerKnown && worker.connection->peer == connection.peer)
            ++same;
    }
    // The new connection isn't in m_workers yet, so it isn't counted: a peer with 15 gets its
    // 16th, and the next one is refused.
    return same >= kMaxPerPeer;
}

bool WebSocketService::handshake(Connection &connection)
{
    std::string head;
    if (!readHead(connection.fd, head, m_handshakeTimeoutMs))
        return false;
    std::istringstream lines(head);
    std::string requestLine;
    std::getline(lines, requestLine);
    std::istringstream words(requestLine);
    std::string method, target;
    words >> method >> target;
    // Names are stored in lower case because HTTP header names ignore case. A repeated header
    // keeps its last value, and lines without a colon, such as the closing empty one, are skipped.
    std::map<std::string, std::string> headers;
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon != std::string::npos)
            headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    }
    // Cuts off the query: "/websocket?x=1" becomes "/websocket". Without a question mark find
    // gives npos and the whole target stays.
    const std::string path = target.substr(0, target.find('?'));
    const std::string key = headers["sec-websocket-key"];
    if (method != "GET" || path != "/websocket" || key.empty() || lower(headers["upgrade"]) != "websocket") {
        wsframes::writeAll(connection.fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return false;
    }
    const std::string protocol = headers["sec-websocket-protocol"];
    Json::Value entry(Json::objectValue);
    entry["path"] = path;
    entry["protocol"] = protocol;
    {
        // Noted before the answer is sent, so a client that has seen the 101 is already in the
        // list. Refused requests aren't recorded.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handshakes.append(entry);
    }
    std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Accept: "
                         + wsframes::acceptKey(key) + "\r\n";
    // Named only when the client offered it, since a client must fail the connection on a
    // sub-protocol it didn't ask for.
    if (protocol.find("INTERACT") != std::string::npos)
        answer += "Sec-WebSocket-Protocol: INTERACT\r\n";
    answer += "\r\n";
    std::lock_guard<std::mutex> lock(connection.writeMutex);
    return wsframes::writeAll(connection.fd, answer);
}

void WebSocketService::serveConnection(std::shared_ptr<Connection> connection)
{
    if (handshake(*connection)) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Listed only after the 101 has been written, so a push can't put a frame ahead of the
            // handshake answer.
            m_connections.push_back(connection);
        }
        std::cerr << "school-sim: websocket connected" << std::endl;
        std::string message;
        wsframes::Frame frame;
        // The read blocks without a lock held; stop() ends it by shutting the socket down. Only
        // this thread changes the descriptor, so reading it here needs no mutex.
        while (!m_stopping && wsframes::readFrame(connection->fd, frame, kMaxPayload)) {
            if (frame.opcode == wsframes::Close) {
                std::lock_guard<std::mutex> lock(connection->writeMutex);
                // Echoes the two-byte status code without the reason text; an empty payload stays
                // empty.
                wsframes::writeFrame(connection->fd, wsframes::Close, frame.payload.substr(0, 2));
                break;
            }
            // Control frames may arrive between the fragments of a message, so they are handled
            // before anything is added to it.
            if (frame.opcode == wsframes::Ping) {
                std::lock_guard<std::mutex> lock(connection->writeMutex);
                wsframes::writeFrame(connection->fd, wsframes::Pong, frame.payload);
                continue;
            }
            if (frame.opcode == wsframes::Pong)
                continue;
            message += frame.payload;
            // readFrame limits one frame only; without this check endless fragments would let the
            // message grow without bound.
            if (message.size() > kMaxPayload)
                break;
            if (frame.fin) {
                record(frame.opcode == wsframes::Binary ? "binary" : "text", message);
                message.clear();
            }
        }
        // Taken off the list before closing. A push that copied the list earlier may still hold
        // the connection, and finds fd at -1 once it is closed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection), m_connections.end());
    }
    closeConnection(*connection);
}

void WebSocketService::closeConnection(Connection &connection)
{
    // Closed under the locks that push() and stop() hold while they use the
    // socket, so that neither reaches a number the system has given again.
    std::lock_guard<std::mutex> writing(connection.writeMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    ::shutdown(connection.fd, SHUT_RDWR);
    ::close(connection.fd);
    // Marks the socket as gone for push() and stop(), which test fd before using it. The ended
    // flag then lets the next accept join this thread.
    connection.fd = -1;
    connection.ended = true;
}

void WebSocketService::record(const char *kind, const std::string &text)
{
    Json::Value entry(Json::objectValue);
    entry["kind"] = kind;
    // The text is prepared before the lock is taken, so m_mutex is held just for the append.
    entry["text"] = jsontext::validUtf8(text);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.append(entry);
}

int WebSocketService::push(const std::string &text)
{
    std::vector<std::shared_ptr<Connection>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Works on a copy so that m_mutex is free during the writes: a slow client then doesn't
        // block the other workers, and the lock order holds.
        targets = m_connections;
    }
    int sent = 0;
    for (const auto &connection : targets) {
        std::lock_guard<std::mutex> lock(connection->writeMutex);
        // Tested under writeMutex, which closing needs too, so the descriptor can't change during
        // the write. The count says that the bytes went to the socket, not that the client has
        // read them.
        if (connection->fd >= 0 && wsframes::writeFrame(connection->fd, wsframes::Text, text))
            ++sent;
    }
    return sent;
}

Json::Value WebSocketService::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value out(Json::objectValue);
    out["port"] = m_port;
    // Counts clients past the handshake, whereas "threads" also holds those still in it and ended
    // ones not yet joined: two clients talking and one shaking hands give 2 and 3.
    out["connections"] = static_cast<Json::UInt>(m_connections.size());
    out["threads"] = static_cast<Json::UInt>(m_workers.size());
    out["handshakes"] = m_handshakes;
    return out;
}

bool WebSocketService::claims(const std::string &path)
{
    // The added slash keeps a path such as "/__sim/wsx" out. Searching backwards from position 0
    // tests the beginning only.
    return path == kControlPath || path.rfind(std::string(kControlPath) + "/", 0) == 0;
}

void WebSocketService::serve(const httplib::Request &request, httplib::Response &response)
{
    const std::string &path = request.path;
    if (path == kControlPath && request.method == "GET") {
        // state() takes m_mutex itself, so it must not be held here: a std::mutex can't be locked
        // twice by one thread.
        replies::json(response, 200, state());
    } else if (path == "/__sim/ws/messages" && request.method == "GET") {
        std::lock_guard<std::mutex> lock(m_mutex);
        replies::json(response, 200, m_messages);
    } else if (path == "/__sim/ws/messages" && request.method == "DELETE") {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages = Json::Value(Json::arrayValue);
        }
        replies::json(response, 200, Json::Value(Json::objectValue));
    } else if (path == "/__sim/ws/push" && request.method == "POST") {
        Json::Value reply(Json::objectValue);
        reply["ok"] = true;
        // The request body is sent unchanged as one text frame. With no client connected the reply
        // is still ok, with 0 sent.
        reply["sent"] = push(request.body);
        replies::json(response, 200, reply);
    } else {
        replies::failure(response, 404, "no such control path");
    }
}

} // namespace schoolsim
