// The local IPC hub, driven by real local sockets that speak the record
// format on the wire (three big-endian 32-bit integers, two data-stream
// strings), as the companion programs do.
#include "shell/CIPCRecord.h"
#include "shell/CIPCServer.h"
#include "LogCapture.h"
#include "shell/MyEvent.h"

#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using testsupport::LogCapture;

using testsupport::waitUntil;

namespace {

struct Record
{
    qint32 from = 0;
    qint32 to = 0;
    qint32 type = 0;
    QString text1;
    QString text2;
    // Compares all five fields, so one EXPECT_EQ checks the routing numbers and both texts of a
    // record together.
    bool operator==(const Record &o) const
    {
        return from == o.from && to == o.to && type == o.type && text1 == o.text1 && text2 == o.text2;
    }
};

// Encodes one record as it travels on the socket. The default texts are null strings, which
// QDataStream writes as a bare 4-byte marker, so the shortest record takes 12 + 4 + 4 = 20 bytes.
QByteArray wire(qint32 from, qint32 to, qint32 type, const QString &text1 = QString(), const QString &text2 = QString())
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out << from << to << type << text1 << text2;
    return bytes;
}

struct SeenEvent
{
    int number;
    int fromModule;
    QString text1;
    QString text2;
};

class EventSink : public QObject
{
public:
    QList<SeenEvent> events;

protected:
    void customEvent(QEvent *event) override
    {
        // Other custom events are passed over, so the counts the tests wait for are counts of
        // MyEvent alone.
        if (auto *e = dynamic_cast<MyEvent *>(event))
            events.append({static_cast<int>(e->type()), e->fromModule, e->text1, e->text2});
    }
};

// A companion program: a local socket that writes and reads records.
class Module
{
public:
    explicit Module(const QString &server)
    {
        socket.connectToServer(server);
        // The outcome is stored because a constructor cannot use the ASSERT macros, which return
        // from the function. The tests look at connected themselves.
        connected = socket.waitForConnected(3000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // Records received so far (reads whatever has arrived).
    QList<Record> received()
    {
        buffer += socket.readAll();
        QList<Record> out;
        // Decodes from the start of the buffer on each call and removes nothing from it. The
        // result is therefore the full list since the connection was made, and the counts given to
        // waitForRecords include records seen earlier.
        QDataStream in(buffer);
        in.setVersion(QDataStream::Qt_5_6);
        for (;;) {
            Record r;
            in.startTransaction();
            in >> r.from >> r.to >> r.type >> r.text1 >> r.text2;
            // A record that has only partly arrived fails the transaction and ends the loop. Its
            // bytes stay in buffer and are read again, with the rest, on a later call.
            if (!in.commitTransaction())
                break;
            out.append(r);
        }
        return out;
    }
    bool waitForRecords(int count, int timeoutMs = 5000)
    {
        return waitUntil([&]() { return received().size() >= count; }, timeoutMs);
    }

    QLocalSocket socket;
    bool connected = false;
    QByteArray buffer;
};

class IPCServerTest : public ::testing::Test
{
protected:
    // The target and the hub's own number 19 are set before it starts listening, so they are in
    // place for the first record.
    void SetUp() override
    {
        name = QString::fromStdString(tmp.file("hub"));
        hub.setTarget(&sink);
        hub.setOwnModule(19);
        ASSERT_TRUE(hub.startServer(name));
    }

    // Connects and announces the given number with a type 0 record, then waits until the hub lists
    // it, so that a test can address the module right away. The caller must keep the returned
    // object, because destroying it closes the connection. EXPECT is used since ASSERT cannot
    // leave a function that returns a value.
    std::unique_ptr<Module> registered(int module)
    {
        auto m = std::make_unique<Module>(name);
        EXPECT_TRUE(m->connected);
        m->send(wire(module, 19, 0));
        EXPECT_TRUE(waitUntil([&]() { return hub.modules().contains(module); }));
        return m;
    }

    // Members are destroyed in reverse order: the hub goes first, then its target, and the folder
    // holding the socket last.
    testsupport::TempDir tmp;
    QString name;
    EventSink sink;
    CIPCServer hub;
};

TEST_F(IPCServerTest, RegistrationThenRecordForTheHubReachesTheTargetAsMyEvent)
{
    auto monitor = registered(18);
    EXPECT_EQ(hub.modules(), QList<int>{18}); // the temporary number is gone
    monitor->send(wire(18, 19, 1));
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 1; }));
    EXPECT_EQ(sink.events[0].number, 10002);
    EXPECT_EQ(sink.events[0].fromModule, 18);
    EXPECT_TRUE(sink.events[0].text1.isEmpty());
}

