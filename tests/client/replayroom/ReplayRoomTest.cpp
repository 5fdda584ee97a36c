// The replay window with the program's replay player, real widgets on the
// offscreen platform and its cards' requests going to the local school
// server: sizing, the auto-hiding tools, play toggling, leaving through the
// confirmation, the lesson's layout choice, and the replayed messages, chat
// and cards.
#include "replayroom/ReplayRoom.h"

#include "interactions/ACourseRecommendWidget.h"
#include "chat/AChatBusiness.h"
#include "replay/AInteractiveMarkupWidget.h"
#include "widgets/AListWidget.h"
#include "widgets/ATabWidget.h"
#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "trellis/AImageButton.h"
#include "widgets/AMaskPopWidget.h"
#include "interactions/ARedPacketWidget.h"
#include "widgets/ALoadingPage.h"
#include "HostedHttpOperator.h"
#include "classroom/LivingRoomTitle.h"
#include "LogCapture.h"
#include "MjpegAviWriter.h"
#include "interactions/NormalAnswerWidget.h"
#include "shell/PlayerWrapper.h"
#include "QtTestHelpers.h"
#include <trellis/AColorRadiusButton.h>
#include "rooms/ReplayCartoonRoom.h"
#include "rooms/ReplayCartoonStandRoom.h"
#include "rooms/ReplayNormalRoom.h"
#include "replay/ReplayRoomController.h"
#include "rooms/ReplaySitLayout.h"
#include "rooms/RoomLayout.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "interactions/VoteResultWidget.h"
#include "rooms/ReplayNormalStandRoom.h"
#include "WidgetLegibility.h"

#include <playback/PlayBack.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTimer>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Gives the window a lesson as the controller would have replied it.
class ReplayRoomTestAccess
{
public:
    static void setLesson(ReplayRoom &w, const QJsonObject &params)
    {
        w.m_livingParams = params;
        w.applyLiveMode(params.value(QStringLiteral("courseLessonDto")).toObject());
    }
};

namespace {

using testsupport::waitUntil;

const char *const kProperties[] = {"ryId",
                                   "qvzStudentId",
                                   "userId",
                                   "courseId",
                                   "diyLessonId",
                                   "lessonName",
                                   "courseTypeFlag",
                                   "isHideTitle",
                                   "groupId",
                                   "groupName",
                                   "packetInteractLogId",
                                   "packetRoomId",
                                   "isSpecialCourse",
                                   "classId",
                                   "lessonId",
                                   "appVersion"};

const QString kBase = QStringLiteral("/tav/learning/studentWin/");

std::string postRoute(const QString &path, const QJsonObject &json, int delayMs = 0)
{
    QJsonObject route{{"method", "POST"}, {"path", kBase + path}, {"json", json}};
    if (delayMs > 0)
        route.insert("delayMs", delayMs);
    return QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject lessonParams(int liveMode, int cartoon = 0)
{
    return QJsonObject{{"courseLessonDto", QJsonObject{{"liveMode", liveMode},
                                                       {"liveCartoonMode", cartoon},
                                                       {"diyLessonId", 4141},
                                                       {"welcomeTip", "欢迎"}}},
                       {"teacherLiveRoomSignDto", QJsonObject{{"userFlag", "tav_s_7"}, {"userName", "小溪"}}}};
}

// A recorded classroom message as the player hands it to the window.
QString recorded(int code, const QJsonObject &data)
{
    const QJsonObject message{{"code", code}, {"data", data}};
    const QJsonObject outer{{"body", QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))}};
    return QStringLiteral("880001|") + QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Compact));
}

