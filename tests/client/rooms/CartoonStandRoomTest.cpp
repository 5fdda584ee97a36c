// The cartoon room view and its stand layout on the offscreen platform: the
// lesson's room type picks the layout and the calls reach the one in use;
// the stand layout's places at the window's size, its status pictures, its
// recorded-lesson player and mark picture; in a group class the hands-up
// panel's slide, the speech and the curtain back to the column, and PK.
#include "RoomsTestSupport.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "rooms/AGroupItemWidget.h"
#include "rooms/AGroupListWidget.h"
#include "group/APkStartWidget.h"
#include "group/APkingWidget.h"
#include <trellis/AProgressBar.h>
#include "widgets/AToastWidget.h"
#include "rooms/CartoonRoom.h"
#include "rooms/CartoonSitRoom.h"
#include "rooms/CartoonStandRoom.h"
#include "group/GroupHandsUpWidget.h"
#include "group/SpeakTipWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "lesson/VideoUser.h"

#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTextEdit>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <memory>

using roomstest::lesson;
using testsupport::waitUntil;

namespace {

// The slide (500 ms) and the panel's curtain run for real; a loaded machine
// may take much longer than that.
const int kAnimationWaitMs = 15000;

QJsonObject groupLesson(int roomType = 0)
{
    QJsonObject settings = lesson(roomType);
    settings["isGroupRoom"] = true;
    settings["bLivingStart"] = true;
    return settings;
}

std::unique_ptr<VideoUser> member(const char *type, const QString &id, bool local = false)
{
    return std::make_unique<VideoUser>(QJsonObject{{"id", id},
                                                   {"type", type},
                                                   {"isLocal", local},
                                                   {"isOnline", true},
                                                   {"enableVideo", true},
                                                   {"info", QJsonObject{{"studentName", id}, {"qvzStudentId", id}}}});
}

QVariantMap pkData(int status)
{
    return QVariantMap{{"groupPk", QVariantMap{{"groupName", "飞龙队"}, {"pkGroupName", "猛虎队"}}},
                       {"pkData", QVariantMap{{"status", status},
                                              {"totalResult", QVariantMap{{"groupScore", 3}, {"pkGroupScore", 5}}}}}};
}

// A cartoon room at the window's size, shown on the offscreen platform.
struct Room
{
    CartoonRoom room;
    CartoonStandRoom &stand = *room.standRoom();

    explicit Room(const QJsonObject &settings)
    {
        room.resize(1220, 718);
        room.initRoom(settings);
        QApplication::processEvents();
    }
};

} // namespace

TEST(CartoonRoom, RoomTypeChoosesTheLayoutAndCallsReachIt)
{
    struct Case
    {
        int roomType;
        int page;
    };
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 1}}) {
        CartoonRoom room;
        room.initRoom(lesson(c.roomType));
        EXPECT_EQ(room.stack()->currentIndex(), c.page) << c.roomType;
        EXPECT_EQ(room.isSit(), c.page == 1) << c.roomType;
        EXPECT_TRUE(room.isVisible());
    }

    auto teacher = member("teacher", "t-1");
    CartoonRoom room;
    room.resize(1220, 718);
    room.initRoom(lesson(0));
    room.addVideoUser(teacher.get());
    EXPECT_EQ(room.standRoom()->teacherTile()->videoUser(), teacher.get());
    room.setLiveStatus(3);
    EXPECT_EQ(room.standRoom()->liveStatus(), 3);
    EXPECT_EQ(room.getVideoRect(), room.standRoom()->getVideoRect());

    // A new lesson resets both layouts; the sit layout takes the calls.
    room.initRoom(lesson(1));
    EXPECT_EQ(room.standRoom()->teacherTile()->videoUser(), nullptr);
    room.addVideoUser(teacher.get());
    EXPECT_EQ(room.standRoom()->teacherTile()->videoUser(), nullptr);
    room.setLiveStatus(4);
    EXPECT_EQ(room.sitRoom()->liveStatus(), 4);
    EXPECT_EQ(room.standRoom()->liveStatus(), 3);
}

