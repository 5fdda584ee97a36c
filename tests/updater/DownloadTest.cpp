/*
 * Tests the Download singleton against a local test server whose query parameters slow, cut, stall
 * or reframe the served file. The fixture writes one payload into the served folder, and each test
 * starts downloads into a second temporary folder. Signal spies on the shared object record
 * progress and results, so a test that starts several downloads clears them between runs. The
 * cases cover progress, verification by size and digest, failures that leave nothing behind,
 * replacing a running download, and the stall time-out.
 */
#include "updater/Download.h"
#include "PatchZip.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace updater;
using testsupport::qstr;

namespace {

class DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 307200 bytes, so a chunk size of 16384 gives 19 pieces, enough for several progress
        // steps.
        content = QByteArray(300 * 1024, 'p');
        files.write("pkg.bin", content.toStdString());
        ASSERT_TRUE(sim.ok());
    }
    QString url(const std::string &query = {}) const { return qstr(sim.url("/files/pkg.bin" + query)); }
    // Checks that exactly one result has arrived since the spy was last cleared and that it
    // matches. A leftover result from an earlier start makes the count 2 and fails the check,
    // hence the done.clear() before each further start.
    bool finish(bool expected)
    {
        if (!testsupport::waitForSignal(done, 10000))
            return false;
        return done.count() == 1 && done.at(0).at(0).toBool() == expected;
    }

    // Declaration order matters here: sim takes the path of files, target the path of out, and
    // both spies need download already set.
    testsupport::TempDir files;
    testsupport::TempDir out;
    testsupport::SchoolSim sim{testsupport::SchoolSim::Options{{}, files.path()}};
    QByteArray content;
    QString target = qstr(out.file("temp/pkg"));
    Download *download = Download::instance();
    QSignalSpy percent{download, &Download::signal_download_file_percent};
    QSignalSpy done{download, &Download::signal_download_file_finished};
};

TEST_F(DownloadTest, AVerifiedDownloadReportsProgressAndWritesTheFile)
{
    QDir().mkpath(qstr(out.file("temp")));
    // The digest is passed in upper case, so the comparison must not depend on letter case.
    download->start(url("?chunk=16384&chunkDelayMs=20"), target, content.size(),
                    testupdater::sha256Hex(content).toUpper());
    ASSERT_TRUE(finish(true));
    EXPECT_EQ(testsupport::readFile(target.toStdString()), content.toStdString());
    ASSERT_GE(percent.count(), 2);
    EXPECT_EQ(percent.last().at(0).toInt(), 100);
    for (int i = 1; i < percent.count(); ++i)
        EXPECT_LE(percent.at(i - 1).at(0).toInt(), percent.at(i).at(0).toInt());
}

// Without a Content-Length the percent comes from the size the offer
// named; with neither, only the result comes.
TEST_F(DownloadTest, ABodyWithoutALengthGivesThePercentOfTheNamedSize)
{
    QDir().mkpath(qstr(out.file("temp")));
    for (const char *framing : {"noLength=1", "chunked=1"}) {
        SCOPED_TRACE(framing);
        for (const bool sized : {true, false}) {
            done.clear();
            percent.clear();
            // The digest is named in both rounds, because a body without a length is refused when
            // neither size nor digest is given. Only the size, or -1 for none, decides whether a
            // percent can be worked out.
            download->start(url(std::string("?") + framing + "&chunk=16384&chunkDelayMs=5"), target,
                            sized ? content.size() : -1, testupdater::sha256Hex(content));
            ASSERT_TRUE(finish(true));
            EXPECT_EQ(testsupport::readFile(target.toStdString()), content.toStdString());
            if (!sized) {
                EXPECT_EQ(percent.count(), 0);
                continue;
            }
            ASSERT_GE(percent.count(), 1);
            EXPECT_EQ(percent.last().at(0).toInt(), 100);
            for (int i = 1; i < percent.count(); ++i)
                EXPECT_LE(percent.at(i - 1).at(0).toInt(), percent.at(i).at(0).toInt());
        }
    }
}

