// Knocks on the running client's instance server: a connection that stays
// silent holds neither the GUI thread nor the next knock, and is dropped
// after the read wait.
#include "shell/KWOSingleApplication.h"
#include "QtTestHelpers.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QLocalSocket> knock(const QString &name)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(name);
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
}

TEST(InstanceKnockTest, ASilentConnectionHoldsNothingAndIsDroppedAfterTheReadWait)
{
    auto *application = qobject_cast<KWOSingleApplication *>(qApp);
    ASSERT_NE(application, nullptr);
    auto *server = application->findChild<QLocalServer *>();
    ASSERT_NE(server, nullptr);
    const QString name = server->fullServerName();
    QSignalSpy runAgain(application, &KWOSingleApplication::signalRunAgain);

    // A read wait far longer than the test: the knock after the silent one
    // is answered while the silent one still waits.
    application->setReadWaitMs(20000);
    auto silent = knock(name);
    auto hello = knock(name);
    hello->write("hello");
    QSignalSpy helloDropped(hello.get(), &QLocalSocket::disconnected);
    ASSERT_TRUE(testsupport::waitForSignal(helloDropped, 10000));
    EXPECT_EQ(runAgain.count(), 1);
    EXPECT_EQ(silent->state(), QLocalSocket::ConnectedState);

    // With a short read wait, a silent knock is dropped by the server.
    application->setReadWaitMs(200);
    auto late = knock(name);
    QSignalSpy lateDropped(late.get(), &QLocalSocket::disconnected);
    ASSERT_TRUE(testsupport::waitForSignal(lateDropped, 10000));
    EXPECT_EQ(runAgain.count(), 2);
    EXPECT_EQ(silent->state(), QLocalSocket::ConnectedState);

    // A knock that ends without a word ends at once; no socket is left.
    silent->disconnectFromServer();
    EXPECT_TRUE(runAgain.count() == 3 || testsupport::waitForSignal(runAgain, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return server->findChildren<QLocalSocket *>().isEmpty(); }, 10000));
    EXPECT_EQ(runAgain.count(), 3);
}

} // namespace
