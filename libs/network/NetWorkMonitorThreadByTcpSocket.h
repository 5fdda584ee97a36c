#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// One on-line probe per run: a TCP connection to the probe host, reported
// by resultReady from the probe's own thread.
class NetWorkMonitorThreadByTcpSocket : public QThread
{
    Q_OBJECT

public:
    NetWorkMonitorThreadByTcpSocket(const QString &host, quint16 port, int timeoutMs, QObject *parent = nullptr);

    // Time allowed for the connection of the following runs; may be called
    // while a run is under way (that run keeps the time it read).
    void setTimeoutMs(int ms) { m_timeoutMs.store(ms); }

    // True when a TCP connection to host:port is established within
    // timeoutMs; nothing is sent. Blocks the calling thread.
    static bool testConnection(const QString &host, quint16 port, int timeoutMs);

signals:
    void resultReady(bool network);

protected:
    void run() override;

private:
    const QString m_host;
    const quint16 m_port;
    // Written on the owner's thread, read by the probe's run.
    std::atomic<int> m_timeoutMs;
};