// A recorded chat entry.
QString chatEntry(const QString &text, const QString &userId = QStringLiteral("u-9"), int role = 12)
{
    const QJsonObject body{{"text", text}};
    const QJsonObject entry{{"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))},
                            {"user", QJsonObject{{"id", userId}, {"name", "同学"}, {"role", role}}}};
    return QStringLiteral("1700000000|") + QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

// A mouse move with no button held, as the tracking window receives it.
void moveMouse(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class ReplayRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        qApp->setProperty("ryId", "ry-7");
        qApp->setProperty("qvzStudentId", "7");
        qApp->setProperty("userId", "u-7");
        qApp->setProperty("courseId", "9001");
        qApp->setProperty("diyLessonId", "4141");
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(sim.baseUrl()));
        window = std::make_unique<ReplayRoom>(nullptr);
        window->setHttpOperator(http.get());
    }

    void TearDown() override
    {
        window.reset();
        PlayerWrapper::instance()->getPlayBack()->StopPlay();
        for (const char *name : kProperties)
            qApp->setProperty(name, QVariant());
    }

    // The window shown for a lesson of that kind.
    void showLesson(int liveMode, int cartoon = 0)
    {
        ReplayRoomTestAccess::setLesson(*window, lessonParams(liveMode, cartoon));
        window->showReplayRoom();
    }

    AChatListWidget *chatList() const { return window->activeRoom()->current()->chatBusiness()->chatList(); }

    QString chatLine(int index) const
    {
        AChatListWidget *list = chatList();
        const int position = index + (list->displayMode() == AChatListWidget::StackFromTop ? 0 : 1);
        auto *line = qobject_cast<AChatItemWidget *>(list->lineAt(position));
        return line ? line->textView()->toPlainText() : QString();
    }

    QWidget *toolBar() const { return PlayerWrapper::instance()->getPlayBack()->ToolsBarObj(); }

    // Plays a recording of that picture size until the player's courseware
    // view knows it (false when it does not play).
    bool playRecording(const QSize &picture)
    {
        const QString video = testsupport::qstr(
            recordings.file(QStringLiteral("%1x%2.avi").arg(picture.width()).arg(picture.height()).toStdString()));
        if (!QFile::exists(video) && !testsupport::writeMjpegAvi(video, {60, 10, picture.width(), picture.height()}))
            return false;
        PlayBack *player = PlayerWrapper::instance()->getPlayBack();
        // The media framework now and then calls a valid recording invalid on a
        // machine at full load ("Internal data stream error"); the recording
        // is only the pop-ups' background, so its start is tried once more.
        bool playing = false;
        for (int attempt = 0; attempt < 2 && !playing; ++attempt) {
            QSignalSpy started(player, &PlayBack::signal_out_start_play);
            player->StartPlay(PlayBackParam{PlayBackParam::OneStream, 0, video, QString(), 6000, 0}, {});
            playing = testsupport::waitForSignal(started, 20000) && started.at(0).at(0).toBool();
        }
        if (!playing)
            return false;
        return waitUntil([&] {
            QApplication::processEvents();
            return player->CWPlayerObj()->sizeHint() == picture;
        });
    }

    testsupport::TempDir recordings;

    // A window made with the program's style files, as it reads them when
    // made.
    void makeStyledWindow()
    {
        window.reset();
        const QStringList searched = QDir::searchPaths(QStringLiteral("qssDir"));
        QDir::setSearchPaths(QStringLiteral("qssDir"), {QString::fromUtf8(KWO_CLIENT_QSS)});
        window = std::make_unique<ReplayRoom>(nullptr);
        QDir::setSearchPaths(QStringLiteral("qssDir"), searched);
        window->setHttpOperator(http.get());
    }

    testsupport::SchoolSim sim;
    std::unique_ptr<HostedHttpOperator> http;
    std::unique_ptr<ReplayRoom> window;
};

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

TEST_F(ReplayRoomTest, RecordedMessagesAreFilteredBeforeTheDispatcher)
{
    showLesson(302);
    const struct
    {
        long type;
        QString body;
        const char *logged;
    } cases[] = {
        {1000003, recorded(1000003, {}), "Playback: ignore playback msg:"},
        {1000005, QStringLiteral("no separator"), "Playback: unknown body format"},
        {1000005, QStringLiteral("1|{\"other\":1}"), nullptr},
        {1000005, QStringLiteral("1|not json"), nullptr},
    };
    for (const auto &c : cases) {
        testsupport::LogCapture log;
        window->onPlaybackMsg(c.type, c.body);
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged)) << c.logged;
        }
        EXPECT_FALSE(log.has("ReplayRoom:Receive Signal Message:")) << c.type;
    }
    EXPECT_EQ(window->answerWidget(), nullptr);
}

