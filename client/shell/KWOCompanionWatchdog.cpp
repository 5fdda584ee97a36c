/*
 * Ties a repeating timer to the message channel, so that silence from the companion leads to a new
 * launch. start() arms the timer and launches the first copy; a heartbeat handled in handleIpcInfo
 * rearms it, and an expiry calls startHarlow. Incoming text goes from the channel through
 * m_receiver to handleIpcInfo, while outgoing messages go directly to m_channel. At shutdown
 * sendExit calls stopHandling before its last message, and m_stopped then keeps late messages out.
 */
#include "shell/KWOCompanionWatchdog.h"

#include "shell/EyeProtection.h"
#include "shell/IPCReceiver.h"

#include <kwoipc/KWOIPC.h>
#include <platform/KWOProcesses.h>
#include <platform/KWOSpawn.h>

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

KWOCompanionWatchdog::KWOCompanionWatchdog(const QString &companionProgram, int port, QObject *parent)
    : QObject(parent)
    , m_program(companionProgram)
    , m_companionName(QFileInfo(companionProgram).fileName())
{
    m_watchdog.setInterval(kDefaultIntervalMs);
    m_watchdog.setSingleShot(false);
    connect(&m_watchdog, &QTimer::timeout, this, &KWOCompanionWatchdog::startHarlow);

    m_channel = new KWOIPC(port, false, this);
    m_receiver = new IPCReceiver(this);
    // Queued delivery takes a message from the event loop, not inside the channel's own emission,
    // so one can still be pending when stopHandling runs.
    connect(m_channel, &KWOIPC::sigRecvInfo, m_receiver, &IPCReceiver::sgnlRecvInfo, Qt::QueuedConnection);
    connect(m_receiver, &IPCReceiver::sgnlRecvInfo, this, &KWOCompanionWatchdog::handleIpcInfo);
}

QString KWOCompanionWatchdog::messageText(const QJsonObject &message)
{
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

void KWOCompanionWatchdog::start(EyeProtection *eyeProtection)
{
    // Connected before the check for an empty program, so eye-protection commands are forwarded
    // even when no companion is set.
    if (eyeProtection)
        connect(eyeProtection, &EyeProtection::sgnlEnableEyeProtection, this,
                &KWOCompanionWatchdog::sendEyeProtectionInfo);
    if (m_program.isEmpty()) {
        qDebug() << "KWOCompanionWatchdog: no companion program is set; none is started or watched";
        return;
    }
    m_watchdog.start();
    // Ending old copies must come before the launch: the match is by name and would hit the new
    // copy as well.
    const int ended = KWOProcesses::killByName(m_companionName);
    if (ended > 0)
        qDebug() << "KWOCompanionWatchdog"
                 << "ended a running" << m_companionName << ended;
    KWOSpawn::detached(m_program, {QLatin1String(kLogArgument)});
}

// The timer repeats, so a launch that fails is tried again after the next interval.
bool KWOCompanionWatchdog::startHarlow()
{
    const bool started = KWOSpawn::detached(m_program, {QLatin1String(kLogArgument)});
    qDebug() << "timeout to run Harlow result:" << started << m_program;
    return started;
}

void KWOCompanionWatchdog::sendEyeProtectionInfo(const QString &cmd)
{
    qDebug() << "EnableEyeProtection sent ipc:" << cmd;
    const QJsonObject message{{"from", kOwnName}, {"to", kEyeProtectionName}, {"id", cmd}};
    m_channel->sentInfo(messageText(message));
}

void KWOCompanionWatchdog::handleIpcInfo(const QString &info)
{
    if (m_stopped)
        return; // already on its way when the shutdown began
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(info.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    // Valid JSON that is not an object gives an empty object here, so "to" is empty and the
    // message is dropped below.
    const QJsonObject object = doc.object();
    const QString from = object.value(QStringLiteral("from")).toString();
    const QString to = object.value(QStringLiteral("to")).toString();
    const QString id = object.value(QStringLiteral("id")).toString();
    if (to != QLatin1String(kOwnName))
        return;
    // In the second branch, the check for an empty m_companionName keeps a message without "from"
    // from passing as the companion's.
    if (from == QLatin1String(kEyeProtectionName)) {
        qDebug() << "IPC sigRecvInfo: " << info;
    } else if (!m_companionName.isEmpty() && from == m_companionName) {
        if (id == QLatin1String("heartbeat")) {
            // start() on a running timer begins the interval anew: a heartbeat 15 s into the 20 s
            // moves the time-out to 35 s.
            m_watchdog.start();
            const QJsonObject answer{{"from", kOwnName}, {"to", m_companionName}, {"id", "heartbeat"}};
            m_channel->sentInfo(messageText(answer));
        } else {
            qDebug() << "IPC sigRecvInfo: " << info;
        }
    }
}

void KWOCompanionWatchdog::stopHandling()
{
    // Heartbeats that still arrive, or were already queued, are not
    // answered any more, and nothing starts the companion again.
    m_stopped = true;
    m_watchdog.stop();
    // This stops new deliveries only; calls already posted still arrive and are dropped because of
    // m_stopped. The channel object itself stays, as sendExit sends through it afterwards.
    disconnect(m_channel, nullptr, nullptr, nullptr);
}

void KWOCompanionWatchdog::sendExit(bool kickOffExit)
{
    stopHandling();
    const QJsonObject message{
        {"from", kOwnName}, {"to", kEyeProtectionName}, {"id", "disable_exit"}, {"isKickOffExit", kickOffExit}};
    const QString text = messageText(message);
    qDebug() << "QApplication::aboutToQuit:: sInfo ===" << text;
    m_channel->sentInfo(text);
}
