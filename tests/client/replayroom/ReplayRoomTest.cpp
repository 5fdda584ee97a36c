// The replay window with the program's replay player and real widgets on
// the offscreen platform: sizing, the auto-hiding tools, play toggling,
// leaving through the confirmation and the lesson's layout choice.
#include "ReplayRoomTest.h"

using namespace replayroomtest;

namespace {

TEST(ReplayRoomGeometry, CentredWhenTheScreenIsWideEnoughElseOnePixelBeyondEveryEdge)
{
    EXPECT_EQ(ReplayRoom::replayGeometry(QRect(0, 0, 1920, 1080)), QRect(243, 135, 1434, 810));
    EXPECT_EQ(ReplayRoom::replayGeometry(QRect(0, 0, 1366, 768)), QRect(-1, -1, 1368, 770));
}

TEST_F(ReplayRoomTest, ShownOnASmallScreenTheMainAreaFillsTheWindowFromTheCorner)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_LT(screen.width(), ReplayRoom::EnterWidth) << "the offscreen screen is expected to be small";
    EXPECT_EQ(window->minimumSize(), QSize(1024, 718));
    // The offscreen screen is smaller than any the window is made for.
    window->setMinimumSize(0, 0);
    showLesson(302);
    EXPECT_EQ(window->geometry(), ReplayRoom::replayGeometry(screen));
    EXPECT_EQ(window->mainBackWidget()->geometry(), QRect(QPoint(0, 0), window->size()));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->objectName(), "ReplayRoom");
    // The player's toolbar now lives in the main area, along its bottom edge
    // up to the sit layout's side column.
    QWidget *main = window->mainBackWidget();
    EXPECT_EQ(toolBar()->parentWidget(), main);
    auto *sit = qobject_cast<ReplaySitLayout *>(window->activeRoom()->current());
    ASSERT_NE(sit, nullptr);
    const int columnLeft = sit->mapTo(main, sit->sideColumnRect().topLeft()).x();
    EXPECT_EQ(toolBar()->geometry(), QRect(0, main->height() - 120, qMin(columnLeft, main->width()), 120));
    EXPECT_TRUE(qApp->property("isHideTitle").toBool());
}

// In the sit layouts the side column runs from the top of the room (the
// teacher tile) to its bottom (the chat's notice line); the title bar and
// the player's toolbar, which lie over the room, stop short of it so that
// the bars and the tile's picture (with its caption) or the chat stay apart.
TEST_F(ReplayRoomTest, TheToolsLieBesideTheSideColumnNotOverIt)
{
    struct Case
    {
        const char *name;
        int cartoon;
    };
    const Case cases[] = {{"normalSit", 0}, {"cartoonSit", 1}};
    const QString shots = QString::fromUtf8(KWO_REPLAY_SCREENSHOTS);
    QDir().mkpath(shots);
    window->setMinimumSize(0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showLesson(302, c.cartoon);
        window->resize(1434, 810);
        auto *layout = qobject_cast<ReplaySitLayout *>(window->activeRoom()->current());
        ASSERT_NE(layout, nullptr);
        QWidget *tile = layout->cameraHost();
        QWidget *main = window->mainBackWidget();
        const auto tileRect = [&] { return QRect(tile->mapTo(main, QPoint(0, 0)), tile->size()); };
        // The column settles once the layouts have taken the new size.
        ASSERT_TRUE(waitUntil([&] { return tileRect().right() == main->width() - (c.cartoon ? 21 : 1); }, 5000))
            << tileRect().right();
        moveMouse(window.get(), QPoint(300, 300));
        ASSERT_TRUE(window->title()->isVisible());
        EXPECT_EQ(window->title()->y(), 0);
        EXPECT_FALSE(window->title()->geometry().intersects(tileRect()))
            << "title " << window->title()->geometry().right() << " tile " << tileRect().left();
        ASSERT_TRUE(toolBar()->isVisible());
        QLabel *notice = layout->replayNotice();
        const QRect noticeRect(notice->mapTo(main, QPoint(0, 0)), notice->size());
        EXPECT_EQ(toolBar()->geometry().bottom(), main->height() - 1);
        EXPECT_FALSE(toolBar()->geometry().intersects(noticeRect))
            << "toolbar " << toolBar()->geometry().right() << " notice " << noticeRect.left();
        EXPECT_FALSE(toolBar()->geometry().intersects(tileRect()));
        EXPECT_TRUE(window->grab().save(shots + "/replayToolsBesideColumn-" + c.name + ".png"));
        window->hide();
    }
}

