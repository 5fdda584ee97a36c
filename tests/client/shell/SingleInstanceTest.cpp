// The client program started as real processes from a program folder of
// the test's own: one instance per user, a second start ends at once, and a
// name left by a killed instance does not block the next start.
#include <TempDir.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QtTestHelpers.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using testsupport::waitUntil;

namespace {

class ClientProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = QString::fromStdString(tmp.path());
        for (const char *sub : {"install/program", "tmp", "home/.config", "home/.cache", "home/Desktop"})
            QDir().mkpath(root + "/" + sub);
        program = root + "/install/program/KWOStudent";
        ASSERT_TRUE(QFile::copy(QStringLiteral(KWO_STUDENT_PROGRAM), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

        env = testsupport::ownFoldersEnvironment(root);
    }

    void TearDown() override
    {
        for (auto &p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcess *start()
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(root);
        p->start(program, QStringList());
        p->waitForStarted(5000);
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    // True once an instance answers on the single-instance name.
    bool instanceAnswers(int timeoutMs = 20000)
    {
        return waitUntil(
            [&]() {
                QLocalSocket probe;
                probe.connectToServer(root + "/tmp/KWOStudentApplaction");
                return probe.waitForConnected(200);
            },
            timeoutMs);
    }

    testsupport::TempDir tmp;
    QString root;
    QString program;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ClientProgramTest, SecondStartEndsAtOnceAndAKilledInstanceDoesNotBlockTheNext)
{
    QProcess *first = start();
    ASSERT_TRUE(instanceAnswers()) << first->readAllStandardError().toStdString();

    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().contains("KWOStudentApplaction already running.\n"));
    EXPECT_EQ(first->state(), QProcess::Running);

    // The first start set up its program folder, settings and hub.
    EXPECT_TRUE(QDir(root + "/install/program/resDir").exists());
    EXPECT_FALSE(QDir(root + "/install/program/log/appLog").entryList(QDir::Files).isEmpty());
    const QString config = root + "/home/.config/棠溪课堂/Config.ini";
    EXPECT_TRUE(waitUntil([&]() { return QFile::exists(config); }, 5000));
    EXPECT_FALSE(QSettings(config, QSettings::IniFormat).value("filePath/path").toString().isEmpty());
    // The IPC hub listens too.
    EXPECT_TRUE(waitUntil([&]() {
        QLocalSocket hub;
        hub.connectToServer(root + "/tmp/KWOStudent");
        return hub.waitForConnected(200);
    }));
    // No display: the render choice is decided without a version text.
    QSettings render(root + "/home/.cache/kwoStudentConfig/kwoStudentConfig.ini", QSettings::IniFormat);
    EXPECT_EQ(render.value("OpenglConfig/openglRender").toInt(), 2);

    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(root + "/tmp/KWOStudentApplaction")); // left behind

    QProcess *third = start();
    ASSERT_TRUE(instanceAnswers()) << third->readAllStandardError().toStdString();
    EXPECT_EQ(third->state(), QProcess::Running);

    QProcess *fourth = start();
    ASSERT_TRUE(fourth->waitForFinished(15000));
    EXPECT_EQ(fourth->exitCode(), 0);
    EXPECT_TRUE(fourth->readAllStandardError().contains("already running."));
}

} // namespace

namespace {

TEST(SingleApplicationTest, KeyPressesLogKeyAndModifiersOnlyAndNothingForSecretFields)
{
    testsupport::TempDir tmp;
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(KWO_KEYPRESS_PROGRAM), {QString::fromStdString(tmp.file("instance"))});
    ASSERT_TRUE(probe.waitForFinished(15000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Two presses on the plain field, then the count of each press in the
    // login field; the release, the click and the presses in the password
    // and the sensitive field write nothing.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString &line = lines.at(2 + i);
        EXPECT_TRUE(line.contains("loginField")) << line.toStdString();
        EXPECT_TRUE(line.endsWith("keys counted " + QString::number(i + 1))) << line.toStdString();
        EXPECT_FALSE(line.contains("Key_8") || line.contains("\"8\"")) << line.toStdString();
    }
    for (const QString &line : lines.mid(0, 2)) {
        EXPECT_TRUE(line.contains("plainField")) << line.toStdString();
        EXPECT_TRUE(line.contains("Key_Q")) << line.toStdString();
        EXPECT_TRUE(line.contains("ShiftModifier")) << line.toStdString();
        // The typed text never: Qt's own form of the event shows it as text="Q".
        EXPECT_FALSE(line.contains("text=")) << line.toStdString();
        EXPECT_FALSE(line.contains("\"Q\"")) << line.toStdString();
    }
}

} // namespace
