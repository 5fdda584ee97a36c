/*
 * Exchanges texts between programs of one user over a local TCP port. Whichever side can bind the
 * port listens, and the other connects to it unless it may only listen; attempt() repeats on a
 * timer, so a side that lost its partner connects again or takes over the port. Sockets from both
 * directions pass an owner check, then go through adopt() into m_peers, where send() and
 * onReadyRead() use them until drop() removes them.
 */
#include "kwoipc/Channel.h"

#include "kwoipc/FrameReader.h"
#include "kwoipc/PeerCheck.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace kwoipc {

Channel::Channel(int port, bool listenOnly, int maxBytes, QObject *parent)
    : QObject(parent)
    , m_port(static_cast<quint16>(port))
    , m_listenOnly(listenOnly)
    , m_maxBytes(maxBytes)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &Channel::onNewConnection);
    m_retry = new QTimer(this);
    m_retry->setInterval(1000);
    connect(m_retry, &QTimer::timeout, this, &Channel::attempt);
    m_retry->start();
    attempt();
}

void Channel::setRetryInterval(int ms)
{
    m_retry->setInterval(qMax(10, ms));
}

bool Channel::isListening() const
{
    return m_server->isListening();
}

// m_outgoing is set from before the connection is made until drop(), so a timer tick during a slow
// connect opens no second socket.
void Channel::attempt()
{
    if (m_server->isListening() || m_outgoing)
        return;
    if (m_server->listen(QHostAddress::LocalHost, m_port)) {
        qDebug() << "KWOIPC listening on port" << m_port;
        return;
    }
    if (m_listenOnly)
        return;
    // The other side listens: connect to it.
    m_outgoing = new QTcpSocket(this);
    // The handlers capture this copy, as m_outgoing may be null or another socket when they run.
    QTcpSocket *socket = m_outgoing;
    connect(socket, &QTcpSocket::connected, this, [this, socket]() {
        // The side that listens must be a program of this user.
        // (Its end of this connection may not be listed yet; its listening
        // socket is.)
        if (!PeerCheck::isListenerSameUser(socket->peerPort())) {
            qWarning() << "KWOIPC: the side on port" << m_port << "belongs to another user";
            socket->abort();
            return;
        }
        adopt(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket]() { drop(socket); });
    // A connection that never came about emits no disconnected signal; this path clears m_outgoing
    // so that the timer can try again.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            drop(socket);
    });
    socket->connectToHost(QHostAddress::LocalHost, m_port);
}

void Channel::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (!PeerCheck::isSameUser(socket->peerPort(), socket->localPort())) {
            qWarning() << "KWOIPC: refused a connection of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() { drop(socket); });
        adopt(socket);
    }
}

void Channel::adopt(QTcpSocket *socket)
{
    if (m_peers.contains(socket))
        return;
    m_peers.append(socket);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
    emit peerCountChanged(m_peers.size());
    // Data that came before readyRead was connected would otherwise lie unread until more arrived.
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
}

void Channel::drop(QTcpSocket *socket)
{
    if (socket == m_outgoing)
        m_outgoing = nullptr;
    // After a refused message, abort() can lead here through disconnected before onReadyRead calls
    // drop() itself. The second pass finds no peer and reports no further change.
    const bool wasPeer = m_peers.removeAll(socket) > 0;
    disconnect(socket, nullptr, this, nullptr);
    // Deletion is deferred because this often runs inside one of the socket's own signals.
    socket->deleteLater();
    if (wasPeer)
        emit peerCountChanged(m_peers.size());
}

void Channel::onReadyRead(QTcpSocket *socket)
{
    // One readyRead may cover several messages, so reading goes on until one is incomplete.
    for (;;) {
        QByteArray bytes;
        quint32 size = 0;
        switch (FrameReader::next(*socket, m_maxBytes, bytes, size)) {
        case FrameReader::Result::Incomplete:
            return;
        case FrameReader::Result::TooLarge:
            qWarning() << "KWOIPC: message of" << size << "bytes refused, connection closed";
            socket->abort();
            drop(socket);
            return;
        case FrameReader::Result::Message:
            emit received(QString::fromUtf8(bytes));
            break;
        }
    }
}

// Returns the number of connected peers written to; 0 can mean no peers or a text over the limit,
// which counts UTF-8 bytes, not characters.
int Channel::send(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > m_maxBytes)
        return 0;
    char head[4];
    // A text of 300 bytes gets the head 00 00 01 2C.
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), head);
    int count = 0;
    for (QTcpSocket *socket : qAsConst(m_peers)) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        socket->write(head, 4);
        socket->write(bytes);
        socket->flush();
        ++count;
    }
    return count;
}

} // namespace kwoipc
