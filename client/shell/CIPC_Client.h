#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QPointer>

// The module side of the local IPC records: reads the records that arrive
// on its socket and posts each known type to its target as MyEvent. The
// client holds one idle instance (no socket).
class CIPC_Client : public QObject
{
    Q_OBJECT
public:
    explicit CIPC_Client(QObject *parent = nullptr);
    ~CIPC_Client() override;

    // Takes ownership of the socket and reads its records.
    void setSocket(QLocalSocket *socket);
    QLocalSocket *socket() const;
    void setTarget(QObject *target);

    // Event posted to the target when the socket disconnects.
    static constexpr int kDisconnectedEvent = 10000;

public slots:
    void socketConnectedHandler();
    void socketDisConnectedHandler();
    void socketErrorHandler(QLocalSocket::LocalSocketError error);
    void socketReadyReadHandler();

private:
    QLocalSocket *m_socket = nullptr;
    QPointer<QObject> m_target;
};