// Down to the smallest window the sit layouts (normal and cartoon) keep the
// courseware, the teacher tile and the chat apart, the tile as wide as the
// column.
TEST_F(ReplayRoomTest, TheSitLayoutKeepsTheChatColumnBesideTheCoursewareDownToTheSmallestWindow)
{
    const QString shots = QString::fromUtf8(KWO_REPLAY_SCREENSHOTS);
    QDir().mkpath(shots);
    const struct
    {
        const char *name;
        int cartoon;
        int margin; // around the parts
        int designColumn;
    } layouts[] = {{"replaySit", 0, 0, 264}, {"replayCartoonSit", 1, 20, 256}};
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.name);
        window->resize(1220, 718);
        showLesson(302, l.cartoon);
        auto *layout = qobject_cast<ReplaySitLayout *>(window->activeRoom()->current());
        ASSERT_NE(layout, nullptr);
        QWidget *main = window->mainBackWidget();
        const auto inMain = [main](const QWidget *w) { return QRect(w->mapTo(main, QPoint(0, 0)), w->size()); };
        const auto text = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        for (const QSize size : {QSize(1434, 810), QSize(1024, 718)}) {
            const QString name = QStringLiteral("%1-%2x%3").arg(l.name).arg(size.width()).arg(size.height());
            SCOPED_TRACE(name.toStdString());
            window->resize(size);
            QWidget *chat = layout->chatStack()->currentWidget();
            // The layouts take the new size.
            EXPECT_TRUE(waitUntil(
                [&] {
                    const QRect tile = inMain(layout->cameraHost());
                    return tile.right() >= main->width() - 1 - 2 * l.margin && inMain(chat).left() == tile.left();
                },
                5000))
                << text(inMain(chat)) << " " << text(inMain(layout->cameraHost())) << " " << text(inMain(layout)) << " "
                << text(inMain(layout->coursewareHost()));
            moveMouse(window.get(), QPoint(300, 300));
            const QRect courseware = inMain(layout->coursewareHost());
            const QRect tile = inMain(layout->cameraHost());
            const QRect chatRect = inMain(chat);
            const QRect all(QPoint(0, 0), main->size());
            EXPECT_FALSE(courseware.intersects(chatRect)) << text(courseware) << " " << text(chatRect);
            EXPECT_FALSE(courseware.intersects(tile)) << text(courseware) << " " << text(tile);
            EXPECT_FALSE(tile.intersects(chatRect)) << text(tile) << " " << text(chatRect);
            for (const QRect &r : {courseware, tile, chatRect})
                EXPECT_TRUE(all.contains(r)) << text(r);
            // The courseware stays 4:3; the chat gets the width it needs; the
            // tile is as wide as the column, 4:3, and no smaller than at the
            // layout's own size.
            EXPECT_LE(qAbs(courseware.width() * 3 - courseware.height() * 4), 4) << text(courseware);
            EXPECT_GE(chatRect.width(), layout->chatStack()->widget(0)->minimumSizeHint().width()) << text(chatRect);
            EXPECT_GE(tile.width(), chatRect.width()) << text(tile);
            EXPECT_GE(tile.width(), l.designColumn) << text(tile);
            EXPECT_EQ(tile.height(), tile.width() * 3 / 4) << text(tile);
            // The bars lie beside the column.
            ASSERT_TRUE(toolBar()->isVisible());
            for (const QRect &r : {tile, chatRect}) {
                EXPECT_FALSE(toolBar()->geometry().intersects(r)) << text(toolBar()->geometry()) << " " << text(r);
                EXPECT_FALSE(window->title()->geometry().intersects(r)) << text(window->title()->geometry());
            }
            const QImage shot = window->grab().toImage();
            EXPECT_EQ(shot.size(), size);
            EXPECT_TRUE(shot.save(shots + "/" + name + ".png"));
        }
    }
}

