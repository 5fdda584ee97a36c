// The special-course panel against the local school server: the request to
// speak with its body and toast (also when the server fails), teammates'
// pictures fetched into the resource folder under safe names and shown in
// their tiles, and a panel that goes while its request and downloads are
// under way. The process runs from a program folder of its own, whose
// version.ini points the network centre at the server.
#include "SpecialCourseTestSupport.h"

#include <trellis/AHighDefinitionIcon.h>
#include "group/SpecialCourseCameraTile.h"
#include "group/SpecialCoursePanel.h"
#include "group/SpecialCourseTeammateTile.h"
#include "lesson/VideoUser.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <LogCapture.h>
#include <OwnProgramFolder.h>
#include <QtTestHelpers.h>
#include <SchoolSim.h>
#include <TempDir.h>

#include "rtcsim/RtcSimControl.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <vector>

using namespace specialtest;
using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Runs the panel against a local HTTP server that records requests, and checks both what was sent
// and what the panel shows. One server serves the whole suite and its address is written to
// version.ini, while each test gets cleared routes and requests, a new resource folder, session
// properties and a new panel. Requests and downloads go through shared network operators that
// outlive the panel, so the tests also emit their signals by hand and destroy the panel before the
// answers come. Results arrive through the event loop and are therefore waited for.
const char *const kRequestAudio = "/tav/learning/studentWin/user/live/special/requestAudio";
// Shared by all tests and both skins, so the address in version.ini stays valid for the life of
// the process.
std::unique_ptr<testsupport::SchoolSim> g_sim;

QString avatarUrl(const char *file)
{
    return qstr(g_sim->url(std::string("/files/special/") + file));
}

// Counts the requests recorded for a path since the last clearRequests(). It asks the server anew
// each time, so it can be polled while waiting.
int requestsFor(const std::string &path)
{
    return jsonArray(g_sim->requests(path)).size();
}

class SpecialCourseServer : public ::testing::TestWithParam<Skin>
{
protected:
    static void SetUpTestSuite()
    {
        // A repeated call keeps the running server; a new one could have another address than the
        // file names.
        if (g_sim)
            return;
        testsupport::SchoolSim::Options options;
        options.filesDir = KWO_SCHOOL_SIM_FILES;
        g_sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(g_sim->ok());
        const std::string folder = calyxtest::programFolder();
        // With an empty folder the path below would become "/version.ini" at the root, so the
        // suite stops here.
        ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test runs.
        std::ofstream(folder + "/version.ini") << "[Host]\ncloudHost=" << g_sim->baseUrl() << "\n";
    }

    void SetUp() override
    {
        rtcsim::control::reset();
        ASSERT_TRUE(g_sim->resetRoutes());
        ASSERT_TRUE(g_sim->clearRequests());
        // Lies one level below "program", so a name with "../" in it would end up in "program",
        // still inside the temporary folder where a test can look for it.
        resDir = qstr(dir.file("program/resDir"));
        QDir().mkpath(resDir);
        QDir::setSearchPaths("resDir", {resDir});
        const std::pair<const char *, const char *> session[] = {
            {"token", "tok-special"},  {"userId", "u-1"},  {"deviceId", "dev-1"},      {"roomId", "880001"},
            {"qvzStudentId", "30001"}, {"tutorId", "t-9"}, {"studentShowName", "小明"}};
        for (const auto &p : session)
            qApp->setProperty(p.first, QString::fromUtf8(p.second));
        // Made last, when the session properties, the search path and the routes are in place.
        panel = makePanel(GetParam());
        panel->resize(360, 718);
        panel->show();
    }

    void TearDown() override
    {
        // The panel goes first, while the resource search path it was made with still exists.
        panel.reset();
        QDir::setSearchPaths("resDir", {});
        rtcsim::control::reset();
    }

    testsupport::TempDir dir;
    QString resDir;
    std::unique_ptr<SpecialCoursePanel> panel;
};