// A recorded second of 1,000 messages: the player hands over what is due at
// each step of its clock in one go (here half of them, then the rest). The
// window handles them in their order a slice per turn of the event loop, so
// that a timer posted meanwhile (the player's clock among them) fires before
// the step's last message; it handles what was handed over and nothing
// more; a jump of the replay drops the messages still waiting.
TEST_F(ReplayRoomTest, ARecordedBurstIsHandledASliceAtATimeAtThePlayersClock)
{
    showLesson(302);
    testsupport::LogCapture log;
    const auto handled = [&] { return log.count("ReplayRoom:Receive Signal Message:"); };
    const auto step = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            window->onPlaybackMsg(1000106, recorded(1000106, {{"n", i}}));
    };
    int handledWhenTheTimerFired = -1;
    step(0, 500);
    QTimer::singleShot(0, [&] { handledWhenTheTimerFired = handled(); });
    EXPECT_LT(handled(), 500) << "the whole step was handled in one turn";
    ASSERT_TRUE(waitUntil([&] { return handled() >= 500; }));
    EXPECT_LT(handledWhenTheTimerFired, 500) << "the timer waited for the whole step";
    testsupport::processEventsFor(100);
    EXPECT_EQ(handled(), 500) << "only what was due is handled";
    const QStringList lines = log.linesWith("ReplayRoom:Receive Signal Message:");
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_TRUE(lines.at(i).contains(QStringLiteral(":%1}").arg(i))) << lines.at(i).toStdString();

    step(500, 1000);
    const int beforeTheJump = handled();
    EXPECT_LT(beforeTheJump, 1000);
    window->onCleanIM();
    testsupport::processEventsFor(100);
    EXPECT_EQ(handled(), beforeTheJump) << "messages of a moment jumped over were handled";
}

// The recorded messages follow the player's clock: a vote due at a later
// step of the clock than a recorded burst is not held back behind it; the
// burst goes on first, all of it and in order, and the vote then.
TEST_F(ReplayRoomTest, ARecordedBurstHoldsNoLaterMessageBackPastItsTime)
{
    showLesson(302);
    testsupport::LogCapture log;
    const auto handled = [&] { return log.count("ReplayRoom:Receive Signal Message:"); };
    const int burst = 500;
    for (int i = 0; i < burst; ++i)
        window->onPlaybackMsg(1000106, recorded(1000106, {{"n", i}}));
    QCoreApplication::processEvents();
    ASSERT_LT(handled(), burst);
    // The clock's next step brings the vote.
    window->onPlaybackMsg(
        1000005,
        recorded(1000005, {{"interactLogId", 56}, {"templateCode", "VOTE_TEMPLATE_3"}, {"questionId", "q-1"}}));
    EXPECT_GE(handled(), burst) << "the vote waited behind the burst";
    ASSERT_TRUE(waitUntil([&] { return window->answerWidget() != nullptr; }));
    const QStringList lines = log.linesWith("ReplayRoom:Receive Signal Message:");
    ASSERT_EQ(lines.size(), burst + 1);
    for (int i = 0; i < burst; ++i)
        ASSERT_TRUE(lines.at(i).contains(QStringLiteral(":%1}").arg(i))) << lines.at(i).toStdString();
    EXPECT_TRUE(lines.last().contains("VOTE_TEMPLATE_3"));
}

