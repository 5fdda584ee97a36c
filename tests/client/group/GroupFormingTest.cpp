// The group forming scene as the classroom window shows it on the group
// result: teammates' pictures come from the local school server into the
// resource folder, the teammates show them, and after the matching the widget
// closes and deletes itself.
#include "PkTestSupport.h"

#include "widgets/AColorLightWidget.h"
#include "group/AOrganizeTeamWidget.h"
#include "group/ATeamWidget.h"
#include <trellis/ABorderLabel.h>
#include "group/GroupAnimationWidget.h"
#include "group/GroupLabel.h"
#include "group/GroupSucceedWidget.h"

#include <QtTestHelpers.h>
#include <SchoolSim.h>
#include <TempDir.h>

#include <kwonetwork/KWONetworkCenter.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimeLine>
#include <gtest/gtest.h>
#include <memory>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

class GroupFormingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pktest::useClientPictureFolder();
        testsupport::SchoolSim::Options options;
        options.filesDir = KWO_SIM_FILES_DIR;
        sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(sim->ok());
        resDir = qstr(tmp.file("resDir"));
        QDir().mkpath(resDir);
        savedResDir = QDir::searchPaths(QStringLiteral("resDir"));
        QDir::setSearchPaths(QStringLiteral("resDir"), {resDir});
        qApp->setProperty("studentName", QStringLiteral("本人"));
        classroom.resize(1366, 768);
        classroom.show();
    }
    void TearDown() override
    {
        delete forming;
        QDir::setSearchPaths(QStringLiteral("resDir"), savedResDir);
        qApp->setProperty("studentName", QVariant());
    }

    QString avatar(const char *letter) const
    {
        return qstr(sim->url(std::string("/files/teampk/avatar-") + letter + ".png"));
    }
    int requestsFor(const char *letter) const
    {
        return testsupport::jsonArray(sim->requests(std::string("/files/teampk/avatar-") + letter + ".png")).size();
    }

    // As the classroom window does on the group result.
    void startForming(const QJsonArray &members)
    {
        forming = new GroupAnimationWidget(&classroom);
        forming->setFixedSize(classroom.size());
        forming->setShuffleTime(100);
        forming->matchingView()->setPauses(30, 30);
        for (AColorLightWidget *light : {forming->matchingView()->blueLight(), forming->matchingView()->redLight()})
            light->timeLine()->setDuration(40);
        const QJsonObject groupResult{{"groupPk", QJsonObject{{"groupName", "熊猫队"}, {"groupIconName", "tiger"}}},
                                      {"pkData", QJsonObject{{"status", 0}}}};
        forming->setGroupInfo(members, groupResult);
        forming->move(0, 0);
        forming->show();
        forming->startAnimation();
    }

    testsupport::TempDir tmp;
    std::unique_ptr<testsupport::SchoolSim> sim;
    QString resDir;
    QStringList savedResDir;
    QWidget classroom;
    QPointer<GroupAnimationWidget> forming;
};

