// The companion watchdog with a test peer on the channel and a companion
// program that writes down how it was started.
#include "shell/EyeProtection.h"
#include "shell/KWOCompanionWatchdog.h"
#include <kwoipc/KWOIPC.h>
#include "shell/KWOShutdownState.h"

#include <ChildProcess.h>
#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Drives the watchdog from the far end of its loopback channel, where a second KWOIPC sends
// heartbeats and receives what the watchdog sends. A shell script takes the companion's place and
// adds a line with its arguments to a file at each start. SetUp returns only when both ends count
// each other as peers, so no test speaks before the link stands. Tests then read the answers from
// the spy in order of arrival and the launches from starts(), and set the watchdog's timer short
// to force a silence or long to rule one out.
class CompanionWatchdogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startsFile = qstr(tmp.file("starts.txt"));
        // The script's file name, Harlow, is also the sender name that the answered heartbeats
        // carry.
        const std::string script = tmp.write("program/Harlow",
                                             "#!/bin/sh\necho \"$@\" >> '" + startsFile.toStdString() + "'\n");
        // The script must be executable, or the watchdog could not start it.
        QFile::setPermissions(qstr(script), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        port = testsupport::freeLoopbackPort();
        watchdog = std::make_unique<KWOCompanionWatchdog>(qstr(script), port);
        peer = std::make_unique<KWOIPC>(port, false);
        watchdog->channel()->setRetryInterval(50);
        peer->setRetryInterval(50);
        // Listens at the peer's end, so it records what the watchdog sends and not what the test
        // says.
        received = std::make_unique<QSignalSpy>(peer.get(), &KWOIPC::sigRecvInfo);
        ASSERT_TRUE(waitUntil([&] { return peer->peerCount() == 1 && watchdog->channel()->peerCount() == 1; }));
    }

    // Gives one entry per launch. The script creates the file on its first run, so a file that
    // cannot be opened means no launch yet.
    QStringList starts() const
    {
        QFile f(startsFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    void say(const QJsonObject &message) { peer->sentInfo(KWOCompanionWatchdog::messageText(message)); }

    // Members are destroyed from last to first: the spy, the peer and the watchdog go before the
    // temporary folder.
    testsupport::TempDir tmp;
    QString startsFile;
    int port = 0;
    std::unique_ptr<KWOCompanionWatchdog> watchdog;
    std::unique_ptr<KWOIPC> peer;
    std::unique_ptr<QSignalSpy> received;
};

TEST_F(CompanionWatchdogTest, HeartbeatsAreAnsweredAndSilenceStartsTheCompanionAgain)
{
    EyeProtection eye;
    watchdog->start(&eye);
    // start() launches the companion at once, without waiting for a silence.
    ASSERT_TRUE(waitUntil([&] { return starts().size() == 1; }));
    EXPECT_EQ(starts().first(), QStringLiteral("-log"));

    say({{"from", "Harlow"}, {"to", "KWOStudent"}, {"id", "heartbeat"}});
    ASSERT_TRUE(waitUntil([&] { return received->size() == 1; }));
    // The keys come in alphabetical order because QJsonObject keeps them sorted, whatever order
    // they were inserted in.
    EXPECT_EQ(
        received->at(0).at(0).toString(),
        QStringLiteral("{\n    \"from\": \"KWOStudent\",\n    \"id\": \"heartbeat\",\n    \"to\": \"Harlow\"\n}\n"));

    // Other letter case, another module, another id: no answer.
    say({{"from", "harlow"}, {"to", "KWOStudent"}, {"id", "heartbeat"}});
    say({{"from", "Harlow"}, {"to", "Other"}, {"id", "heartbeat"}});
    say({{"from", "Harlow"}, {"to", "KWOStudent"}, {"id", "status"}});
    // A valid heartbeat goes last. Its answer comes as number two, so the three before it got
    // none; the extra 200 ms would let a late one show up.
    say({{"from", "Harlow"}, {"to", "KWOStudent"}, {"id", "heartbeat"}});
    ASSERT_TRUE(waitUntil([&] { return received->size() == 2; }));
    testsupport::processEventsFor(200);
    EXPECT_EQ(received->size(), 2);

    // Eye protection on and off.
    eye.setEyeProtectionMode(true);
    eye.setEyeProtectionMode(false);
    ASSERT_TRUE(waitUntil([&] { return received->size() == 4; }));
    EXPECT_EQ(QJsonDocument::fromJson(received->at(2).at(0).toString().toUtf8()).object().value("id").toString(),
              QStringLiteral("enable"));
    EXPECT_EQ(QJsonDocument::fromJson(received->at(3).at(0).toString().toUtf8()).object().value("to").toString(),
              QStringLiteral("EyeProtection"));

    // Silence: started again after each interval, with "-log".
    watchdog->watchdog()->setInterval(150);
    watchdog->watchdog()->start();
    ASSERT_TRUE(waitUntil([&] { return starts().size() >= 3; }));
    EXPECT_EQ(starts().at(2), QStringLiteral("-log"));
}

TEST_F(CompanionWatchdogTest, NoCompanionNamedStartsAndWatchesNothing)
{
    // The same channel, but no companion program set.
    peer.reset();
    watchdog = std::make_unique<KWOCompanionWatchdog>(QString(), port);
    peer = std::make_unique<KWOIPC>(port, false);
    watchdog->channel()->setRetryInterval(50);
    peer->setRetryInterval(50);
    // A spy stays bound to one object, so the new peer needs a new one.
    received = std::make_unique<QSignalSpy>(peer.get(), &KWOIPC::sigRecvInfo);
    ASSERT_TRUE(waitUntil([&] { return peer->peerCount() == 1 && watchdog->channel()->peerCount() == 1; }));

    EyeProtection eye;
    watchdog->start(&eye);
    EXPECT_FALSE(watchdog->watchdog()->isActive());
    // Heartbeats of any sender, or of none, are not taken for a companion's.
    say({{"from", "Harlow"}, {"to", "KWOStudent"}, {"id", "heartbeat"}});
    say({{"from", ""}, {"to", "KWOStudent"}, {"id", "heartbeat"}});
    // A missing sender reads as empty text, which would match an empty companion name if the two
    // were simply compared.
    say({{"to", "KWOStudent"}, {"id", "heartbeat"}});
    // The eye-protection messages still go out.
    eye.setEyeProtectionMode(true);
    ASSERT_TRUE(waitUntil([&] { return received->size() >= 1; }));
    testsupport::processEventsFor(300);
    // The heartbeats were sent before the eye-protection message, so an answer to one of them
    // would make the count larger than 1.
    ASSERT_EQ(received->size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(received->at(0).at(0).toString().toUtf8()).object().value("to").toString(),
              QStringLiteral("EyeProtection"));
    EXPECT_FALSE(watchdog->watchdog()->isActive());
    EXPECT_TRUE(starts().isEmpty());
}

// Each heartbeat starts the wait for silence over. The wait is far longer
// than a slow run takes from a heartbeat's answer to the look at the wait.
TEST_F(CompanionWatchdogTest, HeartbeatsKeepTheCompanionFromBeingRestarted)
{
    // Each round lets the wait fall below 58500 of its 60000 ms, then sends a heartbeat. Started
    // over, it is back near 60000; left running, it would still be below 58500.
    constexpr int kSilenceMs = 60000;
    constexpr int kPassedMs = 1500;
    QTimer *silence = watchdog->watchdog();
    silence->setInterval(kSilenceMs);
    // Only the timer is started, not the watchdog itself, so a launch in starts() could come only
    // from a silence.
    silence->start();
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(waitUntil([&] { return silence->remainingTime() < kSilenceMs - kPassedMs; }, 2 * kPassedMs));
        say({{"from", "Harlow"}, {"to", "KWOStudent"}, {"id", "heartbeat"}});
        ASSERT_TRUE(waitUntil([&] { return received->size() == i; }));
        EXPECT_GT(silence->remainingTime(), kSilenceMs - kPassedMs) << "the heartbeat left the wait running on";
    }
    EXPECT_TRUE(starts().isEmpty());
}

