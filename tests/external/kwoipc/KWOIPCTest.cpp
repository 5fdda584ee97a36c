// Two channel ends in one process on a free loopback port: whichever starts
// first, messages go both ways; an end that goes away and comes back is
// found again; oversized messages are refused.
#include <kwoipc/KWOIPC.h>

#include <ChildProcess.h>
#include <QtTestHelpers.h>

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtEndian>
#include <QHostAddress>
#include <gtest/gtest.h>

#include <memory>

using testsupport::waitUntil;

namespace {

// The short retry interval lets an end look for its peer again well within the waits of the tests.
// The owning pointer lets a test end one side midway with reset().
std::unique_ptr<KWOIPC> end(int port)
{
    auto channel = std::make_unique<KWOIPC>(port, false);
    channel->setRetryInterval(50);
    return channel;
}

TEST(KWOIPCTest, EitherEndMayStartFirstAndTextsGoBothWays)
{
    const int port = testsupport::freeLoopbackPort();
    auto first = end(port);
    // Both ends get the same port: the first one takes it and listens, so the second has to
    // connect to it.
    auto second = end(port);
    EXPECT_TRUE(first->isListening());
    EXPECT_FALSE(second->isListening());
    // The connection is made while events are processed, so both sides must count their peer
    // before anything is sent; sentInfo returns how many peers it sent to.
    ASSERT_TRUE(waitUntil([&] { return first->peerCount() == 1 && second->peerCount() == 1; }));

    QSignalSpy atFirst(first.get(), &KWOIPC::sigRecvInfo);
    QSignalSpy atSecond(second.get(), &KWOIPC::sigRecvInfo);
    // Line breaks and non-ASCII characters show that a message is neither split at its lines nor
    // changed by the encoding.
    const QString text = QStringLiteral("{\n    \"id\": \"heartbeat\",\n    \"name\": \"护眼\"\n}\n");
    EXPECT_EQ(second->sentInfo(text), 1);
    EXPECT_EQ(second->sentInfo(QStringLiteral("two")), 1);
    EXPECT_EQ(first->sentInfo(QStringLiteral("back")), 1);
    // Two texts sent straight after each other must arrive as two signals, in the order sent.
    ASSERT_TRUE(waitUntil([&] { return atFirst.size() == 2 && atSecond.size() == 1; }));
    EXPECT_EQ(atFirst.at(0).at(0).toString(), text);
    EXPECT_EQ(atFirst.at(1).at(0).toString(), QStringLiteral("two"));
    EXPECT_EQ(atSecond.at(0).at(0).toString(), QStringLiteral("back"));
}

TEST(KWOIPCTest, AnEndThatGoesAwayIsFoundAgainWhenItComesBack)
{
    const int port = testsupport::freeLoopbackPort();
    auto listening = end(port);
    auto connecting = end(port);
    ASSERT_TRUE(waitUntil([&] { return connecting->peerCount() == 1; }));

    // The listening end goes: the other one takes the port over.
    listening.reset();
    ASSERT_TRUE(waitUntil([&] { return connecting->isListening(); }));
    EXPECT_EQ(connecting->peerCount(), 0);

    // The roles are now swapped: the surviving end holds the port, so the new one connects to it.
    auto restarted = end(port);
    ASSERT_TRUE(waitUntil([&] { return restarted->peerCount() == 1 && connecting->peerCount() == 1; }));
    QSignalSpy received(connecting.get(), &KWOIPC::sigRecvInfo);
    restarted->sentInfo(QStringLiteral("again"));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("again"));
}

TEST(KWOIPCTest, OversizedMessagesAreNeitherSentNorTaken)
{
    const int port = testsupport::freeLoopbackPort();
    auto channel = end(port);
    ASSERT_TRUE(channel->isListening());
    EXPECT_EQ(channel->sentInfo(QString(KWOIPC::kMaxMessageBytes + 1, QLatin1Char('x'))), 0);

    QSignalSpy received(channel.get(), &KWOIPC::sigRecvInfo);
    // A plain socket writes the frame by hand, so the size check of a sending KWOIPC plays no
    // part.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(raw.waitForConnected(3000));
    ASSERT_TRUE(waitUntil([&] { return channel->peerCount() == 1; }));
    char head[4];
    // A message starts with its length as four big-endian bytes; this one is a single byte over
    // the limit.
    qToBigEndian<quint32>(KWOIPC::kMaxMessageBytes + 1, head);
    raw.write(head, 4);
    // Only 100 bytes follow, so the end has to refuse on the length alone.
    raw.write(QByteArray(100, 'x'));
    raw.flush();
    // The end closes the connection instead of waiting for the rest.
    ASSERT_TRUE(waitUntil([&] { return channel->peerCount() == 0; }));
    EXPECT_EQ(received.size(), 0);
}

} // namespace
