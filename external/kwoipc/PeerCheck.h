#pragma once

#include <QString>

namespace kwoipc {

// Whose process holds the other end of a loopback TCP connection.
class PeerCheck
{
public:
    // The user id owning the socket whose local port is peerPort and whose
    // remote port is ownPort, from the kernel's table (/proc/net/tcp);
    // -1 when no such socket is listed.
    static long ownerOf(quint16 peerPort, quint16 ownPort, const QString &table = QStringLiteral("/proc/net/tcp"));
    // The user id owning the socket that listens on port; -1 when none.
    static long listenerOf(quint16 port, const QString &table = QStringLiteral("/proc/net/tcp"));
    // True when that socket belongs to the current user.
    static bool isSameUser(quint16 peerPort, quint16 ownPort);
    // True when the socket listening on port belongs to the current user.
    static bool isListenerSameUser(quint16 port);
};

} // namespace kwoipc
