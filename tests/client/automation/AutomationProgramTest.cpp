// The client program opens its automation hook when KWO_AUTOMATION names a
// socket in a folder of its user, is driven through it, and removes the
// socket when it ends.
#include "AutomationTestClient.h"

#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Whether the login window came on screen within a generous bound.
bool waitLoginShown(AutomationTestClient &hook)
{
    return testsupport::waitUntil(
        [&]() {
            return hook.request({{"op", "firstExpose"}, {"name", "MainWindowClass"}})
                .value(QStringLiteral("exposed"))
                .toBool();
        },
        30000);
}

class AutomationProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = QString::fromStdString(temp.path());
        for (const char *sub : {"install/program", "tmp", "home/.config", "home/.cache", "home/Desktop", "run"})
            ASSERT_TRUE(QDir().mkpath(root + "/" + sub));
        ASSERT_TRUE(QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        program = root + "/install/program/KWOStudent";
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(KWO_STUDENT_PROGRAM), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

        QProcessEnvironment env = testsupport::ownFoldersEnvironment(root);
        socketPath = root + "/run/automation.sock";
        env.insert("KWO_AUTOMATION", socketPath);
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(root);
        client.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
    }

    testsupport::TempDir temp;
    QString root;
    QString program;
    QString socketPath;
    QProcess client;
};

TEST_F(AutomationProgramTest, TheClientIsDrivenThroughItsHookAndRemovesItAtTheEnd)
{
    client.start(program, QStringList());
    ASSERT_TRUE(client.waitForStarted(5000));
    ASSERT_TRUE(testsupport::waitUntil([&]() { return QFile::exists(socketPath); }, 60000));

    AutomationTestClient hook(socketPath);
    // When the login window was first on screen, as a start-up time reads it.
    QJsonObject shown;
    ASSERT_TRUE(testsupport::waitUntil(
        [&]() {
            shown = hook.request({{"op", "firstExpose"}, {"name", "MainWindowClass"}});
            return shown.value(QStringLiteral("exposed")).toBool();
        },
        30000));
    EXPECT_EQ(shown.value(QStringLiteral("class")).toString(), QStringLiteral("LoginMainWindow"));
    EXPECT_GT(shown.value(QStringLiteral("monotonicUs")).toDouble(), 0.0);
    const QJsonObject login = hook.request({{"op", "find"}, {"name", "btn_login"}});
    ASSERT_TRUE(login.value(QStringLiteral("found")).toBool());
    EXPECT_EQ(login.value(QStringLiteral("text")).toString(), QStringLiteral("登录"));
    bool mainWindowListed = false;
    for (const QJsonValue &w : hook.request({{"op", "windows"}}).value(QStringLiteral("windows")).toArray())
        mainWindowListed = mainWindowListed
                           || w.toObject().value(QStringLiteral("name")) == QLatin1String("mainWindow");
    EXPECT_TRUE(mainWindowListed);

    // Closing the login window, the last one on screen, ends the program.
    EXPECT_TRUE(hook.request({{"op", "click"}, {"name", "btn_close"}}).value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(hook.waitClosed());
    ASSERT_TRUE(testsupport::waitUntil([&]() { return client.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(QFile::exists(socketPath));
}

// What the process has mapped: one line of /proc/<pid>/maps each.
QStringList mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// At its login window the client holds only what that window needs: the
// browser plug-in and the engine beneath it come with the first web page,
// and the test library is no part of the program at all.
TEST_F(AutomationProgramTest, AtTheLoginWindowOnlyWhatItNeedsIsLoaded)
{
    client.start(program, QStringList());
    ASSERT_TRUE(client.waitForStarted(5000));
    ASSERT_TRUE(testsupport::waitUntil([&]() { return QFile::exists(socketPath); }, 60000));
    AutomationTestClient hook(socketPath);
    ASSERT_TRUE(waitLoginShown(hook));

    const QStringList maps = mappedFiles(client.processId());
    ASSERT_FALSE(maps.isEmpty());
    for (const char *library : {"/libQt5Test.so", "/libKWOCef.so", "/libQCefView.so", "/libQt5WebEngineCore.so",
                                "/libQt5WebEngineWidgets.so"}) {
        SCOPED_TRACE(library);
        EXPECT_TRUE(maps.filter(QLatin1String(library)).isEmpty());
    }
    EXPECT_FALSE(maps.filter(QStringLiteral("/libQt5Widgets.so")).isEmpty());

    EXPECT_TRUE(hook.request({{"op", "click"}, {"name", "btn_close"}}).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(testsupport::waitUntil([&]() { return client.state() == QProcess::NotRunning; }, 60000));
}

// SIGTERM and SIGINT end the client as its own close does: it exits by
// itself with 0 and removes the hook's socket (the whole lesson checks the
// simulated room's socket the same way).
TEST_F(AutomationProgramTest, TermAndIntEndTheClientAsItsOwnCloseDoes)
{
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        client.start(program, QStringList());
        ASSERT_TRUE(client.waitForStarted(5000));
        ASSERT_TRUE(testsupport::waitUntil([&]() { return QFile::exists(socketPath); }, 60000));
        AutomationTestClient hook(socketPath);
        ASSERT_TRUE(waitLoginShown(hook));

        ASSERT_EQ(::kill(pid_t(client.processId()), number), 0);
        ASSERT_TRUE(testsupport::waitUntil([&]() { return client.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(socketPath));
    }
}

} // namespace
