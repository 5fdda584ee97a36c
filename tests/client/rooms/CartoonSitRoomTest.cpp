// The cartoon sit layout on real widgets: where its parts lie for a layout
// size, the status pictures and camera texts by lesson status, the lesson's
// settings (special course or chat), toasts, members, the mark's picture, and
// a recorded lesson's views laid into its tiles and handed back.
#include "RoomsTestSupport.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"
#include "widgets/AToastWidget.h"
#include "rooms/CartoonRoom.h"
#include "rooms/CartoonSitRoom.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "group/SpecialCourseTeammateTile.h"
#include "group/SpecialCourseWidget.h"
#include "lesson/VideoUser.h"

#include <QtTestHelpers.h>
#include <TempDir.h>
#include <WidgetLegibility.h>

#include <QApplication>
#include <QDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStackedWidget>
#include <gtest/gtest.h>

using roomstest::lesson;
using roomstest::member;

namespace {

QRect inLayout(const QWidget *w, const QWidget *layout)
{
    return QRect(w->mapTo(layout, QPoint(0, 0)), w->size());
}

// A laid-in view keeps our rounded corners: the corner pixel is cut, the
// middle and the edges' middles are not.
bool hasRoundCorners(const QWidget *w)
{
    const QRegion mask = w->mask();
    const QRect r = w->rect();
    return !mask.isEmpty() && !mask.contains(QPoint(0, 0)) && !mask.contains(QPoint(r.right(), r.bottom()))
           && mask.contains(r.center()) && mask.contains(QPoint(r.right(), r.center().y()))
           && mask.contains(QPoint(r.center().x(), r.bottom()));
}

// Restores an application property when the test ends.
struct PropertyGuard
{
    const char *name;
    QVariant old = qApp->property(name);
    ~PropertyGuard() { qApp->setProperty(name, old); }
};

TEST(CartoonSitRoom, PartsFollowTheLayoutSize)
{
    struct Case
    {
        QSize layout;
        QSize screen;
        QSize camera;
    };
    // Screen 4:3 at the height less 40 (rounded); camera 4:3 in the width
    // left beside it (truncated), 20 px margins around and between. Where
    // that leaves the camera and the chat narrower than at 1220 x 718 (the
    // window at its smallest), they keep that width and the screen, 4:3 and
    // centred in its column, takes the rest.
    const Case cases[] = {
        {QSize(1220, 718), QSize(904, 678), QSize(256, 192)},
        {QSize(1434, 810), QSize(1027, 770), QSize(347, 260)},
        {QSize(1014, 708), QSize(698, 524), QSize(256, 192)},
        {QSize(1000, 600), QSize(684, 513), QSize(256, 192)},
    };
    QWidget courseware, camera; // a recorded lesson's views
    CartoonSitRoom sit;
    sit.setPlayer(&courseware, &camera);
    QSignalSpy sized(&sit, &RoomLayout::signalVideoSizeChanged);
    sit.show();
    for (const Case &c : cases) {
        sit.resize(c.layout);
        QCoreApplication::processEvents();
        const QRect screen(QPoint(20, 20 + (c.layout.height() - 40 - c.screen.height() + 1) / 2), c.screen);
        EXPECT_EQ(inLayout(sit.screenTile(), &sit), screen) << c.layout.width();
        EXPECT_EQ(sit.getVideoRect(), screen);
        EXPECT_EQ(inLayout(sit.cameraTile(), &sit), QRect(QPoint(screen.right() + 21, 20), c.camera));
        EXPECT_LE(sit.sidePanel()->x() + sit.sidePanel()->width(), c.layout.width() - 20) << "within the margin";
        EXPECT_EQ(sit.cameraStatusFrame()->size(), c.camera);
        EXPECT_EQ(sit.sidePanel()->width(), c.camera.width());
        EXPECT_EQ(sit.sidePanel()->x(), screen.right() + 21);
        EXPECT_EQ(sit.sidePanel()->y(), 20 + c.camera.height() + 20);
        EXPECT_EQ(sit.specialCourseWidget()->width(), c.camera.width());
        // The bar over the bottom 60 px of the screen.
        EXPECT_EQ(inLayout(sit.bottomBar(), &sit), QRect(20, screen.bottom() + 1 - 60, c.screen.width(), 60));
        EXPECT_TRUE(sit.bottomBar()->isVisible());
        // The views follow their tiles and keep rounded corners at the new size.
        EXPECT_EQ(courseware.size(), c.screen);
        EXPECT_EQ(camera.size(), c.camera);
        EXPECT_TRUE(hasRoundCorners(&courseware));
        EXPECT_TRUE(hasRoundCorners(&camera));
        EXPECT_TRUE(hasRoundCorners(sit.cameraStatusFrame()));
    }
    EXPECT_GE(sized.count(), 3);
    sit.resetRoom();
}

// Status pictures over the screen, the camera card's text, and which of
// frames, tiles and recorded views show; unlisted states are only stored.
TEST(CartoonSitRoom, StatusPicturesAndCameraTexts)
{
    struct Case
    {
        int status;
        const char *picture; // null: the tiles show
        const char *text;
    };
    const Case cases[] = {
        {0, "imageDir:/cartoonSitRoom/cartoonSitRoomNotStarted.png", "老师尚未开启摄像头"},
        {1, "imageDir:/common/livingAlready.png", "视频加载中"},
        {2, nullptr, "视频加载中"},
        {4, "imageDir:/common/livingNetError.png", "视频加载中"},
        {3, "imageDir:/cartoonSitRoom/cartoonSitRoomFinish.png", "老师已关闭摄像头"},
        {4, "imageDir:/common/livingNetError.png", "老师已关闭摄像头"},
        {2, nullptr, "老师已关闭摄像头"},
        {7, nullptr, "老师已关闭摄像头"},
    };
    QWidget courseware, camera;
    CartoonSitRoom sit;
    sit.show();
    sit.setPlayer(&courseware, &camera);
    for (const Case &c : cases) {
        sit.setLiveStatus(c.status);
        EXPECT_EQ(sit.liveStatus(), c.status);
        const bool video = c.picture == nullptr;
        EXPECT_EQ(sit.screenTile()->isVisible(), video) << c.status;
        EXPECT_EQ(sit.cameraTile()->isVisible(), video) << c.status;
        EXPECT_EQ(courseware.isVisible(), video) << c.status;
        EXPECT_EQ(camera.isVisible(), video) << c.status;
        EXPECT_EQ(sit.screenStatusFrame()->isVisible(), !video) << c.status;
        EXPECT_EQ(sit.cameraStatusFrame()->isVisible(), !video) << c.status;
        EXPECT_EQ(sit.cameraText()->text(), QString::fromUtf8(c.text)) << c.status;
        if (!video) {
            const QString style = sit.screenStatusFrame()->styleSheet();
            EXPECT_TRUE(style.contains(QStringLiteral("url(%1)").arg(QLatin1String(c.picture)))) << c.status;
            EXPECT_TRUE(style.contains("border-radius:10;")) << style.toStdString();
            EXPECT_FALSE(QImage(QString::fromLatin1(c.picture)).isNull()) << c.picture;
        }
    }
    EXPECT_EQ(sit.cameraText()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(sit.cameraIcon()->pixmap(Qt::ReturnByValue).isNull());
    sit.resetRoom();
}

TEST(CartoonSitRoom, TheSameStatusTwiceDoesNothingAlsoAfterAReset)
{
    QWidget courseware;
    CartoonSitRoom sit;
    sit.show();
    sit.setPlayer(&courseware, nullptr);
    sit.setLiveStatus(2);
    ASSERT_TRUE(courseware.isVisible());
    courseware.hide();
    sit.setLiveStatus(2);
    EXPECT_FALSE(courseware.isVisible()) << "the same status again must not show the views again";

    sit.resetRoom();
    EXPECT_EQ(sit.liveStatus(), 2) << "a reset keeps the status";
    EXPECT_TRUE(sit.screenStatusFrame()->isVisible());
    EXPECT_FALSE(sit.screenTile()->isVisible());
    sit.setLiveStatus(2);
    EXPECT_TRUE(sit.screenStatusFrame()->isVisible());
    EXPECT_FALSE(sit.cameraTile()->isVisible());

    // A first status always applies, also one equal to a reset's frames.
    CartoonSitRoom fresh;
    fresh.show();
    fresh.setLiveStatus(2);
    EXPECT_TRUE(fresh.screenTile()->isVisible());
    EXPECT_FALSE(fresh.screenStatusFrame()->isVisible());
}

// The lesson's settings: status from "bLivingStart", chat or special-course
// panel from "courseType" (the chat then works in the panel's own widgets),
// the discussion from "muteStatus".
TEST(CartoonSitRoom, LessonSettingsChooseThePanelAndTheChat)
{
    struct Case
    {
        int courseType;
        bool started;
        bool muted;
    };
    CartoonSitRoom sit;
    for (const Case &c : {Case{8, true, false}, Case{0, false, true}, Case{8, false, true}, Case{1, true, false}}) {
        QJsonObject settings = lesson(1, c.courseType);
        settings["bLivingStart"] = c.started;
        settings["muteStatus"] = c.muted;
        sit.resetRoom();
        sit.setData(settings);
        const bool special = c.courseType == 8;
        SpecialCourseWidget *panel = sit.specialCourseWidget();
        AChatBusiness *chat = sit.chatBusiness();
        EXPECT_EQ(sit.sideStack()->currentWidget(), special ? static_cast<QWidget *>(panel) : sit.chatPanel());
        EXPECT_EQ(chat->chatList(), special ? panel->chatListWidget() : sit.chatList());
        EXPECT_EQ(chat->chatOperateWidget(), special ? panel->chatOperateWidget() : sit.chatInput());
        EXPECT_TRUE(chat->isAttached());
        EXPECT_EQ(chat->chatOperateWidget()->pages()->currentIndex(), c.muted ? 1 : 0);
        EXPECT_EQ(sit.liveStatus(), c.started ? 1 : 0);

        // A chat line lands in the list in use; the teacher's switch shows in the input.
        sit.receiveIMMsg(roomstest::chatMessage(QStringLiteral("<b>hi</b>")));
        EXPECT_EQ(chat->chatList()->messageCount(), 1);
        sit.setChatEnabled(c.muted, false);
        EXPECT_EQ(chat->chatOperateWidget()->pages()->currentIndex(), c.muted ? 0 : 1);
    }
    sit.resetRoom();
    EXPECT_FALSE(sit.chatBusiness()->isAttached());
    EXPECT_EQ(sit.chatBusiness()->chatList()->messageCount(), 0);
}

TEST(CartoonSitRoom, ToastsLieOverTheSidePanelInASpecialCourse)
{
    PropertyGuard guard{"isSpecialCourse"};
    auto sit = std::make_unique<CartoonSitRoom>();
    sit->show();
    sit->setData(lesson(1, 8));
    QCoreApplication::processEvents();
    AToastWidget *toast = AToastWidget::instance();
    struct Case
    {
        bool special;
        QWidget *host;
    };
    for (const Case &c : {Case{true, sit->sidePanel()}, Case{false, sit.get()}}) {
        qApp->setProperty("isSpecialCourse", c.special);
        emit sit->specialCourseWidget()->signalShowToast(QStringLiteral("panel"));
        EXPECT_EQ(toast->parentWidget(), c.host);
        EXPECT_EQ(toast->geometry(), c.host->rect());
        EXPECT_TRUE(toast->isVisible());
        EXPECT_EQ(toast->displayedText(), QStringLiteral("panel"));
    }
    // In a special course the chat's own notices go up to the same toast.
    qApp->setProperty("isSpecialCourse", true);
    sit->setChatEnabled(false, true);
    EXPECT_EQ(toast->parentWidget(), sit->sidePanel());
    EXPECT_EQ(sit->chatBusiness()->lastToastText(), QStringLiteral("老师关闭了讨论区，请认真听课"));
    EXPECT_TRUE(toast->displayedText().startsWith(QStringLiteral("老师关闭了讨论区"))) << "elided to the panel";

    // The layout going away with the toast over it leaves the toast usable.
    sit.reset();
    QCoreApplication::processEvents();
    ASSERT_EQ(AToastWidget::instance(), toast);
    EXPECT_EQ(toast->parentWidget(), nullptr);
}

TEST(CartoonSitRoom, MembersGoToTheirTilesAndAResetUnbindsThem)
{
    auto teacher = member("teacher");
    auto screen = member("teacher_screen");
    auto mate = member("student", true);
    auto other = member("student");
    CartoonSitRoom sit;
    sit.setData(lesson(1, 8));
    for (VideoUser *u : {other.get(), teacher.get(), screen.get(), mate.get(), static_cast<VideoUser *>(nullptr)})
        sit.setVideoUser(u);
    const QList<SpecialCourseTeammateTile *> &mates = sit.specialCourseWidget()->teammateTiles();
    EXPECT_EQ(sit.cameraTile()->videoUser(), teacher.get());
    EXPECT_EQ(sit.screenTile()->videoUser(), screen.get());
    EXPECT_EQ(mates[0]->videoUser(), mate.get());
    EXPECT_EQ(mates[1]->videoUser(), nullptr) << "a plain classmate takes no tile";

    // A member that leaves (the controller deletes it) leaves no dangling tile.
    teacher.reset();
    EXPECT_EQ(sit.cameraTile()->videoUser(), nullptr);

    sit.resetRoom();
    EXPECT_EQ(sit.screenTile()->videoUser(), nullptr);
    EXPECT_EQ(mates[0]->videoUser(), nullptr);
}

// The mark's picture is the teacher's shared screen: nothing before its first
// frame (a frame of the camera does not count), the frame after it.
TEST(CartoonSitRoom, MarkPictureIsTheSharedScreen)
{
    testsupport::TempDir tmp;
    CartoonSitRoom sit;
    const QString before = testsupport::qstr(tmp.file("before.png"));
    const QString after = testsupport::qstr(tmp.file("after.png"));
    emit sit.bottomBar()->signalSaveMarkImage(before);
    EXPECT_FALSE(QFileInfo::exists(before));
    roomstest::feedFrame(sit.cameraTile());
    sit.slotSaveMarkImage(before);
    EXPECT_FALSE(QFileInfo::exists(before));

    roomstest::feedFrame(sit.screenTile());
    emit sit.bottomBar()->signalSaveMarkImage(after);
    const QImage image(after);
    EXPECT_EQ(image.size(), QSize(64, 48));
}

// On the skin's stage, in a window of the usual (1434 x 810) and the
// smallest (1024 x 718) size, which leave the room 10 px less each way: every
// part of each chat line (the role tag, a member's name, the text) stands out
// from the card behind it, and the texts of the room fit where they are.
TEST(CartoonSitRoom, ChatLinesReadOnTheCard)
{
    QDir::setSearchPaths(QStringLiteral("qssDir"), {QString::fromUtf8(KWO_CLIENT_QSS)});
    const QString artefacts = QString::fromUtf8(KWO_ROOMS_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const QSize size : {QSize(1424, 800), QSize(1014, 708)}) {
        CartoonRoom room;
        room.resize(size);
        room.initRoom(lesson(1));
        room.show();
        QApplication::processEvents();
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QImage empty = room.grab().toImage().convertToFormat(QImage::Format_RGB32);
        empty.save(artefacts + QStringLiteral("/cartoonSitEmptyChat-%1.png").arg(tag));
        ASSERT_TRUE(room.sitRoom()->chatList()->isShowingEmptyHint());
        const QStringList waiting = testsupport::legibilityFaults(&room, empty);
        EXPECT_TRUE(waiting.isEmpty()) << tag.toStdString() << ":\n" << waiting.join('\n').toStdString();

        room.receiveIMMsg(roomstest::chatMessage(QStringLiteral("同学们好，今天我们一起复习分数的加减法。"), 11,
                                                 QStringLiteral("tav_t_501"), QStringLiteral("王老师")));
        room.receiveIMMsg(roomstest::chatMessage(QStringLiteral("有问题随时举手"), 13, QStringLiteral("tav_a_601"),
                                                 QStringLiteral("李助教")));
        room.receiveIMMsg(roomstest::chatMessage(QStringLiteral("老师好")));
        room.receiveIMMsg(roomstest::chatMessage(QStringLiteral("我懂了"), 12, QStringLiteral("1001")));
        AChatListWidget *list = room.sitRoom()->chatList();
        ASSERT_EQ(list->messageCount(), 4);
        QApplication::processEvents();
        const QImage shot = room.grab().toImage().convertToFormat(QImage::Format_RGB32);
        shot.save(artefacts + QStringLiteral("/cartoonSitChat-%1.png").arg(tag));
        const QStringList faults = testsupport::legibilityFaults(&room, shot);
        EXPECT_TRUE(faults.isEmpty()) << tag.toStdString() << ":\n" << faults.join('\n').toStdString();
        for (int i = 0; i < list->messageCount(); ++i) {
            const int first = list->displayMode() == AChatListWidget::StackFromTop ? 0 : 1;
            const auto *line = qobject_cast<AChatItemWidget *>(list->lineAt(first + i));
            ASSERT_NE(line, nullptr);
            QTextEdit *view = line->textView();
            const QRgb ground = testsupport::groundColour(shot, inLayout(view, &room));
            const QColor text = view->palette().color(QPalette::Text);
            for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    const QColor colour = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                                           : text;
                    EXPECT_GE(testsupport::contrast(testsupport::blend(colour, ground), ground), 3.0)
                        << tag.toStdString() << " \"" << it.fragment().text().toStdString() << "\" in "
                        << colour.name(QColor::HexArgb).toStdString() << " on " << QColor(ground).name().toStdString();
                }
            }
        }
    }
}

