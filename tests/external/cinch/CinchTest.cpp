#include <cinch/Cinch.h>

#include "QtTestHelpers.h"
#include "TempDir.h"
#include "ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

using testsupport::qstr;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every path below root, relative and sorted.
QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

class CinchTest : public ::testing::Test
{
protected:
    QString path(const char *relative) const { return qstr(tmp.file(relative)); }

    testsupport::TempDir tmp;
    Cinch *cinch = Cinch::getInstance();
};

TEST_F(CinchTest, OneObjectPerProcess)
{
    EXPECT_EQ(Cinch::getInstance(), cinch);
}

TEST_F(CinchTest, UnpacksFilesAndFoldersIntoTheTargetCreatingIt)
{
    {
        testzip::ZipWriter zip(path("game.zip"));
        ASSERT_TRUE(zip.ok());
        ASSERT_TRUE(zip.addFile("index.html", "<html>game</html>"));
        ASSERT_TRUE(zip.addFile("assets/img/a.png", QByteArray(100000, 'x')));
        ASSERT_TRUE(zip.addFile("./dot/b.txt", "b"));
        ASSERT_TRUE(zip.addFile("empty/", ""));
    }
    const QString dest = path("out/deeper");
    ASSERT_TRUE(cinch->startExtract(path("game.zip"), dest, "zip")) << qPrintable(cinch->lastError());
    EXPECT_TRUE(cinch->lastError().isEmpty());
    EXPECT_EQ(readAll(dest + "/index.html"), QByteArray("<html>game</html>"));
    EXPECT_EQ(readAll(dest + "/assets/img/a.png"), QByteArray(100000, 'x'));
    EXPECT_EQ(readAll(dest + "/dot/b.txt"), QByteArray("b"));
    EXPECT_TRUE(QFileInfo(dest + "/empty").isDir());

    // Unpacking again overwrites what is there.
    QFile::remove(dest + "/index.html");
    ASSERT_TRUE(cinch->startExtract(path("game.zip"), dest, "zip"));
    EXPECT_EQ(readAll(dest + "/index.html"), QByteArray("<html>game</html>"));
}

struct HostileCase
{
    const char *label;
    const char *entry;
    bool link;
};

TEST_F(CinchTest, AnArchiveWithAnEntryLeavingTheTargetIsRefusedWhole)
{
    const HostileCase cases[] = {
        {"parent step", "../escaped.txt", false},
        {"parent step deeper", "a/../../escaped.txt", false},
        {"backslash parent step", "a\\..\\..\\escaped.txt", false},
        {"absolute", "/tmp/escaped.txt", false},
        {"drive letter", "C:/escaped.txt", false},
        {"link entry", "link", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir dir;
        const QString zipPath = qstr(dir.file("hostile.zip"));
        {
            testzip::ZipWriter zip(zipPath);
            ASSERT_TRUE(zip.addFile("good.txt", "fine"));
            if (c.link)
                ASSERT_TRUE(zip.addLink(c.entry, "/etc"));
            else
                ASSERT_TRUE(zip.addFile(c.entry, "evil"));
        }
        const QString dest = qstr(dir.file("target/inner"));
        EXPECT_FALSE(cinch->startExtract(zipPath, dest, "zip"));
        EXPECT_FALSE(cinch->lastError().isEmpty());
        EXPECT_TRUE(tree(dest).isEmpty()) << qPrintable(tree(dest).join(","));
        EXPECT_FALSE(QFile::exists(qstr(dir.file("target/escaped.txt"))));
        EXPECT_FALSE(QFile::exists(qstr(dir.file("escaped.txt"))));
    }
}

TEST_F(CinchTest, AnEntryThroughALinkAlreadyOnDiskIsRefused)
{
    const QString dest = path("target");
    ASSERT_TRUE(QDir().mkpath(dest));
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), dest + "/sub"));
    {
        testzip::ZipWriter zip(path("a.zip"));
        ASSERT_TRUE(zip.addFile("sub/planted.txt", "evil"));
    }
    EXPECT_FALSE(cinch->startExtract(path("a.zip"), dest, "zip"));
    EXPECT_FALSE(QFile::exists(path("elsewhere/planted.txt")));
}

TEST_F(CinchTest, BadInputFailsWithAReason)
{
    {
        testzip::ZipWriter zip(path("a.zip"));
        ASSERT_TRUE(zip.addFile("a.txt", "a"));
    }
    EXPECT_FALSE(cinch->startExtract(path("a.zip"), path("t1"), "rar"));
    EXPECT_FALSE(cinch->lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(path("t1/a.txt")));

    EXPECT_FALSE(cinch->startExtract(path("missing.zip"), path("t2"), "zip"));
    EXPECT_FALSE(cinch->lastError().isEmpty());

    QFile junk(path("junk.zip"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a zip archive");
    junk.close();
    EXPECT_FALSE(cinch->startExtract(path("junk.zip"), path("t3"), "zip"));

    // A later success clears the reason.
    EXPECT_TRUE(cinch->startExtract(path("a.zip"), path("t4"), "zip"));
    EXPECT_TRUE(cinch->lastError().isEmpty());
}

} // namespace
