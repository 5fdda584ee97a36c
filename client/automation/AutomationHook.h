#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The client's automation hook: a local socket of the current user on which
// a test drives the running program (find widgets by object name, click,
// type, press keys, grab pictures, tell when its windows were first shown).
// Off unless KWO_AUTOMATION names the socket path, whose folder must exist,
// belong to the current user and have mode 0700. A stale socket file is
// removed on start, the socket at the end.
// The protocol is described in AutomationHook.md beside this file.
class AutomationHook : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kEnvironmentName = "KWO_AUTOMATION";
    static constexpr int kMaxClients = 4;

    explicit AutomationHook(QObject *parent = nullptr);
    ~AutomationHook() override;

    // Opens a hook owned by parent when KWO_AUTOMATION is set; nullptr when
    // it is unset, or (with a warning) when the path is refused.
    static AutomationHook *startFromEnvironment(QObject *parent);

    // Listens on path; false with the reason in error when the path or its
    // folder is refused or the socket cannot be made.
    bool listen(const QString &path, QString *error);
    QString path() const { return m_path; }
    int clientCount() const { return m_clients; }

    // Why a socket path is refused: not absolute, a folder that is missing,
    // not the current user's or not of mode 0700, a file there that is not
    // a socket, or a socket another program still listens on. Empty when
    // the path may be used (a stale socket file is then removed).
    static QString refusal(const QString &path);

private:
    void onNewConnection();

    QLocalServer *m_server;
    QString m_path;
    int m_clients = 0;
};