// A replay left with recorded messages still waiting, before the first
// slice or in the middle of a burst: none of them is handled after the leave,
// in the hidden window nor in the replay entered next, whose own messages
// all come. (The window is made once and reused for every replay.)
TEST_F(ReplayRoomTest, NothingOfAReplayLeftReachesTheNextOne)
{
    const struct
    {
        const char *name;
        int turnsBeforeTheLeave;
    } cases[] = {{"messages waiting", 0}, {"during a burst", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        showLesson(302);
        testsupport::LogCapture log;
        const auto handled = [&](const char *replay) {
            return log.count(QStringLiteral("\"interactLogId\":\"%1-").arg(QLatin1String(replay)));
        };
        const int burst = 200;
        for (int i = 0; i < burst; ++i)
            window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", QStringLiteral("first-%1").arg(i)}}));
        for (int turn = 0; turn < c.turnsBeforeTheLeave; ++turn)
            QCoreApplication::processEvents();
        const int handledAtTheLeave = handled("first");
        ASSERT_LT(handledAtTheLeave, burst);
        window->beforeLeaveRoom(false);
        window->hide();
        testsupport::processEventsFor(100);
        EXPECT_EQ(handled("first"), handledAtTheLeave) << "the hidden window went on with the replay left";

        showLesson(302);
        for (int i = 0; i < 3; ++i)
            window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", QStringLiteral("second-%1").arg(i)}}));
        ASSERT_TRUE(waitUntil([&] { return handled("second") >= 3; }));
        testsupport::processEventsFor(100);
        EXPECT_EQ(handled("first"), handledAtTheLeave) << "the next replay handled the one left";
        EXPECT_EQ(handled("second"), 3);
        window->beforeLeaveRoom(false);
        window->hide();
    }
}

TEST_F(ReplayRoomTest, AVoteOpensItsCardOnTheVideoAndAnEmptyTemplateOnlyCounts)
{
    showLesson(302);
    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot);
    window->onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 55}, {"templateCode", ""}}));
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_82");
    const QJsonObject dot = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
    EXPECT_EQ(dot.value("interactLogId"), "55");
    EXPECT_EQ(dot.value("ryid"), "ry-7");
    EXPECT_EQ(window->answerWidget(), nullptr);

    window->onPlaybackMsg(
        1000005,
        recorded(1000005, {{"interactLogId", 56}, {"templateCode", "VOTE_TEMPLATE_3"}, {"questionId", "q-1"}}));
    NormalAnswerWidget *card = window->answerWidget();
    ASSERT_NE(card, nullptr);
    const QRect video = window->activeRoom()->getVideoRect();
    EXPECT_EQ(card->geometry(), video);
    EXPECT_TRUE(card->isVisible());

    // A second vote replaces the card; the vote end replaces it by the
    // statistics over the main area.
    QPointer<NormalAnswerWidget> first = card;
    window->onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 57}, {"templateCode", "VOTE_TEMPLATE_1"}}));
    EXPECT_FALSE(first);
    window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 57}}));
    EXPECT_EQ(window->answerWidget(), nullptr);
    ASSERT_NE(window->voteResultWidget(), nullptr);
    EXPECT_EQ(window->voteResultWidget()->size(), window->mainBackWidget()->size());
}

