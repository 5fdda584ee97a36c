#pragma once

#include <QtGlobal>

namespace kwoipc {

// Whose process holds a loopback TCP socket, asked of the kernel for that
// one socket (sock_diag), so a busy machine's socket table cannot hide it.
class PeerCheck
{
public:
    // The user id owning the socket 127.0.0.1:peerPort -> 127.0.0.1:ownPort;
    // -1 when there is no such socket.
    static long ownerOf(quint16 peerPort, quint16 ownPort);
    // The user id owning the socket that listens on 127.0.0.1:port; -1 when none.
    static long listenerOf(quint16 port);
    // True when that socket belongs to the current user.
    static bool isSameUser(quint16 peerPort, quint16 ownPort);
    // True when the socket listening on port belongs to the current user.
    static bool isListenerSameUser(quint16 port);
};

} // namespace kwoipc
