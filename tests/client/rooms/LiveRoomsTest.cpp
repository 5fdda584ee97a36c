// The live room view: the lesson's room type picks the layout, members go to
// the tiles of their kind, the lesson status shows over the videos (with its
// delayed step dropped by a newer status or the layout's end), recorded
// lessons' views stay their player's, and a mark gets the main video's frame.
#include "RoomsTestSupport.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "rooms/NormalRoom.h"
#include "rooms/NormalSitRoom.h"
#include "group/NormalSpecialCourseWidget.h"
#include "rooms/NormalStandRoom.h"
#include "group/SpecialCourseTeammateTile.h"
#include "lesson/VideoUser.h"

#include <QtTestHelpers.h>
#include <TempDir.h>
#include <WidgetLegibility.h>
#include <trellis/PopupBtn.h>

#include <QDir>
#include <QFileInfo>
#include <QTextEdit>
#include <QtMath>
#include <QImage>
#include <QStackedLayout>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <memory>

using roomstest::lesson;
using roomstest::member;

namespace {

TEST(NormalRoom, RoomTypeChoosesTheLayoutAndMembersTheirTiles)
{
    struct Case
    {
        int roomType;
        int page;
    };
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 1}}) {
        NormalRoom room;
        room.setData(lesson(c.roomType));
        EXPECT_EQ(room.stack()->currentIndex(), c.page) << c.roomType;
        EXPECT_TRUE(room.isVisible());
    }

    auto teacher = member("teacher");
    auto screen = member("teacher_screen");
    auto classmate = member("student", true);

    NormalRoom room;
    room.setData(lesson(1));
    for (VideoUser *u : {teacher.get(), screen.get(), classmate.get(), static_cast<VideoUser *>(nullptr)})
        room.setVideoUser(u);
    EXPECT_EQ(room.sitRoom()->teacherVideo()->videoUser(), teacher.get());
    EXPECT_EQ(room.sitRoom()->coursewareVideo()->videoUser(), screen.get());
    const QList<SpecialCourseTeammateTile *> &mates = room.sitRoom()->specialCoursePanel()->teammateTiles();
    EXPECT_EQ(mates[0]->videoUser(), classmate.get()) << "a special-course classmate goes to the panel";
    EXPECT_EQ(mates[1]->videoUser(), nullptr) << "the teacher and the screen take no teammate tile";

    // A new lesson starts with empty tiles; the stand layout shows only the teacher's camera.
    room.setData(lesson(0));
    EXPECT_EQ(room.sitRoom()->teacherVideo()->videoUser(), nullptr);
    EXPECT_EQ(room.sitRoom()->coursewareVideo()->videoUser(), nullptr);
    EXPECT_EQ(mates[0]->videoUser(), nullptr);
    room.setVideoUser(screen.get());
    EXPECT_EQ(room.standRoom()->video()->videoUser(), nullptr);
    room.setVideoUser(teacher.get());
    EXPECT_EQ(room.standRoom()->video()->videoUser(), teacher.get());
}

// The sit layout's frames for each status; 4 leaves the camera frame as it was.
TEST(NormalSitRoom, StatusPicturesOverTheVideos)
{
    struct Case
    {
        int status;
        const char *camera;
        const char *screen;
    };
    const Case cases[] = {
        {0, ":/images/normal_camera_notstart.png", ":/images/normal_live_notstart.png"},
        {1, "imageDir:/common/livingAlready.png", "imageDir:/common/livingAlready.png"},
        {4, "imageDir:/common/livingAlready.png", "imageDir:/common/livingNetError.png"},
        {3, ":/images/normal_camera_off.png", ":/images/normal_live_over.png"},
        {4, ":/images/normal_camera_off.png", "imageDir:/common/livingNetError.png"},
    };
    NormalSitRoom sit;
    sit.show();
    for (const Case &c : cases) {
        sit.setLiveStatus(c.status);
        EXPECT_TRUE(sit.cameraFrame()->isVisible()) << c.status;
        EXPECT_TRUE(sit.screenFrame()->isVisible()) << c.status;
        EXPECT_TRUE(sit.cameraFrame()->styleSheet().contains(QString::fromLatin1(c.camera))) << c.status;
        EXPECT_TRUE(sit.screenFrame()->styleSheet().contains(QString::fromLatin1(c.screen))) << c.status;
        EXPECT_TRUE(sit.screenFrame()->styleSheet().contains("#F5F5F5"));
    }
}