// The replay's pop-ups (the cards and the exit confirmation), in the sit and
// the stand layout of the plain and the cartoon room, in a window of the
// usual size, of the smallest and of a full-HD screen, with the tools
// called up over them: each is pictured, lies inside the window (a card of
// the courseware inside the courseware's picture), each of its controls
// takes a click at its centre, and each of its texts reads. A card open
// while the window grows follows the courseware. The recording is 4:3, as
// a teacher's camera is: in the 16:9 stand layouts it is drawn with margins
// at its sides, and the cards lie on the picture, not on the margins.
TEST_F(ReplayRoomTest, PopUpsReadInTheUsualAndTheSmallestWindow)
{
    ASSERT_TRUE(sim.addRoute(postRoute("user/live/interact/gold/status", {{"success", true}, {"data", false}})));
    ASSERT_TRUE(playRecording(QSize(160, 120)));
    PlayerWrapper::instance()->getPlayBack()->SetPlayPause();
    const struct
    {
        const char *name;
        std::function<QWidget *(ReplayRoom &)> open;
        bool onCourseware;
    } popUps[] = {
        {"vote",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 56},
                                                         {"templateCode", "VOTE_TEMPLATE_3"},
                                                         {"questionId", "q-1"}}));
             return w.answerWidget();
         },
         true},
        {"voteResult",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 57}}));
             return w.voteResultWidget();
         },
         false},
        {"redPacket",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000007, recorded(1000007, {{"interactLogId", 61}, {"roomId", 880001}}));
             return w.redPacketWidget();
         },
         false},
        {"courseRecommendation",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000105, recorded(1000105, {{"courseId", 1}}));
             return w.courseRecommendWidget();
         },
         true},
        {"exerciseLoading",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000101, recorded(1000101, {{"topicType", 1},
                                                         {"layoutId", 1},
                                                         {"interactType", 2},
                                                         {"exciseId", "q-1"},
                                                         {"exciseLogId", "e-1"},
                                                         {"source", 1}}));
             return w.loadingPage();
         },
         false},
        {"exitConfirmation",
         [](ReplayRoom &w) -> QWidget * {
             w.slotBackClicked();
             return w.exitConfirmPop();
         },
         false},
    };
    const QString shots = QString::fromUtf8(KWO_REPLAY_SCREENSHOTS);
    QDir().mkpath(shots);
    makeStyledWindow();
    window->setMinimumSize(0, 0);
    // The courseware's picture in the window: the 4:3 recording fills a sit
    // layout's courseware host, and is as high as a stand layout's host.
    const auto courseware = [this]() {
        RoomLayout *layout = window->activeRoom()->current();
        QWidget *host = nullptr;
        bool stand = true;
        if (auto *sit = qobject_cast<ReplaySitLayout *>(layout)) {
            host = sit->coursewareHost();
            stand = false;
        } else if (auto *normal = qobject_cast<ReplayNormalStandRoom *>(layout)) {
            host = normal->videoHost();
        } else if (auto *cartoon = qobject_cast<ReplayCartoonStandRoom *>(layout)) {
            host = cartoon->videoHost();
        }
        if (!host)
            return QRect();
        const QRect area(host->mapTo(window.get(), QPoint(0, 0)), host->size());
        if (!stand)
            return area;
        const int width = area.height() * 4 / 3;
        return QRect(area.x() + (area.width() - width) / 2, area.y(), width, area.height());
    };
    const auto closeAll = [this]() {
        for (QWidget *card : std::initializer_list<QWidget *>{window->answerWidget(), window->voteResultWidget(),
                                                              window->redPacketWidget(),
                                                              window->courseRecommendWidget(), window->loadingPage()})
            delete card;
        if (window->exitConfirmPop())
            window->exitConfirmPop()->hide();
    };
    const auto check = [&](QWidget *opened, bool onCourseware, const QString &picture) {
        // The tools called up by the mouse.
        moveMouse(window.get(), QPoint(300, 300));
        QApplication::processEvents();
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shot.save(shots + QStringLiteral("/popUp-%1.png").arg(picture)));
        const QRect place(opened->mapTo(window.get(), QPoint(0, 0)), opened->size());
        EXPECT_TRUE(window->rect().contains(place))
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
        const QStringList placed = testsupport::placementFaults(window.get(), opened,
                                                                onCourseware ? courseware() : QRect());
        EXPECT_TRUE(placed.isEmpty()) << placed.join('\n').toStdString();
        const QStringList faults = testsupport::legibilityFaults(opened, shot.copy(place), 1.9);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        if (opened == window->exitConfirmPop())
            return;
        // A pointer that comes to the back button's place (the title shows
        // under it) and clicks there reaches the back button: the exit
        // confirmation comes.
        const QWidget *back = window->title()->backButton();
        const QPoint backPlace = window->mainBackWidget()->mapTo(window.get(),
                                                                 back->mapTo(window->title(), back->rect().center()));
        QTest::mouseMove(window->windowHandle(), window->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, backPlace);
        QApplication::processEvents();
        const QWidget *hit = window->childAt(backPlace);
        EXPECT_TRUE(window->exitConfirmPop() && window->exitConfirmPop()->isVisible())
            << "a click at the back button's place reaches " << (hit ? hit->metaObject()->className() : "nothing")
            << " " << (hit ? hit->objectName().toStdString() : std::string());
        if (window->exitConfirmPop())
            window->exitConfirmPop()->hide();
    };
    const auto laidOut = [&] {
        return waitUntil([&] {
            QApplication::processEvents();
            return !courseware().isEmpty() && window->rect().contains(courseware());
        });
    };
    // The plain and the cartoon rooms.
    const struct
    {
        const char *first;
        int second;
        int cartoon;
    } layouts[] = {{"sit", 302, 0}, {"stand", 303, 0}, {"cartoonSit", 302, 1}, {"cartoonStand", 303, 1}};
    for (const auto &layout : layouts) {
        for (const QSize size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
            const QString tag =
                QStringLiteral("%1-%2x%3").arg(QLatin1String(layout.first)).arg(size.width()).arg(size.height());
            SCOPED_TRACE(tag.toStdString());
            window->resize(size);
            showLesson(layout.second, layout.cartoon);
            window->resize(size);
            ASSERT_TRUE(laidOut());
            for (const auto &popUp : popUps) {
                SCOPED_TRACE(popUp.name);
                closeAll();
                QPointer<QWidget> opened = popUp.open(*window);
                ASSERT_TRUE(opened);
                ASSERT_TRUE(waitUntil([&] { return opened && opened->isVisible(); }, 20000));
                check(opened, popUp.onCourseware, QStringLiteral("%1-%2").arg(QLatin1String(popUp.name), tag));
            }
            closeAll();
        }
        // The smallest window grown to a full-HD screen with the vote card
        // open.
        SCOPED_TRACE(std::string(layout.first) + " grown with the card open");
        window->resize(1024, 718);
        ASSERT_TRUE(laidOut());
        QPointer<QWidget> card = popUps[0].open(*window);
        ASSERT_TRUE(card && waitUntil([&] { return card->isVisible(); }));
        window->resize(1920, 1080);
        QApplication::processEvents();
        EXPECT_EQ(QRect(card->mapTo(window.get(), QPoint(0, 0)), card->size()), courseware())
            << "the card stays where the courseware was";
        check(card, true, QStringLiteral("vote-%1-grown").arg(QLatin1String(layout.first)));
        closeAll();
        window->hide();
    }
}