// The tool bar's switch dims or lights the bar.
TEST(CartoonSitRoom, ToolBarVisibilityDimsTheBar)
{
    CartoonSitRoom sit;
    sit.setToolBarVisible(false);
    EXPECT_DOUBLE_EQ(sit.bottomBar()->barOpacity(), 0.2);
    sit.setToolBarVisible(true);
    EXPECT_DOUBLE_EQ(sit.bottomBar()->barOpacity(), 1.0);
}

// A recorded lesson's views: laid into the tiles with rounded corners, a new
// view replaces (and hands back) an earlier one, a reset and the layout's end
// hand them back without our mask.
TEST(CartoonSitRoom, RecordedViewsAreLaidInAndHandedBack)
{
    QPointer<QWidget> courseware = new QWidget;
    QPointer<QWidget> camera = new QWidget;
    QPointer<QWidget> second = new QWidget;
    {
        CartoonRoom room;
        room.resize(1220, 718);
        room.initRoom(lesson(2));
        ASSERT_TRUE(room.isSit()) << "room type 2 sits";
        CartoonSitRoom *sit = room.sitRoom();
        ASSERT_EQ(room.stack()->currentWidget(), sit);
        QCoreApplication::processEvents();
        room.setPlayer(courseware, camera);
        EXPECT_EQ(sit->liveStatus(), 0) << "a recorded lesson waits as not started";
        EXPECT_EQ(courseware->parentWidget(), sit->screenTile());
        EXPECT_EQ(camera->parentWidget(), sit->cameraTile());
        EXPECT_EQ(courseware->size(), QSize(904, 678));
        EXPECT_EQ(camera->size(), QSize(256, 192));
        EXPECT_TRUE(hasRoundCorners(courseware));

        sit->setPlayer(second, nullptr);
        EXPECT_EQ(courseware->parentWidget(), nullptr);
        EXPECT_TRUE(courseware->mask().isEmpty());
        EXPECT_EQ(camera->parentWidget(), sit->cameraTile()) << "a null view keeps the earlier one";

        room.resetRoom();
        EXPECT_EQ(second->parentWidget(), nullptr);
        EXPECT_EQ(camera->parentWidget(), nullptr);
        EXPECT_FALSE(camera->isVisible());
        EXPECT_TRUE(camera->mask().isEmpty());

        room.setPlayer(courseware, camera);
        room.setLiveStatus(2);
        EXPECT_TRUE(camera->isVisibleTo(sit));
    }
    // The room went with the views laid in: they are still there, ours no more.
    ASSERT_TRUE(courseware && camera && second);
    EXPECT_EQ(courseware->parentWidget(), nullptr);
    EXPECT_EQ(camera->parentWidget(), nullptr);
    EXPECT_TRUE(camera->mask().isEmpty());
    delete courseware;
    delete camera;
    delete second;
}

} // namespace