TEST_F(GroupFormingTest, PicturesLandInTheResourceFolderAndTheSceneEndsByItself)
{
    // A's picture is there already; B has none to fetch.
    QImage kept(20, 20, QImage::Format_ARGB32);
    kept.fill(Qt::blue);
    ASSERT_TRUE(kept.save(resDir + QStringLiteral("/member_1.png")));
    const QJsonArray members = {
        QJsonObject{{"qvzStudentId", 1}, {"studentName", "阿明"}, {"studentAvatar", avatar("a")}},
        QJsonObject{{"qvzStudentId", "2"}, {"studentName", "阿红"}},
        QJsonObject{{"qvzStudentId", 3}, {"studentName", "../阿刚"}, {"studentAvatar", avatar("c")}},
        QJsonObject{{"qvzStudentId", "4"}, {"studentName", "<b>阿丽</b>"}, {"studentAvatar", avatar("d")}},
        QJsonObject{{"qvzStudentId", "5"}, {"studentName", "阿五"}, {"studentAvatar", avatar("e")}},
    };
    IKWONetworkCenter *centre = KWONetworkCenter::getInstance();
    startForming(members);

    EXPECT_EQ(forming->matchingView()->ownCard()->animal()->imagePath(),
              QStringLiteral("imageDir:/groupRoom/pk/animal/tiger_mid.png"));
    const QList<GroupLabel *> teammates = forming->succeedPage()->teammateSlots();
    ASSERT_EQ(teammates.size(), 4);
    EXPECT_EQ(teammates.at(0)->photoPath(), resDir + QStringLiteral("/member_1.png"));
    EXPECT_EQ(teammates.at(1)->nameLabel()->text(), QStringLiteral("阿红"));
    const QString gang = resDir + QStringLiteral("/member_3.png");
    const QString li = resDir + QStringLiteral("/member_4.png");
    ASSERT_TRUE(
        waitUntil([&] { return teammates.at(2)->photoPath() == gang && teammates.at(3)->photoPath() == li; }, 10000))
        << teammates.at(2)->photoPath().toStdString() << " " << teammates.at(3)->photoPath().toStdString();
    EXPECT_TRUE(QFile::exists(gang));
    EXPECT_FALSE(QFile::exists(tmp.file("阿刚3.png").c_str())) << "a picture left the resource folder";
    EXPECT_EQ(requestsFor("a"), 0);
    EXPECT_EQ(requestsFor("c"), 1);
    EXPECT_EQ(requestsFor("d"), 1);
    // Five teammates show four: the fifth has no slot.
    for (GroupLabel *slot : teammates)
        EXPECT_NE(slot->nameLabel()->text(), QStringLiteral("阿五"));
    EXPECT_TRUE(testsupport::labelsShowingMarkup(forming).isEmpty());

    // The scene runs through the group-formed page and the matching.
    ASSERT_TRUE(
        waitUntil([&] { return forming && forming->stack()->currentWidget() == forming->succeedPage(); }, 10000));
    ASSERT_TRUE(
        waitUntil([&] { return forming && forming->stack()->currentWidget() == forming->matchingView(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return forming.isNull(); }, 20000)) << "the scene did not close itself";
    // The network centre outlives the scene.
    EXPECT_EQ(KWONetworkCenter::getInstance(), centre);
}

// Without a resource folder there is no place for the pictures: none is
// fetched (and none lands in the root folder).
TEST_F(GroupFormingTest, WithoutAResourceFolderNoPictureIsFetched)
{
    QDir::setSearchPaths(QStringLiteral("resDir"), {});
    startForming({QJsonObject{{"qvzStudentId", 7}, {"studentName", "无夹"}, {"studentAvatar", avatar("c")}}});
    // A fixed window, shorter than the scene's own life.
    const bool fetched = testsupport::waitUntilFor([&] { return requestsFor("c") > 0; }, 1500);
    // A stray picture of the unmended client is cleared away.
    if (fetched)
        waitUntil(
            [] {
                return QFile::remove(QStringLiteral("/无夹7.png")) || QFile::remove(QStringLiteral("/member_7.png"));
            },
            5000);
    EXPECT_FALSE(fetched);
    EXPECT_EQ(forming->succeedPage()->teammateSlots().at(0)->nameLabel()->text(), QStringLiteral("无夹"));
}

// Pictures are kept under the member's id: a name that ends in another
// member's id ("Ann" 12, "Ann1" 2) does not share its picture.
TEST_F(GroupFormingTest, MembersWhoseNameAndIdRunTogetherAlikeKeepTheirOwnPictures)
{
    startForming({QJsonObject{{"qvzStudentId", 12}, {"studentName", "Ann"}, {"studentAvatar", avatar("c")}},
                  QJsonObject{{"qvzStudentId", 2}, {"studentName", "Ann1"}, {"studentAvatar", avatar("d")}}});
    const QList<GroupLabel *> teammates = forming->succeedPage()->teammateSlots();
    ASSERT_TRUE(waitUntil(
        [&] {
            return teammates.at(0)->photoPath() == resDir + QStringLiteral("/member_12.png")
                   && teammates.at(1)->photoPath() == resDir + QStringLiteral("/member_2.png");
        },
        10000))
        << teammates.at(0)->photoPath().toStdString() << " " << teammates.at(1)->photoPath().toStdString();
    EXPECT_EQ(requestsFor("c"), 1);
    EXPECT_EQ(requestsFor("d"), 1);
}

TEST_F(GroupFormingTest, ADeletedSceneLeavesDownloadsToNobody)
{
    const QJsonArray members = {
        QJsonObject{{"qvzStudentId", 9},
                    {"studentName", "晚到"},
                    {"studentAvatar", avatar("b") + QStringLiteral("?chunk=64&chunkDelayMs=20")}},
    };
    startForming(members);
    delete forming;
    // The download still ends and lands where it was meant to.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(resDir + QStringLiteral("/member_9.png")); }, 10000));
    QCoreApplication::processEvents();
}

} // namespace
