/*
 * Names the peer of a connected socket by looking it up in the kernel's TCP tables. A connection
 * within this machine has a line for each end, so the client's line, found by swapping the two
 * addresses, yields the user id of its socket. When no line matches, the peer's numeric address is
 * used instead. Nothing is cached: each call reads the table anew.
 */
#include "school-sim/PeerKey.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>

namespace schoolsim {

namespace {

// An address and port as the kernel's table writes them: the address's
// 32-bit words in memory order, the port in host order, in upper-case hex.
std::string tableForm(const sockaddr_storage &address)
{
    char text[64];
    if (address.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(address);
        std::snprintf(text, sizeof text, "%08X:%04X", in.sin_addr.s_addr, ntohs(in.sin_port));
        return text;
    }
    const auto &in6 = reinterpret_cast<const sockaddr_in6 &>(address);
    uint32_t words[4];
    static_assert(sizeof words == sizeof in6.sin6_addr, "an IPv6 address is four words");
    std::memcpy(words, &in6.sin6_addr, sizeof words);
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2], words[3],
                  ntohs(in6.sin6_port));
    return text;
}

// The owner of the socket whose local end is peer and remote end is local.
std::string ownerOf(const char *table, const std::string &peer, const std::string &local)
{
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, from, to, state, queues, timer, retransmits, uid;
        // The user id is the eighth field, so the seven before it are read only to reach it; a
        // line with fewer fields is skipped.
        if (!(fields >> slot >> from >> to >> state >> queues >> timer >> retransmits >> uid))
            continue;
        // Both ends must match, since one address and port can take part in several connections.
        if (from == peer && to == local)
            return "uid:" + uid;
    }
    return std::string();
}

} // namespace

std::string peerKey(int fd)
{
    sockaddr_storage peer{}, local{};
    socklen_t peerSize = sizeof peer, localSize = sizeof local;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0
        || (peer.ss_family != AF_INET && peer.ss_family != AF_INET6))
        return std::string();
    // The two families have separate tables, with addresses of 8 and 32 hex digits.
    const std::string owner = ownerOf(peer.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6", tableForm(peer),
                                      tableForm(local));
    if (!owner.empty())
        return owner;
    char address[INET6_ADDRSTRLEN] = {};
    const void *raw = peer.ss_family == AF_INET
                          ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in &>(peer).sin_addr)
                          : static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 &>(peer).sin6_addr);
    return ::inet_ntop(peer.ss_family, raw, address, sizeof address) ? std::string("addr:") + address : std::string();
}

} // namespace schoolsim
