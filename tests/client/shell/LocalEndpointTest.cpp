// Two processes that claim one local name at the same moment: exactly one
// listens, the other finds it running.
#include "shell/KWOLocalEndpoint.h"

#include <QtTestHelpers.h>
#include <RuntimeFolderAttack.h>
#include <TempDir.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using testsupport::waitUntil;

namespace {

// In a second process: claims KWO_CLAIM_NAME once KWO_CLAIM_GO exists,
// prints the outcome and holds the name until its input ends.
TEST(LocalEndpointClaimer, Child)
{
    // The name is unset in a normal run of the whole program, so this case skips itself there and
    // does its work only in the children that TwoClaimsAtOnceGiveOneListener starts.
    const QString name = qEnvironmentVariable("KWO_CLAIM_NAME");
    if (name.isEmpty())
        GTEST_SKIP() << "started by LocalEndpointTest.TwoClaimsAtOnceGiveOneListener";
    // The parent creates the go file only after it has read this word from both children. Standard
    // output is a pipe here and so is buffered: without the flush the word would stay in this
    // process and the parent would wait in vain.
    std::printf("ready\n");
    std::fflush(stdout);
    const QString go = qEnvironmentVariable("KWO_CLAIM_GO");
    // Both children poll every 100 microseconds, so they leave the loop almost together and their
    // claims overlap. Process start-up times, which differ far more, are already behind them.
    while (!QFile::exists(go))
        QThread::usleep(100);
    QLocalServer server;
    const KWOLocalEndpoint::Claim claim = KWOLocalEndpoint::claim(server, name, 500);
    std::printf("%s\n", claim == KWOLocalEndpoint::Claim::Listening ? "listening"
                        : claim == KWOLocalEndpoint::Claim::Taken   ? "taken"
                                                                    : "failed");
    std::fflush(stdout);
    // Blocks until the parent closes the write channel. The server is a local of this function, so
    // the name stays held until then; a winner that ended early could free the name, and the
    // slower child would then also report "listening".
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    in.readAll();
}

// One round may happen to run the two claims one after the other, so the race is repeated 20
// times, each time with a fresh pair of processes.
TEST(LocalEndpointTest, TwoClaimsAtOnceGiveOneListener)
{
    testsupport::TempDir tmp;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Name and go file are new in each round: a go file left from the round before would
        // release the children before both are ready.
        const QString name = QString::fromStdString(tmp.file("claim" + std::to_string(round)));
        const QString go = QString::fromStdString(tmp.file("go" + std::to_string(round)));
        std::unique_ptr<QProcess> children[2];
        for (auto &child : children) {
            child = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("KWO_CLAIM_NAME", name);
            env.insert("KWO_CLAIM_GO", go);
            child->setProcessEnvironment(env);
            // The children are this same test program, narrowed by the filter to the one case that
            // claims.
            child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LocalEndpointClaimer.Child"});
        }
        QByteArray out[2];
        // Each read returns only what came since the last one, so the output is added up in out; a
        // word that arrives in two pieces is still found.
        auto saw = [&](const char *word) {
            for (int i = 0; i < 2; ++i)
                out[i] += children[i]->readAllStandardOutput();
            return out[0].contains(word) && out[1].contains(word);
        };
        ASSERT_TRUE(waitUntil([&]() { return saw("ready"); }, 20000));
        // The file's existence is the whole signal; it stays empty, and the temporary QFile closes
        // it at the end of the statement.
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(waitUntil(
            [&]() {
                // Called only to fetch new output; its result is not used. The wait then ends when
                // each child has printed some outcome, "failed" included, so that a failure shows
                // up in the checks below and not as a timeout.
                saw("");
                return (out[0].contains("listening") || out[0].contains("taken") || out[0].contains("failed"))
                       && (out[1].contains("listening") || out[1].contains("taken") || out[1].contains("failed"));
            },
            20000));
        // Together with the next check this allows only one "listening" and one "taken": two
        // winners give 2 here, and a "failed" child leaves one of the two sums at 0.
        EXPECT_EQ(int(out[0].contains("listening")) + int(out[1].contains("listening")), 1)
            << out[0].constData() << out[1].constData();
        EXPECT_EQ(int(out[0].contains("taken")) + int(out[1].contains("taken")), 1);
        for (auto &child : children) {
            // The end of its input lets the child return from readAll and finish, which gives up
            // the name.
            child->closeWriteChannel();
            EXPECT_TRUE(child->waitForFinished(10000));
        }
    }
}

// Without $XDG_RUNTIME_DIR, another user who made the temporary folder's
// runtime folders first neither stops the claim nor shares its folder.
TEST(LocalEndpointTest, AnotherUsersTemporaryFoldersDoNotStopTheClaim)
{
    testsupport::TempDir tmp;
    testsupport::RuntimeFolderAttack attack(tmp.path());
    if (!attack.possible())
        GTEST_SKIP() << "needs root to stand in for another user";
    QLocalServer server;
    ASSERT_EQ(KWOLocalEndpoint::claim(server, QStringLiteral("kwo-claim"), 500), KWOLocalEndpoint::Claim::Listening);
    const QString path = KWOLocalEndpoint::path(QStringLiteral("kwo-claim"));
    // The endpoint has to lie in the cache folder, away from the temporary folder the other user
    // prepared. The next check ties path() to the claim: it must name the very socket the server
    // listens on, since others find the server through it.
    EXPECT_TRUE(path.startsWith(attack.cacheFolder())) << path.toStdString();
    EXPECT_EQ(server.fullServerName(), path);
    server.close();
}

} // namespace
