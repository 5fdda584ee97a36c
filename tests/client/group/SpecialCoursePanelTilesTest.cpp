// The special-course panel with real participant models: members fill the
// teammate tiles in grid order and null empties them with the camera tile;
// a replay's member list fills them without the local student; the panel's
// height is shared between the camera and the two rows of teammates. Both
// skins.
#include "SpecialCourseTestSupport.h"

#include "chat/AChatOperateWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "group/SpecialCourseCameraTile.h"
#include "group/SpecialCoursePanel.h"
#include "group/SpecialCourseTeammateTile.h"
#include "lesson/VideoUser.h"

#include <QtTestHelpers.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

using namespace specialtest;
using testsupport::waitUntil;

namespace {

// Feeds the panel participant models and replay lists, then reads the result back from its four
// teammate tiles and the camera tile. A model marked as the local student goes to the camera tile
// and others take the next free tile, while a replay list fills the tiles from the first one and
// leaves out the local student by id. The test owns the models, so it can also destroy one while a
// tile shows it. The last test checks how a given panel size is divided.
class PanelTiles : public ::testing::TestWithParam<Skin>
{
protected:
    // The replay test sets this property; removing it here keeps the other tests free of a local
    // student's id.
    void TearDown() override { qApp->setProperty("qvzStudentId", QVariant()); }

    // Gives one entry for each tile in list order, with an empty string for a tile that is not on
    // its member page, so a whole row of expectations fits one comparison.
    static QStringList names(const SpecialCoursePanel &panel)
    {
        QStringList shown;
        for (SpecialCourseTeammateTile *tile : panel.teammateTiles())
            shown << (tile->page() == SpecialCourseTeammateTile::MemberPage ? tile->studentName() : QString());
        return shown;
    }
};

TEST_P(PanelTiles, MembersFillTheTilesRowByRowAndNullEmptiesThem)
{
    auto panel = makePanel(GetParam());
    const QList<SpecialCourseTeammateTile *> &tiles = panel->teammateTiles();
    ASSERT_EQ(tiles.size(), 4);
    for (int i = 0; i < tiles.size(); ++i) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        panel->teammateGrid()->getItemPosition(panel->teammateGrid()->indexOf(tiles[i]), &row, &column, &rowSpan,
                                               &columnSpan);
        // Two tiles to a row, with the column as x: tile 3 belongs at column 1, row 1.
        EXPECT_EQ(QPoint(column, row), QPoint(i % 2, i / 2));
    }

    auto self = makeMember({"1", "我", "", true});
    panel->setTeammateUser(self.get());
    EXPECT_EQ(panel->cameraTile()->videoUser(), self.get());
    EXPECT_EQ(names(*panel), (QStringList{"", "", "", ""})) << "the local student takes no teammate tile";

    std::vector<std::unique_ptr<VideoUser>> others;
    for (const char *name : {"甲", "乙", "丙", "丁", "戊"}) {
        // The id is worked out before the vector grows, so the five get 2 to 6 and stay clear of
        // the local student's 1.
        others.push_back(makeMember({QString::number(others.size() + 2), QString::fromUtf8(name), ""}));
        panel->setTeammateUser(others.back().get());
    }
    EXPECT_EQ(names(*panel), (QStringList{"甲", "乙", "丙", "丁"})) << "the fifth is not shown";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tiles[i]->videoUser(), others[i].get());

    // Null clears the panel as a whole, camera tile and its video surface included, not just one
    // tile.
    panel->setTeammateUser(nullptr);
    for (SpecialCourseTeammateTile *tile : tiles) {
        EXPECT_EQ(tile->videoUser(), nullptr);
        EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::FreePage);
    }
    EXPECT_EQ(panel->cameraTile()->videoUser(), nullptr);
    EXPECT_EQ(panel->cameraTile()->videoSurface()->videoUser(), nullptr);

    // Given twice, a member takes two tiles; one that goes away frees its tile.
    panel->setTeammateUser(others[0].get());
    panel->setTeammateUser(others[0].get());
    panel->setTeammateUser(others[1].get());
    EXPECT_EQ(names(*panel), (QStringList{"甲", "甲", "乙", ""}));
    // Destroys the model while its tile shows it. The tile must notice by itself, as the panel is
    // not told, and the next member then lands in that third tile.
    others[1].reset();
    panel->setTeammateUser(others[2].get());
    EXPECT_EQ(names(*panel), (QStringList{"甲", "甲", "丙", ""}));
}

