// The client program started as real processes from a program folder of
// the test's own: one instance per user, a second start ends at once, and a
// name left by a killed instance does not block the next start.
#include <TempDir.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QtTestHelpers.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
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
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(KWO_STUDENT_PROGRAM), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

        env = testsupport::ownFoldersEnvironment(root);
        // This user's private folder for the local names.
        run = root + "/run";
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", run);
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
        p->waitForStarted(testsupport::scaledMs(5000));
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    // True once an instance answers on the single-instance name.
    bool instanceAnswers(int timeoutMs = 20000)
    {
        return waitUntil(
            [&]() {
                QLocalSocket probe;
                probe.connectToServer(run + "/KWOStudentApplaction");
                return probe.waitForConnected(200);
            },
            timeoutMs);
    }

    testsupport::TempDir tmp;
    QString root;
    QString run;
    QString program;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ClientProgramTest, SecondStartEndsAtOnceAndAKilledInstanceDoesNotBlockTheNext)
{
    QProcess *first = start();
    ASSERT_TRUE(instanceAnswers()) << first->readAllStandardError().toStdString();

    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(testsupport::scaledMs(15000)));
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
        hub.connectToServer(run + "/KWOStudent");
        return hub.waitForConnected(200);
    }));
    // No display: the render choice is decided without a version text.
    QSettings render(root + "/home/.cache/kwoStudentConfig/kwoStudentConfig.ini", QSettings::IniFormat);
    EXPECT_EQ(render.value("OpenglConfig/openglRender").toInt(), 2);

    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(testsupport::scaledMs(5000)));
    EXPECT_TRUE(QFile::exists(run + "/KWOStudentApplaction")); // left behind

    QProcess *third = start();
    ASSERT_TRUE(instanceAnswers()) << third->readAllStandardError().toStdString();
    EXPECT_EQ(third->state(), QProcess::Running);

    QProcess *fourth = start();
    ASSERT_TRUE(fourth->waitForFinished(testsupport::scaledMs(15000)));
    EXPECT_EQ(fourth->exitCode(), 0);
    EXPECT_TRUE(fourth->readAllStandardError().contains("already running."));
}

// In a second process: listens on the full paths of KWO_SQUAT_NAMES (";"
// between them) until its input ends, as another program would.
TEST(LocalNameSquatter, Child)
{
    const QString names = qEnvironmentVariable("KWO_SQUAT_NAMES");
    if (names.isEmpty())
        GTEST_SKIP() << "started by ClientProgramTest.NamesTakenByAnotherUserStopNeitherTheClientNorItsHub";
    std::vector<std::unique_ptr<QLocalServer>> servers;
    for (const QString &name : names.split(';')) {
        servers.push_back(std::make_unique<QLocalServer>());
        ASSERT_TRUE(servers.back()->listen(name)) << name.toStdString();
    }
    std::printf("listening\n");
    std::fflush(stdout);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    in.readAll();
}

TEST_F(ClientProgramTest, NamesTakenByAnotherUserStopNeitherTheClientNorItsHub)
{
    // Another program holds the names in the shared temporary folder and, as
    // if it were another user's, in this user's folder.
    const QStringList names{root + "/tmp/KWOStudentApplaction", root + "/tmp/KWOStudent", run + "/KWOStudentApplaction",
                            run + "/KWOStudent"};
    QProcess squatter;
    QProcessEnvironment squatterEnv = QProcessEnvironment::systemEnvironment();
    squatterEnv.insert("KWO_SQUAT_NAMES", names.join(';'));
    squatter.setProcessEnvironment(squatterEnv);
    squatter.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LocalNameSquatter.Child"});
    ASSERT_TRUE(waitUntil([&]() { return squatter.readAllStandardOutput().contains("listening"); }, 10000));
    for (const QString &own : {names.at(2), names.at(3)})
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);

    QProcess *first = start();
    // The client takes both names in its folder over and runs.
    auto ownedByMe = [&](const QString &path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
    };
    EXPECT_TRUE(waitUntil([&]() { return ownedByMe(names.at(2)) && ownedByMe(names.at(3)); }, 20000))
        << first->readAllStandardError().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(testsupport::scaledMs(15000)));
    EXPECT_TRUE(second->readAllStandardError().contains("KWOStudentApplaction already running.\n"));
    squatter.closeWriteChannel();
    EXPECT_TRUE(squatter.waitForFinished(testsupport::scaledMs(10000)));
}

} // namespace

namespace {

TEST(SingleApplicationTest, KeyPressesLogOnlyKeysThatTypeNothingAndCountTheRest)
{
    testsupport::TempDir tmp;
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(QString::fromUtf8(KWO_KEYPRESS_PROGRAM), {QString::fromStdString(tmp.file("instance"))});
    ASSERT_TRUE(probe.waitForFinished(testsupport::scaledMs(15000)));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Two arrows on the button, then one count for each key typed into each
    // text input (four each) and each character typed on the button (a
    // digit, a letter, an emoji); the release, the click and the presses in
    // the password and the sensitive field write nothing.
    const QStringList inputs = {"loginField", "lineField",  "textField",  "plainTextField",
                                "spinField",  "comboField", "plainButton"};
    ASSERT_EQ(lines.size(), 2 + 4 * (inputs.size() - 1) + 3) << lines.join('\n').toStdString();
    for (const QString &line : lines.mid(0, 2)) {
        EXPECT_TRUE(line.contains("plainButton")) << line.toStdString();
        EXPECT_TRUE(line.contains("Key_Left")) << line.toStdString();
        EXPECT_TRUE(line.contains("ShiftModifier")) << line.toStdString();
    }
    int count = 0;
    for (const QString &line : lines.mid(2)) {
        const QString where = inputs.at(qMin(count / 4, int(inputs.size()) - 1));
        ++count;
        EXPECT_TRUE(line.contains(where == "comboField" ? QString("QLineEdit") : where)) << line.toStdString();
        EXPECT_TRUE(line.endsWith("keys counted " + QString::number(count))) << line.toStdString();
        for (const char *typed : {"Key_8", "Key_Q", "Key_Return", "Key(", "\"8\"", "\"q\"", "text="})
            EXPECT_FALSE(line.contains(typed)) << line.toStdString();
    }
}

} // namespace
