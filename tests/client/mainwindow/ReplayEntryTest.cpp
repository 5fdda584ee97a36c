// The main window's replay road against the local school server, our own SDK
// behind the bridge and the program's replay player on videos of this
// machine: a past lesson's replay takes the screen and hands it back, a
// failed start keeps the home window, a card's kick-off ends the session, and
// the shutdown while a replay opens or plays ends cleanly.
#include "mainwindow/MainWindow.h"

#include "BridgeSessionSupport.h"
#include "mainwindow/CoverWidget.h"
#include "MaskPopAnswerer.h"
#include "LogCapture.h"

#include <QRegularExpression>
#include "MainWindowFixture.h"
#include "ReplayEntryFixture.h"
#include "MjpegAviWriter.h"
#include "QtTestHelpers.h"
#include "TempDir.h"

#include <trellis/AColorRadiusButton.h>
#include "widgets/AMaskPopWidget.h"
#include "course/LessonWidget.h"
#include <playback/PlayBack.h>
#include "shell/PlayerWrapper.h"
#include "replayroom/ReplayRoom.h"
#include "replay/ReplayEndNotice.h"
#include "replay/ReplayPauseSign.h"
#include "replay/ReplayRoomController.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// While it lives, closes every box of the main window without confirming it
// (a confirmed one would end the program) and keeps their titles.
class WindowBoxCloser
{
public:
    explicit WindowBoxCloser(MainWindow *window)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, window] {
            auto *box = qobject_cast<QMessageBox *>(window->currentMessageBox());
            if (!box || !box->isVisible())
                return;
            titles << box->windowTitle();
            box->done(0);
        });
        m_poll.start(20);
    }

    QStringList titles;

private:
    QTimer m_poll;
};

class ReplayEntryTest : public ReplayEntryFixture
{
};

TEST_F(ReplayEntryTest, ReplayTakesTheScreenAndHandsItBack)
{
    testsupport::LogCapture log;
    askReplay();
    // The lesson's properties are written and the cover hides the wait.
    EXPECT_TRUE(window->coverWidget()->isVisible());
    EXPECT_EQ(qApp->property("diyLessonId").toString(), QStringLiteral("7001"));
    ReplayRoomController *controller = window->replayController();
    ASSERT_NE(controller, nullptr);
    // The replay window, and the browser engine under its pages, are not
    // made on the way of the first request: that request goes out first.
    EXPECT_EQ(window->replayRoom(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->replayRoom() != nullptr; }));
    ReplayRoom *room = window->replayRoom();
    const QStringList lines = log.lines();
    const int firstRequest = lines.indexOf(QRegularExpression(QStringLiteral(".*ReplayRoomController::get.*")));
    const int windowMade = lines.indexOf(QRegularExpression(QStringLiteral(".*MainWindow::makeReplayRoom.*")));
    ASSERT_GE(firstRequest, 0);
    ASSERT_GE(windowMade, 0);
    EXPECT_LT(firstRequest, windowMade);
    QSignalSpy results(controller, &ReplayRoomController::signalReplayInitResult);

    ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 30000));
    EXPECT_FALSE(window->coverWidget()->isVisible());
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    EXPECT_TRUE(player->isStarted());
    EXPECT_EQ(log.count(QStringLiteral("entet replayRoom === true")), 1);

    // Back on line while replaying: the replay window's pages are reloaded.
    log.clear();
    center->detector.report(false);
    center->detector.report(true);
    EXPECT_TRUE(log.has(QStringLiteral("ReplayRoom::restoreNetworkStatus")));

    // A kick-off that a replayed card reports ends the session like the
    // controller's (not confirmed here, so that the test process goes on).
    {
        WindowBoxCloser closer(window.get());
        emit room->signalUserKickOff(QStringLiteral("1003"));
        // The box shows and the signal ends; it is answered from the loop.
        EXPECT_TRUE(waitUntil([&] { return !closer.titles.isEmpty(); }));
        EXPECT_EQ(closer.titles, QStringList{QStringLiteral("登录失效")});
    }

    // Leaving stops the player and logs out; the home window comes back.
    leaveReplay();
    EXPECT_FALSE(player->isStarted());
    EXPECT_TRUE(controller->isLoggedOut());

    // The next replay reuses both objects; its one result enters once.
    results.clear();
    log.clear();
    askReplay();
    ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 30000));
    EXPECT_EQ(window->replayController(), controller);
    EXPECT_EQ(window->replayRoom(), room);
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(log.count(QStringLiteral("entet replayRoom === true")), 1);
    leaveReplay();
}

