/*
 * Accepts local connections, keeps them in a table keyed by module number and routes the records
 * they send. A connection starts under a temporary number and moves to its own with a type 0
 * record. Other records are looked up by type in kDeliveries, which decides whether they are
 * posted to the target, written to other connections or both; a type without an entry is only
 * forwarded. The own module number and the target should be set before records arrive, since
 * routing compares with the first and posts to the second.
 */
#include "shell/CIPCServer.h"

#include "shell/KWOLocalEndpoint.h"
#include "shell/MyEvent.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const char *const kDefaultServerName = "ServerName_IPC_Vellumo";
constexpr int kMaxPendingConnections = 255;
constexpr int kTypeRegister = 0;
constexpr int kTypeStopReading = 4;

// How a record type is handled (the texts and module number the posted
// event carries, and where the record goes besides).
enum class Route {
    ToOwnOnly,         // own: deliver; 0 or another module: forward
    ToOwnAndBroadcast, // own: deliver; 0: deliver and forward; another: forward
    AlwaysDeliver,     // delivered whatever toModule says, never forwarded
};

struct Delivery
{
    int type;
    int eventNumber;
    bool carriesModule;
    bool carriesText1;
    bool carriesText2;
    Route route;
};

// Each row gives the type, the event number, which fields the event carries and the route. Type
// 15, for example, arrives as event 10103 with the module and text1, but an empty text2. Types 24
// and 26 share event 10111, so the target cannot tell them apart.
const Delivery kDeliveries[] = {
    {1, 10002, true, false, false, Route::ToOwnOnly},        {3, 10004, true, false, false, Route::ToOwnOnly},
    {13, 10101, false, true, true, Route::ToOwnOnly},        {15, 10103, true, true, false, Route::ToOwnOnly},
    {20, 10108, true, true, true, Route::ToOwnAndBroadcast}, {23, 10110, true, true, true, Route::ToOwnAndBroadcast},
    {24, 10111, true, true, true, Route::ToOwnAndBroadcast}, {26, 10111, true, true, true, Route::ToOwnAndBroadcast},
    {25, 10200, true, true, true, Route::AlwaysDeliver},     {28, 10500, true, true, true, Route::AlwaysDeliver},
    {29, 10600, true, true, true, Route::AlwaysDeliver},
};

const Delivery *deliveryFor(int type)
{
    for (const Delivery &d : kDeliveries) {
        if (d.type == type)
            return &d;
    }
    // Null is a normal result: handleRecord then forwards the record without posting anything.
    return nullptr;
}
} // namespace

CIPCServer::CIPCServer(QObject *parent)
    : QObject(parent)
{
}

CIPCServer::~CIPCServer()
{
    if (m_server)
        m_server->close();
}

QString CIPCServer::serverName(const QString &name)
{
    return name.isEmpty() ? QString::fromLatin1(kDefaultServerName) : name;
}

QString CIPCServer::serverPath(const QString &name)
{
    return KWOLocalEndpoint::path(serverName(name));
}

void CIPCServer::setTarget(QObject *target)
{
    // Held by a QPointer and not owned: it turns null by itself when the target is deleted.
    m_target = target;
}

QObject *CIPCServer::target() const
{
    return m_target;
}

void CIPCServer::setOwnModule(int module)
{
    m_ownModule = module;
}

int CIPCServer::ownModule() const
{
    return m_ownModule;
}

QList<int> CIPCServer::modules() const
{
    return m_sockets.keys();
}

bool CIPCServer::isListening() const
{
    return m_server && m_server->isListening();
}

bool CIPCServer::startServer(const QString &name)
{
    // Accepted sockets are children of their server, so starting again also ends the connections
    // made through the old one.
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setMaxPendingConnections(kMaxPendingConnections);
    connect(m_server, &QLocalServer::newConnection, this, &CIPCServer::serverNewConnectionHandler);
    qDebug() << "Run Server ok";
    // Only this user's programs may connect: the name lies in the user's
    // private folder and the socket is the user's alone.
    if (KWOLocalEndpoint::claim(*m_server, serverName(name), kProbeWaitMs) != KWOLocalEndpoint::Claim::Listening)
        return false;
    qDebug() << "listen";
    return true;
}