TEST_F(IPCServerTest, UnannouncedConnectionKeepsATemporaryNumber)
{
    Module anonymous(name);
    ASSERT_TRUE(anonymous.connected);
    // Temporary numbers count up from 5000, and a connection that has not announced itself is
    // listed under one.
    ASSERT_TRUE(waitUntil([&]() { return hub.modules() == QList<int>{5000}; }));
    Module second(name);
    ASSERT_TRUE(waitUntil([&]() { return hub.modules() == (QList<int>{5000, 5001}); }));
}

TEST_F(IPCServerTest, RecordForAnotherModuleIsRoutedToItWithText1Trimmed)
{
    auto a = registered(18);
    auto b = registered(7);
    a->send(wire(18, 7, 13, QStringLiteral("  {\"k\":1}\n"), QStringLiteral(" keep ")));
    ASSERT_TRUE(b->waitForRecords(1));
    const Record expected{18, 7, 13, QStringLiteral("{\"k\":1}"), QStringLiteral(" keep ")};
    EXPECT_EQ(b->received().value(0), expected);
    // The record was addressed to 7 and not to the hub's 19, so the hub's own target must not see
    // it.
    EXPECT_TRUE(sink.events.isEmpty());
}

TEST_F(IPCServerTest, RecordTextsReachTheTargetButNotTheLog)
{
    auto monitor = registered(18);
    // Created after the registration, so that the lines it holds come from the record sent next.
    LogCapture log;
    // A bare token and a JSON body with a phone number, as modules pass them.
    monitor->send(wire(18, 19, 20, QStringLiteral("bare-token-5f1e"), QStringLiteral("{\"mobile\":\"13912345678\"}")));
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 1; }));
    EXPECT_EQ(sink.events[0].text1, QStringLiteral("bare-token-5f1e"));
    // Without this check the two below would also pass if nothing had been logged or captured.
    EXPECT_FALSE(log.linesWith(QStringLiteral("in")).isEmpty()); // the record was logged
    EXPECT_TRUE(log.linesWith(QStringLiteral("bare-token-5f1e")).isEmpty());
    EXPECT_TRUE(log.linesWith(QStringLiteral("13912345678")).isEmpty());
}

TEST_F(IPCServerTest, BroadcastReachesTargetAndEveryOtherModuleButNotTheSender)
{
    auto a = registered(18);
    auto b = registered(7);
    auto c = registered(9);
    Module anonymous(name); // never announced: left out of broadcasts
    // The four are 18, 7, 9 and the temporary number of the unannounced connection. Waiting for it
    // makes sure that the hub knows this connection before the broadcast goes out.
    ASSERT_TRUE(waitUntil([&]() { return hub.modules().size() == 4; }));

    // A destination of 0 addresses everyone.
    a->send(wire(18, 0, 20, QStringLiteral("hello"), QStringLiteral("all")));
    ASSERT_TRUE(b->waitForRecords(1));
    ASSERT_TRUE(c->waitForRecords(1));
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 1; }));
    EXPECT_EQ(sink.events[0].number, 10108);
    EXPECT_EQ(sink.events[0].fromModule, 18);
    EXPECT_EQ(sink.events[0].text1, QStringLiteral("hello"));
    EXPECT_EQ(sink.events[0].text2, QStringLiteral("all"));
    EXPECT_EQ(b->received().value(0).text1, QStringLiteral("hello"));

    // Let anything else arrive, then check nothing came back to the sender.
    c->send(wire(9, 19, 1));
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 2; }));
    EXPECT_TRUE(a->received().isEmpty());
    EXPECT_TRUE(anonymous.received().isEmpty());
}