TEST(CartoonRoom, SignalsOfTheStandLayoutGoUp)
{
    CartoonRoom room;
    room.initRoom(groupLesson());
    QSignalSpy kickOff(&room, &CartoonRoom::signalUserKickOff);
    QSignalSpy report(&room, &CartoonRoom::signalShowReportWidget);
    QSignalSpy dots(&room, &CartoonRoom::sigAddDot);

    AGroupListWidget *list = room.standRoom()->groupList();
    emit list->signalUserKickOff("1006");
    emit list->signalShowReportWidget(QJsonObject{{"reportInfo", QJsonObject{}}});
    emit list->sigAddDot("KWOZXJSDZXZB_93", "{}");
    emit room.standRoom()->handsUpPanel()->signalShowReportWidget(QJsonObject{{"qvzStudentId", "s-2"}});
    emit room.standRoom()->bottomBar()->sigAddDot("KWOZXJSDZXZB_1", "{}");

    ASSERT_EQ(kickOff.count(), 1);
    EXPECT_EQ(kickOff.at(0).at(0).toString(), "1006");
    EXPECT_EQ(report.count(), 2);
    EXPECT_EQ(dots.count(), 2);

    // The strip's toasts show over the whole layout, as plain text.
    emit list->signalShowToast("<b>已下课</b>");
    AToastWidget *toast = AToastWidget::instance();
    EXPECT_EQ(toast->parentWidget(), room.standRoom());
    EXPECT_EQ(toast->displayedText(), "<b>已下课</b>");
    EXPECT_TRUE(testsupport::labelsShowingMarkup(toast).isEmpty());
}

// Hands-up, speaking and PK belong to the stand layout; in the sit layout
// they change nothing, also when the stand layout's last lesson was a group
// class.
TEST(CartoonRoom, GroupCallsDoNothingInTheSitLayout)
{
    auto local = member("student", "s-1", true);
    CartoonRoom room;
    room.resize(1220, 718);
    room.initRoom(groupLesson(0));
    room.initRoom(groupLesson(1));
    CartoonStandRoom &stand = *room.standRoom();

    room.onHandsUp(true, true, false);
    room.onSpeakingChanged(true, local.get(), true, false);
    room.setPkData(pkData(1));
    room.startPk();
    room.addPkScore(QVariantMap{{"logId", 1}, {"groupType", 1}, {"total", 2}, {"judge", 1}});
    room.updatePkScore(QVariantMap{{"success", false}});

    EXPECT_EQ(stand.speakMode(), 0);
    EXPECT_TRUE(stand.handsUpPanel()->isHidden());
    EXPECT_FALSE(local->isSpeaking());
    EXPECT_EQ(stand.pkRunning(), 0);
    EXPECT_TRUE(stand.pkScoreBar()->isHidden());
    EXPECT_NE(stand.pkBanner()->ownName()->text(), "飞龙队");
    EXPECT_EQ(stand.slideAnimation()->state(), QAbstractAnimation::Stopped);
}

TEST(CartoonStandRoom, PlacesWithoutAGroup)
{
    Room r(lesson(0));
    EXPECT_EQ(r.stand.videoArea()->geometry(), QRect(18, 26, 1184, 666));
    EXPECT_EQ(r.stand.bottomBar()->geometry(), QRect(18, 632, 1184, 60));
    EXPECT_EQ(r.stand.teacherTile()->size(), QSize(1184, 666));
    EXPECT_EQ(r.stand.chatList()->size(), QSize(344, 333));
    EXPECT_EQ(r.room.getVideoRect(), QRect(18, 26, 1184, 666));
    EXPECT_TRUE(r.stand.groupList()->isHidden());
    EXPECT_TRUE(r.stand.pkBanner()->isHidden());
    EXPECT_TRUE(r.stand.pkScoreBar()->isHidden());

    // A wider window: the video fills the height (674 x 16 / 9), centred.
    QSignalSpy sized(&r.room, &CartoonRoom::signalVideoSizeChanged);
    r.room.resize(1400, 718);
    QApplication::processEvents();
    EXPECT_EQ(r.stand.videoArea()->geometry(), QRect(101, 22, 1198, 674));
    EXPECT_GE(sized.count(), 1);
}

