#include "Download.h"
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
        content = QByteArray(300 * 1024, 'p');
        files.write("pkg.bin", content.toStdString());
        ASSERT_TRUE(sim.ok());
    }
    QString url(const std::string &query = {}) const { return qstr(sim.url("/files/pkg.bin" + query)); }
    bool finish(bool expected)
    {
        if (!done.wait(10000))
            return false;
        return done.count() == 1 && done.at(0).at(0).toBool() == expected;
    }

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
    download->start(url("?chunk=16384&chunkDelayMs=20"), target, content.size(), testupdater::sha256Hex(content).toUpper());
    ASSERT_TRUE(finish(true));
    EXPECT_EQ(testsupport::readFile(target.toStdString()), content.toStdString());
    ASSERT_GE(percent.count(), 2);
    EXPECT_EQ(percent.last().at(0).toInt(), 100);
    for (int i = 1; i < percent.count(); ++i)
        EXPECT_LE(percent.at(i - 1).at(0).toInt(), percent.at(i).at(0).toInt());
}

TEST_F(DownloadTest, ABodyWithoutALengthGivesNoPercentOnlyTheResult)
{
    QDir().mkpath(qstr(out.file("temp")));
    download->start(url("?noLength=1&chunk=16384&chunkDelayMs=5"), target, content.size(),
                    testupdater::sha256Hex(content));
    ASSERT_TRUE(finish(true));
    EXPECT_EQ(testsupport::readFile(target.toStdString()), content.toStdString());
    EXPECT_EQ(percent.count(), 0);
}

TEST_F(DownloadTest, AnyFaultFailsOnceAndLeavesNoFile)
{
    QDir().mkpath(qstr(out.file("temp")));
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
        EXPECT_FALSE(done.wait(200));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(QDir(qstr(out.file("temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    // A folder that does not exist.
    done.clear();
    download->start(url(), qstr(out.file("missing/pkg")));
    ASSERT_TRUE(finish(false));

    // Retrying the cut transfer without the fault succeeds.
    done.clear();
    download->start(url(), target, content.size(), sha);
    ASSERT_TRUE(finish(true));
}

} // namespace