TEST_P(SpecialCourseServer, TheMicrophoneWithoutPermissionAsksToSpeakAndTellsSoEvenWhenTheServerFails)
{
    struct Case
    {
        int status;
        const char *logged;
    };
    // The same steps run with a normal answer and with a 500. The toast must be the same in both;
    // only the second leaves an error line in the log.
    for (const Case &c : {Case{200, nullptr}, Case{500, "requestAudio errCode = 500"}}) {
        ASSERT_TRUE(g_sim->resetRoutes());
        ASSERT_TRUE(g_sim->clearRequests());
        if (c.status != 200) {
            // Replaces the normal answer for this path; resetRoutes() at the start of each round
            // takes such a route away again.
            ASSERT_TRUE(g_sim->addRoute(std::string(R"({"method":"POST","path":")") + kRequestAudio + R"(","status":)"
                                        + std::to_string(c.status)
                                        + R"(,"json":{"success":false,"code":"ERROR","message":"busy"}})"));
        }
        auto self = makeMember({"30001", "小明", "", true, true, false});
        self->setTutorTakeLessons(true);
        panel->setTeammateUser(self.get());
        SpecialCourseCameraTile *camera = panel->cameraTile();
        QSignalSpy toasts(panel.get(), &SpecialCoursePanel::signalShowToast);
        testsupport::LogCapture log;

        QTest::mouseRelease(camera, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseClick(camera->microphoneButton(), Qt::LeftButton);
        ASSERT_EQ(toasts.count(), 1) << "told at once, before any answer";
        EXPECT_EQ(toasts.first().at(0).toString(), QStringLiteral("已申请发言，请等待老师同意哦~"));
        // -1 stands for no request, so a different value shows that one was really started.
        EXPECT_NE(panel->lastRequestId(), -1);

        ASSERT_TRUE(waitUntil([&] { return requestsFor(kRequestAudio) == 1; }));
        const QJsonObject request = jsonArray(g_sim->requests(kRequestAudio)).first().toObject();
        // The body is compared whole, so an extra field would fail too. Two session properties
        // travel under other names: studentShowName as studentName and tutorId as assistantId.
        EXPECT_EQ(
            jsonObject(request["body"].toString().toStdString()),
            (QJsonObject{
                {"roomId", "880001"}, {"qvzStudentId", "30001"}, {"studentName", "小明"}, {"assistantId", "t-9"}}));
        // The token belongs in the header. The exact body above leaves no room for it, and the log
        // is checked for it below.
        EXPECT_EQ(request["headers"].toObject()["token"].toString(), "tok-special");
        if (c.logged) {
            EXPECT_TRUE(waitUntil([&] { return log.has(c.logged); })) << c.status;
        }
        EXPECT_TRUE(log.has("requestAudio  params===")) << c.status;
        EXPECT_FALSE(log.text().contains("tok-special"));
        // The answer changes nothing: the microphone follows the permission.
        EXPECT_FALSE(camera->microphoneIcon()->isEnabled());
        EXPECT_EQ(toasts.count(), 1);
        // The model is destroyed at the end of this round while the panel lives on, so it is taken
        // out first.
        panel->setTeammateUser(nullptr);
    }
}

TEST_P(SpecialCourseServer, TeammatesPicturesAreFetchedUnderTheirIdsAndShownInTheirTiles)
{
    // One picture is there already; one member has none; one name would
    // climb out of the folder, were names used.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KWO_SCHOOL_SIM_FILES) + QStringLiteral("/special/avatar1.png"),
                            resDir + "/member_2.png"));
    std::vector<std::unique_ptr<VideoUser>> members;
    members.push_back(makeMember({"2", "甲", avatarUrl("avatar1.png")}));
    members.push_back(makeMember({"3", "乙", avatarUrl("avatar2.png")}));
    members.push_back(makeMember({"4", "../丙", avatarUrl("avatar3.png")}));
    members.push_back(makeMember({"5", "丁", ""}));
    const QList<SpecialCourseTeammateTile *> &tiles = panel->teammateTiles();
    // Members take the tiles in order, so tile i shows members[i] in the checks that follow.
    for (auto &m : members)
        panel->setTeammateUser(m.get());
    EXPECT_EQ(tiles[0]->avatar()->iconPath(), resDir + "/member_2.png") << "shown at once";

    ASSERT_TRUE(waitUntil([&] {
        return tiles[1]->avatar()->iconPath() == resDir + "/member_3.png"
               && tiles[2]->avatar()->iconPath() == resDir + "/member_4.png";
    })) << tiles[2]->avatar()->iconPath().toStdString();
    EXPECT_EQ(tiles[3]->avatar()->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));
    // The file in the folder was enough; the two others are fetched once each.
    EXPECT_EQ(requestsFor("/files/special/avatar1.png"), 0);
    EXPECT_EQ(requestsFor("/files/special/avatar2.png"), 1);
    EXPECT_EQ(requestsFor("/files/special/avatar3.png"), 1);
    // Just member_2, member_3 and member_4. Hidden files are listed too, so a leftover partial
    // file would be counted.
    EXPECT_EQ(QDir(resDir).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_FALSE(QFile::exists(qstr(dir.file("program/丙.png"))));

    // Another caller's download of the same name, or one that lies
    // elsewhere, changes no tile.
    panel->setTeammateUser(nullptr);
    // Member 3 now moves to the first tile, and its picture appears without waiting because the
    // file is already there.
    panel->setTeammateUser(members[1].get());
    ASSERT_EQ(tiles[0]->avatar()->iconPath(), resDir + "/member_3.png");
    panel->setTeammateUser(nullptr);
    QObject *res = KWONetworkCenter::getInstance()->getIKWOResOperator()->getObject();
    // The operator is known here only as a QObject, so the signal is named by its text form.
    QSignalSpy finished(res, SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    // Its picture does not exist on the server, so the tile stays on the default one while the
    // forged signals below try to change it.
    auto fresh = makeMember({"6", "戊", avatarUrl("missing.png")});
    panel->setTeammateUser(fresh.get());
    const QString elsewhere = qstr(dir.file("other.png"));
    ASSERT_TRUE(QFile::copy(resDir + "/member_3.png", elsewhere));
    // Forged success with the right id and mark, but a file outside the resource folder.
    QMetaObject::invokeMethod(
        res, "signalDownloadFinished", Q_ARG(bool, true),
        Q_ARG(QJsonObject, (QJsonObject{{"dest", elsewhere}, {"specialCourse", true}, {"qvzStudentId", "6"}})));
    // The reverse: the right destination, but without the specialCourse mark that tells this
    // panel's downloads from those of other callers.
    QMetaObject::invokeMethod(
        res, "signalDownloadFinished", Q_ARG(bool, true),
        Q_ARG(QJsonObject, (QJsonObject{{"dest", resDir + "/member_6.png"}, {"qvzStudentId", "6"}})));
    EXPECT_EQ(tiles[0]->avatar()->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));

    // A failed download leaves the default picture and no file.
    auto failed = [&] {
        for (const QList<QVariant> &args : finished)
            if (!args.at(0).toBool() && args.at(1).toJsonObject().value("specialCourse").toBool())
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(failed));
    EXPECT_EQ(requestsFor("/files/special/missing.png"), 1);
    EXPECT_EQ(tiles[0]->avatar()->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));
    EXPECT_FALSE(QFile::exists(resDir + "/member_6.png"));

    // A classmate of the same name as another has a picture of its own.
    panel->setTeammateUser(nullptr);
    // Shares its name with id 2, whose picture is in the folder. The file must go by id, so a new
    // download to member_9 is expected.
    auto namesake = makeMember({"9", "甲", avatarUrl("avatar4.png")});
    panel->setTeammateUser(namesake.get());
    ASSERT_TRUE(waitUntil([&] { return tiles[0]->avatar()->iconPath() == resDir + "/member_9.png"; }))
        << tiles[0]->avatar()->iconPath().toStdString();
    EXPECT_EQ(requestsFor("/files/special/avatar4.png"), 1);
}

