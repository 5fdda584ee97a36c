#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace kwoipc {

// The working part of KWOIPC: listens or connects, frames the messages
// (a 32-bit big-endian length, then the UTF-8 bytes) and retries.
class Channel : public QObject
{
    Q_OBJECT
public:
    Channel(int port, bool listenOnly, int maxBytes, QObject *parent);

    int send(const QString &text);
    bool isListening() const;
    int peerCount() const { return m_peers.size(); }
    void setRetryInterval(int ms);

signals:
    void received(QString text);
    void peerCountChanged(int count);

private:
    void attempt();
    void onNewConnection();
    void adopt(QTcpSocket *socket);
    void onReadyRead(QTcpSocket *socket);
    void drop(QTcpSocket *socket);

    quint16 m_port;
    bool m_listenOnly;
    int m_maxBytes;
    QTcpServer *m_server = nullptr;
    QTcpSocket *m_outgoing = nullptr;
    QList<QTcpSocket *> m_peers;
    QTimer *m_retry = nullptr;
};

} // namespace kwoipc