// The way back out of the replay: a picture button at the title's left,
// white on the title's dark backing, on top where it lies, and a click on it
// asks whether to leave.
TEST_F(ReplayRoomTest, TheTitleShowsABackButtonThatAsksToLeave)
{
    window->setMinimumSize(0, 0);
    showLesson(302);
    window->resize(1434, 810);
    QWidget *main = window->mainBackWidget();
    moveMouse(window.get(), QPoint(300, 300));
    ASSERT_TRUE(window->title()->isVisible());
    auto *back = window->title()->findChild<QPushButton *>(QStringLiteral("livingRoomTitleBack"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isVisible());
    const QRect rect(back->mapTo(main, QPoint(0, 0)), back->size());
    EXPECT_EQ(rect.size(), QSize(24, 24));
    // At the title's left, inside it, and nothing lies over it.
    EXPECT_TRUE(window->title()->geometry().contains(rect));
    EXPECT_LT(rect.left(), window->title()->nameLabel()->mapTo(main, QPoint(0, 0)).x());
    EXPECT_EQ(main->childAt(rect.center()), back);
    // Its picture: white strokes on the dark backing.
    const QImage shot = window->grab(QRect(back->mapTo(window.get(), QPoint(0, 0)), back->size())).toImage();
    int white = 0;
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int lightness = QColor(shot.pixel(x, y)).lightness();
            white += lightness > 200 ? 1 : 0;
            dark += lightness < 130 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(dark, shot.width() * shot.height() / 2);
    // It asks first.
    back->click();
    auto *confirm = window->findChild<AMaskPopWidget *>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->isVisible());
}

TEST_F(ReplayRoomTest, ToolsHideAfterTheWaitAndComeBackOnAMove)
{
    EXPECT_EQ(window->hideToolTimer()->interval(), 3000);
    EXPECT_TRUE(window->hideToolTimer()->isSingleShot());
    window->setHideToolMs(60);
    // Before the first replay the toolbar is not the window's to show.
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(toolBar()->isVisible());
    showLesson(302);
    EXPECT_TRUE(window->title()->isVisible());
    EXPECT_TRUE(toolBar()->isVisible());

    ASSERT_TRUE(waitUntil([&] { return window->title()->isHidden(); }, 5000));
    EXPECT_TRUE(toolBar()->isHidden());

    moveMouse(window.get(), QPoint(300, 300));
    EXPECT_TRUE(window->title()->isVisible());
    EXPECT_TRUE(toolBar()->isVisible());

    // Without "isHideTitle" the tools stay.
    qApp->setProperty("isHideTitle", false);
    testsupport::LogCapture log;
    moveMouse(window.get(), QPoint(310, 300));
    ASSERT_TRUE(waitUntil([&] { return log.has("ReplayRoom::slotHideToolTimerOut"); }, 5000));
    EXPECT_TRUE(window->hideToolTimer()->isActive());
    EXPECT_TRUE(window->title()->isVisible());
    EXPECT_TRUE(toolBar()->isVisible());
}

// A widget inside the window that takes the mouse moves over it, as a
// player's view or a list does: they never reach the window itself.
class MoveTaker : public QWidget
{
public:
    explicit MoveTaker(QWidget *parent)
        : QWidget(parent)
    {
        setMouseTracking(true);
        resize(parent->size());
        show();
    }
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        ++moves;
        event->accept();
    }
};

// The hidden title and tools come back with a move over any part of the
// window (the courseware, the camera, the chat), not only over its own
// background, in both skins.
TEST_F(ReplayRoomTest, AMoveOverAnyPartOfTheWindowBringsTheHiddenToolsBack)
{
    window->setHideToolMs(60);
    for (const int cartoon : {0, 1}) {
        SCOPED_TRACE(cartoon ? "cartoon" : "normal");
        showLesson(302, cartoon);
        const QList<AChatListWidget *> lists = window->findChildren<AChatListWidget *>();
        QWidget *chat = nullptr;
        for (AChatListWidget *list : lists)
            if (list->isVisible())
                chat = list;
        ASSERT_NE(chat, nullptr);
        QList<QWidget *> parts{chat};
        for (RoomLayout *room : window->findChildren<RoomLayout *>())
            if (room->isVisible())
                parts << room;
        for (QWidget *part : parts) {
            SCOPED_TRACE(part->metaObject()->className());
            auto *taker = new MoveTaker(part);
            ASSERT_TRUE(waitUntil([&] { return window->title()->isHidden(); }, 5000));
            moveMouse(taker, QPoint(5, 5));
            EXPECT_EQ(taker->moves, 1);
            EXPECT_TRUE(window->title()->isVisible());
            EXPECT_TRUE(toolBar()->isVisible());
            delete taker;
        }
    }
}

