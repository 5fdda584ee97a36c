// The client's log file: name per hour, line layout, masking of secrets.
#include "shell/KWOLogHandler.h"

#include <TempDir.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// One second before the hour turns: adding a single second gives 11:00:00 and so must change the
// file name from hour 10 to hour 11.
const QDateTime kAt(QDate(2026, 12, 12), QTime(10, 59, 59));

TEST(LogHandlerTest, OneFilePerClockHour)
{
    EXPECT_EQ(KWOLogHandler::fileName(kAt), QStringLiteral("2026-12-12-10 KWOStudent.log"));
    EXPECT_NE(KWOLogHandler::fileName(kAt), KWOLogHandler::fileName(kAt.addSecs(1)));
    EXPECT_EQ(KWOLogHandler::fileName(kAt.addSecs(1)), QStringLiteral("2026-12-12-11 KWOStudent.log"));
}

TEST(LogHandlerTest, LineLayoutByLevel)
{
    // Built with the same format and not written out, because the day name that ddd gives can
    // depend on the locale.
    const QString stamp = QStringLiteral("[") + kAt.toString("yyyy-MM-dd hh:mm:ss ddd") + QStringLiteral("]");
    EXPECT_EQ(KWOLogHandler::formatLine(QtDebugMsg, "main.cpp", 12, "hello", kAt),
              stamp + QStringLiteral("   Debug: File:(main.cpp) Line:(12) hello"));
    // Info lines carry no level word, only the spaces, and a null file name gives empty
    // parentheses.
    EXPECT_EQ(KWOLogHandler::formatLine(QtInfoMsg, nullptr, 0, "x", kAt),
              stamp + QStringLiteral("    File:() Line:(0) x"));
    EXPECT_TRUE(KWOLogHandler::formatLine(QtWarningMsg, "", 0, "", kAt).contains("  Warning: File:"));
    EXPECT_TRUE(KWOLogHandler::formatLine(QtCriticalMsg, "", 0, "", kAt).contains("  Critical: File:"));
    EXPECT_TRUE(KWOLogHandler::formatLine(QtFatalMsg, "", 0, "", kAt).contains("  Fatal: File:"));
}

TEST(LogHandlerTest, MessagesLandInTheHourFileWithSecretsMasked)
{
    testsupport::TempDir tmp;
    const QString folder = QString::fromStdString(tmp.file("log/appLog"));
    KWOLogHandler::install(folder);
    // Secrets come in two shapes, as a JSON field here and as key=value text in the next message;
    // both must be masked.
    qDebug().noquote() << "login reply"
                       << R"({"token":"abc123","userId":"42"})";
    qWarning("refresh with refreshToken=zzz9&x=1");
    KWOLogHandler::uninstall();

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    QString content;
    // The files are joined because the hour may turn between the two messages, which would put
    // them in different files.
    for (const QString &f : files)
        content += QString::fromStdString(testsupport::readFile((folder + "/" + f).toStdString()));
    EXPECT_TRUE(content.contains("Debug:")) << content.toStdString();
    // Masking takes out the secret's value but must leave the rest of the line readable, so the
    // harmless field next to the token has to survive.
    EXPECT_TRUE(content.contains("userId")) << content.toStdString();
    EXPECT_FALSE(content.contains("abc123")) << content.toStdString();
    EXPECT_FALSE(content.contains("zzz9")) << content.toStdString();
    EXPECT_TRUE(content.contains("\r\n"));
}