TEST_F(IPCServerTest, DeliveryTableDecidesWhatIsDeliveredAndForwarded)
{
    auto a = registered(18);
    auto seven = registered(7);

    a->send(wire(18, 19, 5, QStringLiteral("t"))); // not a hub type: forwarded to 19, nobody
    a->send(wire(18, 7, 29, QStringLiteral("{\"action\":\"x\"}"), QStringLiteral("passthrough")));
    a->send(wire(18, 19, 13, QStringLiteral("one"), QStringLiteral("two")));
    a->send(wire(18, 19, 15, QStringLiteral("one"), QStringLiteral("two")));
    a->send(wire(18, 7, 26, QStringLiteral("to seven")));
    // Five records give three events: type 5 has no delivery to the target, and type 26 is only
    // passed on to module 7.
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 3; }));
    ASSERT_TRUE(seven->waitForRecords(1));

    EXPECT_EQ(sink.events[0].number, 10600); // type 29 stays local
    EXPECT_EQ(sink.events[0].text2, QStringLiteral("passthrough"));
    EXPECT_EQ(sink.events[1].number, 10101); // texts, no module
    EXPECT_EQ(sink.events[1].fromModule, 0);
    EXPECT_EQ(sink.events[1].text2, QStringLiteral("two"));
    EXPECT_EQ(sink.events[2].number, 10103); // module and text1 only
    EXPECT_EQ(sink.events[2].fromModule, 18);
    EXPECT_TRUE(sink.events[2].text2.isEmpty());

    // Type 26 was sent after type 29 on the same connection, so a forwarded type 29 record would
    // stand ahead of it here.
    const QList<Record> atSeven = seven->received();
    ASSERT_EQ(atSeven.size(), 1); // the type 29 record was not forwarded
    EXPECT_EQ(atSeven[0].type, 26);
}

TEST_F(IPCServerTest, RecordWrittenInTwoHalvesIsPutTogether)
{
    auto a = registered(18);
    const QByteArray record = wire(18, 19, 29, QStringLiteral("{\"name\":\"小明\"}"), QStringLiteral("relogin"));
    const QByteArray next = wire(18, 19, 1);
    // The numbers and the length of text1 take 16 bytes, so the cut falls 9 bytes into the text,
    // in the middle of its fifth UTF-16 unit.
    const int half = 25; // past the 20-byte minimum, inside text1
    a->send(record.left(half));
    a->socket.waitForBytesWritten(1000);
    // The hub sees an incomplete record now; nothing may be delivered.
    EXPECT_FALSE(waitUntil([&]() { return !sink.events.isEmpty(); }, 300));
    // The next record follows directly behind the second half, which shows whether the hub stops
    // reading exactly at the end of the joined record.
    a->send(record.mid(half) + next);
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 2; }));
    EXPECT_EQ(sink.events[0].number, 10600);
    EXPECT_EQ(sink.events[0].text1, QStringLiteral("{\"name\":\"小明\"}"));
    EXPECT_EQ(sink.events[0].text2, QStringLiteral("relogin"));
    EXPECT_EQ(sink.events[1].number, 10002); // the following record is read right
}

TEST_F(IPCServerTest, TwoRecordsInOneWriteAreHandledInOrder)
{
    auto a = registered(18);
    // Nothing is sent after this write, so the second record arrives only if the hub goes on
    // reading what it already has after handling the first.
    a->send(wire(18, 19, 24, QStringLiteral("first")) + wire(18, 19, 23, QStringLiteral("second")));
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 2; }));
    EXPECT_EQ(sink.events[0].number, 10111);
    EXPECT_EQ(sink.events[0].text1, QStringLiteral("first"));
    EXPECT_EQ(sink.events[1].number, 10110);
}

