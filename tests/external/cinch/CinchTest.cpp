/*
 * Runs the process-wide Cinch extractor on zip archives that the tests write themselves with
 * testzip::ZipWriter, then compares the disk with what should be there. Each test gets its own
 * temporary folder, but the Cinch object is shared, so its bounds carry over from one test to the
 * next unless they are put back. An archive must be closed before it is extracted, so the writers
 * live in inner blocks that end before the extraction. The refusal tests look at the disk as well
 * as at the return value, because a refused archive must leave nothing behind.
 */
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

#include <sys/stat.h>

using testsupport::qstr;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The tests
// therefore compare against non-empty content, so that a missing file fails the comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every path below root, relative and sorted.
QStringList tree(const QString &root)
{
    QStringList out;
    // Hidden and system entries are included so that leftovers such as dot files or dangling links
    // are seen too. A root that does not exist gives an empty list, so an emptiness check holds
    // whether or not the target folder was made.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order; without the sort, two equal trees could compare as
    // different.
    out.sort();
    return out;
}

// GoogleTest builds a new fixture object for every test, so tmp starts empty each time, while
// cinch points to the same object throughout.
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
        // The writer's destructor closes the archive at the end of this block; extraction after it
        // reads a finished file.
        testzip::ZipWriter zip(path("game.zip"));
        ASSERT_TRUE(zip.ok());
        ASSERT_TRUE(zip.addFile("index.html", "<html>game</html>"));
        ASSERT_TRUE(zip.addFile("assets/img/a.png", QByteArray(100000, 'x')));
        // The leading "./" must disappear on the way: the file is expected at dot/b.txt under the
        // target.
        ASSERT_TRUE(zip.addFile("./dot/b.txt", "b"));
        // A name that ends in a slash is a folder entry, which must appear even though no file
        // lies in it.
        ASSERT_TRUE(zip.addFile("empty/", ""));
    }
    // Neither "out" nor "deeper" exists yet, so the extractor has to make both levels.
    const QString dest = path("out/deeper");
    ASSERT_TRUE(cinch->startExtract(path("game.zip"), dest, "zip")) << qPrintable(cinch->lastError());
    EXPECT_TRUE(cinch->lastError().isEmpty());
    EXPECT_EQ(readAll(dest + "/index.html"), QByteArray("<html>game</html>"));
    EXPECT_EQ(readAll(dest + "/assets/img/a.png"), QByteArray(100000, 'x'));
    EXPECT_EQ(readAll(dest + "/dot/b.txt"), QByteArray("b"));
    EXPECT_TRUE(QFileInfo(dest + "/empty").isDir());

    // Unpacking again overwrites what is there.
    QFile::remove(dest + "/index.html");
    // With index.html removed, its return proves that the second run really writes. The other
    // files still stand there and must not make it fail.
    ASSERT_TRUE(cinch->startExtract(path("game.zip"), dest, "zip"));
    EXPECT_EQ(readAll(dest + "/index.html"), QByteArray("<html>game</html>"));
}

struct HostileCase
{
    // Names the case in the trace of a failed check.
    const char *label;
    const char *entry;
    // True makes the entry a symbolic link to /etc instead of a file named by entry.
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
        // A new folder per case, so that nothing left by one case can be taken for the result of
        // another.
        testsupport::TempDir dir;
        const QString zipPath = qstr(dir.file("hostile.zip"));
        {
            testzip::ZipWriter zip(zipPath);
            // The harmless entry comes first: an extractor that checked names only while writing
            // would already have put good.txt down, and the check for an empty tree below would
            // catch it.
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
        // The target is target/inner, so "../escaped.txt" would land in target. So would
        // "a/../../escaped.txt": down to inner/a, up to inner, up to target. The next check looks
        // one level higher still.
        EXPECT_FALSE(QFile::exists(qstr(dir.file("target/escaped.txt"))));
        EXPECT_FALSE(QFile::exists(qstr(dir.file("escaped.txt"))));
    }
}