// A card open when the recording's picture changes its proportions (the
// player learns a stream's size after it opened, and the next stream may
// differ) moves onto the new picture.
TEST_F(ReplayRoomTest, TheRecommendationFollowsThePictureWhenItsProportionsChange)
{
    ASSERT_TRUE(playRecording(QSize(320, 180)));
    window->setMinimumSize(0, 0);
    window->resize(1434, 810);
    showLesson(303, 1);
    window->resize(1434, 810);
    auto *stand = qobject_cast<ReplayCartoonStandRoom *>(window->activeRoom()->current());
    ASSERT_NE(stand, nullptr);
    QWidget *host = stand->videoHost();
    const auto hostRect = [&] { return QRect(host->mapTo(window->mainBackWidget(), QPoint(0, 0)), host->size()); };
    ASSERT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        return window->rect().contains(hostRect());
    }));
    window->onPlaybackMsg(1000105, recorded(1000105, {{"courseId", 1}}));
    QPointer<ACourseRecommendWidget> card = window->courseRecommendWidget();
    ASSERT_TRUE(card);
    // The 16:9 picture fills the host.
    EXPECT_LE(qAbs(card->x() - (hostRect().x() + 20)), 1) << card->x() << " in " << hostRect().x();

    ASSERT_TRUE(playRecording(QSize(160, 120)));
    const QRect area = hostRect();
    const int pictureX = area.x() + (area.width() - area.height() * 4 / 3) / 2;
    EXPECT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        return card && card->x() == pictureX + 20;
    })) << (card ? card->x() : -1)
        << " for a picture at " << pictureX;
    EXPECT_EQ(card->y(), area.y() + area.height() - card->height() - 100);
}

TEST_F(ReplayRoomTest, CardsPassTheirKickOffOn)
{
    ASSERT_TRUE(sim.addRoute(
        postRoute("user/live/interact/vote/stat", {{"success", false}, {"code", "FAIL"}, {"errorCode", "1006"}})));
    showLesson(302);
    QSignalSpy kicked(window.get(), &ReplayRoom::signalUserKickOff);
    window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 58}}));
    ASSERT_TRUE(testsupport::waitForSignal(kicked, 10000));
    EXPECT_EQ(kicked.at(0).at(0).toString(), "1006");
}

TEST_F(ReplayRoomTest, TheChatShowsTheLastTwoHundredEntriesUpToABrokenOne)
{
    showLesson(302);
    QStringList entries;
    for (int i = 0; i < 250; ++i)
        entries << chatEntry(QStringLiteral("第%1条").arg(i));
    window->onCleanIM();
    window->onUpdateIM(entries);
    ASSERT_EQ(chatList()->messageCount(), 200);
    EXPECT_TRUE(chatLine(0).contains("第50条")) << chatLine(0).toStdString();
    EXPECT_TRUE(chatLine(199).contains("第249条")) << chatLine(199).toStdString();

    // An entry that is not an object is skipped; one without "|" ends the list.
    window->onCleanIM();
    EXPECT_EQ(chatList()->messageCount(), 0);
    testsupport::LogCapture log;
    window->onUpdateIM(
        {chatEntry("一"), QStringLiteral("1|[1]"), chatEntry("<b>二</b>"), QStringLiteral("broken"), chatEntry("三")});
    ASSERT_EQ(chatList()->messageCount(), 2);
    EXPECT_TRUE(chatLine(1).contains("<b>二</b>")) << "shown as typed";
    EXPECT_TRUE(log.has("Playback: unknown body format"));
    EXPECT_FALSE(log.has("<b>二</b>")) << "what students wrote stays out of the log";

    // Lessons without a chat room show nothing.
    window->onCleanIM();
    showLesson(303);
    window->onUpdateIM({chatEntry("四")});
    EXPECT_EQ(chatList()->messageCount(), 0);
}