TEST_F(IPCServerTest, SendToModuleWritesARecordAndTypeFourStopsReadingThatModule)
{
    // No module is connected yet, so there is nobody to write to and the call must return false.
    EXPECT_FALSE(hub.sendToModule(18, 19, 18, 29, QStringLiteral("x"), QStringLiteral("online")));
    auto a = registered(18);
    // The first argument picks the connection, and the next three become from, to and type of the
    // record. The text is trimmed on this path as well.
    EXPECT_TRUE(hub.sendToModule(18, 19, 18, 29, QStringLiteral(" {\"phone\":\"1\"} "), QStringLiteral("online")));
    ASSERT_TRUE(a->waitForRecords(1));
    EXPECT_EQ(a->received().value(0),
              (Record{19, 18, 29, QStringLiteral("{\"phone\":\"1\"}"), QStringLiteral("online")}));

    EXPECT_TRUE(hub.sendToModule(18, 19, 18, 4, QStringLiteral("bye"), QString()));
    // Two, because received() still includes the type 29 record from above.
    ASSERT_TRUE(a->waitForRecords(2));
    a->send(wire(18, 19, 1));
    EXPECT_FALSE(waitUntil([&]() { return !sink.events.isEmpty(); }, 500));
}

TEST_F(IPCServerTest, DisconnectReportsTheModuleAndDropsIt)
{
    // The spy is set up before the disconnect so that the signal cannot be missed. It must carry
    // the announced number, not the temporary one.
    QSignalSpy spy(&hub, &CIPCServer::siganlClientDisconnect);
    auto a = registered(18);
    a->socket.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&]() { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 18);
    EXPECT_TRUE(hub.modules().isEmpty());
}

// In a second process: a companion that announces KWO_IPC_MODULE to the hub
// KWO_IPC_HUB, sends one record for the hub and stays until its input ends.
TEST(IPCModuleProcess, Child)
{
    const QByteArray hubName = qgetenv("KWO_IPC_HUB");
    // In a normal run of the tests the variable is not set and this test skips itself.
    if (hubName.isEmpty())
        GTEST_SKIP() << "started by IPCServerTest.AModuleNumberOutsideTheRangesIsRefusedAndAGoneModuleLeavesNoEntry";
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(hubName));
    ASSERT_TRUE(socket.waitForConnected(5000));
    const int module = qEnvironmentVariableIntValue("KWO_IPC_MODULE");
    // The announcement and the record for the hub go out in this order on one connection. Once the
    // parent sees the second, it knows the first was read too.
    socket.write(wire(module, 0, 0) + wire(module, 19, 1));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    // Blocks until the parent closes this process's standard input, which keeps the connection
    // open while the parent makes its checks.
    in.readAll();
}

TEST_F(IPCServerTest, AModuleNumberOutsideTheRangesIsRefusedAndAGoneModuleLeavesNoEntry)
{
    auto other = registered(7);
    // A negative number, the broadcast address and the first temporary number must be refused; 18
    // is the valid case for comparison.
    for (const int module : {-7, 0, 5000, 18}) {
        SCOPED_TRACE(module);
        // The sink is shared by all rounds, so it is emptied for the counts of 1 and 2 below to
        // hold in each.
        sink.events.clear();
        QProcess companion;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KWO_IPC_HUB", name);
        env.insert("KWO_IPC_MODULE", QString::number(module));
        companion.setProcessEnvironment(env);
        // Starts this same test program again, limited to the child test above.
        companion.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=IPCModuleProcess.Child"});
        ASSERT_TRUE(companion.waitForStarted());
        // Its record for the hub has been read, so its announcement too.
        ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 1; }, 10000));
        const bool valid = module == 18;
        EXPECT_EQ(hub.modules().contains(module), valid);
        // Module 7 and the companion. A refused announcement does not close the connection, which
        // stays listed under another number.
        EXPECT_EQ(hub.modules().size(), 2);
        // Ends the child's wait on its input, so it exits and its connection goes with it.
        companion.closeWriteChannel();
        ASSERT_TRUE(companion.waitForFinished(10000));
        ASSERT_TRUE(waitUntil([&]() { return hub.modules() == QList<int>{7}; }));
        // Nothing is written to the connection that went.
        EXPECT_FALSE(hub.sendToModule(module, 19, module, 20, QStringLiteral("x"), QString()));
        other->send(wire(7, 0, 20, QStringLiteral("to all")));
        ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 2; }));
    }
}

