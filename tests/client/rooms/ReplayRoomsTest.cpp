// The room views (live and replay): the lesson's room type picks the layout, the replay
// player's views are laid over their hosts and stay the player's when the
// view goes, replayed chat reaches the list in use (the special-course
// panel's in a special course), and the member list reaches only a sit layout.
#include "RoomsTestSupport.h"

#include "chat/AChatListWidget.h"
#include "rooms/NormalRoom.h"
#include "rooms/NormalSitRoom.h"
#include "rooms/NormalStandRoom.h"
#include "group/NormalSpecialCourseWidget.h"
#include <playback/PlayBack.h>
#include "shell/PlayerWrapper.h"
#include "rooms/ReplayCartoonRoom.h"
#include "rooms/ReplayCartoonSitRoom.h"
#include "rooms/ReplayCartoonStandRoom.h"
#include "rooms/ReplayNormalRoom.h"
#include "rooms/ReplayNormalSitRoom.h"
#include "rooms/ReplayNormalStandRoom.h"
#include "group/SpecialCourseTeammateTile.h"
#include "group/SpecialCourseWidget.h"
#include "lesson/VideoUser.h"

#include <QtTestHelpers.h>

#include <QDir>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStackedLayout>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using roomstest::chatMessage;
using roomstest::lesson;