// In a group class the strip stands as a column at the right with the 16:9
// video under the PK banner's room; with the speaking panel open it is a row
// above the video and the panel.
TEST(CartoonStandRoom, PlacesInAGroupClass)
{
    Room r(groupLesson());
    CartoonStandRoom &stand = r.stand;
    AGroupListWidget *list = stand.groupList();
    EXPECT_EQ(list->tiles().at(0)->size(), QSize(174, 131));
    EXPECT_EQ(list->geometry(), QRect(1028, 0, 174, 718));
    EXPECT_EQ(stand.videoArea()->geometry(), QRect(29, 145, 988, 555));
    EXPECT_EQ(stand.bottomBar()->geometry(), QRect(29, 640, 988, 60));
    // The score bar and the banner share one row wholly above the video.
    EXPECT_EQ(stand.pkScoreBar()->width(), 592);
    EXPECT_EQ(stand.pkScoreBar()->geometry().bottom() + 1 + CartoonStandRoom::BoardGap, 145);
    EXPECT_EQ(stand.pkBanner()->geometry().top(), 145 - 100 + (100 - CartoonStandRoom::BoardGap - 50) / 2);

    // Below the window's title bar: the strip, the banner and the score bar
    // start under it, the video keeps its row beneath them.
    stand.setTitleBand(72);
    EXPECT_EQ(list->geometry().top(), 72);
    EXPECT_GE(stand.pkScoreBar()->geometry().top(), 72);
    EXPECT_GE(stand.pkBanner()->geometry().top(), 72);
    EXPECT_LT(stand.pkScoreBar()->geometry().bottom(), stand.videoArea()->geometry().top());
    EXPECT_LE(stand.videoArea()->geometry().bottom(), r.room.height());
    // In every window size the video ends 18 pixels above the bottom, with
    // no band of the background under it (a window too narrow for its height
    // keeps the spare height above the board).
    for (const QSize size : {QSize(1024, 718), QSize(1434, 810), QSize(1920, 1080)}) {
        r.room.resize(size);
        QApplication::processEvents();
        const QRect video = stand.videoArea()->geometry();
        EXPECT_EQ(video.bottom() + 1, stand.height() - 18) << size.width();
        EXPECT_LT(stand.pkScoreBar()->geometry().bottom(), video.top()) << size.width();
        EXPECT_GE(stand.pkScoreBar()->geometry().top(), 72) << size.width();
    }
    r.room.resize(1220, 718);
    QApplication::processEvents();
    stand.setTitleBand(0);

    r.room.onHandsUp(true, false, false);
    EXPECT_EQ(list->tiles().at(4)->size(), QSize(216, 162));
    EXPECT_EQ(list->geometry(), QRect(30, 12, 1160, 162));
    EXPECT_EQ(stand.videoArea()->geometry(), QRect(16, 198, 880, 495));
    EXPECT_EQ(stand.handsUpPanel()->geometry(), QRect(912, 198, 292, 495));
    EXPECT_EQ(stand.bottomBar()->geometry(), QRect(16, 633, 880, 60));
    EXPECT_EQ(r.room.getVideoRect(), QRect(16, 198, 880, 495));

    // A resize keeps the row while the panel is open.
    r.room.resize(1400, 800);
    QApplication::processEvents();
    EXPECT_EQ(list->tiles().at(0)->size(), QSize(236, 177)) << "row tiles are at most 236 wide";
    EXPECT_EQ(stand.handsUpPanel()->geometry().left(), stand.videoArea()->geometry().right() + 17);
}