TEST_F(IPCServerTest, MalformedRecordClosesOnlyThatConnection)
{
    auto good = registered(18);
    auto bad = registered(7);
    QByteArray broken;
    QDataStream out(&broken, QIODevice::WriteOnly);
    // Texts are UTF-16, so a length of 3 bytes cannot be right. All three bytes are present, and
    // so is the empty second text, so the record is refused for its form and not for missing data.
    out << qint32(7) << qint32(19) << qint32(1) << quint32(3) << qint16(0) << qint8(0); // odd text length
    out << quint32(0);
    bad->send(broken);
    ASSERT_TRUE(waitUntil([&]() { return bad->socket.state() == QLocalSocket::UnconnectedState; }));
    // The hub must still serve the other module after it dropped the bad one.
    good->send(wire(18, 19, 1));
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 1; }));
    EXPECT_EQ(sink.events[0].fromModule, 18);
}

TEST_F(IPCServerTest, RecordAnnouncingATextOverTheLimitClosesTheConnectionBeforeItsBodyArrives)
{
    // The first or the second text announces more than a record may carry;
    // only the start of its body is sent, so waiting for the rest would hang.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second text" : "first text");
        auto bad = registered(7);
        QByteArray header;
        QDataStream out(&header, QIODevice::WriteOnly);
        out << qint32(7) << qint32(19) << qint32(1);
        // A valid first text moves the oversized length to the second one.
        if (second)
            out << QStringLiteral("ok");
        // Two bytes over the limit is one UTF-16 unit more than allowed. The length stays even, so
        // it is the size that gets it refused.
        out << quint32(CIPCRecord::kMaxTextBytes + 2);
        bad->send(header + QByteArray(16, 'a')); // the body's first bytes
        EXPECT_TRUE(waitUntil([&]() { return bad->socket.state() == QLocalSocket::UnconnectedState; }));
    }
    // A text of the largest size still arrives.
    auto good = registered(18);
    // The limit counts bytes and each character takes two, hence the half.
    const QString largest(int(CIPCRecord::kMaxTextBytes / 2), QLatin1Char('a'));
    good->send(wire(18, 19, 1, QString(), largest));
    ASSERT_TRUE(waitUntil([&]() { return sink.events.size() == 1; }));
    EXPECT_EQ(sink.events[0].fromModule, 18);
}

TEST(IPCServerStartTest, SecondHubOnTheSameNameDoesNotListen)
{
    testsupport::TempDir tmp;
    const QString name = QString::fromStdString(tmp.file("hub"));
    CIPCServer first;
    ASSERT_TRUE(first.startServer(name));
    CIPCServer second;
    // Asked while the first hub is listening, so the name counts as taken and startServer must
    // leave it alone.
    EXPECT_TRUE(second.isHasServer(name));
    EXPECT_FALSE(second.startServer(name));
    EXPECT_FALSE(second.isListening());
}

TEST(IPCServerStartTest, NameLeftByAKilledHubIsTakenOver)
{
    testsupport::TempDir tmp;
    const std::string path = tmp.file("hub");
    // A socket file that nobody listens on, as a killed process leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // bind creates the socket file. As listen is never called and closing the descriptor does not
    // remove the file, the path stays behind with nobody answering.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);

    CIPCServer hub;
    // The file alone must not pass for a running hub; otherwise the name would stay blocked after
    // a crash.
    EXPECT_FALSE(hub.isHasServer(QString::fromStdString(path)));
    EXPECT_TRUE(hub.startServer(QString::fromStdString(path)));
    // A real connection shows that the hub listens under the path itself.
    Module client(QString::fromStdString(path));
    EXPECT_TRUE(client.connected);
}

TEST(IPCServerStartTest, EmptyNameMeansTheDefaultName)
{
    EXPECT_EQ(CIPCServer::serverName(QString()), QStringLiteral("ServerName_IPC_Vellumo"));
    EXPECT_EQ(CIPCServer::serverName(QStringLiteral("KWOStudent")), QStringLiteral("KWOStudent"));
}

} // namespace
