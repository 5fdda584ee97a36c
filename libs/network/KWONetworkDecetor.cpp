/*
 * Probes on a timer whether one TCP host can be reached and reports the outcome by signal. Timer
 * and probe take turns: a time-out stops the timer and starts the probe thread, and the probe's
 * result, queued back to this object's thread, starts the timer again, so two background probes
 * never overlap. checkNetwork runs the same test directly in its caller's thread and leaves that
 * cycle alone.
 */
#include "network/KWONetworkDecetor.h"

#include "network/NetWorkMonitorThreadByTcpSocket.h"

#include <QDebug>
#include <QTimer>

namespace {
const char kDefaultProbeHost[] = "www.baidu.com";
const int kDefaultProbePort = 80;
} // namespace

KWONetworkDecetor::KWONetworkDecetor(QObject *parent, const QString &iniPath)
    : QObject(parent)
{
    m_host = NetworkSettings::value(iniPath, QStringLiteral("Host/probeHost"), QString::fromLatin1(kDefaultProbeHost))
                 .toString();
    bool ok = false;
    const int port = NetworkSettings::value(iniPath, QStringLiteral("Host/probePort"), kDefaultProbePort).toInt(&ok);
    // Checked before the cast because quint16 would wrap: 70000 would become 4464. A text that is
    // no number, 0 or a value above 65535 gives port 80.
    m_port = (ok && port > 0 && port <= 65535) ? quint16(port) : quint16(kDefaultProbePort);

    m_timer = new QTimer(this);
    m_timer->setInterval(3000);
    connect(m_timer, &QTimer::timeout, this, &KWONetworkDecetor::sltTimeOut);
    m_timer->start();
}

KWONetworkDecetor::~KWONetworkDecetor()
{
    if (!m_probe)
        return;
    // A probe that still runs is not waited for: it gives up a pending
    // lookup at once, deletes itself when its connection attempt ends, and
    // its result reaches nobody.
    disconnect(m_probe, nullptr, this, nullptr);
    m_probe->requestInterruption();
    connect(m_probe, &QThread::finished, m_probe, &QObject::deleteLater);
    // A thread that is not running sends no further finished signal, so deleteLater would not
    // come; having no parent either, the probe must be deleted here.
    if (!m_probe->isRunning())
        delete m_probe;
}

QObject *KWONetworkDecetor::getObject()
{
    return this;
}

bool KWONetworkDecetor::checkNetwork(int timeout)
{
    // Blocks the caller for up to timeout and changes neither m_lastState nor the timer.
    return NetWorkMonitorThreadByTcpSocket::testConnection(m_host, m_port, timeout, m_resolver);
}

void KWONetworkDecetor::setProbeIntervalMs(int ms)
{
    // On a running QTimer this also restarts the current pause with the new length.
    m_timer->setInterval(ms);
}

void KWONetworkDecetor::setProbeTimeoutMs(int ms)
{
    // Reaches the next probe in any case, as sltTimeOut hands the value over before each start.
    m_probeTimeoutMs = ms;
    if (m_probe && !m_probe->isRunning())
        m_probe->setTimeoutMs(ms);
}

void KWONetworkDecetor::setResolver(const HostLookup::Resolver &resolver)
{
    m_resolver = resolver;
}

void KWONetworkDecetor::sltTimeOut()
{
    // Stays stopped until sltNetWorkState restarts it. With a 3000 ms pause and a probe that takes
    // 10000 ms, probes start about 13000 ms apart.
    m_timer->stop();
    if (!m_probe) {
        m_probe = new NetWorkMonitorThreadByTcpSocket(m_host, m_port, m_probeTimeoutMs);
        connect(m_probe, &NetWorkMonitorThreadByTcpSocket::resultReady, this, &KWONetworkDecetor::sltNetWorkState,
                Qt::QueuedConnection);
    }
    // resultReady is sent from inside run(), so with a short pause the thread may still be ending
    // here. start() does nothing on a running thread; without the wait no result would come and
    // the timer would stay stopped.
    if (m_probe->isRunning())
        m_probe->wait();
    m_probe->setTimeoutMs(m_probeTimeoutMs);
    m_probe->setResolver(m_resolver);
    m_probe->start();
}

void KWONetworkDecetor::sltNetWorkState(bool isOnline)
{
    emit sglNetWorkState(isOnline);
    // m_lastState begins as true, so a first result of online sends no change signal, while a
    // first result of offline does.
    if (isOnline != m_lastState) {
        m_lastState = isOnline;
        qDebug().noquote() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] =" << isOnline;
        emit sglNetWorkStateChanged(isOnline);
    }
    m_timer->start();
}
