/*
 * Checks the image downloader and the file uploader, which both learn of their results from the
 * network centre's shared resource operator. Pictures come over HTTP from a local school server
 * into a temporary resource folder. Where a test needs a result the network would not give, it
 * emits the operator's finished signal itself. The main concern is that each helper reacts to its
 * own result alone and handles the file on disk accordingly.
 */
#include "services/AFileUploader.h"
#include "services/AImageDownloader.h"

#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using testsupport::jsonArray;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Gives each test a server with one real picture and one text file named like a picture, and an
// empty folder behind the prefix resDir:.
class ImageDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creates the file and with it the folder, since QImage::save makes no folders; the next
        // line then overwrites it with the picture.
        tmp.write("files/poster.png", "");
        ASSERT_TRUE(picture(Qt::red).save(qstr(tmp.file("files/poster.png")), "PNG"));
        tmp.write("files/notes.png", "not a picture");
        testsupport::SchoolSim::Options options;
        options.filesDir = tmp.file("files");
        sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(sim->ok());
        resDir = qstr(tmp.file("program/resDir"));
        QDir().mkpath(resDir);
        // The downloader is a member and so is built before this runs: the prefix is there for its
        // calls, but not yet for its constructor.
        QDir::setSearchPaths("resDir", {resDir});
    }

    // Search paths belong to the whole process, so the prefix is removed before another test can
    // find a folder that is gone.
    void TearDown() override { QDir::setSearchPaths("resDir", {}); }

    static QImage picture(const QColor &colour)
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    // Members are destroyed from the last to the first: the downloader, then the server, and only
    // then the folder it serves from.
    testsupport::TempDir tmp;
    std::unique_ptr<testsupport::SchoolSim> sim;
    QString resDir;
    AImageDownloader downloader;
};

TEST_F(ImageDownloaderTest, DownloadsOnceThenReportsTheFileOnDiskAtOnce)
{
    const QString url = qstr(sim->url("/files/poster.png"));
    const QVariantMap userData{{"courseId", 7}};
    QSignalSpy ready(&downloader, SIGNAL(sigImageReady(QString, QVariantMap)));
    downloader.downloadImage(url, "poster", userData);
    // A picture that has to be fetched is not reported inside the call; the signal needs the event
    // loop, which waitForSignal runs.
    EXPECT_EQ(ready.count(), 0);
    ASSERT_TRUE(testsupport::waitForSignal(ready, 10000));
    EXPECT_EQ(ready.first().at(0).toString(), resDir + "/poster.png");
    EXPECT_EQ(ready.first().at(1).toMap(), userData);
    EXPECT_EQ(QImage(resDir + "/poster.png").pixelColor(0, 0), QColor(Qt::red));

    // Already on disk: reported inside the call, without a request.
    sim->clearRequests();
    ready.clear();
    // Other user data than the first time, to show that the report carries what this call passed
    // and not what an earlier one did.
    downloader.downloadImage(url, "poster", QVariantMap{{"courseId", 8}});
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.first().at(1).toMap(), (QVariantMap{{"courseId", 8}}));
    EXPECT_EQ(jsonArray(sim->requests()).size(), 0);
}

TEST_F(ImageDownloaderTest, AHostileNameStaysInTheResourceFolder)
{
    QSignalSpy ready(&downloader, SIGNAL(sigImageReady(QString, QVariantMap)));
    // Joined to program/resDir as it stands, this name would lead two folders up, to escaped.png
    // in the temporary folder itself, which is the place checked at the end.
    downloader.downloadImage(qstr(sim->url("/files/poster.png")), "../../escaped", QVariantMap{{"a", 1}});
    ASSERT_TRUE(testsupport::waitForSignal(ready, 10000));
    const QString path = ready.first().at(0).toString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), resDir);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(qstr(tmp.file("escaped.png"))));
}

TEST_F(ImageDownloaderTest, ResultsOfOtherDownloadsAreIgnored)
{
    IKWOResOperator *res = KWONetworkCenter::getInstance()->getIKWOResOperator();
    // A URL that is never fetched (the server answers 404), so only the
    // results sent below reach the downloader.
    downloader.downloadImage(qstr(sim->url("/files/missing.jpg")), "pic", QVariantMap{{"mine", true}});
    const QString mine = resDir + "/pic.jpg";
    EXPECT_EQ(downloader.localPath(), mine);
    // Waits for the real 404 to pass through the shared operator first, so that it cannot mix with
    // the results emitted below.
    QSignalSpy failed(res->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    ASSERT_TRUE(testsupport::waitForSignal(failed, 10000));
    QSignalSpy ready(&downloader, SIGNAL(sigImageReady(QString, QVariantMap)));
    EXPECT_EQ(ready.count(), 0) << "a failed download reports nothing";

    // Emits the operator's signal as a finished download would. Its receivers have run when the
    // call returns, so the counts can be read at once.
    auto finish = [&](bool ok, const QJsonObject &info) {
        QMetaObject::invokeMethod(res->getObject(), "signalDownloadFinished", Q_ARG(bool, ok),
                                  Q_ARG(QJsonObject, info));
    };
    // In turn: a result for another file, one for this file without user data, and a failed one.
    // None may be reported.
    finish(true, QJsonObject{{"dest", resDir + "/other.jpg"}, {"userData", QJsonObject()}});
    finish(true, QJsonObject{{"dest", mine}});
    finish(false, QJsonObject{{"dest", mine}, {"userData", QJsonObject()}});
    EXPECT_EQ(ready.count(), 0);
    // The file has to be a readable picture before success is announced, as other content is
    // refused. The format is given outright, so the data is PNG despite the name ending in .jpg.
    ASSERT_TRUE(picture(Qt::blue).save(mine, "PNG"));
    // The result claims false where the call passed true, so the check below tells which of the
    // two is reported.
    finish(true, QJsonObject{{"dest", mine}, {"userData", QJsonObject{{"mine", false}}}});
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.first().at(1).toMap(), (QVariantMap{{"mine", true}})) << "the remembered user data";
}

