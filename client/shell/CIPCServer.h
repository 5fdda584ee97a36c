#pragma once

#include "shell/CIPCRecord.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The local IPC hub of the client. Companion programs connect to its named
// local server, announce their module number with a type 0 record and then
// exchange records: records for the hub's own module are posted to the
// target object as MyEvent, records for another module are forwarded to its
// connection, broadcasts (toModule 0) go to every registered module but the
// sender. The program-wide hub exists before main runs; main starts it.
class CIPCServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstTempId = 5000;
    // Numbers a module may announce: 0 addresses everyone, 5000 and up are
    // the hub's temporary numbers.
    static constexpr int kFirstModule = 1;
    static constexpr int kProbeWaitMs = 1000;

    explicit CIPCServer(QObject *parent = nullptr);
    ~CIPCServer() override;

    // Listens under the name (empty: "ServerName_IPC_Vellumo"); false when
    // another hub answers under it or listening fails.
    bool startServer(const QString &name);
    // Stops listening: the name's socket file goes (the program ends).
    void stopServer();
    bool sendToModule(int receiver, int fromModule, int toModule, int type, const QString &text1, const QString &text2);

    void setTarget(QObject *target);
    QObject *target() const;
    void setOwnModule(int module);
    int ownModule() const;
    // Module numbers with a connection (registered and temporary).
    QList<int> modules() const;
    bool isListening() const;

    static QString serverName(const QString &name);
    // Where companions find the hub of that name (this user's private folder).
    static QString serverPath(const QString &name);

signals:
    void siganlClientDisconnect(int module);

public slots:
    void serverNewConnectionHandler();
    bool isHasServer(const QString &name);
    void socketReadyReadHandler();
    void socketdisconnect();

private:
    void handleRecord(QLocalSocket *socket, const CIPCRecord &record);
    void registerModule(QLocalSocket *socket, int module);
    void deliver(int eventNumber, int fromModule, const QString &text1, const QString &text2);
    void forward(const CIPCRecord &record);
    bool writeRecord(QLocalSocket *socket, const CIPCRecord &record);
    int moduleOf(QLocalSocket *socket) const;
    // Takes every entry of the socket out of the table; its number, or -1.
    int forget(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QMap<int, QLocalSocket *> m_sockets;
    int m_nextTempId = kFirstTempId;
    QPointer<QObject> m_target;
    int m_ownModule = 0;
};
