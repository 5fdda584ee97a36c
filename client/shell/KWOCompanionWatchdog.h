#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

class EyeProtection;
class IPCReceiver;
class KWOIPC;

// Keeps the companion program running beside the client and talks to it
// and to the eye-protection tool over the local message channel: answers
// each heartbeat of the companion and restarts the watchdog count with it;
// when no heartbeat came for the watchdog interval the companion is
// started again (with "-log"), and again after each further interval.
// Messages are JSON objects with "from", "to" and "id", written indented.
class KWOCompanionWatchdog : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 20000;
    static constexpr int kDefaultPort = 23333;
    static constexpr const char *kOwnName = "KWOStudent";
    static constexpr const char *kEyeProtectionName = "EyeProtection";
    static constexpr const char *kLogArgument = "-log";

    // companionProgram: the companion's file; its base name is the module
    // name it uses on the channel and the program name ended at start. An
    // empty one: no companion is started or watched (the channel still
    // carries the eye-protection messages).
    KWOCompanionWatchdog(const QString &companionProgram, int port, QObject *parent = nullptr);

    // Start-up: connects the eye-protection switch, ends a running copy of
    // the companion (this user's, by exact name), starts it and starts the
    // watchdog.
    void start(EyeProtection *eyeProtection);
    // Shutdown, first step: messages that arrive from now on are not handled.
    void stopHandling();
    // Shutdown: tells the eye-protection tool that the client exits (and
    // whether it was kicked off); stops handling messages first.
    void sendExit(bool kickOffExit);

    // Indented JSON text of a channel message.
    static QString messageText(const QJsonObject &message);

    KWOIPC *channel() const { return m_channel; }
    QTimer *watchdog() { return &m_watchdog; }
    QString companionName() const { return m_companionName; }

public slots:
    void handleIpcInfo(const QString &info);
    void sendEyeProtectionInfo(const QString &cmd);
    // Watchdog time-out: starts the companion again (no copy is ended).
    bool startHarlow();

private:
    QString m_program;
    QString m_companionName;
    KWOIPC *m_channel = nullptr;
    IPCReceiver *m_receiver = nullptr;
    QTimer m_watchdog;
    bool m_stopped = false; // shutdown began: no message is handled
};