TEST_F(ReplayRoomTest, TheRecommendationEndClosesItsCard)
{
    showLesson(302);
    window->onPlaybackMsg(1000105, recorded(1000105, {{"courseId", 1}}));
    QPointer<ACourseRecommendWidget> card = window->courseRecommendWidget();
    ASSERT_TRUE(card);
    window->onPlaybackMsg(1000106, recorded(1000106, {{"courseId", 1}}));
    EXPECT_FALSE(card);
    EXPECT_EQ(window->courseRecommendWidget(), nullptr);
}

TEST_F(ReplayRoomTest, DeletingTheWindowDuringACardRequestAndARunningTimerEndsCleanly)
{
    ASSERT_TRUE(
        sim.addRoute(postRoute("user/live/interact/vote/stat", {{"success", true}, {"data", QJsonObject()}}, 300)));
    showLesson(302);
    window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 59}}));
    window->onPlaybackMsg(1000007, recorded(1000007, {{"interactLogId", "p-2"}}));
    window->onPlaybackMsg(1000105, recorded(1000105, {}));
    window->setToolsVisible(true);
    ASSERT_TRUE(window->hideToolTimer()->isActive());
    QSignalSpy answered(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    window.reset();
    // The answers arrive after the window went.
    ASSERT_TRUE(waitUntil([&] {
        for (const QList<QVariant> &reply : answered)
            if (reply.at(0).toString().contains("vote/stat"))
                return true;
        return false;
    }));

    // The player and its toolbar outlive the window, and serve the next one.
    ASSERT_NE(toolBar(), nullptr);
    EXPECT_EQ(toolBar()->parentWidget(), nullptr);
    window = std::make_unique<ReplayRoom>(nullptr);
    showLesson(302);
    EXPECT_EQ(toolBar()->parentWidget(), window->mainBackWidget());
}

TEST_F(ReplayRoomTest, TheControllersMessagesReachTheWindowAndNeitherOwnsTheOther)
{
    auto controller = std::make_unique<ReplayRoomController>();
    controller->setHttpOperator(http.get());
    window->connectController(controller.get());
    ReplayRoomTestAccess::setLesson(*window, lessonParams(302));
    qApp->setProperty("courseTypeFlag", "1");
    window->showReplayRoom();
    // Showing asks for the student's marks of the lesson.
    ASSERT_TRUE(waitUntil([&] {
        return testsupport::jsonArray(sim.requests((kBase + "user/live/marker/list").toStdString())).size() == 1;
    }));

    emit controller->signal_playback_msg(
        1000005, recorded(1000005, {{"interactLogId", 60}, {"templateCode", "VOTE_TEMPLATE_2"}}));
    EXPECT_NE(window->answerWidget(), nullptr);
    const QJsonObject marks{{"success", true}, {"data", QJsonArray{}}};
    emit controller->signalMarkerList(marks);
    EXPECT_EQ(window->markInfo(), marks);
    emit controller->signal_update_im({chatEntry("五")});
    EXPECT_EQ(chatList()->messageCount(), 1);
    emit controller->signal_clean_im();
    EXPECT_EQ(chatList()->messageCount(), 0);
    const QJsonArray points{QJsonObject{{"seekTime", 62}}};
    emit PlayerWrapper::instance()->getPlayBack()->signal_feedback_breakpoints(points);
    EXPECT_EQ(window->breakpoints(), points);

    // Another controller replaces the first.
    ReplayRoomController other;
    window->connectController(&other);
    emit controller->signal_update_im({chatEntry("六")});
    EXPECT_EQ(chatList()->messageCount(), 0);
    emit other.signal_update_im({chatEntry("七")});
    EXPECT_EQ(chatList()->messageCount(), 1);
    window->connectController(controller.get());

    // The window goes first: the controller stays; then the other way round.
    QPointer<ReplayRoomController> alive = controller.get();
    window.reset();
    EXPECT_TRUE(alive);
    window = std::make_unique<ReplayRoom>(nullptr);
    window->connectController(controller.get());
    controller.reset();
    window->showReplayRoom();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ReplayRoomTest, ARedPacketAsksForItsGoldInReplayModeAndShowsOnTheAnswer)
{
    ASSERT_TRUE(sim.addRoute(postRoute("user/live/interact/gold/status", {{"success", true}, {"data", false}})));
    showLesson(302);
    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot);
    window->onPlaybackMsg(1000007, recorded(1000007, {{"interactLogId", 61}, {"roomId", 880001}}));
    EXPECT_EQ(qApp->property("packetInteractLogId").toString(), "61");
    EXPECT_EQ(qApp->property("packetRoomId").toString(), "880001");
    ARedPacketWidget *card = window->redPacketWidget();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->playType(), 2);
    EXPECT_EQ(card->geometry(), QRect(QPoint(0, 0), window->mainBackWidget()->size()));
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_84");
    EXPECT_EQ(QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object().value("interactLogId"), "61");

    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
    // A window smaller than the screen keeps a margin round its main area;
    // on a resize the card takes the window's size less the margin, 5 px in.
    window->setMinimumSize(0, 0);
    window->resize(700, 500);
    EXPECT_EQ(window->mainBackWidget()->geometry(), QRect(5, 5, 690, 490));
    EXPECT_EQ(card->geometry(), QRect(5, 5, 690, 490));
    const QJsonArray asked = testsupport::jsonArray(
        sim.requests((kBase + "user/live/interact/gold/status").toStdString()));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(testsupport::jsonObject(asked.at(0).toObject().value("body").toString().toStdString()).value("logId"),
              "61");
}

