/*
 * Takes records off a local socket and hands them to a target object as Qt events. When bytes
 * arrive, it reads the records one by one, looks up their type in a fixed table and posts an event
 * with the table's number and the fields that type carries. The socket is owned while the target
 * is held weakly, so once the target is gone records are still read but no longer delivered.
 */
#include "shell/CIPC_Client.h"

#include "shell/CIPCRecord.h"
#include "shell/MyEvent.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>

namespace {
// Bit flags for the record fields that are passed on: type 3 has Module | Text1 = 3, and 3 & Text2
// = 0, so its second text goes out empty.
enum Carries { Module = 1, Text1 = 2, Text2 = 4, All = Module | Text1 | Text2 };

struct ClientDelivery
{
    int type;
    int eventNumber;
    int carries;
};

// Event numbers cannot be computed from the type (6 gives 10012, 7 gives 10011), hence a table.
// Type 25 has no row, so such a record is read and dropped.
const ClientDelivery kClientDeliveries[] = {
    {1, 10002, Module},
    {2, 10003, All},
    {3, 10004, Module | Text1},
    {4, 10005, Text1},
    {5, 10010, Text1 | Text2},
    {6, 10012, Text1},
    {7, 10011, Text1 | Text2},
    {8, 10013, Text1 | Text2},
    {9, 10014, Text1 | Text2},
    {10, 10015, Text1},
    {11, 10016, Text1},
    {12, 10100, Text1 | Text2},
    {13, 10101, All},
    {14, 10102, Module | Text1},
    {15, 10103, Module | Text1},
    {16, 10104, Text1},
    {17, 10105, All},
    {18, 10106, All},
    {19, 10107, All},
    {20, 10108, All},
    {21, 10109, All},
    {22, 10020, All},
    {23, 10110, All},
    {24, 10111, All},
    {26, 10300, All},
    {27, 10301, All},
};
} // namespace

CIPC_Client::CIPC_Client(QObject *parent)
    : QObject(parent)
{
}

CIPC_Client::~CIPC_Client()
{
    delete m_socket;
}

void CIPC_Client::setSocket(QLocalSocket *socket)
{
    delete m_socket;
    m_socket = socket;
    if (!m_socket)
        return;
    // The client deletes the socket itself; a parent left in place could delete it a second time.
    m_socket->setParent(nullptr);
    connect(m_socket, &QLocalSocket::connected, this, &CIPC_Client::socketConnectedHandler);
    connect(m_socket, &QLocalSocket::disconnected, this, &CIPC_Client::socketDisConnectedHandler);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &CIPC_Client::socketErrorHandler);
    connect(m_socket, &QLocalSocket::readyRead, this, &CIPC_Client::socketReadyReadHandler);
}

QLocalSocket *CIPC_Client::socket() const
{
    return m_socket;
}

void CIPC_Client::setTarget(QObject *target)
{
    m_target = target;
}

void CIPC_Client::socketConnectedHandler()
{
    qDebug() << "connected.";
}

void CIPC_Client::socketDisConnectedHandler()
{
    // postEvent takes ownership of the event, so it must be allocated on the heap.
    if (m_target)
        QCoreApplication::postEvent(m_target, new QEvent(static_cast<QEvent::Type>(kDisconnectedEvent)));
}

void CIPC_Client::socketErrorHandler(QLocalSocket::LocalSocketError error)
{
    qWarning() << "CIPC_Client socket error" << error;
}

void CIPC_Client::socketReadyReadHandler()
{
    if (!m_socket || m_socket->bytesAvailable() < CIPCRecord::kMinimumSize)
        return;
    QDataStream in(m_socket);
    CIPCRecord::prepare(in);
    // One readyRead can cover several records, so the loop runs until fewer bytes than the
    // smallest record are left.
    while (m_socket->bytesAvailable() >= CIPCRecord::kMinimumSize) {
        CIPCRecord record;
        const CIPCRecord::ReadResult result = CIPCRecord::read(in, record);
        if (result == CIPCRecord::ReadResult::Incomplete)
            return;
        if (result == CIPCRecord::ReadResult::Corrupt) {
            qWarning() << "CIPC_Client: malformed record, closing connection";
            m_socket->abort();
            return;
        }
        for (const ClientDelivery &d : kClientDeliveries) {
            if (d.type != record.type)
                continue;
            if (m_target) {
                QCoreApplication::postEvent(m_target,
                                            new MyEvent((d.carries & Module) ? record.fromModule : 0,
                                                        (d.carries & Text1) ? record.text1 : QString(),
                                                        (d.carries & Text2) ? record.text2 : QString(), d.eventNumber));
            }
            break;
        }
    }
}