TEST_F(DownloadTest, AnyFaultFailsOnceAndLeavesNoFile)
{
    QDir().mkpath(qstr(out.file("temp")));
    // The redirect points at the good file and its case names no size or digest, so only a refusal
    // to follow it can make that case fail.
    ASSERT_TRUE(sim.addRoute(R"({"method": "GET", "path": "/moved", "status": 302,
                                 "headers": {"Location": "/files/pkg.bin"}, "body": ""})"));
    struct Case
    {
        const char *label;
        QString url;
        qint64 size;
        QString sha;
    };
    const QString sha = testupdater::sha256Hex(content);
    const Case cases[] = {
        {"wrong digest", url(), content.size(), testupdater::sha256Hex("other")},
        {"wrong size", url(), content.size() + 1, sha},
        {"cut transfer", url("?closeAfter=1000"), -1, QString()},
        {"redirect", qstr(sim.url("/moved")), -1, QString()},
        {"not found", qstr(sim.url("/files/none.bin")), -1, QString()},
        {"plain http elsewhere", "http://update.example/files/pkg.bin", -1, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        done.clear();
        download->start(c.url, target, c.size, c.sha);
        ASSERT_TRUE(finish(false));
        // Keeps the event loop running for another 200 ms to catch a second, late result for the
        // same start.
        EXPECT_FALSE(done.wait(200));
        EXPECT_FALSE(QFile::exists(target));
        // Lists hidden entries too, so a partial file left under some other name also fails the
        // case.
        EXPECT_EQ(QDir(qstr(out.file("temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
    }
    // A folder that does not exist.
    done.clear();
    // Only temp was created, so the parent folder of this target is missing.
    download->start(url(), qstr(out.file("missing/pkg")));
    ASSERT_TRUE(finish(false));

    // Retrying the cut transfer without the fault succeeds.
    done.clear();
    download->start(url(), target, content.size(), sha);
    ASSERT_TRUE(finish(true));
}

TEST_F(DownloadTest, ASecondStartInTheSameTurnReplacesTheFirstCleanly)
{
    QDir().mkpath(qstr(out.file("temp")));
    const QString sha = testupdater::sha256Hex(content);
    // Refused at once (plain http elsewhere), or still under way.
    for (const QString &first :
         {QStringLiteral("http://update.example/files/pkg.bin"), url("?chunk=4096&chunkDelayMs=20")}) {
        SCOPED_TRACE(first.toStdString());
        done.clear();
        QFile::remove(target);
        // No event loop runs in the test between the two starts. The slow first transfer needs 75
        // pieces 20 ms apart, about 1.5 s, so it is still unfinished when the second start
        // replaces it, and its result must never be reported.
        download->start(first, qstr(out.file("temp/first")), -1, QString());
        download->start(url(), target, content.size(), sha);
        ASSERT_TRUE(finish(true));
        EXPECT_FALSE(done.wait(300));
        EXPECT_EQ(testsupport::readFile(target.toStdString()), content.toStdString());
        EXPECT_FALSE(QFile::exists(qstr(out.file("temp/first"))));
    }
}

TEST_F(DownloadTest, ATransferThatStopsBringingBytesFails)
{
    QDir().mkpath(qstr(out.file("temp")));
    // The steady transfer below sends 10 pieces 300 ms apart, about 3 s in all. That is longer
    // than this time-out, so it passes only if the limit applies to the gap between bytes and not
    // to the whole transfer.
    download->setStallTimeout(2000);
    const QString sha = testupdater::sha256Hex(content);
    // Slow but steady: every piece comes well within the time-out.
    download->start(url("?chunk=32768&chunkDelayMs=300"), target, content.size(), sha);
    EXPECT_TRUE(finish(true));
    // Otherwise the file of the successful run would still be there for the existence check after
    // the stalled one.
    QFile::remove(target);
    // Stalled for a minute after the first bytes (the server is stopped at the end).
    done.clear();
    download->start(url("?stallAfter=1000&stallMs=60000"), target, content.size(), sha);
    EXPECT_TRUE(finish(false));
    EXPECT_FALSE(QFile::exists(target));
    // The Download object outlives this test, so the default must be put back. The checks after
    // the change are EXPECT, not ASSERT, so that a failure still reaches this line.
    download->setStallTimeout(Download::kDefaultStallTimeoutMs);
}

TEST_F(DownloadTest, ABodyWithoutLengthIsTakenOnlyWhenItsSizeOrDigestIsNamed)
{
    QDir().mkpath(qstr(out.file("temp")));
    const QString sha = testupdater::sha256Hex(content);
    struct Case
    {
        const char *label;
        std::string query;
        qint64 size;
        QString sha;
        // Also tells whether the target file must exist afterwards.
        bool ok;
    };
    const Case cases[] = {
        // The server closes after 1000 bytes: the client cannot tell it from the end.
        {"cut, nothing named", "?noLength=1&closeAfter=1000", -1, QString(), false},
        {"whole, nothing named", "?noLength=1", -1, QString(), false},
        {"cut, size named", "?noLength=1&closeAfter=1000", content.size(), QString(), false},
        {"cut, digest named", "?noLength=1&closeAfter=1000", -1, sha, false},
        {"whole, size named", "?noLength=1", content.size(), QString(), true},
        {"whole, digest named", "?noLength=1", -1, sha, true},
        {"with its length, nothing named", "", -1, QString(), true},
        // A chunked body cut before its last chunk is not always reported
        // as cut by the network layer.
        {"chunked and cut, nothing named", "?chunked=1&closeAfter=1000", -1, QString(), false},
        {"chunked and cut, size named", "?chunked=1&closeAfter=1000", content.size(), QString(), false},
    };
    // Of the cases that are not chunked, only the two with nothing named and no length must give a
    // failure detail; a failure against a named size or digest leaves it empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        done.clear();
        QFile::remove(target);
        download->start(url(c.query), target, c.size, c.sha);
        ASSERT_TRUE(finish(c.ok));
        EXPECT_EQ(QFile::exists(target), c.ok);
        // Only a length that nothing confirms is explained to the user.
        // (A chunked body cut short fails either way, explained or not.)
        if (c.query.find("chunked") == std::string::npos)
            EXPECT_EQ(download->failureDetail().isEmpty(), c.ok || c.size >= 0 || !c.sha.isEmpty());
    }
}

} // namespace
