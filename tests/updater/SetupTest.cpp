/*
 * Exercises the updater's start-up chores on real files: reading Updater.ini, formatting and
 * pruning logs, creating folders and deleting old files. Each test sets up a ProgramFolder before
 * it touches the disk. The updater is then called with relative paths or none at all, and the
 * results are looked up through the folder object, so the calls only make sense while that object
 * is alive. The settings land in the shared UpdaterConfig instance, which is read only after
 * readConfig has returned 0.
 */
#include "updater/FolderTools.h"
#include "updater/Log.h"
#include "ProgramFolder.h"
#include "updater/UpdaterConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <gtest/gtest.h>

using namespace updater;
using testupdater::ProgramFolder;

namespace {

// One Updater.ini text and the code readConfig must return for it; 0 means it was accepted.
struct ConfigCase
{
    const char *label;
    QByteArray ini;
    int code;
};

TEST(UpdaterSetupTest, ReadConfigChecksKeysInOrderAndVersionParts)
{
    // Appended after the version line, so that most rows hold all the keys and differ in one
    // fault. The platformId row and the two rows with missing keys spell out their whole text
    // instead.
    const QByteArray rest = "platformId=2\nLNKName=kwo\nExeName=Client\n";
    const ConfigCase cases[] = {
        {"no file", QByteArray(), 1},
        {"two parts", "[normal]\nappId=30\nversion=1.2\n" + rest, 8},
        {"four parts", "[normal]\nappId=30\nversion=1.2.3.4\n" + rest, 8},
        {"trailing point", "[normal]\nappId=30\nversion=1.2.\n" + rest, 10},
        {"minor not a number", "[normal]\nappId=30\nversion=1.x.3\n" + rest, 9},
        {"appId not a number", "[normal]\nappId=abc\nversion=1.2.3\n" + rest, 6},
        {"platformId not a number", "[normal]\nappId=30\nplatformId=q\nversion=1.2.3\nLNKName=a\nExeName=b\n", 7},
        {"version and LNKName missing", "[normal]\nappId=30\nplatformId=2\nExeName=Client\n", 3},
        {"ExeName missing", "[normal]\nappId=30\nplatformId=2\nversion=1.2.3\nLNKName=a\n", 5},
        {"leading zero", "[normal]\nappId=30\nversion=01.2.3\n" + rest, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ProgramFolder folder(c.ini);
        // An empty text stands for a missing file, so the file is removed explicitly and code 1
        // comes from its absence.
        if (c.ini.isEmpty())
            QFile::remove(folder.file("Updater.ini"));
        EXPECT_EQ(readConfig(), c.code);
        // Only the leading zero row gets here: the text stays "01.2.3" as written while the parts
        // are read as the numbers 1, 2 and 3.
        if (c.code == 0) {
            const UpdaterConfig &config = UpdaterConfig::instance();
            EXPECT_EQ(config.version, QStringLiteral("01.2.3"));
            EXPECT_EQ(config.versionMajor, 1);
            EXPECT_EQ(config.versionMinor, 2);
            EXPECT_EQ(config.versionPatch, 3);
            // Without a [shield] section the list holds one empty string, as splitting an empty
            // text gives, so it is not an empty list.
            EXPECT_EQ(config.shieldFiles, QStringList({QString()}));
            EXPECT_EQ(config.checkVersionUrl, QString::fromLatin1(UpdaterConfig::kDefaultCheckVersionUrl));
            EXPECT_TRUE(config.checkVersionUrl.startsWith("https://"));
        }
        // Holds when the error text is empty exactly for code 0: for 0 isEmpty() must be true, for
        // any other code false.
        EXPECT_FALSE(configErrorText(c.code).isEmpty() == (c.code != 0));
    }
}

TEST(UpdaterSetupTest, ReadConfigReadsGb2312TextAndLists)
{
    QTextCodec *gb = QTextCodec::codecForName("GB2312");
    // The name goes into the file as GB2312 bytes, so it only compares equal below if readConfig
    // decodes the file with that codec.
    ProgramFolder folder("[normal]\nappId=31\nplatformId=2\nversion=1.2.3\nLNKName="
                         + gb->fromUnicode(QStringLiteral("学生端"))
                         + "\nExeName=Client\n[shield]\nfiles=a.so|sub/b.so||\n[mutex]\nfiles=Client|Helper\n");
    ASSERT_EQ(readConfig(), 0);
    const UpdaterConfig &config = UpdaterConfig::instance();
    EXPECT_EQ(config.LNKName, QStringLiteral("学生端"));
    // Three bars make four parts; the two empty ones at the end are kept.
    EXPECT_EQ(config.shieldFiles, QStringList({"a.so", "sub/b.so", "", ""}));
    EXPECT_EQ(config.mutexFiles, QStringList({"Client", "Helper"}));
    EXPECT_EQ(config.appId, 31);
}

TEST(UpdaterSetupTest, LogRecordsAndOldLogFiles)
{
    QMessageLogContext none;
    EXPECT_EQ(Log::record(QtDebugMsg, none, "abc", "12:00:05"),
              QStringLiteral("[Debug File: Line:0 Func: Time:12:00:05]abc"));
    QMessageLogContext placed("C:\\src\\updater\\main.cpp", 42, "int main()", nullptr);
    EXPECT_EQ(Log::record(QtCriticalMsg, placed, "x", "01:02:03"),
              QStringLiteral("[Critical File:main.cpp Line:42 Func:int main() Time:01:02:03]x"));

    ProgramFolder folder("");
    const QString dir = "log/Updater_1.2.3/";
    // All these files are written now, so their modification times are alike and only the date in
    // the name can tell old from recent. Eleven days is past the limit, nine days is within it.
    const QString old = QDateTime::currentDateTime().addDays(-11).toString("yyyy_MM_dd__hh_mm_ss") + ".log";
    const QString recent = QDateTime::currentDateTime().addDays(-9).toString("yyyy_MM_dd__hh_mm_ss") + ".log";
    for (const QString &name :
         {old, recent, QStringLiteral("notes.log"), QStringLiteral("a.b.log"), QStringLiteral("keep.txt")})
        folder.write(dir + name, "x");
    Log::instance()->init("Updater_1.2.3");
    // The handler is in place for a single qDebug, so the log gets one known record and later
    // tests print as before.
    const QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    qDebug("abc");
    qInstallMessageHandler(previous);

    const QStringList left = QDir(folder.file(dir)).entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(left.contains(old));
    // A plain .log name without a date goes too, whereas a.b.log and keep.txt stay.
    EXPECT_FALSE(left.contains("notes.log"));
    EXPECT_TRUE(left.contains(recent));
    EXPECT_TRUE(left.contains("a.b.log"));
    EXPECT_TRUE(left.contains("keep.txt"));
    QString own;
    for (const QString &name : left) {
        // The new log's name depends on the clock, so it is found by ruling out the names written
        // above.
        if (name != recent && name.endsWith(".log") && name != "a.b.log")
            own = name;
    }
    ASSERT_FALSE(own.isEmpty());
    const QByteArray text = folder.read(dir + own);
    // The match covers the whole file: one record, ended by \r\n, with only the time left open.
    EXPECT_TRUE(
        QRegExp("\\[Debug File: Line:0 Func: Time:\\d\\d:\\d\\d:\\d\\d\\]abc\r\n").exactMatch(QString::fromUtf8(text)))
        << text.constData();
}

TEST(UpdaterSetupTest, MakePathAndRemoveOldFiles)
{
    ProgramFolder folder("");
    EXPECT_TRUE(makePath(".\\temp\\"));
    EXPECT_TRUE(QFileInfo(folder.file("temp")).isDir());
    // A folder that already exists counts as success.
    EXPECT_TRUE(makePath(".\\temp\\"));
    EXPECT_TRUE(makePath(".\\temp\\a\\b"));
    EXPECT_TRUE(QFileInfo(folder.file("temp/a/b")).isDir());
    // A plain file in the middle of the path cannot become a folder, so makePath must report
    // failure.
    folder.write("blocker", "x");
    EXPECT_FALSE(makePath(".\\blocker\\inside"));

    // Writes a file and moves its modification time back by the given days plus one minute, which
    // keeps it clear of the exact day boundary. The file is opened because setFileTime works on an
    // open file.
    auto age = [&](const QString &relative, int days) {
        folder.write(relative, "x");
        QFile f(folder.file(relative));
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addDays(-days).addSecs(-60), QFileDevice::FileModificationTime);
    };
    // Eight days and a minute is too old, seven days and a minute is not.
    age("log/old.txt", 8);
    age("log/young.txt", 7);
    age("log/sub/old.txt", 9);
    age("outside/old.txt", 30);
    // The old file behind the link must survive: subfolders are searched, as log/sub shows, but
    // links out of the log folder are not followed.
    ASSERT_TRUE(QFile::link(folder.file("outside"), folder.file("log/link")));
    removeOldFiles("./log");
    EXPECT_FALSE(QFile::exists(folder.file("log/old.txt")));
    EXPECT_TRUE(QFile::exists(folder.file("log/young.txt")));
    EXPECT_FALSE(QFile::exists(folder.file("log/sub/old.txt")));
    EXPECT_TRUE(QFile::exists(folder.file("outside/old.txt")));
}

} // namespace