namespace {

// The kind of room view a helper or test works on. makeRoom, ownList and panelOf each switch on
// it, and the last two downcast by it, so a new enumerator needs a case in all three and a place
// in the suite's values.
enum class Kind { Live, ReplayNormal, ReplayCartoon };

// The caller owns the room and holds it by its base type; the Kind has to be kept beside it to
// reach the concrete layouts again.
std::unique_ptr<RoomStack> makeRoom(Kind kind)
{
    switch (kind) {
    case Kind::Live:
        return std::make_unique<NormalRoom>();
    case Kind::ReplayNormal:
        return std::make_unique<ReplayNormalRoom>();
    case Kind::ReplayCartoon:
        return std::make_unique<ReplayCartoonRoom>();
    }
    return nullptr;
}

// The layout's own list, and the panel's list, of the layout in use.
AChatListWidget *ownList(RoomStack *room, Kind kind)
{
    // The casts are unchecked: kind must be the one the room was made with, or the behaviour is
    // undefined. isSit() is asked at each call, so look the list up after setData has picked the
    // layout.
    switch (kind) {
    case Kind::Live:
        return room->isSit() ? static_cast<NormalRoom *>(room)->sitRoom()->chatList()
                             : static_cast<NormalRoom *>(room)->standRoom()->chatList();
    case Kind::ReplayNormal:
        return room->isSit() ? static_cast<ReplayNormalRoom *>(room)->sitRoom()->chatList()
                             : static_cast<ReplayNormalRoom *>(room)->standRoom()->chatList();
    case Kind::ReplayCartoon:
        return room->isSit() ? static_cast<ReplayCartoonRoom *>(room)->sitRoom()->chatList()
                             : static_cast<ReplayCartoonRoom *>(room)->standRoom()->chatList();
    }
    return nullptr;
}

// Goes to the sit layout even while the stand layout is in use, so a test can check that the panel
// there got nothing. The same unchecked casts as in ownList apply.
SpecialCoursePanel *panelOf(RoomStack *room, Kind kind)
{
    switch (kind) {
    case Kind::Live:
        return static_cast<NormalRoom *>(room)->sitRoom()->specialCoursePanel();
    case Kind::ReplayNormal:
        return static_cast<ReplayNormalRoom *>(room)->sitRoom()->specialCoursePanel();
    case Kind::ReplayCartoon:
        return static_cast<ReplayCartoonRoom *>(room)->sitRoom()->specialCoursePanel();
    }
    return nullptr;
}

class RoomChat : public ::testing::TestWithParam<Kind>
{
};

// "courseType" 8 in a sit layout sends chat to the panel's list.
TEST_P(RoomChat, ReplayedChatReachesTheListInUse)
{
    struct Case
    {
        int roomType, courseType;
        bool toPanel;
    };
    // Both conditions are needed for the panel: {1, 8} is a sit layout with a special course, {1,
    // 0} lacks the course and {0, 8} lacks the sit layout, so the last two expect the layout's own
    // list.
    for (const Case &c : {Case{1, 8, true}, Case{1, 0, false}, Case{0, 8, false}}) {
        // A new room for each case, so the counts below start from no messages.
        auto room = makeRoom(GetParam());
        room->setData(lesson(c.roomType, c.courseType));
        // The text carries tags to give the check for labels showing markup something to find.
        room->onUpdateIM(chatMessage(QStringLiteral("<b>x</b>")));
        AChatListWidget *panelList = panelOf(room.get(), GetParam())->chatListWidget();
        AChatListWidget *own = ownList(room.get(), GetParam());
        // Both lists are counted, so a message that went to the wrong list or to both fails: {1,
        // 8} expects 1 and 0, {0, 8} expects 0 and 1.
        EXPECT_EQ(panelList->messageCount(), c.toPanel ? 1 : 0) << c.roomType << "/" << c.courseType;
        EXPECT_EQ(own->messageCount(), c.toPanel ? 0 : 1) << c.roomType << "/" << c.courseType;
        // Skipped for the stand layout, whose page does not hold the panel. isVisibleTo() answers
        // relative to the room, whether or not the room itself is on screen.
        if (c.roomType != 0) {
            EXPECT_EQ(c.courseType == 8, panelOf(room.get(), GetParam())->isVisibleTo(room.get()));
        }
        EXPECT_TRUE(testsupport::labelsShowingMarkup(room.get()).isEmpty());

        room->onCleanIM();
        EXPECT_EQ(panelList->messageCount() + own->messageCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryView, RoomChat, ::testing::Values(Kind::Live, Kind::ReplayNormal, Kind::ReplayCartoon));

TEST(ReplayRooms, PlayerViewsAreLaidOverTheirHostsAndStayThePlayers)
{
    // The player comes from a shared instance, so both rooms below are handed the same two views.
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    // A QPointer turns null when its widget is deleted, which is how the end of the test can tell
    // that the views outlived the rooms.
    QPointer<QWidget> courseware = player->CWPlayerObj();
    QPointer<QWidget> camera = player->CamPlayerObj();
    {
        ReplayNormalRoom normal;
        normal.resize(1220, 718);
        normal.setData(lesson(1));
        ReplayNormalSitRoom *sit = normal.sitRoom();
        EXPECT_EQ(courseware->parentWidget(), sit->coursewareHost());
        EXPECT_EQ(camera->parentWidget(), sit->cameraHost());
        EXPECT_EQ(courseware->size(), sit->coursewareHost()->size());
        EXPECT_TRUE(courseware->hasMouseTracking());
        // The position comes from the back widget and the size from the courseware host.
        EXPECT_EQ(normal.getVideoRect(), QRect(sit->backWidget()->pos(), sit->coursewareHost()->size()));

        // Made while the first room still lives, so it has to take the courseware view over from
        // it. Being declared later, it is also destroyed first.
        ReplayCartoonRoom cartoon;
        cartoon.resize(1220, 718);
        cartoon.setData(lesson(0));
        ReplayCartoonStandRoom *stand = cartoon.standRoom();
        EXPECT_EQ(courseware->parentWidget(), stand->coursewareHost());
        // 1220 less 18 at each side gives 1184, whose 16:9 height is 666; that leaves 26 above and
        // below in 718.
        EXPECT_EQ(courseware->size(), QSize(1184, 666));
        EXPECT_EQ(cartoon.getVideoRect(), QRect(18, 26, 1184, 666));
        EXPECT_EQ(camera->parentWidget(), sit->cameraHost()) << "a stand layout leaves the camera view";
    }
    // Both views went through views that are gone; the player still has them.
    ASSERT_TRUE(courseware);
    ASSERT_TRUE(camera);
    // Qt deletes a widget's children with it, so the rooms must detach the views before their
    // hosts go.
    EXPECT_EQ(courseware->parentWidget(), nullptr);
    EXPECT_EQ(camera->parentWidget(), nullptr);
    EXPECT_EQ(player->CWPlayerObj(), courseware.data());
}

TEST(ReplayRooms, TheMemberListReachesOnlyASitLayout)
{
    const QJsonArray students = testsupport::jsonArray(R"([{"path":"","studentName":"A","qvzStudentId":"7"}])");
    ReplayNormalRoom normal;
    normal.setData(lesson(0));
    normal.setSpecialCourseInfo(students);
    // isHidden() tells the widget's own state; isVisible() would be false in an unshown room
    // either way.
    EXPECT_TRUE(normal.sitRoom()->specialCoursePanel()->replayNotice()->isHidden());

    ReplayCartoonRoom cartoon;
    // The layout must be chosen before the member list arrives, since a stand layout does not pass
    // it on.
    cartoon.setData(lesson(1));
    cartoon.setSpecialCourseInfo(students);
    ReplayCartoonSitRoom *sit = cartoon.sitRoom();
    EXPECT_EQ(sit->chatStack()->currentWidget(), sit->specialCoursePanel());
    EXPECT_FALSE(sit->specialCoursePanel()->replayNotice()->isHidden());
    cartoon.onUpdateIM(chatMessage(QStringLiteral("hi")));
    EXPECT_EQ(sit->specialCoursePanel()->chatListWidget()->messageCount(), 1);
    EXPECT_EQ(sit->chatList()->messageCount(), 0);
    EXPECT_EQ(sit->specialCoursePanel()->teammateTiles().first()->studentName(), QStringLiteral("A"));
}

TEST(ReplayRooms, ClosingACartoonRoomLetsThePanelsMembersGo)
{
    // Declared before the room so that it outlives it: the tile holds a plain pointer to this
    // user.
    VideoUser classmate(QJsonObject{{"id", "tav_s_8"}, {"type", "student"}, {"isSpecialCourseStudent", true}});
    ReplayCartoonRoom cartoon;
    cartoon.setData(lesson(1));
    SpecialCoursePanel *panel = cartoon.sitRoom()->specialCoursePanel();
    panel->setTeammateUser(&classmate);
    // Without this check the null expected after closing would also pass if the tile had never
    // been filled.
    ASSERT_EQ(panel->teammateTiles().first()->videoUser(), &classmate);
    cartoon.onRoomClosed();
    EXPECT_EQ(panel->teammateTiles().first()->videoUser(), nullptr);
}

// The cartoon replay's layouts stand on the live cartoon room's sky-blue
// stage around the recording, as the program's style files give it, not on
// white.
TEST(ReplayRooms, TheCartoonLayoutsStandOnTheLiveRoomsStage)
{
    // Search paths hold for the whole process, so the old ones are kept and put back for the other
    // tests.
    const QStringList searched = QDir::searchPaths(QStringLiteral("qssDir"));
    QDir::setSearchPaths(QStringLiteral("qssDir"), {QString::fromUtf8(KWO_CLIENT_QSS)});
    // Only the construction runs with the program's style directory in place; style files looked
    // up later would go through the restored paths.
    ReplayCartoonRoom cartoon;
    QDir::setSearchPaths(QStringLiteral("qssDir"), searched);
    QDir().mkpath(QString::fromUtf8(KWO_ROOMS_SCREENSHOTS));
    cartoon.show();
    for (const int roomType : {0, 1}) {
        cartoon.setData(lesson(roomType));
        for (const QSize size : {QSize(1424, 800), QSize(1014, 708), QSize(1920, 1080)}) {
            const QString tag =
                QStringLiteral("%1-%2x%3").arg(roomType ? "sit" : "stand").arg(size.width()).arg(size.height());
            SCOPED_TRACE(tag.toStdString());
            cartoon.resize(size);
            // Lets pending layout and resize events run before the picture is taken.
            QApplication::processEvents();
            const QImage shot = cartoon.grab().toImage();
            shot.save(QString::fromUtf8(KWO_ROOMS_SCREENSHOTS) + QStringLiteral("/cartoonReplayStage-%1.png").arg(tag));
            // The stage's top edge, between the corners.
            const QColor stage = shot.pixelColor(shot.width() / 2, 2);
            // White fails, as 255 is not above 255 + 80; a blue such as (135, 206, 235) passes, as
            // 235 is above 215.
            EXPECT_GT(stage.blue(), stage.red() + 80) << stage.name().toStdString();
        }
    }
}

} // namespace