void CIPCServer::stopServer()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool CIPCServer::isHasServer(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(serverPath(name), QIODevice::ReadWrite);
    // Blocks the calling thread for up to kProbeWaitMs, one second, when nobody answers.
    const bool answered = probe.waitForConnected(kProbeWaitMs);
    if (answered) {
        probe.disconnectFromServer();
        probe.close();
    }
    return answered;
}

void CIPCServer::serverNewConnectionHandler()
{
    // One signal may stand for several waiting connections, so all are taken until the queue is
    // empty.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Temporary numbers count up from 5000 and are not handed out again: 5000, 5001 and so on.
        m_sockets.insert(m_nextTempId++, socket);
        connect(socket, &QLocalSocket::readyRead, this, &CIPCServer::socketReadyReadHandler);
        // The deletion waits for the event loop, so socketdisconnect, which runs on the same
        // signal, still finds a living socket.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::disconnected, this, &CIPCServer::socketdisconnect);
        // However the socket goes (also with the server, or after a type 4
        // record cut its signals), the table never keeps it.
        connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    }
}

// Compares pointers only and never looks into the socket, because it is also called from
// destroyed, when the socket part of the object is already gone.
int CIPCServer::forget(QLocalSocket *socket)
{
    int module = -1;
    for (auto it = m_sockets.begin(); it != m_sockets.end();) {
        if (it.value() == socket) {
            module = it.key();
            // erase returns the next entry, so the loop must not step forward here as well.
            it = m_sockets.erase(it);
        } else {
            ++it;
        }
    }
    return module;
}

int CIPCServer::moduleOf(QLocalSocket *socket) const
{
    for (auto it = m_sockets.constBegin(); it != m_sockets.constEnd(); ++it) {
        if (it.value() == socket)
            return it.key();
    }
    return -1;
}

void CIPCServer::socketReadyReadHandler()
{
    // A QPointer, because handling a record may end this very connection; the loop then stops
    // instead of using a deleted socket.
    QPointer<QLocalSocket> socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket || socket->bytesAvailable() < CIPCRecord::kMinimumSize)
        return;

    QDataStream in(socket.data());
    CIPCRecord::prepare(in);
    // Several records can arrive with one signal, and bytes already buffered bring no new one. If
    // 50 bytes hold a 30-byte and a 20-byte record, both are handled in this call.
    while (socket && socket->bytesAvailable() >= CIPCRecord::kMinimumSize) {
        CIPCRecord record;
        const CIPCRecord::ReadResult result = CIPCRecord::read(in, record);
        if (result == CIPCRecord::ReadResult::Incomplete)
            return; // the rest of the record comes with a later read
        if (result == CIPCRecord::ReadResult::Corrupt) {
            qWarning() << "CIPCServer: malformed record, closing connection of module" << moduleOf(socket);
            // Records follow each other without a marker, so after a bad length the start of the
            // next one cannot be found. Dropping the connection is the only way on.
            socket->abort();
            return;
        }
        // Records carry tokens and user data between modules: their texts
        // stay out of the log, only their sizes are written.
        qDebug() << "in" << record.fromModule << record.type << record.toModule << "text1 size" << record.text1.size()
                 << "text2 size" << record.text2.size();
        handleRecord(socket, record);
    }
}

