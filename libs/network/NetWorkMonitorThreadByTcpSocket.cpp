#include "NetWorkMonitorThreadByTcpSocket.h"

#include <QTcpSocket>

NetWorkMonitorThreadByTcpSocket::NetWorkMonitorThreadByTcpSocket(const QString &host, quint16 port, int timeoutMs,
                                                                 QObject *parent)
    : QThread(parent)
    , m_host(host)
    , m_port(port)
    , m_timeoutMs(timeoutMs)
{
}

bool NetWorkMonitorThreadByTcpSocket::testConnection(const QString &host, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.abort();
    socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

void NetWorkMonitorThreadByTcpSocket::run()
{
    emit resultReady(testConnection(m_host, m_port, m_timeoutMs.load()));
}