TEST_F(CompanionWatchdogTest, ExitTellsTheEyeProtectionToolWhetherItWasAKickOff)
{
    for (bool kicked : {false, true}) {
        received->clear();
        KWOShutdownState::setKickOffExit(kicked);
        watchdog->sendExit(KWOShutdownState::kickOffExit());
        ASSERT_TRUE(waitUntil([&] { return received->size() == 1; }));
        const QJsonObject message = QJsonDocument::fromJson(received->at(0).at(0).toString().toUtf8()).object();
        EXPECT_EQ(message.value("id").toString(), QStringLiteral("disable_exit"));
        EXPECT_EQ(message.value("from").toString(), QStringLiteral("KWOStudent"));
        EXPECT_EQ(message.value("to").toString(), QStringLiteral("EyeProtection"));
        EXPECT_EQ(message.value("isKickOffExit").toBool(), kicked);
    }
    // The flag is shared by the whole process and would otherwise stay true for later tests.
    KWOShutdownState::setKickOffExit(false);
    // Heartbeats after the exit message are not answered.
    received->clear();
    say({{"from", "Harlow"}, {"to", "KWOStudent"}, {"id", "heartbeat"}});
    // That nothing is sent can only be shown by waiting a while.
    testsupport::processEventsFor(300);
    EXPECT_EQ(received->size(), 0);
}

TEST_F(CompanionWatchdogTest, AHeartbeatQueuedWhenTheShutdownBeginsIsNotAnswered)
{
    // On its way in (queued to the GUI thread) when the exit message goes.
    watchdog->watchdog()->start();
    // Emitting the channel's own signal stands in for a message that has just arrived. The event
    // loop does not run before sendExit(), so the exit comes first.
    emit watchdog->channel()->sigRecvInfo(
        KWOCompanionWatchdog::messageText({{"from", "Harlow"}, {"to", "KWOStudent"}, {"id", "heartbeat"}}));
    watchdog->sendExit(false);
    ASSERT_TRUE(waitUntil([&] { return received->size() >= 1; }));
    testsupport::processEventsFor(300);
    // The one message is the exit message. The timer started above must be stopped by then, and
    // the late heartbeat must not start it again.
    EXPECT_EQ(received->size(), 1);
    EXPECT_FALSE(watchdog->watchdog()->isActive());
}

} // namespace