void CIPCServer::handleRecord(QLocalSocket *socket, const CIPCRecord &record)
{
    // Registration belongs to the hub itself: it is neither posted nor forwarded.
    if (record.type == kTypeRegister) {
        registerModule(socket, record.fromModule);
        return;
    }
    const Delivery *delivery = deliveryFor(record.type);
    if (!delivery) {
        forward(record);
        return;
    }
    if (record.type == 28)
        qDebug() << "in IPCType_Msg_Modules_OBS_CTRL";

    // While the own module is still 0, a record to 0 counts as the hub's own and the first two
    // routes do not forward it.
    const bool toOwn = record.toModule == m_ownModule;
    const bool broadcast = record.toModule == 0;
    bool deliverIt = false;
    bool forwardIt = false;
    // With own module 1, a type 20 record to 0 is delivered and forwarded, a type 1 record to 0 is
    // only forwarded, and a type 25 record to 7 is only delivered.
    switch (delivery->route) {
    case Route::ToOwnOnly:
        deliverIt = toOwn;
        forwardIt = !toOwn;
        break;
    case Route::ToOwnAndBroadcast:
        deliverIt = toOwn || broadcast;
        forwardIt = !toOwn;
        break;
    case Route::AlwaysDeliver:
        deliverIt = true;
        break;
    }
    if (deliverIt) {
        deliver(delivery->eventNumber, delivery->carriesModule ? record.fromModule : 0,
                delivery->carriesText1 ? record.text1 : QString(), delivery->carriesText2 ? record.text2 : QString());
    }
    if (forwardIt)
        forward(record);
}

void CIPCServer::registerModule(QLocalSocket *socket, int module)
{
    // Accepts 1 to 4999. A refused connection stays open under the number it had.
    if (module < kFirstModule || module >= kFirstTempId) {
        qWarning() << "CIPCServer: refused module number" << module;
        return;
    }
    // Has to come before the insert, as it removes every entry of the socket and would take the
    // new one too. Without it a module that changes its number would get broadcasts twice.
    forget(socket);
    // A number already in use passes to the newcomer. The earlier connection stays open but is no
    // longer in the table.
    m_sockets.insert(module, socket);
}

void CIPCServer::deliver(int eventNumber, int fromModule, const QString &text1, const QString &text2)
{
    if (!m_target) {
        qDebug() << "CIPCServer: no target for event" << eventNumber;
        return;
    }
    // The event queue owns the event and deletes it. The target handles it later from the event
    // loop, not during the reading of records.
    QCoreApplication::postEvent(m_target, new MyEvent(fromModule, text1, text2, eventNumber));
}

void CIPCServer::forward(const CIPCRecord &record)
{
    // A record to a number without a connection is dropped without notice.
    if (record.toModule != 0) {
        if (QLocalSocket *socket = m_sockets.value(record.toModule))
            writeRecord(socket, record);
        return;
    }
    // Copy first: writing may end a connection and change the table.
    const QMap<int, QLocalSocket *> sockets = m_sockets;
    for (auto it = sockets.constBegin(); it != sockets.constEnd(); ++it) {
        // Connections that have not registered get no broadcasts. The sender is recognised by the
        // fromModule in the record, not by its connection.
        if (it.key() >= kFirstTempId || it.key() == record.fromModule)
            continue;
        writeRecord(it.value(), record);
    }
}

bool CIPCServer::writeRecord(QLocalSocket *socket, const CIPCRecord &record)
{
    const QByteArray bytes = record.serialize();
    // True means that the socket took all bytes, not that the other side has read them. As
    // serialize trims text1, a forwarded record may differ from the one received.
    const bool written = socket->write(bytes) == bytes.size();
    if (record.type == kTypeStopReading)
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
    return written;
}

bool CIPCServer::sendToModule(int receiver, int fromModule, int toModule, int type, const QString &text1,
                              const QString &text2)
{
    // receiver picks the connection, while toModule is only written into the record. The two may
    // differ, and kDeliveries plays no part here.
    QLocalSocket *socket = m_sockets.value(receiver);
    if (!socket)
        return false;
    CIPCRecord record;
    record.fromModule = fromModule;
    record.toModule = toModule;
    record.type = type;
    record.text1 = text1;
    record.text2 = text2;
    return writeRecord(socket, record);
}

void CIPCServer::socketdisconnect()
{
    // Relies on sender(), so it works only as a slot called by a socket's signal.
    QLocalSocket *socket = qobject_cast<QLocalSocket *>(sender());
    qDebug() << "socketdisconnect" << m_sockets;
    const int module = forget(socket);
    // A connection whose number was taken over has no entry left. Its end is not announced,
    // because the module is still connected through the other socket.
    if (module < 0)
        return;
    qDebug() << "socketdisconnect del";
    // Carries the temporary number, such as 5003, when the connection never registered.
    emit siganlClientDisconnect(module);
}
