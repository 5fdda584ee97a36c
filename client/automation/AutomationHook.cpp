/*
 * Opens a local socket and gives its clients an AutomationConnection each. startFromEnvironment
 * reads the path and calls listen, which binds the server only after refusal finds nothing against
 * the path. onNewConnection then takes the waiting sockets and keeps the count of admitted
 * clients. Server, expose watch and connections are children of the hook and end with it.
 */
#include "automation/AutomationHook.h"

#include "automation/AutomationConnection.h"
#include "automation/AutomationExposeWatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Above this a connection attempt is not waited for any longer.
constexpr int kProbeWaitMs = 200;
} // namespace

AutomationHook::AutomationHook(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // Has to be set before listen(), because the server applies its access options when it creates
    // the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxClients);
    connect(m_server, &QLocalServer::newConnection, this, &AutomationHook::onNewConnection);
    // Watches for the program's first windows on screen ("firstExpose").
    new AutomationExposeWatch(this);
}

AutomationHook::~AutomationHook()
{
    // Closing removes the socket file; the connections end with their parent.
    m_server->close();
    // m_path is filled only after a successful listen, so a hook that never opened logs no
    // closing.
    if (!m_path.isEmpty())
        qInfo().noquote() << "automation hook closed:" << m_path;
}

AutomationHook *AutomationHook::startFromEnvironment(QObject *parent)
{
    const QString path = qEnvironmentVariable(kEnvironmentName);
    if (path.isEmpty())
        return nullptr;
    auto *hook = new AutomationHook(parent);
    QString error;
    if (!hook->listen(path, &error)) {
        qWarning().noquote() << "automation hook not opened:" << error;
        delete hook;
        return nullptr;
    }
    return hook;
}

QString AutomationHook::refusal(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QStringLiteral("the socket path must be absolute");
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // The limit is on encoded bytes, not characters, and one byte is kept for the terminating
    // zero. Where sun_path has 108 bytes, 107 pass and 108 are refused.
    if (native.size() >= static_cast<int>(sizeof(sockaddr_un::sun_path)))
        return QStringLiteral("the socket path is too long");
    const QByteArray folder = QFile::encodeName(QFileInfo(QDir::cleanPath(path)).absolutePath());
    struct stat info = {};
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("the socket's folder does not exist");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("the socket's folder belongs to another user");
    // The mask includes the setuid, setgid and sticky bits, so a folder of mode 1700 is refused as
    // well as one of mode 0750.
    if ((info.st_mode & 07777) != 0700)
        return QStringLiteral("the socket's folder must have mode 0700");
    struct stat existing = {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it points to a
    // socket.
    if (::lstat(native.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode))
            return QStringLiteral("a file that is not a socket is in the way");
        // A socket file outlives a program that crashed, and binding to its name would then fail.
        // The probe must come before the removal, or a program still listening would lose its
        // name.
        QLocalSocket probe;
        probe.connectToServer(QString::fromLocal8Bit(native));
        if (probe.waitForConnected(kProbeWaitMs)) {
            probe.abort();
            return QStringLiteral("another program listens on the socket");
        }
        if (!QLocalServer::removeServer(QString::fromLocal8Bit(native)))
            return QStringLiteral("the stale socket could not be removed");
    }
    return QString();
}

bool AutomationHook::listen(const QString &path, QString *error)
{
    const QString problem = refusal(path);
    if (!problem.isEmpty()) {
        *error = problem + QStringLiteral(" (") + path + QStringLiteral(")");
        return false;
    }
    const QString clean = QDir::cleanPath(path);
    if (!m_server->listen(clean)) {
        *error = m_server->errorString();
        return false;
    }
    m_path = clean;
    qInfo().noquote() << "automation hook listening on" << m_path;
    return true;
}

void AutomationHook::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The connection is made even above the limit, because refuse() needs it to send the
        // reason. A refused one is not counted and its finished signal is not connected, so the
        // count stays balanced.
        auto *connection = new AutomationConnection(socket, this);
        if (m_clients >= kMaxClients) {
            connection->refuse(QStringLiteral("too many clients"));
            continue;
        }
        ++m_clients;
        // finished is emitted at most once per connection. For a socket that is already
        // disconnected the constructor defers it to the event loop, so this connect comes in time.
        connect(connection, &AutomationConnection::finished, this, [this]() { --m_clients; });
    }
}