// A full hour file rolls over: the log folder never holds more than the
// bound times the kept files, and the newest lines are in the file of the
// hour's name.
TEST(LogHandlerTest, AFullFileRollsOverAndFewAreKept)
{
    // Pins the normal bound of 20 MiB, 20971520 bytes, since the test itself runs with a much
    // smaller one.
    ASSERT_EQ(KWOLogHandler::MaxFileBytes, 20 * 1024 * 1024);
    testsupport::TempDir tmp;
    const QString folder = QString::fromStdString(tmp.file("log/appLog"));
    constexpr qint64 bound = 16 * 1024;
    // The bound belongs to the whole process, not to one handler object, so it is set back after
    // the run; later tests would otherwise roll over at 16 KiB.
    KWOLogHandler::setMaxFileBytes(bound);
    KWOLogHandler::install(folder);
    const QString filler(200, QLatin1Char('x'));
    // Each line is longer than its 200 filler characters, so the loop writes over 200000 bytes,
    // more than twelve times the bound of 16384, and forces repeated roll-overs.
    for (int i = 0; i < 1000; ++i)
        qDebug().noquote() << "line" << i << filler;
    qDebug().noquote() << "the last line";
    KWOLogHandler::uninstall();
    KWOLogHandler::setMaxFileBytes(KWOLogHandler::MaxFileBytes);

    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    // One hour file (two when the hour turned meanwhile), each with its
    // kept roll-overs.
    ASSERT_GE(files.size(), 1 + KWOLogHandler::KeptFiles);
    // One hour gives at most the current file plus KeptFiles older ones; the factor 2 covers a run
    // during which the hour turns.
    EXPECT_LE(files.size(), 2 * (1 + KWOLogHandler::KeptFiles));
    qint64 total = 0;
    for (const QFileInfo &f : files) {
        // The bound is checked on each file, kept ones too, so the roll-over has to come before
        // the line that would exceed it and not after.
        EXPECT_LE(f.size(), bound) << f.fileName().toStdString();
        total += f.size();
    }
    EXPECT_LE(total, 2 * (1 + KWOLogHandler::KeptFiles) * bound);
    const QFileInfo current(folder + "/" + KWOLogHandler::fileName(QDateTime::currentDateTime()));
    ASSERT_TRUE(current.exists());
    EXPECT_TRUE(QString::fromStdString(testsupport::readFile(current.absoluteFilePath().toStdString()))
                    .contains("the last line"));
    // The first kept file is the hour's name with ".1" added. The numbers end at KeptFiles, so the
    // next higher one must not exist, however many roll-overs there were.
    EXPECT_TRUE(QFileInfo::exists(current.absoluteFilePath() + ".1"));
    EXPECT_FALSE(QFileInfo::exists(current.absoluteFilePath() + "." + QString::number(KWOLogHandler::KeptFiles + 1)));
}

// Hour files of hours more than KeptDays days back go once writing starts;
// recent ones, their roll-overs and the folder's other files stay.
TEST(LogHandlerTest, HourFilesOlderThanTheKeptDaysAreRemoved)
{
    testsupport::TempDir tmp;
    const QString folder = QString::fromStdString(tmp.file("log/appLog"));
    QDir().mkpath(folder);
    const QDateTime now = QDateTime::currentDateTime();
    // File names are exact only to the hour, so the old file lies two hours past the limit and the
    // recent one a full day inside it; neither sits on the edge.
    const QString old = KWOLogHandler::fileName(now.addDays(-KWOLogHandler::KeptDays).addSecs(-2 * 3600));
    const QString recent = KWOLogHandler::fileName(now.addDays(-KWOLogHandler::KeptDays + 1));
    // Roll-overs go together with their hour file, whatever their number.
    const QStringList gone{old, old + ".1", old + ".3", "2020-01-01-00 KWOStudent.log"};
    // Apart from the recent pair, these names look old but are no hour files: another ending, text
    // in front of the date, or a date that can't exist (month 13, day 45, hour 99). The cleanup
    // must match the whole name and a valid date before it deletes.
    const QStringList kept{recent, recent + ".2", "2020-01-01-00_ssound.log", "notes 2020-01-01-00 KWOStudent.txt",
                           "2020-13-45-99 KWOStudent.log"};
    // The files are written just now, so their modification times are all new; only the date in
    // the name can tell old from recent.
    for (const QString &file : gone + kept)
        tmp.write(("log/appLog/" + file).toStdString(), "x");

    KWOLogHandler::install(folder);
    qDebug() << "a line";
    KWOLogHandler::uninstall();

    for (const QString &file : gone)
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + file)) << file.toStdString();
    for (const QString &file : kept)
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + KWOLogHandler::fileName(QDateTime::currentDateTime())));
}

} // namespace
