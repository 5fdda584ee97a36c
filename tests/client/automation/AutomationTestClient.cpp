/*
 * Speaks to the hook over a local socket, one JSON object per line each way. Waits for replies and
 * for the close share one bounded poll, chosen by the calling thread.
 */
#include "AutomationTestClient.h"

#include "QtTestHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

namespace {
constexpr int kWaitMs = 10000;
} // namespace

// A failed connection is not reported here; isConnected() tells.
AutomationTestClient::AutomationTestClient(const QString &path)
{
    m_socket.connectToServer(path);
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        waitFor([this]() { return m_socket.state() != QLocalSocket::ConnectingState; });
    else
        m_socket.waitForConnected(kWaitMs);
}

template <typename Pred>
bool AutomationTestClient::waitFor(Pred pred)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        return testsupport::waitUntil(pred, kWaitMs);
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > kWaitMs)
            return pred();
        // The 50 ms slices let the predicate and deadline be checked again on a silent socket; the
        // sleep keeps an unconnected one from spinning.
        if (m_socket.state() == QLocalSocket::ConnectedState)
            m_socket.waitForReadyRead(50);
        else
            QThread::msleep(5);
    }
    return true;
}

QJsonObject AutomationTestClient::request(const QJsonObject &request)
{
    // Compact JSON holds no raw line break, so the added one ends the request.
    send(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    return readReply();
}

void AutomationTestClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QJsonObject AutomationTestClient::readReply()
{
    // A disconnect also ends the wait, yet a whole line received before it is still returned.
    if (!waitFor([this]() { return m_socket.canReadLine() || m_socket.state() != QLocalSocket::ConnectedState; }))
        return {};
    if (!m_socket.canReadLine())
        return {};
    return QJsonDocument::fromJson(m_socket.readLine()).object();
}

bool AutomationTestClient::waitClosed()
{
    return waitFor([this]() {
        // Unread replies are dropped here.
        if (m_socket.bytesAvailable() > 0)
            m_socket.readAll();
        return m_socket.state() == QLocalSocket::UnconnectedState;
    });
}
