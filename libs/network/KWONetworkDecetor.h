#pragma once

#include "network/HostLookup.h"
#include "kwonetwork/IKWONetworkDecetor.h"
#include "network/NetworkSettings.h"

#include <QObject>
#include <QString>

class NetWorkMonitorThreadByTcpSocket;
class QTimer;

// Tells whether the internet can be reached: on request (checkNetwork) and
// in the background, a probe every interval after the previous result. The
// probed host and port are the settings Host/probeHost and Host/probePort.
class KWONetworkDecetor : public QObject, public IKWONetworkDecetor
{
    Q_OBJECT
    Q_INTERFACES(IKWONetworkDecetor)

public:
    // Starts probing at once.
    explicit KWONetworkDecetor(QObject *parent = nullptr, const QString &iniPath = NetworkSettings::versionIniPath());
    ~KWONetworkDecetor() override;

    QObject *getObject() override;
    bool checkNetwork(int timeout) override;

    // For tests: pause between probes (3000 ms) and a probe's connection
    // wait (10000 ms).
    void setProbeIntervalMs(int ms);
    void setProbeTimeoutMs(int ms);
    // For tests: how the probe host's name is resolved by the probes and
    // checkNetwork (default: the system resolver).
    void setResolver(const HostLookup::Resolver &resolver);

    QString probeHost() const { return m_host; }
    quint16 probePort() const { return m_port; }

signals:
    void sglNetWorkState(bool);
    void sglNetWorkStateChanged(bool);

private slots:
    void sltTimeOut();
    void sltNetWorkState(bool isOnline);

private:
    QString m_host;
    quint16 m_port = 80;
    bool m_lastState = true;
    int m_probeTimeoutMs = 10000;
    HostLookup::Resolver m_resolver;
    QTimer *m_timer = nullptr;
    NetWorkMonitorThreadByTcpSocket *m_probe = nullptr;
};
