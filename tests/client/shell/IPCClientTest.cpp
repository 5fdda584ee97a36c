// The module side of the IPC records: which record types become which
// events for the target.
#include "shell/CIPC_Client.h"
#include "shell/MyEvent.h"

#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Encodes one record. The stream version is fixed so that the bytes do not depend on the default
// of the Qt in use. Each text is a 4-byte length followed by two bytes per UTF-16 unit, so a
// record with "a" and "b" takes 12 + 6 + 6 = 24 bytes.
QByteArray clientWire(qint32 from, qint32 to, qint32 type, const QString &text1, const QString &text2)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out << from << to << type << text1 << text2;
    return bytes;
}

struct Seen
{
    int number;
    int from;
    QString text1;
    QString text2;
};

class Sink : public QObject
{
public:
    QList<Seen> seen;

protected:
    // Custom events that are not a MyEvent are kept too, with -1 as the module, because the
    // disconnect report has to show up in the list as well.
    void customEvent(QEvent *event) override
    {
        if (auto *e = dynamic_cast<MyEvent *>(event))
            seen.append({static_cast<int>(e->type()), e->fromModule, e->text1, e->text2});
        else
            seen.append({static_cast<int>(event->type()), -1, QString(), QString()});
    }
};

TEST(IPCClientTest, RecordsBecomeEventsByTypeAndDisconnectIsReported)
{
    testsupport::TempDir tmp;
    QLocalServer server;
    ASSERT_TRUE(server.listen(QString::fromStdString(tmp.file("hub"))));

    // Declared before the client, so it is destroyed after it and the client's target outlives the
    // client.
    Sink sink;
    CIPC_Client client;
    client.setTarget(&sink);
    auto *socket = new QLocalSocket;
    client.setSocket(socket);
    socket->connectToServer(server.fullServerName());
    ASSERT_TRUE(socket->waitForConnected(3000));
    // nextPendingConnection returns null until the server has accepted the connection, hence this
    // wait. The socket it returns belongs to the server.
    ASSERT_TRUE(server.waitForNewConnection(3000));
    QLocalSocket *hubSide = server.nextPendingConnection();

    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    QByteArray records;
    records += clientWire(19, 18, 4, a, b);  // 10005, text1 only
    records += clientWire(19, 18, 25, a, b); // ignored
    records += clientWire(19, 18, 3, a, b);  // 10004, module and text1
    records += clientWire(19, 18, 7, a, b);  // 10011, both texts
    records += clientWire(19, 18, 27, a, b); // 10301, all three
    // The last record arrives in two pieces.
    hubSide->write(records + clientWire(19, 18, 22, a, b).left(23));
    hubSide->flush();
    // Five whole records give four events, as type 25 gives none. The sixth record lacks just its
    // last byte, 23 of 24 having been sent, and must not be delivered yet.
    ASSERT_TRUE(waitUntil([&]() { return sink.seen.size() == 4; }));
    hubSide->write(clientWire(19, 18, 22, a, b).mid(23));
    hubSide->flush();
    ASSERT_TRUE(waitUntil([&]() { return sink.seen.size() == 5; }));

    EXPECT_EQ(sink.seen[0].number, 10005);
    // The record came from module 19, but this event does not carry the module, so the field is 0.
    EXPECT_EQ(sink.seen[0].from, 0);
    EXPECT_EQ(sink.seen[0].text1, a);
    EXPECT_TRUE(sink.seen[0].text2.isEmpty());
    EXPECT_EQ(sink.seen[1].number, 10004);
    EXPECT_EQ(sink.seen[1].from, 19);
    EXPECT_TRUE(sink.seen[1].text2.isEmpty());
    EXPECT_EQ(sink.seen[2].number, 10011);
    EXPECT_EQ(sink.seen[2].from, 0);
    EXPECT_EQ(sink.seen[2].text2, b);
    EXPECT_EQ(sink.seen[3].number, 10301);
    EXPECT_EQ(sink.seen[3].from, 19);
    EXPECT_EQ(sink.seen[4].number, 10020);

    hubSide->disconnectFromServer();
    // Closing the hub's end must add one more entry, after the five from records.
    ASSERT_TRUE(waitUntil([&]() { return sink.seen.size() == 6; }));
    EXPECT_EQ(sink.seen[5].number, CIPC_Client::kDisconnectedEvent);
}

} // namespace