TEST_F(ReplayRoomTest, AClickOrSpaceTogglesPlayButAPressOnTheToolbarDoesNot)
{
    QMediaPlayer probe;
    if (probe.availability() != QMultimedia::Available)
        GTEST_SKIP() << "no media back end";
    testsupport::TempDir tmp;
    const QString video = testsupport::qstr(tmp.file("lesson.avi"));
    ASSERT_TRUE(testsupport::writeMjpegAvi(video, {6, 10, 160, 120}));
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    QSignalSpy started(player, &PlayBack::signal_out_start_play);
    player->StartPlay(PlayBackParam{4, 0, video, QString(), 6000, 0}, {});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    ASSERT_TRUE(started.at(0).at(0).toBool()) << player->lastError().toStdString();
    showLesson(302);
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }));

    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_FALSE(player->isPlaying());
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(window->title()->isVisible());
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_TRUE(player->isPlaying());

    // The toolbar's background keeps its presses.
    QTest::mouseClick(toolBar(), Qt::LeftButton, Qt::NoModifier, QPoint(toolBar()->width() / 2, 2));
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(ReplayRoomTest, ClosingAsksFirstAndConfirmingLeavesWithTheDot)
{
    showLesson(302);
    qApp->setProperty("groupId", "g-1");
    qApp->setProperty("groupName", "一组");
    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot);
    QSignalSpy left(window.get(), &ReplayRoom::sigLeaveRoom);

    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(window->isVisible());
    AMaskPopWidget *pop = window->exitConfirmPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->textLabel()->text(), "确定要退出教室吗？");
    EXPECT_EQ(pop->popType(), 1);
    EXPECT_TRUE(left.isEmpty());

    // A card open at that moment goes with the leave.
    window->onPlaybackMsg(1000007, recorded(1000007, {{"interactLogId", "p-1"}, {"roomId", "880001"}}));
    QPointer<ARedPacketWidget> packet = window->redPacketWidget();
    ASSERT_TRUE(packet);
    // One that opens while it is up (a vote's card over the courseware)
    // opens beneath it: a click at its "退出" still reaches it.
    window->onPlaybackMsg(
        1000005,
        recorded(1000005, {{"interactLogId", 56}, {"templateCode", "VOTE_TEMPLATE_3"}, {"questionId", "q-1"}}));
    ASSERT_NE(window->answerWidget(), nullptr);
    ASSERT_TRUE(window->answerWidget()->isVisible());
    EXPECT_TRUE(testsupport::clickReaches(pop->confirmButton()));

    pop->accept();
    ASSERT_EQ(left.size(), 1);
    EXPECT_FALSE(left.at(0).at(0).toBool());
    EXPECT_TRUE(qApp->property("groupId").toString().isEmpty());
    EXPECT_TRUE(qApp->property("groupName").toString().isEmpty());
    EXPECT_FALSE(packet);
    bool found = false;
    for (const QList<QVariant> &dot : dots) {
        if (dot.at(0).toString() != "KWOZXJSDZXZB_73")
            continue;
        found = true;
        const QJsonObject value = QJsonDocument::fromJson(dot.at(1).toString().toUtf8()).object();
        EXPECT_EQ(value.value("userId"), "u-7");
        EXPECT_EQ(value.value("courseId"), "9001");
        EXPECT_EQ(value.value("diyLessonId"), "4141");
    }
    EXPECT_TRUE(found);
}

// A replay that breaks off while it plays shows a notice whose one button
// leaves the replay; a later leave takes the notice along.
TEST_F(ReplayRoomTest, AReplayThatBreaksOffShowsANoticeWhoseButtonLeaves)
{
    ReplayRoomController controller;
    window->connectController(&controller);
    showLesson(302);
    QSignalSpy left(window.get(), &ReplayRoom::sigLeaveRoom);

    emit controller.signalReplayPlayError(QStringLiteral("the stream cannot be played"));
    AMaskPopWidget *pop = window->playErrorPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->textLabel()->text(), "回放播放出错了");
    EXPECT_FALSE(pop->cancelButton()->isVisibleTo(pop));
    EXPECT_EQ(pop->geometry(), window->mainBackWidget()->rect());
    EXPECT_TRUE(left.isEmpty());

    pop->accept();
    ASSERT_EQ(left.size(), 1);
    EXPECT_FALSE(left.at(0).at(0).toBool());
    EXPECT_FALSE(pop->isVisible());

    // Reported again on a later replay, it shows again.
    emit controller.signalReplayPlayError(QStringLiteral("again"));
    EXPECT_TRUE(pop->isVisible());
    window->beforeLeaveRoom(false);
    EXPECT_FALSE(pop->isVisible());
}

