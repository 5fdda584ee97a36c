#include "automation/AutomationConnection.h"

#include "automation/AutomationCommands.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <memory>

AutomationConnection::AutomationConnection(QLocalSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
{
    m_socket->setParent(this);
    // Unread input stays with the system rather than in this process.
    m_socket->setReadBufferSize(kMaxLineBytes);
    // Requests run from a queued call rather than inside the socket's own
    // signals, which Qt does not emit again while one of them is running (a
    // modal loop inside a request would not hear the next one).
    connect(m_socket, &QLocalSocket::readyRead, this, &AutomationConnection::schedulePump);
    connect(m_socket, &QLocalSocket::bytesWritten, this, &AutomationConnection::schedulePump);
    connect(m_socket, &QLocalSocket::disconnected, this, &AutomationConnection::onDisconnected);
    if (m_socket->state() != QLocalSocket::ConnectedState)
        QTimer::singleShot(0, this, &AutomationConnection::onDisconnected);
    else if (m_socket->bytesAvailable() > 0)
        schedulePump();
}

AutomationConnection::~AutomationConnection()
{
    m_socket->disconnect(this);
    m_socket->abort();
}

void AutomationConnection::refuse(const QString &message)
{
    writeReply(AutomationCommands::error(message));
    m_closing = true;
    m_socket->disconnectFromServer();
}

void AutomationConnection::onDisconnected()
{
    if (m_finished)
        return;
    m_finished = true;
    m_closing = true;
    emit finished();
    deleteLater();
}

void AutomationConnection::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_pumpScheduled = false;
            pump();
        },
        Qt::QueuedConnection);
}

void AutomationConnection::pump()
{
    if (m_busy || m_closing)
        return;
    QPointer<AutomationConnection> self(this);
    m_busy = true;
    while (!m_closing) {
        if (m_socket->bytesToWrite() > kMaxUnreadReplyBytes)
            break; // bytesWritten brings us back
        const int newline = m_buffer.indexOf('\n');
        if (newline < 0) {
            const qint64 room = kMaxLineBytes + 1 - m_buffer.size();
            if (room > 0 && m_socket->bytesAvailable() > 0) {
                m_buffer.append(m_socket->read(room));
                continue;
            }
            if (m_buffer.size() > kMaxLineBytes) {
                m_buffer.clear();
                refuse(QStringLiteral("line longer than 65536 bytes"));
            }
            break;
        }
        QByteArray line = m_buffer.left(newline);
        m_buffer.remove(0, newline + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!handle(line))
            return;
        m_busy = true;
    }
    m_busy = false;
}

bool AutomationConnection::handle(const QByteArray &line)
{
    QString problem;
    const QJsonObject request = AutomationCommands::parse(line, &problem);
    if (!problem.isEmpty()) {
        writeReply(AutomationCommands::error(problem));
        return true;
    }
    if (!AutomationCommands::isAction(request)) {
        writeReply(AutomationCommands::run(request));
        return true;
    }
    // An event loop that runs before the action returns is a modal one (a
    // dialog's exec()): the client then gets its answer at once, so that it
    // can go on with requests (to that dialog) served from inside the loop.
    struct Ticket
    {
        bool done = false;
        bool answered = false;
    };
    auto ticket = std::make_shared<Ticket>();
    QTimer::singleShot(0, this, [this, ticket]() {
        if (ticket->done)
            return;
        ticket->answered = true;
        writeReply({{"ok", true}, {"modal", true}});
        m_busy = false;
        pump();
    });
    QPointer<AutomationConnection> self(this);
    const QJsonObject reply = AutomationCommands::run(request);
    if (!self)
        return false;
    ticket->done = true;
    if (!ticket->answered)
        writeReply(reply);
    return true;
}

void AutomationConnection::writeReply(const QJsonObject &reply)
{
    if (m_closing || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    // Out now, also from inside a modal loop.
    m_socket->flush();
}