TEST(CartoonStandRoom, ChatOverTheVideoWithTheBarsInput)
{
    Room r(lesson(0));
    AChatBusiness *chat = r.stand.chatBusiness();
    EXPECT_EQ(chat->chatList(), r.stand.chatList());
    ASSERT_NE(r.stand.bottomBar()->getChatOperateWidget(), nullptr);
    EXPECT_EQ(chat->chatOperateWidget(), r.stand.bottomBar()->getChatOperateWidget());
    EXPECT_TRUE(chat->isAttached());
    EXPECT_EQ(r.stand.chatList()->width(), 344);

    r.room.receiveIMMsg(roomstest::chatMessage("<i>你好</i>"));
    EXPECT_TRUE(testsupport::labelsShowingMarkup(r.stand.chatList()).isEmpty());

    // A recorded lesson's 250 lines: the chat keeps the newest 201 (its limit
    // of 200 is checked before each new line).
    for (int i = 0; i < 250; ++i)
        r.room.onUpdateIM(roomstest::chatMessage(QString("line %1").arg(i)));
    AChatListWidget *list = r.stand.chatList();
    ASSERT_EQ(list->messageCount(), 201);
    auto text = [list](int position) {
        auto *line = qobject_cast<AChatItemWidget *>(list->lineAt(position));
        return line ? line->textView()->toPlainText() : QString();
    };
    EXPECT_TRUE(text(1).endsWith("line 49")) << text(1).toStdString();
    EXPECT_TRUE(text(201).endsWith("line 249")) << text(201).toStdString();

    r.room.setChatEnabled(false, true);
    EXPECT_EQ(chat->lastToastText(), "老师关闭了讨论区，请认真听课");
    r.room.resetRoom();
    EXPECT_FALSE(chat->isAttached());
}

// Each status shows its picture on its background (or the video); the same
// status twice changes nothing, also after a reset; an unlisted one is only
// kept.
TEST(CartoonStandRoom, StatusPicturesByState)
{
    const QString gradient = "qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 rgba(255, 255, 255, 0.3),"
                             "stop:1 rgba(255, 255, 255, 0.15))";
    struct Case
    {
        int status;
        QString picture;
        QString background;
    };
    const Case cases[] = {
        {1, "imageDir:/common/livingAlready.png", gradient},
        {0, "imageDir:/cartoonStandRoom/cartoonStandLivingNotStarted.png", gradient},
        {4, "imageDir:/common/livingNetError.png", gradient},
        {3, "imageDir:/cartoonStandRoom/cartoonStandLivingFinish.png", "rgba(255, 255, 255, 0.15)"},
    };
    Room r(lesson(0));
    QWidget *frame = r.stand.statusFrame();
    for (const Case &c : cases) {
        r.room.setLiveStatus(2);
        EXPECT_TRUE(frame->isHidden());
        EXPECT_FALSE(r.stand.teacherTile()->isHidden());
        r.room.setLiveStatus(c.status);
        EXPECT_FALSE(frame->isHidden()) << c.status;
        EXPECT_TRUE(r.stand.teacherTile()->isHidden()) << c.status;
        EXPECT_EQ(frame->styleSheet(),
                  QString("QWidget#m_videoStandFrame{background-image: url(%1);background-repeat:no-repeat;"
                          "border-radius:10;background-position:center center;background-color: %2;}")
                      .arg(c.picture, c.background))
            << c.status;
        EXPECT_FALSE(QImage(QString(c.picture).replace("imageDir:", ":/kworooms/imageDir")).isNull()) << c.status;
    }

    frame->setStyleSheet("untouched");
    r.room.setLiveStatus(3);
    r.room.resetRoom();
    r.room.setLiveStatus(3);
    EXPECT_EQ(frame->styleSheet(), "untouched");
    r.room.setLiveStatus(5);
    EXPECT_EQ(frame->styleSheet(), "untouched");
    EXPECT_EQ(r.stand.liveStatus(), 5);
    r.room.setLiveStatus(3);
    EXPECT_TRUE(frame->styleSheet().contains("cartoonStandLivingFinish.png"));
}