TEST_F(ReplayRoomTest, TheLessonChoosesRoomTypeAndSkin)
{
    const struct
    {
        int liveMode;
        int cartoon;
        int roomType;
        int style;
    } cases[] = {
        {302, 0, 1, 1},
        {302, 1, 1, 0},
        {303, 0, 0, 1},
        {306, 0, 0, 0},
    };
    for (const auto &c : cases) {
        showLesson(c.liveMode, c.cartoon);
        EXPECT_EQ(window->roomType(), c.roomType) << c.liveMode << "/" << c.cartoon;
        EXPECT_EQ(window->style(), c.style) << c.liveMode << "/" << c.cartoon;
        EXPECT_EQ(window->cartoonRoom()->isVisible(), c.style == 0) << c.liveMode << "/" << c.cartoon;
        EXPECT_EQ(window->normalRoom()->isVisible(), c.style == 1) << c.liveMode << "/" << c.cartoon;
        EXPECT_EQ(window->roomData().value("roomType").toInt(), c.roomType);
    }
    // An unknown mode keeps the room type of the lesson before.
    showLesson(302);
    testsupport::LogCapture log;
    showLesson(999);
    EXPECT_EQ(window->roomType(), 1);
    EXPECT_TRUE(log.has("Error Unknow liveMode:"));
}

// The room views are made on the turns of the event loop after the window,
// one each: a lesson shown before those turns has them all the same, and
// made either way they lie below the window's title and notices, and only
// the lesson's own shows.
TEST_F(ReplayRoomTest, TheRoomsMadeAfterTheWindowServeEveryLessonFromTheStart)
{
    // Each lesson shown before the rooms' turns came (they are made then),
    // or after them; the window itself is made without them.
    for (const bool turnsFirst : {false, true}) {
        for (const int cartoon : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "turns first " << turnsFirst << ", cartoon " << cartoon);
            window = std::make_unique<ReplayRoom>(nullptr);
            window->setHttpOperator(http.get());
            EXPECT_EQ(window->findChild<ReplayNormalRoom *>(), nullptr);
            EXPECT_EQ(window->findChild<ReplayCartoonRoom *>(), nullptr);
            if (turnsFirst) {
                ASSERT_TRUE(
                    testsupport::waitUntil([&] { return window->findChild<ReplayCartoonRoom *>() != nullptr; }, 5000));
                EXPECT_NE(window->findChild<ReplayNormalRoom *>(), nullptr);
            }
            showLesson(302, cartoon);
            ReplayCartoonRoom *room = window->findChild<ReplayCartoonRoom *>();
            ReplayNormalRoom *normal = window->findChild<ReplayNormalRoom *>();
            ASSERT_NE(room, nullptr);
            ASSERT_NE(normal, nullptr);
            EXPECT_EQ(window->activeRoom(), cartoon == 1 ? static_cast<RoomStack *>(room) : normal);
            EXPECT_EQ(room->isVisible(), cartoon == 1);
            EXPECT_EQ(normal->isVisible(), cartoon == 0);
            const QObjectList order = window->mainBackWidget()->children();
            for (QWidget *made : {static_cast<QWidget *>(room), static_cast<QWidget *>(normal)}) {
                EXPECT_EQ(made->parentWidget(), window->mainBackWidget());
                EXPECT_LT(order.indexOf(made), order.indexOf(window->title()));
            }
            // The turns that come after make nothing a second time.
            testsupport::processEventsFor(50);
            EXPECT_EQ(window->findChildren<ReplayCartoonRoom *>().size(), 1);
            EXPECT_EQ(window->findChildren<ReplayNormalRoom *>().size(), 1);
        }
    }
}

} // namespace
