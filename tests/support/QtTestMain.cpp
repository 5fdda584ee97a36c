// Shared main of the Qt tests: a QApplication on the offscreen platform
// exists for the whole run, so widgets, timers and sockets work as in the
// client. Every Qt log line of the run is also written, masked as the
// client's own log handler masks it, to a file of its own below the build's
// test-log folder, so that a check after the run can read what the client's
// log would hold. A test that dies of a fatal signal prints its stack
// (CrashStack).
#include "CrashStack.h"

#include <common/AudioOutputChoice.h>
#include <common/LogMask.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

QFile *g_logFile = nullptr;
QtMessageHandler g_defaultHandler = nullptr;
QMutex g_logMutex;

// The offscreen platform never deletes its screens: once the application
// object is gone, nothing points at them any more. Pointers kept here keep
// them reachable, so that a leak-checking build has no leak to match
// against its suppressions (matching symbolises, at each program's exit).
QScreen *g_screens[8] = {};

void keepScreens()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size() && i < 8; ++i)
        g_screens[i] = screens.at(i);
}

void writeLine(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&g_logMutex);
        if (g_logFile) {
            g_logFile->write(kwo::LogMask::maskText(text).toUtf8());
            g_logFile->write("\n");
            g_logFile->flush();
        }
    }
    if (g_defaultHandler)
        g_defaultHandler(type, context, text);
}

void openTestLog(const char *program)
{
    const QString folder = QString::fromUtf8(KWO_TEST_LOG_DIR);
    if (!QDir().mkpath(folder))
        return;
    const QString name = QStringLiteral("%1/%2-%3.log")
                             .arg(folder, QFileInfo(QString::fromLocal8Bit(program)).fileName())
                             .arg(::getpid());
    auto *file = new QFile(name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return;
    }
    g_logFile = file;
    g_defaultHandler = qInstallMessageHandler(writeLine);
}

// Keeps the running test's name for the crash handler.
class CrashStackTestNames : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &test) override
    {
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        testsupport::CrashStack::setTestName(name.c_str());
    }
    void OnTestEnd(const ::testing::TestInfo &) override { testsupport::CrashStack::setTestName(nullptr); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform has no GL here: Qt Quick views (the browser
    // view's surface) draw with the software back end, so that laying them
    // out (for instance when a parent draws through an opacity effect) does
    // not ask for a GL context and end the run.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // As the program does: a player of a test never tries JACK, whose
    // thread, left running, once ended a test program at its exit.
    kwo::AudioOutputChoice::keepJackOut();
    QApplication app(argc, argv);
    keepScreens();
    openTestLog(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::CrashStack::install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CrashStackTestNames);
    return RUN_ALL_TESTS();
}