// At its end the replay says so; a click on the picture (or Space) plays it
// again from the beginning, and it plays on without an error.
TEST_F(ReplayEntryTest, TheEndIsShownAndPlayingAgainStartsFromTheBeginning)
{
    askReplay();
    ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 30000));
    ReplayRoom *room = window->replayRoom();
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    ASSERT_TRUE(waitUntil([&] { return player->durationMs() > 0; }, 10000));
    QSignalSpy errors(window->replayController(), &ReplayRoomController::signalReplayPlayError);
    ASSERT_NE(room->endNotice(), nullptr);
    EXPECT_FALSE(room->endNotice()->isVisible());
    // Near the end, so that the case does not wait for the whole video.
    player->SeekCWVideo(int(player->durationMs() / 1000) - 1);
    ASSERT_TRUE(waitUntil([&] { return room->endNotice()->isVisible(); }, 15000)) << "the end is not shown";
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(room->endNotice()->titleLabel()->text(), QStringLiteral("本节回放已播放完毕"));
    const QRect area = room->mainBackWidget()->rect();
    EXPECT_TRUE(area.contains(room->endNotice()->geometry())) << "the notice lies outside the window";
    // Pictures of the end at the smallest, the usual and a full-HD window.
    const QString shots = QString::fromLocal8Bit(qgetenv("KWO_SCREENSHOT_DIR"));
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QSize usual = room->size();
        int shot = 0;
        for (const QSize size : {QSize(1024, 718), usual, QSize(1920, 1080)}) {
            room->resize(size);
            settle(300);
            EXPECT_TRUE(room->mainBackWidget()->rect().contains(room->endNotice()->geometry()));
            room->grab().save(
                shots + QStringLiteral("/replay-end-%1-%2x%3.png").arg(++shot).arg(size.width()).arg(size.height()));
        }
        room->resize(usual);
        settle(300);
    }

    for (const bool space : {false, true}) {
        SCOPED_TRACE(space ? "Space" : "a click");
        if (space) {
            player->SeekCWVideo(int(player->durationMs() / 1000) - 1);
            ASSERT_TRUE(waitUntil([&] { return room->endNotice()->isVisible(); }, 15000));
            QTest::keyClick(room, Qt::Key_Space);
        } else {
            // A click on the notice in the middle of the picture.
            QWidget *notice = room->endNotice();
            QTest::mouseClick(room, Qt::LeftButton, {}, notice->mapTo(room, notice->rect().center()));
        }
        EXPECT_FALSE(room->endNotice()->isVisible());
        ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 10000));
        ASSERT_TRUE(waitUntil([&] { return player->positionMs() > 0; }, 10000));
        EXPECT_LT(player->positionMs(), 2000) << "not from the beginning";
        settle(800);
        EXPECT_TRUE(player->isPlaying());
        EXPECT_EQ(errors.count(), 0);
        EXPECT_TRUE(!room->playErrorPop() || !room->playErrorPop()->isVisible());
    }
    leaveReplay();
}

// A paused replay shows the pause sign in the middle of the picture; it
// goes when the replay plays on, by a click on the picture or by Space.
TEST_F(ReplayEntryTest, APausedReplayShowsThePauseSign)
{
    askReplay();
    ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 30000));
    ReplayRoom *room = window->replayRoom();
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 10000));
    QWidget *sign = room->pauseSign();
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->isVisible());
    const QRect picture = room->mainBackWidget()->rect();
    for (const bool space : {false, true}) {
        SCOPED_TRACE(space ? "Space" : "a click");
        // A click where the sign lies reaches what the pointer would reach
        // there: the sign lets it through to the picture.
        const auto clickThrough = [&](const QPoint &at) {
            QWidget *under = room->childAt(at);
            ASSERT_NE(under, nullptr);
            ASSERT_FALSE(under == sign || sign->isAncestorOf(under)) << "the sign takes the click";
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(room, at));
        };
        const auto press = [&] {
            if (space)
                QTest::keyClick(room, Qt::Key_Space);
            else
                clickThrough(sign->mapTo(room, sign->rect().center()));
        };
        press();
        ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }, 10000));
        EXPECT_TRUE(sign->isVisible()) << "a paused replay shows no sign of the pause";
        EXPECT_TRUE(picture.contains(sign->geometry()));
        EXPECT_EQ(room->pauseSign()->titleLabel()->text(), QStringLiteral("已暂停"));
        press();
        ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 10000));
        EXPECT_FALSE(sign->isVisible());
    }

    // Pictures of the pause at the smallest, the usual and a full-HD window.
    room->setToolsVisible(true);
    QTest::keyClick(room, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return sign->isVisible(); }, 10000));
    const QString shots = QString::fromLocal8Bit(qgetenv("KWO_SCREENSHOT_DIR"));
    const QSize usual = room->size();
    int shot = 0;
    const QSize sizes[] = {QSize(1024, 718), QSize(ReplayRoom::EnterWidth, ReplayRoom::EnterHeight), QSize(1920, 1080)};
    for (const QSize size : sizes) {
        room->resize(size);
        room->setToolsVisible(true);
        settle(300);
        EXPECT_TRUE(room->mainBackWidget()->rect().contains(sign->geometry()));
        if (!shots.isEmpty() && QDir().mkpath(shots))
            room->grab().save(
                shots + QStringLiteral("/replay-paused-%1-%2x%3.png").arg(++shot).arg(size.width()).arg(size.height()));
    }
    room->resize(usual);
    // Leaving takes the sign with it.
    leaveReplay();
    EXPECT_TRUE(sign->isHidden());
}

