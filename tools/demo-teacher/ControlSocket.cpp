/*
 * Talks to the simulated room over a Unix socket, one command line and one answer line at a time.
 * open must succeed first, since it alone sets m_fd; run then sends each command through ask,
 * which reads the answer with readLine. Bytes received beyond a line wait in m_pending for the
 * next answer.
 */
#include "demo-teacher/ControlSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace demoteacher {

namespace {

constexpr int kTimeoutMs = 2000;

} // namespace

ControlSocket::ControlSocket(std::string path)
    : m_path(std::move(path))
{
}

ControlSocket::~ControlSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ControlSocket::open(std::string *error)
{
    sockaddr_un address{};
    // A path as long as sun_path is refused as well, because the terminating zero needs the last
    // byte.
    if (m_path.empty() || m_path.size() >= sizeof(address.sun_path)) {
        *error = "the control socket's path is empty or too long";
        return false;
    }
    struct stat st = {};
    // lstat does not follow links, so a symbolic link fails the socket test below even if it
    // points to a socket.
    if (::lstat(m_path.c_str(), &st) != 0) {
        *error = "the control socket is not there yet";
        return false;
    }
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
        *error = "the control path is not a socket of this user";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // 2000 ms becomes 2 s and 0 µs. Set before connect, so that the send limit covers a connect
    // that has to wait too.
    timeval limit{kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        *error = std::string("the control socket does not answer: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The check above covers the owner of the file; this one asks the kernel which user the
    // process at the other end runs as.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
        *error = "the control socket's peer is not this user";
        ::close(fd);
        return false;
    }
    // Stored only after every check, so after a failed first open ask still finds -1 and refuses.
    m_fd = fd;
    return true;
}

bool ControlSocket::ask(const std::string &command, std::string *answer, std::string *error)
{
    if (m_fd < 0) {
        *error = "the control socket is not open";
        return false;
    }
    const std::string text = command + "\n";
    size_t sent = 0;
    // send may take only part of the text, so the loop goes on from the bytes already sent.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    while (sent < text.size()) {
        const ssize_t n = ::send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = "the control socket closed while sending";
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return readLine(answer, error);
}

bool ControlSocket::run(const std::vector<std::string> &lines, std::string *error)
{
    for (const std::string &command : lines) {
        std::string answer;
        if (!ask(command, &answer, error))
            return false;
        // Only the exact text "ok" counts. Commands before the refused one have already taken
        // effect and are not undone.
        if (answer != "ok") {
            *error = "the simulated room refused \"" + command + "\": " + answer.substr(0, 200);
            return false;
        }
    }
    return true;
}

bool ControlSocket::readLine(std::string *line, std::string *error)
{
    char buffer[256];
    while (true) {
        // Looks at the kept bytes before receiving: after "ok\nerr" arrives, this call returns
        // "ok" and "err" stays for the next one.
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            *line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        // Tested only when no line end was found, so m_pending never grows past 1024 plus one
        // buffer of 256 bytes.
        if (m_pending.size() > kMaxAnswer) {
            *error = "the control socket's answer is too long";
            return false;
        }
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the peer closed the connection; a negative result includes the expired
        // time limit.
        if (n <= 0) {
            *error = n == 0 ? "the control socket closed before answering"
                            : "the control socket did not answer in time";
            return false;
        }
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace demoteacher