TEST_P(SpecialCourseServer, AReplayListShowsTheOthersPicturesToo)
{
    panel->setSpecialCourseStudentList(testsupport::jsonArray(
        std::string(R"([{"qvzStudentId": "30001", "studentName": "小明", "path": ")")
        + g_sim->url("/files/special/avatar1.png") + R"("}, {"qvzStudentId": "30002", "studentName": "乙", "path": ")"
        + g_sim->url("/files/special/avatar4.png") + R"("}])"));
    // The local student comes first in the list but takes no tile, so the second entry lands in
    // the first one.
    SpecialCourseTeammateTile *tile = panel->teammateTiles()[0];
    ASSERT_TRUE(waitUntil([&] { return tile->avatar()->iconPath() == resDir + "/member_30002.png"; }));
    EXPECT_EQ(tile->studentName(), QStringLiteral("乙"));
    EXPECT_EQ(requestsFor("/files/special/avatar1.png"), 0) << "the own entry is skipped";
}

TEST_P(SpecialCourseServer, APanelThatGoesWhileItsRequestAndDownloadAreUnderWayEndsCleanly)
{
    // The 300 ms delay keeps the request open, as the small delayed chunks below do for the
    // download, so both are unfinished when the panel goes.
    ASSERT_TRUE(g_sim->addRoute(std::string(R"({"method":"POST","path":")") + kRequestAudio
                                + R"(","delayMs":300,"json":{"success":true}})"));
    QObject *http = KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject();
    QObject *res = KWONetworkCenter::getInstance()->getIKWOResOperator()->getObject();
    // The spies watch the shared operators, not the panel, so they go on recording after it is
    // destroyed.
    QSignalSpy answered(http, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QSignalSpy downloaded(res, SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    auto mate = makeMember({"2", "乙", qstr(g_sim->url("/files/special/avatar5.png?chunk=64&chunkDelayMs=20"))});
    panel->setTeammateUser(mate.get());
    panel->requestAudio();
    // Destroyed with both under way. The wait below runs the event loop until both have ended, so
    // a callback into the dead panel would happen there.
    panel.reset();
    ASSERT_TRUE(waitUntil([&] { return !answered.isEmpty() && !downloaded.isEmpty(); }));
    // The download belongs to the operator and completes even though nobody is left to show it.
    EXPECT_TRUE(downloaded.first().at(0).toBool());
}

INSTANTIATE_TEST_SUITE_P(BothSkins, SpecialCourseServer, ::testing::Values(Skin::Normal, Skin::Cartoon));

} // namespace
