#include "school-sim/ConnectionReset.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string>

namespace schoolsim {
namespace connectionreset {

namespace {

// The numeric address and port of one end of a socket; false for a
// descriptor that is no connected IP socket.
bool endOf(int fd, bool peer, std::string &address, int &port)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    auto *any = reinterpret_cast<sockaddr *>(&storage);
    if ((peer ? ::getpeername(fd, any, &length) : ::getsockname(fd, any, &length)) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    const char *written = nullptr;
    if (storage.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&storage);
        port = ntohs(in->sin_port);
        written = ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (storage.ss_family == AF_INET6) {
        const auto *in = reinterpret_cast<const sockaddr_in6 *>(&storage);
        port = ntohs(in->sin6_port);
        written = ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    }
    if (!written)
        return false;
    address = text;
    return true;
}

// The descriptor of the connection with these two ends, -1 when none. The
// handler's own connection stays open while it runs, so the descriptor
// found is that connection's.
int connectionOf(const httplib::Request &request)
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int found = -1;
    while (const dirent *entry = ::readdir(folder)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd < 0 || fd == ::dirfd(folder))
            continue;
        std::string local, remote;
        int localPort = -1, remotePort = -1;
        if (endOf(static_cast<int>(fd), false, local, localPort) && localPort == request.local_port
            && local == request.local_addr && endOf(static_cast<int>(fd), true, remote, remotePort)
            && remotePort == request.remote_port && remote == request.remote_addr) {
            found = static_cast<int>(fd);
            break;
        }
    }
    ::closedir(folder);
    return found;
}

} // namespace

bool reset(const httplib::Request &request)
{
    const int fd = connectionOf(request);
    if (fd < 0)
        return false;
    // Connecting a TCP socket to AF_UNSPEC disconnects it with a reset; the
    // descriptor stays open for the server, whose answer then goes nowhere.
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    return ::connect(fd, &none, sizeof none) == 0;
}

} // namespace connectionreset
} // namespace schoolsim
