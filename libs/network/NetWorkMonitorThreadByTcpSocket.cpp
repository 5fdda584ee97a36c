/*
 * Tests in a thread of its own whether a host accepts a TCP connection. run makes one test and
 * emits the result; testConnection is static, so other code can also call it in its own thread. It
 * uses blocking socket calls and needs no event loop.
 */
#include "network/NetWorkMonitorThreadByTcpSocket.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

NetWorkMonitorThreadByTcpSocket::NetWorkMonitorThreadByTcpSocket(const QString &host, quint16 port, int timeoutMs,
                                                                 QObject *parent)
    : QThread(parent)
    , m_host(host)
    , m_port(port)
    , m_timeoutMs(timeoutMs)
{
}

bool NetWorkMonitorThreadByTcpSocket::testConnection(const QString &host, quint16 port, int timeoutMs,
                                                     const HostLookup::Resolver &resolver)
{
    // Looked up here under the time-out: a socket given a name resolves it
    // in waitForConnected without any bound.
    const QDeadlineTimer deadline(timeoutMs);
    // Lookup and connections share one deadline: of 10000 ms, a lookup of 4000 ms leaves 6000 ms
    // for all addresses together. An empty list gives false.
    const QList<QHostAddress> addresses = HostLookup::resolve(host, deadline, resolver);
    for (const QHostAddress &address : addresses) {
        if (deadline.hasExpired() || QThread::currentThread()->isInterruptionRequested())
            break;
        QTcpSocket socket;
        socket.connectToHost(address, port);
        const bool connected = socket.waitForConnected(int(deadline.remainingTime()));
        socket.abort();
        if (connected)
            return true;
    }
    return false;
}

void NetWorkMonitorThreadByTcpSocket::run()
{
    emit resultReady(testConnection(m_host, m_port, m_timeoutMs.load(), m_resolver));
}