// The bar's volume and mark glyphs are white: on the light room before class
// (no picture up) they stand on a dark backing. In the sit layout the bar
// lies along the room's lower edge, also where the courseware is letter-boxed
// above it.
TEST(LiveRooms, TheBarsGlyphsReadOnTheLightRoomAndTheSitBarLiesAlongTheLowerEdge)
{
    const QString shots = QString::fromUtf8(KWO_ROOMS_SCREENSHOTS);
    QDir().mkpath(shots);
    // The room view as the window holds it: the layouts take its size.
    NormalRoom room;
    for (const auto &l : {std::make_pair("sit", 1), std::make_pair("stand", 0)}) {
        room.setData(lesson(l.second));
        LiveRoomLayout *layout = room.stack()->currentIndex() == 1 ? static_cast<LiveRoomLayout *>(room.sitRoom())
                                                                   : static_cast<LiveRoomLayout *>(room.standRoom());
        for (const QSize size : {QSize(1024, 718), QSize(1220, 718), QSize(1434, 810)}) {
            const QString tag =
                QStringLiteral("%1-%2x%3").arg(QLatin1String(l.first)).arg(size.width()).arg(size.height());
            SCOPED_TRACE(tag.toStdString());
            room.resize(size);
            room.show();
            layout->setLiveStatus(0);
            QCoreApplication::processEvents();
            ASSERT_EQ(layout->size(), size);
            LivingRoomBottomWidget *bar = layout->bottomBar();
            const QImage shot = layout->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(shot.save(shots + "/bottomBar-" + tag + ".png"));
            if (l.second == 1)
                EXPECT_EQ(bar->mapTo(layout, QPoint(0, bar->height())).y(), layout->height());
            for (QWidget *glyph :
                 {static_cast<QWidget *>(bar->volumeButton()), static_cast<QWidget *>(bar->markButton())}) {
                SCOPED_TRACE(glyph->objectName().toStdString());
                const QRect place(glyph->mapTo(layout, QPoint(0, 0)), glyph->size());
                // The ground around the glyph: what the button's edges show.
                const QRgb ground = testsupport::groundColour(shot, place.adjusted(-2, -2, 2, 2),
                                                              place.adjusted(6, 6, -6, -6));
                EXPECT_GE(testsupport::contrast(qRgb(255, 255, 255), ground), 3.0)
                    << QColor(ground).name().toStdString();
            }
        }
    }
}

// The sit layout's chat input gives the text its room at the smallest window
// and at the layout's own size: its placeholder shows whole, and as much of
// what is typed.
TEST(NormalSitRoom, TheChatInputShowsItsPlaceholderWhole)
{
    const QString shots = QString::fromUtf8(KWO_ROOMS_SCREENSHOTS);
    QDir().mkpath(shots);
    NormalRoom room;
    room.setData(lesson(1));
    for (const QSize size : {QSize(1024, 718), QSize(1220, 718), QSize(1434, 810), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        room.resize(size);
        room.show();
        QCoreApplication::processEvents();
        QTextEdit *edit = room.sitRoom()->chatInputBar()->textEdit();
        const QFontMetrics metrics(edit->font());
        const int text = edit->viewport()->width() - 2 * qCeil(edit->document()->documentMargin());
        EXPECT_GE(text, metrics.horizontalAdvance(edit->placeholderText())) << "room for the text: " << text;
        // The input stays within its column.
        QWidget *bar = room.sitRoom()->chatInputBar();
        const QRect column(room.sitRoom()->teacherVideo()->mapTo(&room, QPoint(0, 0)),
                           room.sitRoom()->teacherVideo()->size());
        const QRect input(bar->mapTo(&room, QPoint(0, 0)), bar->size());
        EXPECT_GE(input.left(), column.left());
        EXPECT_LE(input.right(), column.right());
        EXPECT_TRUE(
            room.grab().save(shots + QStringLiteral("/sitChatInput-%1x%2.png").arg(size.width()).arg(size.height())));
    }
}

TEST(NormalSitRoom, PictureStepShowsThePlayersUnlessANewerStatusCame)
{
    QWidget courseware, camera; // a recorded lesson's views, owned by their player
    NormalRoom room;
    room.resize(1220, 718);
    room.setData(lesson(1));
    NormalSitRoom &sit = *room.sitRoom();
    QCoreApplication::processEvents();
    sit.statusTimer()->setInterval(20);
    room.setRecordedPlayers(&courseware, &camera);
    EXPECT_EQ(courseware.parentWidget(), sit.coursewareVideo());
    EXPECT_EQ(camera.size(), QSize(263, 197));
    // The views follow the videos' sizes.
    room.resize(1400, 810);
    QCoreApplication::processEvents();
    EXPECT_EQ(courseware.size(), QSize(1080, 810));
    EXPECT_EQ(camera.size(), QSize(320, 240));

    sit.setLiveStatus(2);
    EXPECT_FALSE(courseware.isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return courseware.isVisible(); }, 5000));
    EXPECT_TRUE(camera.isVisible());
    EXPECT_FALSE(sit.cameraFrame()->isVisible());
    EXPECT_FALSE(sit.screenFrame()->isVisible());

    // The lesson ends before the picture step: the over pictures stay.
    sit.setLiveStatus(2);
    sit.setLiveStatus(3);
    EXPECT_FALSE(sit.statusTimer()->isActive());
    EXPECT_TRUE(sit.screenFrame()->isVisible());
    EXPECT_FALSE(courseware.isVisible());

    // A reset hides the views and hands them back.
    sit.resetRoom();
    EXPECT_EQ(courseware.parentWidget(), nullptr);
    EXPECT_EQ(camera.parentWidget(), nullptr);
    EXPECT_FALSE(courseware.isVisible());
}