// A recorded lesson's view lies over the teacher's tile, rounded, waits as
// not started, shows with the picture, and goes back to its player.
TEST(CartoonStandRoom, RecordedPlayerOverTheTeacherTile)
{
    QWidget player; // owned by the recorded-lesson player
    {
        Room r(lesson(0));
        r.room.setLiveStatus(2);
        r.room.setPlayer(&player, nullptr);
        EXPECT_EQ(player.parentWidget(), r.stand.teacherTile());
        EXPECT_EQ(player.size(), QSize(1184, 666));
        EXPECT_FALSE(player.mask().isEmpty());
        EXPECT_EQ(r.stand.liveStatus(), 0);
        EXPECT_TRUE(player.isHidden());
        r.room.setLiveStatus(2);
        EXPECT_FALSE(player.isHidden());

        r.room.resize(1400, 800);
        QApplication::processEvents();
        EXPECT_EQ(player.size(), r.stand.teacherTile()->size());

        r.room.resetRoom();
        EXPECT_EQ(player.parentWidget(), nullptr);
        EXPECT_TRUE(player.isHidden());
        EXPECT_TRUE(player.mask().isEmpty());
        r.room.setPlayer(&player, nullptr);
    }
    // The layout went first; its player's view is still there.
    EXPECT_EQ(player.parentWidget(), nullptr);
}

TEST(CartoonStandRoom, MarkPictureOnlyFromATeacherFrame)
{
    testsupport::TempDir tmp;
    const QString path = testsupport::qstr(tmp.file("mark.png"));
    Room r(lesson(0));
    auto teacher = member("teacher", "t-1");
    r.room.addVideoUser(teacher.get());

    emit r.stand.bottomBar()->signalSaveMarkImage(path);
    EXPECT_FALSE(QFileInfo::exists(path));

    roomstest::feedFrame(r.stand.teacherTile());
    emit r.stand.bottomBar()->signalSaveMarkImage(path);
    EXPECT_EQ(QImage(path).size(), QSize(64, 48));
}

TEST(CartoonStandRoom, MembersOfAGroupClass)
{
    auto teacher = member("teacher", "t-1");
    auto screen = member("teacher_screen", "t-1_screen");
    auto local = member("student", "s-1", true);
    auto mate = member("student", "s-2");

    Room plain(lesson(0));
    for (VideoUser *u : {screen.get(), local.get(), mate.get(), static_cast<VideoUser *>(nullptr)})
        plain.room.addVideoUser(u);
    EXPECT_EQ(plain.stand.teacherTile()->videoUser(), nullptr);
    EXPECT_EQ(plain.stand.localUser(), local.get());

    Room r(groupLesson());
    EXPECT_FALSE(r.stand.groupList()->isHidden());
    for (VideoUser *u : {teacher.get(), screen.get(), local.get(), mate.get()})
        r.room.addVideoUser(u);
    EXPECT_EQ(r.stand.teacherTile()->videoUser(), teacher.get());
    EXPECT_EQ(r.stand.localUser(), local.get());

    // The layout never owns its members: one that goes reads as none.
    local.reset();
    EXPECT_EQ(r.stand.localUser(), nullptr);
    r.room.onHandsUp(true, true, false);
    EXPECT_EQ(r.stand.handsUpPanel()->boundMember(), nullptr);
    r.room.resetRoom();
    EXPECT_EQ(r.stand.teacherTile()->videoUser(), nullptr);
}