TEST_P(PanelTiles, AReplayListSkipsTheLocalStudentAndShowsTheOthersNames)
{
    // Set before the list is given, since the entry to skip is found by comparing ids with it. It
    // is text here while the list has 1002 as a number, so the comparison must work across both
    // forms.
    qApp->setProperty("qvzStudentId", "1002");
    auto panel = makePanel(GetParam());
    panel->resize(400, 900);
    panel->show();
    // Ids come as text or as numbers; the fifth other member finds no tile.
    panel->setSpecialCourseStudentList(testsupport::jsonArray(R"([
        {"qvzStudentId": "1001", "studentName": "甲", "path": ""},
        {"qvzStudentId": 1002, "studentName": "我", "path": ""},
        {"qvzStudentId": "1003", "studentName": "<i>乙</i>"},
        {"qvzStudentId": 1004, "studentName": "丙"},
        {"qvzStudentId": "1005", "studentName": "丁"},
        {"qvzStudentId": "1006", "studentName": "戊"}])"));
    // The second name keeps its tags as plain characters; the label check below makes sure they
    // are not rendered as markup.
    EXPECT_EQ(names(*panel), (QStringList{"甲", "<i>乙</i>", "丙", "丁"}));
    for (SpecialCourseTeammateTile *tile : panel->teammateTiles()) {
        EXPECT_TRUE(tile->hasListEntry());
        EXPECT_EQ(tile->videoUser(), nullptr);
    }
    EXPECT_TRUE(testsupport::labelsShowingMarkup(panel.get()).isEmpty());
    EXPECT_EQ(panel->cameraTile()->videoPage(), 0);
    EXPECT_FALSE(panel->cameraTile()->microphoneOverlay()->isVisible());
    EXPECT_TRUE(panel->chatOperateWidget()->isHidden());

    // A later list fills the tiles from the start again.
    panel->setSpecialCourseStudentList(testsupport::jsonArray(R"([{"qvzStudentId": "1009", "studentName": "己"}])"));
    // One entry replaces only the first tile. The others keep their old names on show but no
    // longer count as having a list entry.
    EXPECT_EQ(names(*panel), (QStringList{"己", "<i>乙</i>", "丙", "丁"}));
    EXPECT_TRUE(panel->teammateTiles()[0]->hasListEntry());
    EXPECT_FALSE(panel->teammateTiles()[1]->hasListEntry());
}

TEST_P(PanelTiles, TheHeightIsSharedBetweenTheCameraAndTwoRowsOfTeammates)
{
    // The camera is 40 narrower than the panel and 4:3, so 400 gives 360 by 270. In the first two
    // cases 130 of the height goes elsewhere, and each teammate row gets half the rest: (900 - 130
    // - 270) / 2 = 250 and (718 - 130 - 240) / 2 = 174. At 300 nothing is left, so the rows get 0
    // instead of a negative height.
    struct Case
    {
        QSize panel;
        QSize camera;
        int teammate;
    };
    for (const Case &c :
         {Case{{400, 900}, {360, 270}, 250}, Case{{360, 718}, {320, 240}, 174}, Case{{400, 300}, {360, 270}, 0}}) {
        auto panel = makePanel(GetParam());
        panel->resize(c.panel);
        panel->show();
        SpecialCourseCameraTile *camera = panel->cameraTile();
        // The size may settle only after some turns of the event loop, so it is waited for before
        // the other sizes are read.
        ASSERT_TRUE(waitUntil([&] { return camera->videoContainer()->size() == c.camera; }, 2000))
            << c.panel.width() << "x" << c.panel.height();
        for (SpecialCourseTeammateTile *tile : panel->teammateTiles())
            EXPECT_EQ(tile->height(), c.teammate);
        if (c.teammate > 0) {
            EXPECT_EQ(camera->width(), c.camera.width());
            // bottom() of a QRect is its last pixel row, so + 1 gives the edge; 20 more must reach
            // the end of the page.
            EXPECT_EQ(panel->teammateTiles()[3]->geometry().bottom() + 1 + 20, panel->videoPage()->height());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSkins, PanelTiles, ::testing::Values(Skin::Normal, Skin::Cartoon));

} // namespace
