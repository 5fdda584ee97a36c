/*
 * Finds out which user owns a loopback TCP socket with one netlink request and one answer, then
 * compares that user with the one running this process. The checks build on ownerOfSocket, which
 * opens a netlink socket for each question and keeps no state between calls. A failed lookup gives
 * -1, which matches no real user id, so it counts as a different user.
 */
#include "kwoipc/PeerCheck.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace kwoipc {

namespace {
// Asks the kernel for the one TCP socket bound to 127.0.0.1:localPort whose
// other end is 127.0.0.1:remotePort (0 for a listening socket) and returns
// its owner's user id, or -1.
long ownerOfSocket(quint16 localPort, quint16 remotePort)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -1;
    // Limits the wait for the answer to one second; recv then fails and uid stays -1.
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message;
    std::memset(&message, 0, sizeof message);
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without a dump flag the kernel looks up just the socket named by the addresses and ports
    // below.
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    message.request.id.idiag_sport = htons(localPort);
    message.request.id.idiag_dport = htons(remotePort);
    message.request.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
    message.request.id.idiag_dst[0] = remotePort ? htonl(INADDR_LOOPBACK) : 0;
    // No cookie is known beforehand, so the socket is matched by addresses and ports alone.
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    long uid = -1;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel)
        == static_cast<ssize_t>(sizeof message)) {
        alignas(nlmsghdr) char answer[8192];
        const ssize_t length = ::recv(fd, answer, sizeof answer, 0);
        if (length > 0) {
            auto *reply = reinterpret_cast<nlmsghdr *>(answer);
            // An error answer, such as for a socket that does not exist, has another message type
            // and leaves uid at -1. The length check keeps the read of idiag_uid inside what was
            // received.
            if (NLMSG_OK(reply, static_cast<unsigned>(length)) && reply->nlmsg_type == SOCK_DIAG_BY_FAMILY
                && reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                const auto *socketInfo = static_cast<const inet_diag_msg *>(NLMSG_DATA(reply));
                uid = static_cast<long>(socketInfo->idiag_uid);
            }
        }
    }
    ::close(fd);
    return uid;
}
} // namespace

long PeerCheck::ownerOf(quint16 peerPort, quint16 ownPort)
{
    return ownerOfSocket(peerPort, ownPort);
}

long PeerCheck::listenerOf(quint16 port)
{
    return ownerOfSocket(port, 0);
}

bool PeerCheck::isListenerSameUser(quint16 port)
{
    return listenerOf(port) == static_cast<long>(::getuid());
}

bool PeerCheck::isSameUser(quint16 peerPort, quint16 ownPort)
{
    return ownerOf(peerPort, ownPort) == static_cast<long>(::getuid());
}

} // namespace kwoipc
