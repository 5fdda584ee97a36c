#pragma once

#include "services/KWORequestsUnderWay.h"
#include "services/KWOSchoolApi.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

class IKWOHttpOperator;
class QProcess;
class QTimer;
class QWebSocket;

// Connects the logged-in student to the school's notification service:
// fetches the application header, starts the companion program monitor with
// it, asks "interactweb/api/user/initUser" for the socket's user and opens
// the notification socket once that has been answered (each answer taken by
// its own request's id), logs in over it and turns course-list notices into
// signalLessonUpdate.
class KWOWebsocketManager : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kAppHeaderPath = KWOSchoolApi::path(KWOSchoolApi::AppHeader);
    static constexpr const char *kInitUserPath = KWOSchoolApi::path(KWOSchoolApi::InitUser);
    static constexpr const char *kCourseListNotice = "NOTICE_TAV_COURSE_LIST_UPDATE";

    explicit KWOWebsocketManager(QObject *parent = nullptr);
    ~KWOWebsocketManager() override;

    void setHttpOperator(IKWOHttpOperator *httpOperator);
    // jsonObj holds "userName".
    void start(QJsonObject jsonObj);
    void requestAppHeader();
    void openSocket();

    // The notification endpoint; by default the configured host + "/websocket".
    void setSocketUrl(const QUrl &url);
    QUrl socketUrl() const { return m_socketUrl; }
    // The monitor program; by default the configured one.
    void setMonitorProgram(const QString &program);
    QString monitorProgram() const { return m_monitorProgram; }
    // The address of the client's local hub the monitor connects to (the
    // full path the hub listens on); "KWOStudent" unless changed.
    void setHubAddress(const QString &address);
    QString hubAddress() const { return m_hubAddress; }
    // The running monitor, or null.
    QProcess *monitorProcess() const { return m_monitor; }
    QWebSocket *socket() const { return m_socket; }
    QTimer *heartbeatTimer() const { return m_heartbeatTimer; }
    QTimer *reconnectTimer() const { return m_reconnectTimer; }

    // Restart of a monitor that died: the first after firstMs, each further
    // one twice as late up to maxMs; a monitor that ran stableMs counts as
    // healthy again (1 s, 60 s, 60 s unless changed; tests shorten them).
    void setMonitorRestartDelays(int firstMs, int maxMs, int stableMs);
    QTimer *monitorRestartTimer() const { return m_monitorRestartTimer; }

    // The single argument monitor is started with.
    QString monitorArgument() const;
    // The login message sent once the socket is connected (compact JSON).
    QString loginMessage() const;

signals:
    void signalLessonUpdate(QJsonObject body);

public slots:
    // The answers to this manager's own requests (the app header, the
    // user's init), and their failures: a failure ends the chain.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);
    void slotTimeOut();
    void slotReconnectTimeOut();
    void slotOnWebsocketConnected();
    void slotOnWebsocketDisconnected();
    void slotOnReceiveMsg(QString message);
    // The monitor's connection to the local hub (module 18) went away. A
    // monitor this manager replaced is told apart from one that died: only
    // a dead monitor is started again, after a growing pause.
    void slotMonitorConnectionLost();

private:
    void startMonitor();
    void stopMonitor();
    void scheduleMonitorRestart();
    // Asks for the notification socket's user of the current student.
    void requestInitUser();

    KWORequestsUnderWay m_requests{nullptr, nullptr};
    QProcess *m_monitor = nullptr;
    QWebSocket *m_socket = nullptr;
    QTimer *m_heartbeatTimer = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_monitorRestartTimer = nullptr;
    QElapsedTimer m_monitorUptime;
    int m_restartFirstMs = 1000;
    int m_restartMaxMs = 60000;
    int m_restartStableMs = 60000;
    int m_nextRestartMs = 1000;
    QString m_userKey;
    QString m_userName;
    QString m_appId;
    QString m_userId;
    QString m_itoken;
    QUrl m_socketUrl;
    QString m_monitorProgram;
    QString m_hubAddress = QStringLiteral("KWOStudent");
};