TEST(NormalRoom, GoingAwayWithAPendingStepOrLaidViewsEndsCleanly)
{
    QPointer<QWidget> courseware = new QWidget;
    QPointer<QWidget> camera = new QWidget;
    {
        NormalRoom room;
        room.setData(lesson(1));
        room.setRecordedPlayers(courseware, camera);
        room.setLiveStatus(2);
        EXPECT_TRUE(room.sitRoom()->statusTimer()->isActive());
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(courseware && camera);
    EXPECT_EQ(courseware->parentWidget(), nullptr);
    EXPECT_EQ(camera->parentWidget(), nullptr);
    delete courseware;
    delete camera;

    NormalStandRoom stand;
    stand.setLiveStatus(0);
    EXPECT_TRUE(stand.statusTimer()->isActive());
}

TEST(NormalStandRoom, DefaultFrameFollowsTheStatus)
{
    NormalStandRoom stand;
    stand.show();
    stand.statusTimer()->setInterval(20);
    roomstest::feedFrame(stand.video());
    ASSERT_FALSE(stand.video()->defaultFrame()->isVisible());

    // Live without picture: the default frame shows a second later.
    stand.setLiveStatus(1);
    EXPECT_TRUE(stand.video()->defaultFrame()->styleSheet().contains("imageDir:/common/livingAlready.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return stand.video()->defaultFrame()->isVisible(); }, 5000));

    // Picture arrives right after "not started": the stale step is dropped.
    roomstest::feedFrame(stand.video());
    stand.setLiveStatus(0);
    stand.setLiveStatus(2);
    EXPECT_FALSE(stand.statusTimer()->isActive());
    EXPECT_FALSE(stand.video()->defaultFrame()->isVisible());
}

TEST(NormalRooms, AMarkSavesTheMainVideosFrame)
{
    testsupport::TempDir tmp;
    NormalSitRoom sit;
    NormalStandRoom stand;
    struct Case
    {
        LiveRoomLayout *layout;
        KWOOpenGLWidget *video;
        const char *file;
    };
    for (const Case &c : {Case{&sit, sit.coursewareVideo(), "sit"}, Case{&stand, stand.video(), "stand"}}) {
        const QString path = testsupport::qstr(tmp.file(std::string(c.file) + "mark.png"));
        emit c.layout->bottomBar()->signalSaveMarkImage(path);
        EXPECT_FALSE(QFileInfo::exists(path)) << c.file << ": no frame yet";
        roomstest::feedFrame(c.video);
        emit c.layout->bottomBar()->signalSaveMarkImage(path);
        EXPECT_EQ(QImage(path).size(), QSize(64, 48)) << c.file;
    }
}

} // namespace
