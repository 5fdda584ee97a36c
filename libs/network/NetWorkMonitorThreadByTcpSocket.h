#pragma once

#include "network/HostLookup.h"

#include <QString>
#include <QThread>

#include <atomic>

// One on-line probe per run: a TCP connection to the probe host, reported
// by resultReady from the probe's own thread. The time-out covers the host
// name's lookup and the connection together.
class NetWorkMonitorThreadByTcpSocket : public QThread
{
    Q_OBJECT

public:
    NetWorkMonitorThreadByTcpSocket(const QString &host, quint16 port, int timeoutMs, QObject *parent = nullptr);

    // Time allowed for the lookup and connection of the following runs; may
    // be called while a run is under way (that run keeps the time it read).
    void setTimeoutMs(int ms) { m_timeoutMs.store(ms); }
    // For tests: how the probe host's name is resolved (default: the system
    // resolver). Set before a run starts.
    void setResolver(const HostLookup::Resolver &resolver) { m_resolver = resolver; }

    // True when a TCP connection to host:port is established within
    // timeoutMs, the lookup of host included; nothing is sent. Blocks the
    // calling thread; a request to stop it (requestInterruption) ends a
    // pending lookup with false.
    static bool testConnection(const QString &host, quint16 port, int timeoutMs,
                               const HostLookup::Resolver &resolver = {});

signals:
    void resultReady(bool network);

protected:
    void run() override;

private:
    const QString m_host;
    const quint16 m_port;
    HostLookup::Resolver m_resolver;
    // Written on the owner's thread, read by the probe's run.
    std::atomic<int> m_timeoutMs;
};
