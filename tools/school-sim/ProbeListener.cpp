/*
 * Runs a TCP listener on its own thread and lets other threads close and reopen it. start opens
 * the socket before the thread exists, so bind errors reach the caller directly. Later changes are
 * requests: setOpen records the wanted state, takes a ticket and waits until run has applied it.
 * The mutex guards the shared state, and stop ends and joins the thread before it closes the
 * socket.
 */
#include "school-sim/ProbeListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace schoolsim {

namespace {
// Bounds each wait in run, and so roughly how long a setOpen or stop goes unnoticed by the thread.
constexpr int kPollMs = 50;
constexpr auto kApplyWait = std::chrono::seconds(5);
} // namespace

ProbeListener::~ProbeListener()
{
    stop();
}

bool ProbeListener::start(const std::string &host, int port, std::string &error)
{
    if (m_thread.joinable()) {
        error = "probe port already started";
        return false;
    }
    if (port < 0 || port > 65535) {
        error = "invalid probe port " + std::to_string(port);
        return false;
    }
    m_host = host;
    m_port = port;
    if (!openSocket(error)) {
        m_port = -1;
        return false;
    }
    m_open = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

bool ProbeListener::openSocket(std::string &error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    if (::inet_pton(AF_INET, m_host.c_str(), &address.sin_addr) != 1) {
        error = "probe port: not an IPv4 address: " + m_host;
        return false;
    }
    // Non-blocking mode lets the accept loop in run end once the queue is empty; a blocking accept
    // would hold the thread there, deaf to setOpen and stop.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("probe port: socket: ") + std::strerror(errno);
        return false;
    }
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        error = "probe port: cannot listen on " + m_host + ":" + std::to_string(m_port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    // Replaces a requested port 0 by the one the kernel chose, so that a later reopening binds the
    // same port.
    m_port = ntohs(address.sin_port);
    m_fd = fd;
    return true;
}

void ProbeListener::closeSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ProbeListener::setOpen(bool open, std::string &error)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable() || m_stopping) {
        error = "probe port not started";
        return false;
    }
    m_wantOpen = open;
    // If tickets 3 and 4 are both taken before the thread looks, one pass applies the newest wish
    // and sets m_applied to 4, which releases both callers.
    const unsigned ticket = ++m_requested;
    if (!m_changed.wait_for(lock, kApplyWait, [&] { return m_applied >= ticket || m_stopping; })) {
        error = "probe port did not answer";
        return false;
    }
    // Being answered is not success: the reopening may have failed, or a later caller may have
    // asked for the opposite.
    if (m_open != open) {
        error = m_lastError.empty() ? "probe port could not change" : m_lastError;
        return false;
    }
    return true;
}

bool ProbeListener::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

int ProbeListener::port() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_port;
}

void ProbeListener::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The join happens without the lock, because run takes the mutex on every pass and would
    // otherwise never finish.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    closeSocket();
    m_open = false;
}

void ProbeListener::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                break;
            if (m_applied != m_requested) {
                m_lastError.clear();
                // Asking for a listener that is already open changes nothing but is still answered
                // below.
                if (m_wantOpen && m_fd < 0) {
                    if (!openSocket(m_lastError))
                        m_fd = -1;
                } else if (!m_wantOpen) {
                    closeSocket();
                }
                m_open = m_fd >= 0;
                m_applied = m_requested;
                m_changed.notify_all();
            }
        }
        if (m_fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd watch{m_fd, POLLIN, 0};
        if (::poll(&watch, 1, kPollMs) <= 0)
            continue;
        // Every waiting connection is taken and closed at once.
        for (int client; (client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            ::close(client);
    }
}

} // namespace schoolsim
