// A crashed run leaves its dump and crash dot; the next start sends the dot
// to the collector (the local school server) and removes it.
#include "shell/KWOCrashDot.h"

#include <ChildProcess.h>
#include <QtTestHelpers.h>
#include <SchoolSim.h>
#include <TempDir.h>

#include <platform/KWOCrashHandler.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::qstr;

namespace {

// Follows a crash dot through two runs of a helper program, one that crashes and one that sends,
// with a simulated school server as the collector; a second test checks the dot's text in this
// process. The helper is copied into a temporary folder because it keeps its dumps beside its own
// executable. Its settings files must be there before it runs, and the pending file in the dump
// folder is all that carries the dot from one run to the next.
TEST(CrashDotTest, TheNextStartSendsTheDotOfTheCrashedRun)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    testsupport::TempDir tmp;
    const QString program = qstr(tmp.file("program/kwoshell_crash_dot"));
    QDir().mkpath(QFileInfo(program).path());
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KWO_CRASH_DOT_PROGRAM), program));
    tmp.write("program/version.ini", "[Host]\ncollectorHost=" + sim.baseUrl() + "\nconfigHost=" + sim.baseUrl()
                                         + "\n[Device]\ndeviceIdCommand=echo ProcessorId DEV-0042 processorid\n");
    // The pd is the one the helper sets in its public parameters, and the aad is the text looked
    // for in the upload below.
    tmp.write("program/et.json",
              R"({"points":[{"pd":"tBnqRu","key_ids":[{"aad":"KWOZXJSDZXZB_95","type":"Performance"}]}]})");

    QProcess crash;
    crash.start(program, {QStringLiteral("crash")});
    ASSERT_TRUE(crash.waitForFinished(10000));
    // The helper writes through a null pointer, so it never reaches its return.
    EXPECT_EQ(crash.exitStatus(), QProcess::CrashExit);
    const QDir dumpDir(qstr(tmp.file("program/dump")));
    EXPECT_EQ(dumpDir.entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
    QFile stored(KWOCrashHandler::pendingDotPath(dumpDir.path()));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject dot = QJsonDocument::fromJson(stored.readAll()).object();
    // Closed but kept, because its name serves the exists() check after the second run.
    stored.close();
    EXPECT_EQ(dot.value("studentName").toString(), QStringLiteral("林小溪"));
    EXPECT_EQ(dot.value("liveCartoonMode").toInt(), 1);
    EXPECT_EQ(dot.value("courseId").toString(), QString());

    QProcess next;
    next.start(program, {QStringLiteral("send")});
    // The sending run stays alive for 3 s to let the upload leave, so the limit is well above
    // that.
    ASSERT_TRUE(next.waitForFinished(15000));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_TRUE(next.readAllStandardOutput().contains("sent 1"));
    const std::string sent = sim.requests("/collect/point/addPoint");
    EXPECT_NE(sent.find("KWOZXJSDZXZB_95"), std::string::npos) << sent;
    EXPECT_NE(sent.find("林小溪"), std::string::npos);
    EXPECT_FALSE(stored.exists()) << "sent once";
}

TEST(CrashDotTest, ValueHoldsEachOfTheRunsPropertiesUnderItsNameWithEmptyDefaults)
{
    // The properties the dot holds as text, each under the property's name.
    const char *const texts[] = {"appVersion",  "studentName", "userId",     "qvzStudentId", "ryId",
                                 "phoneNumber", "deviceId",    "courseId",   "diyLessonId",  "cpuInfo",
                                 "gpuInfo",     "OSInfo",      "memoryInfo", "maxSizeInfo"};
    QJsonObject set{{"liveCartoonMode", 1}};
    QJsonObject unset{{"liveCartoonMode", 0}};
    for (const char *name : texts) {
        // Each value contains its own property's name, so two properties swapped in the dot would
        // be noticed.
        qApp->setProperty(name, QString::fromLatin1(name) + "-v");
        set.insert(name, QString::fromLatin1(name) + "-v");
        unset.insert(name, QString());
    }
    qApp->setProperty("liveCartoonMode", 1);
    // Whole objects are compared, so a missing or an extra key fails too.
    EXPECT_EQ(QJsonDocument::fromJson(KWOCrashDot::value().toUtf8()).object(), set);
    for (const char *name : texts)
        qApp->setProperty(name, QVariant());
    qApp->setProperty("liveCartoonMode", QVariant());
    EXPECT_EQ(QJsonDocument::fromJson(KWOCrashDot::value().toUtf8()).object(), unset);
}

} // namespace