// A start that fails keeps the home window; the box is the controller's, or
// for a failed request the main window's alone.
TEST_F(ReplayEntryTest, FailedStartKeepsTheHomeWindow)
{
    struct Case
    {
        const char *name;
        std::string route;
        QStringList controllerBoxes;
        QStringList windowBoxes;
    };
    const Case cases[] = {
        {"refused",
         postRoute("user/live/init", R"({"success":false,"code":"FAIL","errorCode":"2001","data":null})"),
         {QStringLiteral("初始化失败/获取回放参数失败")},
         {}},
        {"server error",
         R"({"method":"POST","path":"/tav/learning/studentWin/user/live/init","status":500,"json":{"message":"down"}})",
         {},
         {QStringLiteral("接口错误")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(harness().sim().addRoute(c.route));
        MaskPopAnswerer boxes;
        WindowBoxCloser windowBoxes(window.get());
        askReplay();
        QSignalSpy results(window->replayController(), &ReplayRoomController::signalReplayInitResult);
        ASSERT_TRUE(waitUntil([&] { return results.count() == 1; }, 30000));
        settle();
        EXPECT_FALSE(results.at(0).at(0).toBool());
        EXPECT_EQ(boxes.boxes, c.controllerBoxes);
        EXPECT_EQ(windowBoxes.titles, c.windowBoxes);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->coverWidget()->isVisible());
        EXPECT_FALSE(window->replayRoom()->isVisible());
        EXPECT_FALSE(window->isInRoom());
        // The failed start was stopped: the next replay goes out and plays.
        ASSERT_TRUE(harness().sim().addRoute(postRoute("user/live/init", kLessonParams)));
        askReplay();
        ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 30000));
        leaveReplay();
    }
}

// The recording is there but its videos cannot be opened: the student is
// told that the replay cannot be played now, and stays on the lesson list.
TEST_F(ReplayEntryTest, AReplayWhoseVideosCannotBeOpenedSaysSo)
{
    const QString broken = qstr(tmp.file("broken.avi"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    ASSERT_TRUE(calyxtest::serveRecordings(harness(), {{801, {{broken, "main"}, {broken, "aux"}}}}));
    MaskPopAnswerer boxes;
    WindowBoxCloser windowBoxes(window.get());
    askReplay();
    QSignalSpy results(window->replayController(), &ReplayRoomController::signalReplayInitResult);
    ASSERT_TRUE(waitUntil([&] { return results.count() == 1 && !boxes.boxes.isEmpty(); }, 30000));
    settle();
    EXPECT_FALSE(results.at(0).at(0).toBool());
    EXPECT_EQ(boxes.boxes, QStringList{QStringLiteral("初始化失败/该回放暂时无法播放，请稍后再试")});
    EXPECT_TRUE(boxes.plainText);
    // The project's notice over the home window, not a bare system box.
    EXPECT_EQ(boxes.owners, QList<QWidget *>{window.get()});
    EXPECT_TRUE(windowBoxes.titles.isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->coverWidget()->isVisible());
    EXPECT_FALSE(window->replayRoom()->isVisible());
    EXPECT_FALSE(window->isInRoom());
}

// The program shuts down while a replay opens (the SDK login under way) or
// plays: the main window stops it and goes, with its replay window.
TEST_F(ReplayEntryTest, ShutdownWhileAReplayRunsEndsCleanly)
{
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "opening");
        if (!window) {
            window = std::make_unique<MainWindow>(nullptr, center.get());
            window->show();
        }
        testsupport::LogCapture log;
        MaskPopAnswerer boxes;
        askReplay();
        QPointer<ReplayRoomController> controller = window->replayController();
        if (playing) {
            ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 30000));
        } else {
            ASSERT_TRUE(waitUntil([&] { return log.has(QStringLiteral("CSDKManager::Login ")); }));
        }
        QPointer<ReplayRoom> room = window->replayRoom();
        ASSERT_FALSE(room.isNull());
        window->release();
        EXPECT_TRUE(controller->isLoggedOut());
        EXPECT_FALSE(PlayerWrapper::instance()->getPlayBack()->isStarted());
        window.reset();
        EXPECT_TRUE(room.isNull());
        EXPECT_TRUE(controller.isNull());
        // Whatever the SDK and the player still answer finds nobody.
        settle(500);
        if (!playing) {
            EXPECT_FALSE(log.has(QStringLiteral("entet replayRoom === true")));
        }
    }
}

} // namespace