// Hands-up slides the video aside (500 ms) and opens the panel for the
// local student; a chosen speaker binds the panel; the speech's end closes
// the curtain and brings the column back; a hands-up during the curtain
// opens the panel once after it.
TEST(CartoonStandRoom, HandsUpSpeechAndCurtain)
{
    auto local = member("student", "s-1", true);
    auto mate = member("student", "s-2");
    Room r(groupLesson());
    r.room.addVideoUser(local.get());
    r.room.addVideoUser(mate.get());
    CartoonStandRoom &stand = r.stand;
    GroupHandsUpWidget *panel = stand.handsUpPanel();
    const QRect column = stand.videoArea()->geometry();

    r.room.onHandsUp(true, false, true);
    EXPECT_EQ(stand.slideAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(stand.slideAnimation()->duration(), 500);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(stand.groupList()->isHidden());
    EXPECT_EQ(stand.speakMode(), 1);
    ASSERT_TRUE(waitUntil([&] { return !panel->isHidden(); }, kAnimationWaitMs));
    EXPECT_FALSE(stand.groupList()->isHidden());
    EXPECT_TRUE(stand.groupList()->isHorizontal());
    EXPECT_TRUE(panel->isHandsUpMode());
    EXPECT_EQ(panel->boundMember(), local.get());
    const QRect row = stand.videoArea()->geometry();
    EXPECT_NE(row, column);
    EXPECT_EQ(stand.slideAnimation()->endValue().toRect(), row);

    r.room.onSpeakingChanged(true, mate.get(), true, false);
    EXPECT_TRUE(mate->isSpeaking());
    EXPECT_FALSE(panel->isHandsUpMode());
    EXPECT_EQ(panel->boundMember(), mate.get());

    r.room.onSpeakingChanged(false, mate.get(), false, true);
    EXPECT_FALSE(mate->isSpeaking());
    EXPECT_TRUE(stand.isClosing());
    EXPECT_EQ(panel->tip()->text(), "学习师结束了ta的发言");
    // A hands-up while the curtain closes waits for it.
    r.room.onHandsUp(true, true, true);
    EXPECT_TRUE(stand.isReopenPending());
    EXPECT_EQ(stand.slideAnimation()->state(), QAbstractAnimation::Stopped);
    ASSERT_TRUE(waitUntil([&] { return !stand.isClosing(); }, kAnimationWaitMs));
    EXPECT_FALSE(stand.isReopenPending());
    EXPECT_EQ(stand.speakMode(), 1);
    EXPECT_EQ(stand.slideAnimation()->startValue().toRect(), column) << "the slide starts from the column";
    ASSERT_TRUE(waitUntil([&] { return !panel->isHidden(); }, kAnimationWaitMs));
    EXPECT_EQ(stand.videoArea()->geometry(), row);

    // The next speech ends with the column: the reopening was used up.
    r.room.onSpeakingChanged(true, local.get(), true, false);
    r.room.onSpeakingChanged(false, local.get(), false, false);
    ASSERT_TRUE(waitUntil([&] { return !stand.isClosing(); }, kAnimationWaitMs));
    EXPECT_EQ(stand.speakMode(), 0);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(stand.groupList()->isHorizontal());
    EXPECT_EQ(stand.videoArea()->geometry(), column);
    EXPECT_FALSE(stand.pkBanner()->isHidden());
}

// Without the slide the panel opens at once; closing the hands-up, or a new
// lesson, in the middle of a slide or a curtain ends it there.
TEST(CartoonStandRoom, HandsUpEndsCleanlyMidway)
{
    auto local = member("student", "s-1", true);
    Room r(groupLesson());
    r.room.addVideoUser(local.get());
    CartoonStandRoom &stand = r.stand;
    GroupHandsUpWidget *panel = stand.handsUpPanel();
    const QRect column = stand.videoArea()->geometry();

    r.room.onHandsUp(true, true, false);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->boundMember(), local.get());
    EXPECT_EQ(stand.slideAnimation()->state(), QAbstractAnimation::Stopped);
    r.room.onHandsUp(false, false, false);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(stand.speakMode(), 0);

    // Hidden in the middle of the slide: the slide stops, the column stays.
    r.room.onHandsUp(true, false, true);
    r.room.onHandsUp(false, false, true);
    EXPECT_EQ(stand.slideAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(stand.videoArea()->geometry(), column);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(stand.groupList()->isHidden());

    // A new lesson during the curtain: the next hands-up opens at once.
    r.room.onHandsUp(true, false, false);
    r.room.onSpeakingChanged(false, nullptr, false, false);
    EXPECT_TRUE(stand.isClosing());
    r.room.initRoom(groupLesson());
    EXPECT_FALSE(stand.isClosing());
    EXPECT_EQ(stand.speakMode(), 0);
    EXPECT_TRUE(panel->isHidden());
    r.room.onHandsUp(true, false, false);
    EXPECT_EQ(stand.speakMode(), 1);
    EXPECT_FALSE(panel->isHidden());
}

// The layout goes while its slide, its panel's curtain and its PK step run.
TEST(CartoonStandRoom, DeletedWhileItsAnimationsRun)
{
    auto local = member("student", "s-1", true);
    {
        Room r(groupLesson());
        r.room.addVideoUser(local.get());
        r.room.onHandsUp(true, false, true);
        ASSERT_EQ(r.stand.slideAnimation()->state(), QAbstractAnimation::Running);
        emit r.stand.pkScoreBar()->singlePkFinished();
        ASSERT_TRUE(r.stand.pkFinishTimer()->isActive());
    }
    {
        Room r(groupLesson());
        r.room.onHandsUp(true, false, false);
        r.room.onSpeakingChanged(false, local.get(), false, false);
        ASSERT_TRUE(r.stand.isClosing());
    }
    QApplication::processEvents();
    EXPECT_FALSE(local->isSpeaking());
}

// PK data, scores and events reach both PK widgets; the score bar shows
// while a PK runs, the banner otherwise, neither while the panel is open.
TEST(CartoonStandRoom, PkWidgetsFollowThePk)
{
    Room r(groupLesson());
    CartoonStandRoom &stand = r.stand;
    APkStartWidget *banner = stand.pkBanner();
    APkingWidget *bar = stand.pkScoreBar();

    r.room.setPkData(pkData(0));
    EXPECT_EQ(stand.pkRunning(), 0);
    EXPECT_EQ(banner->ownName()->text(), "飞龙队");
    EXPECT_EQ(bar->opponentName()->text(), "猛虎队");
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(bar->isHidden());

    r.room.updatePkScore(
        QVariantMap{{"success", true}, {"data", QVariantMap{{"groupScore", 7}, {"pkGroupScore", 4}, {"status", 3}}}});
    EXPECT_EQ(banner->ownScore()->text(), "7");
    EXPECT_EQ(bar->singlePkStatus(), 3);

    r.room.startPk();
    EXPECT_EQ(stand.pkRunning(), 1);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(banner->isHidden());

    qApp->setProperty("exciseLogId", 41);
    r.room.addPkScore(QVariantMap{{"logId", 41}, {"groupType", 1}, {"total", 6}, {"judge", 1}});
    EXPECT_EQ(bar->ownBar()->maximum(), 6);

    r.room.updatePkScore(QVariantMap{{"success", false}});
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(banner->isHidden());

    // A score event while the bar is hidden brings it back.
    r.room.addPkScore(QVariantMap{{"logId", 41}, {"groupType", 2}, {"total", 6}, {"judge", 0}});
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(banner->isHidden());

    // One PK's end: 2 s later the banner comes back with empty bars.
    stand.pkFinishTimer()->setInterval(20);
    emit bar->singlePkFinished();
    EXPECT_TRUE(waitUntil([&] { return stand.pkRunning() == 0; }));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(bar->ownBar()->maximum(), 1);

    // With the speaking panel open PK data updates the widgets, shows neither.
    r.room.onHandsUp(true, false, false);
    r.room.setPkData(pkData(1));
    EXPECT_EQ(stand.pkRunning(), 1);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(banner->isHidden());
    r.room.startPk();
    EXPECT_TRUE(bar->isHidden());
    r.room.onHandsUp(false, false, false);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(banner->isHidden());
}
