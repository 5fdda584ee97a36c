// The group strip of the cartoon stand layout: a tile follows its member
// (name, presence, microphone, combo, hand), offers watching and the own
// camera on a click; the strip places members once and sizes itself for a
// row or a column.
#include "GroupTilesTest.h"

#include "lesson/KWOOpenGLWidget.h"

#include "widgets/AToastWidget.h"

#include <QtTestHelpers.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace grouptilestest;

namespace {

// Returns the file name at the end of the first image path in the style sheet, or an empty string
// without a ".png". The length covers the name and its four-letter ending: in "/a.png" start is 0
// and end is 2, so mid(1, 5) gives "a.png".
QString audioImage(const AGroupItemWidget &tile)
{
    const QString style = tile.audioLabel()->styleSheet();
    const int end = style.indexOf(QLatin1String(".png"));
    const int start = style.lastIndexOf(QLatin1Char('/'), end);
    return end < 0 ? QString() : style.mid(start + 1, end - start + 3);
}

// A dot carries its id as the first argument and its values as JSON text in the second. The text
// is parsed so that key order does not matter in comparisons.
QJsonObject dotValue(const QSignalSpy &dots, int index)
{
    return testsupport::jsonObject(dots.at(index).at(1).toString().toStdString());
}

// The toast is one shared widget and its text stays until the next toast. Tests that expect no
// toast therefore clear it first or compare with the text already there.
QString toastText()
{
    return AToastWidget::instance()->displayedText();
}

TEST_F(GroupTilesTest, NamesAreCutAfterEightCharactersAndShownAsPlainText)
{
    struct Case
    {
        QString name;
        QString shown;
    };
    // The limit counts characters, not UTF-16 units: each emoji takes two units, yet eight of the
    // nine are kept whole. Markup counts as ordinary text, so "<b>Tom</b>" is cut to the eight
    // characters "<b>Tom</" plus the dots.
    const Case cases[] = {
        {QStringLiteral("一二三四五六七八"), QStringLiteral("一二三四五六七八")},
        {QStringLiteral("一二三四五六七八九"), QStringLiteral("一二三四五六七八...")},
        {QStringLiteral("abcdefghi"), QStringLiteral("abcdefgh...")},
        {QStringLiteral("😀😀😀😀😀😀😀😀😀"), QStringLiteral("😀😀😀😀😀😀😀😀...")},
        {QStringLiteral("<i>x</i>"), QStringLiteral("<i>x</i>")},
        {QStringLiteral("<b>Tom</b>"), QStringLiteral("<b>Tom</...")},
    };
    AGroupItemWidget tile(&room);
    tile.show();
    for (const Case &c : cases) {
        Member m;
        m.name = c.name;
        // The user dies at the end of each round while the tile still shows it, so the tile also
        // has to survive the loss of its member before it gets the next one.
        auto user = makeMember(m);
        tile.setVideoUser(user.get());
        EXPECT_EQ(tile.nameLabel()->text(), c.shown) << c.name.toStdString();
        // The tooltip keeps the full name even where the label is cut.
        EXPECT_EQ(testsupport::shownToolTip(tile.nameLabel()->toolTip()), c.name) << c.name.toStdString();
        EXPECT_TRUE(testsupport::labelsShowingMarkup(&tile).isEmpty()) << c.name.toStdString();
        EXPECT_FALSE(tile.nameLabel()->isHidden());
        EXPECT_TRUE(tile.cameraButton()->isHidden());
    }
    tile.setVideoUser(nullptr);
    EXPECT_TRUE(tile.nameLabel()->text().isEmpty());
    EXPECT_TRUE(tile.nameLabel()->toolTip().isEmpty());
}

TEST_F(GroupTilesTest, ComboBadgeAndPresenceFollowTheMember)
{
    struct Combo
    {
        int combo;
        const char *image;
        int width;
    };
    // No badge below 2, an image by number at 62 wide for the tested 2 and 6, and one shared image
    // at 69 wide from 7 on. The closing 0 comes after 100 to show that a visible badge goes away
    // again.
    const Combo combos[] = {{1, nullptr, 0},         {2, "combo2.png", 62},     {6, "combo6.png", 62},
                            {7, "combo666.png", 69}, {100, "combo666.png", 69}, {0, nullptr, 0}};
    AGroupItemWidget tile(&room);
    tile.show();
    auto user = makeMember(Member());
    tile.setVideoUser(user.get());
    for (const Combo &c : combos) {
        // Set on the member after binding, so the tile has to follow the member's change and not
        // just read the value once.
        user->setCombo(c.combo);
        EXPECT_EQ(tile.comboLabel()->isVisible(), c.image != nullptr) << c.combo;
        if (c.image) {
            const QString style = tile.comboLabel()->styleSheet();
            EXPECT_TRUE(style.contains(QStringLiteral("imageDir:/combo/") + c.image)) << c.combo;
            EXPECT_TRUE(style.contains(QStringLiteral("width:%1;").arg(c.width))) << c.combo;
        }
    }

    // Present, speaking, gone and empty.
    user->setCombo(3);
    EXPECT_TRUE(tile.mainVideoWidget()->isVisible());
    EXPECT_FALSE(tile.statusBackWidget()->isVisible());
    EXPECT_EQ(tile.videoTile()->videoUser(), user.get());
    // While the member speaks, the tile shows a status text in place of the video, and the video
    // returns afterwards without a new binding.
    user->setSpeaking(true);
    EXPECT_EQ(tile.statusLabel()->text(), QStringLiteral("发言中"));
    EXPECT_FALSE(tile.mainVideoWidget()->isVisible());
    user->setSpeaking(false);
    EXPECT_TRUE(tile.mainVideoWidget()->isVisible());
    user->setOnline(false);
    EXPECT_EQ(tile.statusLabel()->text(), QStringLiteral("已离场"));
    EXPECT_TRUE(tile.statusBackWidget()->isVisible());
    // The combo is still 3 here; absence alone hides the badge.
    EXPECT_FALSE(tile.comboLabel()->isVisible());
    tile.setVideoUser(nullptr);
    EXPECT_EQ(tile.statusLabel()->text(), QStringLiteral("待加入"));
    EXPECT_EQ(tile.videoTile()->videoUser(), nullptr);
    EXPECT_EQ(tile.videoUser(), nullptr);

    // The member's signals no longer reach an emptied tile.
    user->setOnline(true);
    EXPECT_EQ(tile.statusLabel()->text(), QStringLiteral("待加入"));
}

// An open microphone runs through its images by timer, a closed one shows a still image, and an
// absent member shows none. The same tile is then given to the student himself, for whom changes
// come as toasts.
TEST_F(GroupTilesTest, OpenMicrophoneStepsThroughItsFourImages)
{
    AGroupItemWidget tile(&room);
    tile.show();
    Member m;
    m.audio = true;
    auto user = makeMember(m);
    tile.setVideoUser(user.get());
    ASSERT_TRUE(tile.audioLabel()->isVisible());
    EXPECT_EQ(audioImage(tile), QStringLiteral("microphone0.png"));
    EXPECT_TRUE(tile.audioTimer()->isActive());
    EXPECT_EQ(tile.audioTimer()->interval(), 200);

    QStringList steps;
    for (int i = 0; i < 5; ++i) {
        // The slot is called directly, and no events are processed between the calls, so the
        // running timer cannot slip in a step of its own.
        tile.slotAudioTimerOut();
        steps << audioImage(tile);
    }
    // The tile starts at image 0, so five steps give 1, 2, 3, then back to 0 and on to 1.
    EXPECT_EQ(steps, (QStringList{"microphone1.png", "microphone2.png", "microphone3.png", "microphone0.png",
                                  "microphone1.png"}));

    // The second argument tells who made the change: true for the teacher, false for the tutor, as
    // the toast rows below use it. A closed microphone keeps its label but stops the timer.
    user->setEnableAudio(false, true);
    EXPECT_EQ(audioImage(tile), QStringLiteral("microphoneClose.png"));
    EXPECT_TRUE(tile.audioLabel()->isVisible());
    EXPECT_FALSE(tile.audioTimer()->isActive());
    user->setEnableAudio(true, true);
    EXPECT_TRUE(tile.audioTimer()->isActive());
    // The microphone is open again at this point, so it is the absence that must hide the label
    // and stop the timer.
    user->setOnline(false);
    EXPECT_FALSE(tile.audioLabel()->isVisible());
    EXPECT_FALSE(tile.audioTimer()->isActive());

    // The student's own tile has no microphone but says who changed it.
    struct Toast
    {
        bool open;
        bool teacher;
        const char *text;
    };
    const Toast toasts[] = {{true, true, "老师开启了麦克风，可以发言啦"},
                            {true, false, "学习师已解禁你的麦克风，请认真听课"},
                            {false, true, "老师关闭了麦克风，发言结束啦"},
                            {false, false, "你已被学习师禁言，请不要说与课堂无关的话"}};
    Member me;
    me.id = QStringLiteral("tav_s_7");
    me.local = true;
    auto local = makeMember(me);
    tile.setVideoUser(local.get());
    EXPECT_FALSE(tile.audioLabel()->isVisible());
    for (const Toast &t : toasts) {
        local->setEnableAudio(t.open, t.teacher);
        EXPECT_EQ(toastText(), QString::fromUtf8(t.text));
        EXPECT_FALSE(tile.audioLabel()->isVisible());
    }
    // Outside the lecturer's room the tile stays silent.
    qApp->setProperty("roomType", 2);
    local->setEnableAudio(true, true);
    // Opening by the teacher would have shown the first row's text. The fourth row's text is still
    // there, so no new toast was shown.
    EXPECT_EQ(toastText(), QString::fromUtf8(toasts[3].text));
}

// Every case presses the tile in the same way, and only a bound, present and silent member may
// bring up the mask. The timer that takes it down again must run exactly when the mask shows.
TEST_F(GroupTilesTest, MaskOnlyOverAPresentMemberWhoIsNotSpeaking)
{
    struct Case
    {
        const char *name;
        bool bound;
        bool online;
        bool speaking;
        bool mask;
    };
    const Case cases[] = {{"present", true, true, false, true},
                          {"speaking", true, true, true, false},
                          {"departed", true, false, false, false},
                          {"empty", false, false, false, false}};
    for (const Case &c : cases) {
        AGroupItemWidget tile(&room);
        tile.show();
        Member m;
        m.online = c.online;
        auto user = makeMember(m);
        // Speaking is set before the binding, so the tile has to read the state it finds and
        // cannot wait for a change signal.
        if (c.speaking)
            user->setSpeaking(true);
        if (c.bound)
            tile.setVideoUser(user.get());
        pressTile(tile);
        EXPECT_EQ(tile.maskWidget()->isVisible(), c.mask) << c.name;
        EXPECT_EQ(tile.reportTimer()->isActive(), c.mask) << c.name;
        if (c.mask) {
            EXPECT_EQ(tile.reportTimer()->interval(), 3000);
            EXPECT_TRUE(tile.lookButton()->isVisible());
            EXPECT_TRUE(tile.reportButton()->isVisible());
            // Calls the timer's slot directly rather than waiting three seconds; it must hide the
            // mask and stop the timer.
            tile.slotReportTimerOut();
            EXPECT_FALSE(tile.maskWidget()->isVisible());
            EXPECT_FALSE(tile.reportTimer()->isActive());
        }
    }
}

TEST_F(GroupTilesTest, WatchingATeammateDependsOnTheRoom)
{
    struct Case
    {
        const char *name;
        bool fast;
        bool roomMuted;
        bool video;
        const char *toast;
        bool watched;
    };
    // The rows also fix the order of the reasons: the end of class wins over fast mode when both
    // hold, and a closed camera is named when neither does.
    const Case cases[] = {
        {"watch", false, false, true, nullptr, true},
        {"fast mode", true, false, true, "极速模式下不能打开视频窗哦", false},
        {"after class", false, true, true, "已下课", false},
        {"after class in fast mode", true, true, true, "已下课", false},
        {"camera off", false, false, false, "队友未打开摄像头", false},
    };
    for (const Case &c : cases) {
        Strip strip(&room);
        AGroupItemWidget &tile = strip.tile(1);
        auto user = makeMember(Member());
        strip.list.addVideoUser(user.get());
        // Start from an unwatched teammate.
        pressTile(tile);
        // A teammate is watched from the moment he is added, so this first click turns watching
        // off and the button then offers to watch.
        QTest::mouseClick(tile.lookButton(), Qt::LeftButton);
        ASSERT_EQ(tile.lookButton()->text(), QStringLiteral("看ta")) << c.name;
        user->setFastMode(c.fast);
        user->setVideoMutedByRoom(c.roomMuted);
        if (!c.video)
            user->setEnableVideo(false);
        // Clears the shared text so that the row without a toast is not compared with the toast of
        // an earlier one.
        AToastWidget::instance()->showToast(QString());
        // Created after the preparing click, so the single dot expected below belongs to the click
        // under test.
        QSignalSpy dots(&strip.list, &AGroupListWidget::sigAddDot);

        pressTile(tile);
        QTest::mouseClick(tile.lookButton(), Qt::LeftButton);
        // The dot goes out for a refused click as well; it counts the click, not its success.
        ASSERT_EQ(dots.count(), 1) << c.name;
        EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_93"));
        EXPECT_EQ(dotValue(dots, 0),
                  (QJsonObject{
                      {"courseId", "courseId-v"}, {"diyLessonId", "diyLessonId-v"}, {"ryid", "ryId-v"}, {"type", 1}}));
        EXPECT_EQ(toastText(), c.toast ? QString::fromUtf8(c.toast) : QString()) << c.name;
        if (c.toast) {
            // Over the layout that holds the list.
            EXPECT_EQ(AToastWidget::instance()->parentWidget(), &strip.layout) << c.name;
        }
        // A refusal must leave the teammate unwatched: no video, no bound user, and a button that
        // still offers to watch. The mask closes in either case.
        EXPECT_EQ(tile.videoTile()->isVisible(), c.watched) << c.name;
        EXPECT_EQ(tile.videoTile()->videoUser(), c.watched ? user.get() : nullptr) << c.name;
        EXPECT_EQ(tile.lookButton()->text(), c.watched ? QStringLiteral("不看ta") : QStringLiteral("看ta"));
        EXPECT_FALSE(tile.maskWidget()->isVisible()) << c.name;
    }
}

// With no list or layout around it, the tile is its own window and the toast has to take that as
// its parent. Fast mode serves only to provoke a toast.
TEST_F(GroupTilesTest, ALoneTileToastsOverItsOwnWindow)
{
    AGroupItemWidget tile;
    tile.show();
    auto user = makeMember(Member());
    user->setFastMode(true);
    tile.setVideoUser(user.get());
    pressTile(tile);
    QTest::mouseClick(tile.lookButton(), Qt::LeftButton);
    EXPECT_EQ(AToastWidget::instance()->parentWidget(), &tile);
    EXPECT_TRUE(AToastWidget::instance()->isVisible());
}

TEST_F(GroupTilesTest, OwnCameraSwitchSendsItsTimeOnTurningOff)
{
    qint64 now = 1765566000000;
    Strip strip(&room);
    AGroupItemWidget &tile = strip.tile(0);
    // The clock reads now by reference, so the test moves time by changing the variable. It is set
    // before the member is added, because the camera's running time starts with that.
    tile.setClock([&now] { return now; });
    QSignalSpy dots(&strip.list, &AGroupListWidget::sigAddDot);
    Member me;
    me.id = QStringLiteral("tav_s_7");
    me.local = true;
    auto user = makeMember(me);
    strip.list.addVideoUser(user.get());
    // Adding the student himself already sends the first dot, with no click.
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_104"));
    const QJsonObject ids{
        {"courseId", "courseId-v"}, {"diyLessonId", "diyLessonId-v"}, {"qvzStudentId", "qvzStudentId-v"}};
    EXPECT_EQ(dotValue(dots, 0), ids);
    // The student's own tile has no name, microphone, watch or report controls; its mask offers
    // only the camera switch.
    EXPECT_TRUE(tile.nameLabel()->isHidden());
    EXPECT_TRUE(tile.audioLabel()->isHidden());
    EXPECT_TRUE(tile.lookButton()->isHidden());
    EXPECT_TRUE(tile.reportButton()->isHidden());
    ASSERT_EQ(tile.cameraButton()->text(), QStringLiteral("关闭摄像头"));

    // Off after 90 seconds, then on again.
    now += 90000;
    pressTile(tile);
    ASSERT_TRUE(tile.cameraButton()->isVisible());
    QTest::mouseClick(tile.cameraButton(), Qt::LeftButton);
    ASSERT_EQ(dots.count(), 2);
    EXPECT_EQ(dots.at(1).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_105"));
    QJsonObject off = ids;
    // The time since the camera went on, in milliseconds: now has moved by 90000 since the member
    // was added. Only the dot for turning off carries it.
    off.insert("CameraTime", 90000);
    EXPECT_EQ(dotValue(dots, 1), off);
    EXPECT_FALSE(user->isWatchVideo());
    EXPECT_FALSE(tile.videoTile()->isVisible());
    EXPECT_EQ(tile.cameraButton()->text(), QStringLiteral("开启摄像头"));
    EXPECT_FALSE(tile.maskWidget()->isVisible());

    pressTile(tile);
    QTest::mouseClick(tile.cameraButton(), Qt::LeftButton);
    ASSERT_EQ(dots.count(), 3);
    // Turning on again sends a different id from the one sent when the member was added, and no
    // time.
    EXPECT_EQ(dots.at(2).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_106"));
    EXPECT_EQ(dotValue(dots, 2), ids);
    EXPECT_TRUE(user->isWatchVideo());
    EXPECT_TRUE(tile.videoTile()->isVisible());

    // The tutor closed the camera: the switch only says so.
    user->setEnableVideo(false);
    AToastWidget::instance()->showToast(QString());
    pressTile(tile);
    QTest::mouseClick(tile.cameraButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("学习师已关闭你的摄像头，请认真听课"));
    // The click is answered with a toast alone, so the student's own choice stays on and is not
    // lost through the tutor's block.
    EXPECT_TRUE(user->isWatchVideo());
}

TEST_F(GroupTilesTest, StripHoldsEachMemberOnceAndForgetsDeletedOnes)
{
    Strip strip(&room);
    Member me;
    me.id = QStringLiteral("tav_s_7");
    me.local = true;
    auto local = makeMember(me);
    std::vector<std::unique_ptr<VideoUser>> mates;
    for (int i = 0; i < 5; ++i) {
        Member m;
        m.id = QStringLiteral("tav_s_%1").arg(10 + i);
        mates.push_back(makeMember(m));
    }
    strip.list.addVideoUser(nullptr);
    // A teammate comes before the student himself, yet the first tile must stay free for the
    // student, as the order checked below shows.
    strip.list.addVideoUser(mates[0].get());
    strip.list.addVideoUser(local.get());
    // Member 0 is already in tile 1 and is passed over, members 1 to 3 take tiles 2 to 4, and
    // member 4 is dropped because no tile is left.
    for (int i = 0; i < 5; ++i)
        strip.list.addVideoUser(mates[size_t(i)].get()); // the first twice, the fifth finds no tile
    const auto shown = [&] {
        QList<VideoUser *> users;
        for (AGroupItemWidget *tile : strip.list.tiles())
            users << tile->videoUser();
        return users;
    };
    EXPECT_EQ(shown(),
              (QList<VideoUser *>{local.get(), mates[0].get(), mates[1].get(), mates[2].get(), mates[3].get()}));

    // A member deleted by the controller leaves a waiting tile; a member
    // already shown further on is not shown twice.
    mates[0].reset();
    // Member 4 does not move up by itself when the tile falls empty; the list keeps no queue, and
    // he has to be added again.
    EXPECT_EQ(strip.tile(1).videoUser(), nullptr);
    EXPECT_EQ(strip.tile(1).statusLabel()->text(), QStringLiteral("待加入"));
    EXPECT_FALSE(strip.tile(1).audioLabel()->isVisible());
    // Member 2 sits in tile 3, behind the gap. The list has to look through all tiles before it
    // fills the first empty one, or he would appear twice.
    strip.list.addVideoUser(mates[2].get());
    EXPECT_EQ(strip.tile(1).videoUser(), nullptr);
    strip.list.addVideoUser(mates[4].get());
    EXPECT_EQ(strip.tile(1).videoUser(), mates[4].get());

    // Hands go down with the column and with hideHandups.
    mates[4]->onStudentHand(); // no operator: nothing is sent
    strip.tile(1).slotStudentHandup(true);
    EXPECT_TRUE(strip.tile(1).handupLabel()->isVisible());
    strip.list.hideHandups();
    EXPECT_FALSE(strip.tile(1).handupLabel()->isVisible());
    // Changing to a row leaves hands alone, so the one raised next through the member's signal is
    // visible until the change back to a column takes it down.
    strip.list.setHorizontal(true);
    emit mates[4]->signalStudentHanup(true);
    EXPECT_TRUE(strip.tile(1).handupLabel()->isVisible());
    strip.list.setHorizontal(false);
    EXPECT_FALSE(strip.tile(1).handupLabel()->isVisible());

    // Empties the student's own tile too, but keeps all five tiles in place.
    strip.list.clearUsers();
    EXPECT_EQ(shown(), (QList<VideoUser *>{nullptr, nullptr, nullptr, nullptr, nullptr}));
}

TEST_F(GroupTilesTest, RowAndColumnSizeTheTilesAndTheList)
{
    struct Case
    {
        bool row;
        int width;
        int height;
        QSize tile;
        QSize list;
    };
    // Tiles are close to 4:3, for example 236 by 177, or 174 by 131 after rounding. A row is as
    // wide as five tiles and four gaps of 20: 5 * 236 + 80 = 1260 and 5 * 224 + 80 = 1200. A
    // column is one tile wide and keeps the full height given.
    const Case cases[] = {
        {true, 1400, 718, {236, 177}, {1260, 177}},
        {true, 1220, 718, {224, 168}, {1200, 168}},
        {false, 1220, 718, {174, 131}, {174, 718}},
        {false, 1220, 560, {133, 100}, {133, 560}},
    };
    for (const Case &c : cases) {
        Strip strip(&room);
        strip.list.setHorizontal(c.row);
        strip.list.resizeTiles(c.width, c.height);
        EXPECT_TRUE(strip.list.isHorizontal() == c.row);
        EXPECT_EQ(strip.list.size(), c.list) << c.width << "x" << c.height;
        for (AGroupItemWidget *tile : strip.list.tiles()) {
            EXPECT_EQ(tile->size(), c.tile) << c.width << "x" << c.height;
            EXPECT_TRUE(tile->isVisible());
        }
        // Each next tile right of (row) or below (column) the one before.
        const QPoint first = strip.tile(0).mapTo(&strip.list, QPoint());
        const QPoint second = strip.tile(1).mapTo(&strip.list, QPoint());
        if (c.row)
            EXPECT_EQ(second - first, QPoint(c.tile.width() + 20, 0));
        else
            EXPECT_EQ(second.x(), first.x());
        // Only a lower bound, because a column has height to spare: five tiles of 131 and four
        // gaps of 10 need 695 of 718.
        if (!c.row) {
            EXPECT_GE(second.y() - first.y(), c.tile.height() + 10);
        }
    }

    // The parts of a tile follow its size; a layout too small for tiles
    // leaves the sizes as they were.
    Strip strip(&room);
    // The size too small for tiles is tried as a row and as a column. Turning back to a row must
    // then bring up the 1260 by 177 worked out from 1400 by 718.
    strip.list.setHorizontal(true);
    strip.list.resizeTiles(1400, 718);
    strip.list.resizeTiles(90, 50);
    strip.list.setHorizontal(false);
    strip.list.resizeTiles(90, 50);
    strip.list.setHorizontal(true);
    EXPECT_EQ(strip.list.size(), QSize(1260, 177));
    AGroupItemWidget &tile = strip.tile(1);
    // The name sits 4 from the left and bottom edges, and the microphone 4 from the right and
    // bottom ones. With a tile of 236 by 177 that puts the name at y 151 and the microphone at
    // 206, 141.
    EXPECT_EQ(tile.nameLabel()->pos(), QPoint(4, 177 - 22 - 4));
    EXPECT_EQ(tile.audioLabel()->geometry(), QRect(236 - 26 - 4, 177 - 32 - 4, 26, 32));
    // The raised hand takes the same place as the microphone.
    EXPECT_EQ(tile.handupLabel()->pos(), tile.audioLabel()->pos());
    // Centred with integer division: (177 - 30) / 2 gives 73, not 73.5.
    EXPECT_EQ(tile.statusLabel()->geometry(), QRect((236 - 66) / 2, (177 - 30) / 2, 66, 30));
    EXPECT_EQ(tile.maskWidget()->size(), QSize(236, 177));
    // Report and watch buttons share the width in two halves of 118, side by side at the same
    // height. The camera button below is centred alone, since the student's own tile hides the
    // other two.
    EXPECT_EQ(tile.reportButton()->geometry(), QRect(0, (177 - 21) / 2, 118, 21));
    EXPECT_EQ(tile.lookButton()->geometry(), QRect(118, (177 - 21) / 2, 118, 21));
    EXPECT_EQ(tile.cameraButton()->geometry(), QRect((236 - 90) / 2, (177 - 25) / 2, 90, 25));
}

} // namespace