TEST_F(ReplayRoomTest, TraceDotsCarryTheStudentTheTimeAndTheReplayLiveType)
{
    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot_Y);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    window->slotAddDot_Y(QJsonObject{{"eventId", "e-1"}});
    ASSERT_EQ(dots.size(), 1);
    const QJsonObject dot = dots.at(0).at(0).toJsonObject();
    EXPECT_EQ(dot.value("eventId"), "e-1");
    EXPECT_EQ(dot.value("userId"), "7");
    EXPECT_EQ(dot.value("liveType"), 2);
    EXPECT_GE(qint64(dot.value("timestamp").toDouble()), before);
}

TEST_F(ReplayRoomTest, ThePlayersButtonsOpenTheMarkerListWhichLeavingEmpties)
{
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    const QJsonArray points{QJsonObject{{"msgType", 1}, {"showTime", "00:05"}, {"seekTime", 5}},
                            QJsonObject{{"msgType", 2}, {"showTime", "01:02"}, {"seekTime", 62}}};
    emit player->signal_feedback_breakpoints(points);
    // The mark button is wired with the controller.
    ReplayRoomController controller;
    window->connectController(&controller);
    showLesson(303);
    AInteractiveMarkupWidget *markers = window->markupWidget();
    ASSERT_NE(markers, nullptr);
    EXPECT_FALSE(markers->isVisible());
    EXPECT_EQ(markers->interactList()->count(), 2);
    EXPECT_EQ(markers->size(), window->mainBackWidget()->size());

    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot);
    emit player->signal_btn_interact_clicked();
    EXPECT_TRUE(markers->isVisible());
    EXPECT_EQ(markers->pageStack()->currentIndex(), 1);
    EXPECT_EQ(markers->tabWidget()->currentIndex(), 1);
    emit player->signal_btn_mark_clicked();
    ASSERT_EQ(dots.size(), 2);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_114");
    EXPECT_EQ(dots.at(1).at(0).toString(), "KWOZXJSDZXZB_115");
    EXPECT_EQ(QJsonDocument::fromJson(dots.at(1).at(1).toString().toUtf8()).object().value("qvzStudentId"), "7");

    // A vote covers the video: the list steps aside.
    window->onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 62}, {"templateCode", "VOTE_TEMPLATE_1"}}));
    EXPECT_FALSE(markers->isVisible());

    window->beforeLeaveRoom(false);
    EXPECT_EQ(window->markupWidget(), markers) << "the list stays for the next replay";
    EXPECT_EQ(markers->interactList()->count(), 0);
    EXPECT_TRUE(window->breakpoints().isEmpty());
}

} // namespace