TEST_F(CinchTest, AnEntryThroughALinkAlreadyOnDiskIsRefused)
{
    const QString dest = path("target");
    ASSERT_TRUE(QDir().mkpath(dest));
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    // The entry name "sub/planted.txt" has no parent step and passes any check of the name alone.
    // Only a look at the disk shows that sub leads out of the target into elsewhere.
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
    // The archive itself is good, so the failure can only come from the format name.
    EXPECT_FALSE(cinch->startExtract(path("a.zip"), path("t1"), "rar"));
    EXPECT_FALSE(cinch->lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(path("t1/a.txt")));

    EXPECT_FALSE(cinch->startExtract(path("missing.zip"), path("t2"), "zip"));
    EXPECT_FALSE(cinch->lastError().isEmpty());

    // The file exists and can be read, unlike missing.zip, so this reaches the point where the
    // content is found not to be a zip.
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

namespace {

// A zip entry holds the bare deflate stream, so the wrapping that qCompress adds has to go before
// the data is passed to addRaw.
QByteArray rawDeflate(const QByteArray &data)
{
    // qCompress gives a 4-byte size, then a zlib stream: header (2 bytes),
    // deflate data, Adler-32 (4 bytes).
    const QByteArray z = qCompress(data, 9);
    // Drops 6 bytes in front and 4 at the end: of a 30-byte result, mid(6, 20) keeps bytes 6 to
    // 25.
    return z.mid(4 + 2, z.size() - 4 - 2 - 4);
}

// Restores the bounds a test changed.
struct BoundsGuard
{
    // The bounds live in the shared Cinch object. A destructor puts them back even when a failed
    // ASSERT leaves the test early, so that later tests run with the defaults.
    ~BoundsGuard()
    {
        Cinch::getInstance()->setMaxTotalSize(Cinch::kDefaultMaxTotalSize);
        Cinch::getInstance()->setMaxEntryCount(Cinch::kDefaultMaxEntryCount);
    }
};

TEST_F(CinchTest, ArchivesBeyondTheBoundsAreRefusedWithNothingWritten)
{
    BoundsGuard restore;
    // One such file is 716800 bytes and fits the 1048576-byte bound set below; two make 1433600
    // and do not. So it is the sum that must be checked, not each entry alone.
    const QByteArray zeros(700 * 1024, '\0');
    {
        // Declared far beyond the default bound: refused before writing.
        testzip::ZipWriter zip(path("declared.zip"));
        // Only 1000 zeros are packed, but each entry declares 1536 MiB, together 3 GiB. The
        // refusal has to come from the declared sizes.
        const QByteArray tiny = rawDeflate(QByteArray(1000, '\0'));
        ASSERT_TRUE(zip.addRaw("bomb1.bin", tiny, quint64(1536) * 1024 * 1024, 0));
        ASSERT_TRUE(zip.addRaw("bomb2.bin", tiny, quint64(1536) * 1024 * 1024, 0));
    }
    {
        testzip::ZipWriter zip(path("big.zip"));
        ASSERT_TRUE(zip.addFile("a.bin", zeros));
        ASSERT_TRUE(zip.addFile("b.bin", zeros));
    }
    {
        // A header that understates what the entry inflates to.
        testzip::ZipWriter zip(path("lying.zip"));
        ASSERT_TRUE(zip.addFile("first.txt", "first"));
        // Declares 10 bytes but inflates to 8388608, so a check of declared sizes lets it through.
        // The valid first.txt before it must not remain either when the extraction fails here.
        ASSERT_TRUE(zip.addRaw("liar.bin", rawDeflate(QByteArray(8 * 1024 * 1024, '\0')), 10, 0));
    }
    {
        testzip::ZipWriter zip(path("many.zip"));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(zip.addFile(QString("f%1").arg(i), "x"));
    }

    EXPECT_FALSE(cinch->startExtract(path("declared.zip"), path("t1"), "zip"));
    EXPECT_TRUE(cinch->lastError().contains("bytes")) << qPrintable(cinch->lastError());
    EXPECT_TRUE(tree(path("t1")).isEmpty());

    EXPECT_FALSE(cinch->startExtract(path("lying.zip"), path("t2"), "zip"));
    EXPECT_TRUE(tree(path("t2")).isEmpty()) << qPrintable(tree(path("t2")).join(","));

    cinch->setMaxTotalSize(1024 * 1024);
    EXPECT_EQ(cinch->maxTotalSize(), 1024 * 1024);
    EXPECT_FALSE(cinch->startExtract(path("big.zip"), path("t3"), "zip"));
    EXPECT_TRUE(tree(path("t3")).isEmpty());

    // Four entries against a bound of three. The size bound is still 1 MiB from above, but four
    // one-byte files stay far below it, so only the count can refuse them.
    cinch->setMaxEntryCount(3);
    EXPECT_FALSE(cinch->startExtract(path("many.zip"), path("t4"), "zip"));
    EXPECT_TRUE(cinch->lastError().contains("entries")) << qPrintable(cinch->lastError());
    EXPECT_TRUE(tree(path("t4")).isEmpty());
    // A count equal to the bound is accepted: the bound is the largest number allowed. The same
    // target is used again after its refusal.
    cinch->setMaxEntryCount(4);
    EXPECT_TRUE(cinch->startExtract(path("many.zip"), path("t4"), "zip")) << qPrintable(cinch->lastError());
}

TEST_F(CinchTest, AFailedExtractionLeavesTheFolderAsItWas)
{
    const QString dest = path("target");
    // Makes b.txt a folder with something in it, so that the file b.txt from blocked.zip cannot
    // take its place.
    ASSERT_TRUE(QDir().mkpath(dest + "/b.txt/inside"));
    QFile old(dest + "/first.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    {
        testzip::ZipWriter zip(path("damaged.zip"));
        // Stored entries keep their bytes readable in the archive, which lets the search below
        // find the second one's content.
        ASSERT_TRUE(zip.addStored("first.txt", "new content"));
        ASSERT_TRUE(zip.addStored("sub/second.txt", "SECOND-ENTRY-CONTENT"));
    }
    {
        QFile f(path("damaged.zip"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int at = bytes.indexOf("SECOND-ENTRY-CONTENT");
        ASSERT_GE(at, 0);
        // Changing one byte keeps every length and offset right, so the archive still opens. Only
        // the second entry's checksum no longer matches, after first.txt has been read without
        // error.
        bytes[at] = 'X';
        f.seek(0);
        f.write(bytes);
    }
    {
        // The last file cannot go in: a folder stands at its place.
        testzip::ZipWriter zip(path("blocked.zip"));
        ASSERT_TRUE(zip.addFile("first.txt", "new content"));
        ASSERT_TRUE(zip.addFile("new/added.txt", "added"));
        ASSERT_TRUE(zip.addFile("b.txt", "b"));
    }
    const QStringList before = tree(dest);
    // Both archives start with a good first.txt and fail later, so the old content must survive or
    // be put back. With blocked.zip the folder "new" must be gone as well.
    for (const char *archive : {"damaged.zip", "blocked.zip"}) {
        SCOPED_TRACE(archive);
        EXPECT_FALSE(cinch->startExtract(path(archive), dest, "zip"));
        EXPECT_EQ(tree(dest), before);
        EXPECT_EQ(readAll(dest + "/first.txt"), QByteArray("old content"));
        // extractDir reports failure through an empty list.
        EXPECT_TRUE(cinch->extractDir(path(archive), dest).isEmpty());
        EXPECT_EQ(tree(dest), before);
    }
}

TEST_F(CinchTest, BackslashFolderEntriesAreFoldersAndExtractDirListsEntries)
{
    {
        testzip::ZipWriter zip(path("win.zip"));
        ASSERT_TRUE(zip.addFile("assets\\", ""));
        ASSERT_TRUE(zip.addFile("assets\\img\\a.png", "png"));
        ASSERT_TRUE(zip.addFile("./top.txt", "top"));
        ASSERT_TRUE(zip.addFile("top.txt", "top again"));
    }
    // The target "./out/" is relative and resolves against the current folder, so that folder has
    // to be the temporary one first.
    QDir::setCurrent(qstr(tmp.path()));
    const QStringList paths = cinch->extractDir(path("win.zip"), "./out/");
    // The list keeps the "./out" prefix as it was given and names top.txt once, although two
    // entries write it. The folder assets/img has no entry of its own, so it is missing here but
    // appears in the tree below.
    EXPECT_EQ(paths, QStringList({"./out/assets", "./out/assets/img/a.png", "./out/top.txt"}));
    EXPECT_TRUE(QFileInfo(path("out/assets")).isDir());
    EXPECT_EQ(readAll(path("out/assets/img/a.png")), QByteArray("png"));
    // Of two entries with the same name, the later one wins.
    EXPECT_EQ(readAll(path("out/top.txt")), QByteArray("top again"));
    EXPECT_EQ(tree(path("out")), QStringList({"assets", "assets/img", "assets/img/a.png", "top.txt"}));
}

TEST_F(CinchTest, LongNamesAreCheckedOnceEachAndRefusedBeyondWhatAPathHolds)
{
    // Twenty names too long for any Linux path: refused with a reason (each
    // name is split once; no folder walk per part).
    {
        testzip::ZipWriter zip(path("long.zip"));
        // The first name has 2 + 6000 + 1 = 6003 characters, while a Linux path holds at most 4096
        // bytes.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(zip.addFile(QString("%1/").arg(i) + QString("a/").repeated(3000) + "f", "x"));
    }
    EXPECT_FALSE(cinch->startExtract(path("long.zip"), path("t1"), "zip"));
    EXPECT_TRUE(cinch->lastError().contains("too long")) << qPrintable(cinch->lastError().left(300));
    EXPECT_TRUE(tree(path("t1")).isEmpty());

    // Names as long as a path may be still unpack.
    const QString part = QString(200, QLatin1Char('p'));
    {
        testzip::ZipWriter zip(path("deep.zip"));
        // Ten parts of 201 characters with their slashes give names of about 2013, and each part
        // of 200 stays below the usual limit of 255 for one name.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(zip.addFile(QString("%1/").arg(i) + QString(part + "/").repeated(10) + "f", "deep"));
    }
    ASSERT_TRUE(cinch->startExtract(path("deep.zip"), path("t2"), "zip")) << qPrintable(cinch->lastError());
    EXPECT_EQ(readAll(path("t2") + "/19/" + QString(part + "/").repeated(10) + "f"), QByteArray("deep"));
}

// A file that replaces another keeps its bits and gains the execute bits
// the archive records (where it may be read); an archive that records no
// Unix modes changes no bits.
TEST_F(CinchTest, AReplacedFileTakesTheArchivesExecuteBits)
{
    struct Case
    {
        const char *name;
        mode_t before;
        quint32 attributes; // as the archive records them
        mode_t after;
    };
    // Execute bits are added only where the old file has the read bit: 0600 with an archive mode
    // of 0755 becomes 0700, since group and others may not read it. Bits are never taken away, so
    // 0755 stays when the archive says 0644.
    const Case cases[] = {
        {"becomes-program", 0644, quint32(S_IFREG | 0755) << 16, 0755},
        {"private-program", 0600, quint32(S_IFREG | 0755) << 16, 0700},
        {"stays-program", 0755, quint32(S_IFREG | 0644) << 16, 0755},
        {"no-unix-modes", 0644, 0, 0644},
        {"stays-data", 0640, quint32(S_IFREG | 0644) << 16, 0640},
    };
    const QString dest = path("modes");
    ASSERT_TRUE(QDir().mkpath(dest));
    {
        testzip::ZipWriter zip(path("modes.zip"));
        for (const Case &c : cases) {
            const QString file = dest + "/" + c.name;
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            // Set explicitly, because the mode of a newly created file depends on the umask of the
            // process.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
            ASSERT_TRUE(zip.addWithAttributes(c.name, "new", c.attributes));
        }
    }
    ASSERT_TRUE(cinch->startExtract(path("modes.zip"), dest, "zip")) << qPrintable(cinch->lastError());
    for (const Case &c : cases) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(dest + "/" + c.name).constData(), &st), 0);
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky, so an unexpected special bit fails too.
        EXPECT_EQ(st.st_mode & 07777, c.after) << c.name;
        EXPECT_EQ(readAll(dest + "/" + c.name), "new");
    }
}

} // namespace