// What is no picture, or larger than a picture may be, is not taken and not
// kept: neither a download of it nor a file of that name found on disk.
TEST_F(ImageDownloaderTest, OnlyBoundedPicturesAreTakenOrKept)
{
    IKWOResOperator *res = KWONetworkCenter::getInstance()->getIKWOResOperator();
    QSignalSpy finished(res->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    QSignalSpy ready(&downloader, SIGNAL(sigImageReady(QString, QVariantMap)));
    // 9 MiB of text, above the picture bound.
    ASSERT_TRUE(
        sim->addRoute(R"({"method":"GET","path":"/big/poster.png","body":"0123456789abcdef","repeat":589824})"));
    // Both downloads end with their content refused, for different reasons. The second body is 16
    // bytes repeated 589824 times, which makes 9437184 bytes.
    const struct
    {
        const char *name;
        const char *path;
    } refused[] = {{"not a picture", "/files/notes.png"}, {"over the bound", "/big/poster.png"}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        // Emptied in each round, so that the wait is for this download and not satisfied by the
        // one before.
        finished.clear();
        downloader.downloadImage(qstr(sim->url(c.path)), "refused", QVariantMap{{"k", 1}});
        ASSERT_TRUE(testsupport::waitForSignal(finished, 20000));
        EXPECT_EQ(ready.count(), 0);
        // Hidden files are listed as well, so a partial download left under a dotted name would
        // show up.
        EXPECT_EQ(QDir(resDir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A file of the picture's name that is no picture goes, and the picture
    // is fetched again.
    tmp.write("program/resDir/poster.png", "left over");
    sim->clearRequests();
    downloader.downloadImage(qstr(sim->url("/files/poster.png")), "poster", QVariantMap{{"k", 2}});
    // Had the left-over file been accepted, the report would have come inside the call, as it does
    // for a picture on disk.
    EXPECT_EQ(ready.count(), 0);
    ASSERT_TRUE(testsupport::waitForSignal(ready, 10000));
    EXPECT_EQ(jsonArray(sim->requests("/files/poster.png")).size(), 1);
    EXPECT_EQ(QImage(resDir + "/poster.png").pixelColor(0, 0), QColor(Qt::red));
}

// No server takes part: the uploader is told which file it waits for, and the results are emitted
// by hand on the operator it listens to.
TEST(FileUploaderTest, ReportsItsOwnResultAndRemovesTheFileOnlyAfterSuccess)
{
    testsupport::TempDir tmp;
    const QString mine = qstr(tmp.write("shot.png", "x"));
    const QString other = qstr(tmp.write("other.png", "y"));
    IKWOResOperator *res = KWONetworkCenter::getInstance()->getIKWOResOperator();
    AFileUploader uploader(nullptr, res);
    uploader.setUploadInfo(mine, QVariantMap{{"question", 3}});
    QSignalSpy done(&uploader, SIGNAL(sigFileUploadFinished(QVariantMap, QVariantMap)));
    auto finish = [&](bool ok, const QJsonObject &info) {
        QMetaObject::invokeMethod(res->getObject(), "signalUploadFinished", Q_ARG(bool, ok), Q_ARG(QJsonObject, info));
    };

    // A success, but for another path: it is neither reported nor followed by the removal of that
    // file.
    finish(true, QJsonObject{{"localPath", other}, {"uploadResult", QJsonObject{{"url", "u0"}}}});
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(QFile::exists(other));

    // A failure is reported too. The map holds the fields of uploadResult with succeed added, and
    // the user data comes as the second argument.
    finish(false, QJsonObject{{"localPath", mine}, {"uploadResult", QJsonObject{{"url", "u1"}, {"code", 500}}}});
    ASSERT_EQ(done.count(), 1);
    const QVariantMap info = done.first().at(0).toMap();
    EXPECT_EQ(info.value("url").toString(), "u1");
    EXPECT_EQ(info.value("code").toInt(), 500);
    EXPECT_EQ(info.value("succeed").toBool(), false);
    EXPECT_EQ(done.first().at(1).toMap(), (QVariantMap{{"question", 3}}));
    EXPECT_TRUE(QFile::exists(mine)) << "a failed upload keeps the only copy";

    // Disconnected after its result.
    finish(true, QJsonObject{{"localPath", mine}});
    // The path matches and the result is a success, yet nothing is reported or removed: one result
    // ends the wait until setUploadInfo is called again.
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(QFile::exists(mine));

    // The retry succeeds: now the file goes.
    uploader.setUploadInfo(mine, QVariantMap{{"question", 3}});
    finish(true, QJsonObject{{"localPath", mine}, {"uploadResult", QJsonObject{{"url", "u2"}}}});
    ASSERT_EQ(done.count(), 2);
    EXPECT_TRUE(done.at(1).at(0).toMap().value("succeed").toBool());
    EXPECT_FALSE(QFile::exists(mine));
}

} // namespace
