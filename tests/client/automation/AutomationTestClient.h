#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QString>

// A client of the automation hook for tests. On the GUI thread its waits run
// the event loop (so the hook in the same process answers); on any other
// thread they block on the socket. Every wait is bounded.
class AutomationTestClient
{
public:
    explicit AutomationTestClient(const QString &path);

    bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    // Sends one request line and returns its reply (empty when none came).
    QJsonObject request(const QJsonObject &request);
    // Sends bytes as they are.
    void send(const QByteArray &bytes);
    // The next reply line as JSON (empty when none came in time).
    QJsonObject readReply();
    // True once the hook has closed the connection.
    bool waitClosed();

private:
    template <typename Pred>
    bool waitFor(Pred pred);

    QLocalSocket m_socket;
};
