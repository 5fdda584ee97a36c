// The classroom window with its cartoon room in a lesson run by the
// controller against the SDK bridge, our own SDK, a real broker and the
// local school server: the skin's view, the group class's hands-up,
// speaking and PK through the signalling dispatch, the recorded chat, the
// report window of a teammate's tile and the kick-off it may end in.
#include "livingroom/LivingRoom.h"

#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "rooms/AGroupItemWidget.h"
#include "rooms/AGroupListWidget.h"
#include "group/APkStartWidget.h"
#include "group/APkingWidget.h"
#include "widgets/AToastWidget.h"
#include "rooms/CartoonRoom.h"
#include "rooms/CartoonSitRoom.h"
#include "rooms/CartoonStandRoom.h"
#include "group/GroupHandsUpWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "LivingRoomCartoonSession.h"
#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "rooms/NormalRoom.h"
#include "RecordingHttpOperator.h"
#include "group/ReportWidget.h"
#include "lesson/VideoUser.h"

#include <trellis/AProgressBar.h>

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QJsonDocument>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <memory>

namespace {

using namespace cartoonsession;
using testsupport::waitUntil;

// The skin picks the view that the lesson is shown in; the other one is
// hidden, and the cartoon view takes the sit or stand layout of the lesson.
TEST_F(CartoonSession, TheSkinPicksTheViewAndItsLayout)
{
    const struct
    {
        int liveMode;
        bool sit;
    } cases[] = {{306, false}, {302, true}, {303, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.liveMode);
        ASSERT_TRUE(enter(c.liveMode));
        EXPECT_EQ(window->roomSkin(), 0);
        EXPECT_TRUE(window->cartoonRoom()->isVisible());
        EXPECT_FALSE(window->normalRoom()->isVisible());
        EXPECT_EQ(window->cartoonRoom()->isSit(), c.sit);
        EXPECT_EQ(window->cartoonRoom()->current(),
                  c.sit ? static_cast<RoomLayout *>(sit()) : static_cast<RoomLayout *>(stand()));
        EXPECT_EQ(window->videoRect(), window->cartoonRoom()->getVideoRect());
        controller->leaveLivingRoom(false);
        window->resetRoomState();
    }
}

// The speaking panel through the dispatch: 1000008 slides the video aside
// for it, a speech result binds the chosen teammate, 1000011 closes it with
// its curtain and a hands-up during the curtain opens it again after it.
TEST_F(CartoonSession, HandsUpAndSpeakingDriveThePanel)
{
    ASSERT_TRUE(enterGroupClass());
    ASSERT_TRUE(
        setRoute("user/live/group/getSpeakResult",
                 QJsonObject{{"success", true}, {"data", QJsonObject{{"raiseHand", true}, {"qvzStudentId", "2"}}}}));
    GroupHandsUpWidget *panel = stand()->handsUpPanel();
    QPropertyAnimation *slide = stand()->slideAnimation();

    send(1000008, QJsonObject{{"logId", "h-1"}});
    EXPECT_EQ(qApp->property("handLogId").toString(), "h-1");
    EXPECT_EQ(slide->state(), QAbstractAnimation::Running);
    EXPECT_EQ(slide->duration(), 500);
    ASSERT_TRUE(waitUntil([&] { return slide->state() == QAbstractAnimation::Stopped && panel->isVisible(); }));
    EXPECT_EQ(stand()->speakMode(), 1);
    EXPECT_TRUE(stand()->groupList()->isHorizontal());

    send(1000010, QJsonObject{{"logId", "h-1"}});
    ASSERT_TRUE(waitUntil([&] { return panel->boundMember() == teammate(); }));
    EXPECT_TRUE(teammate()->isSpeaking());
    EXPECT_EQ(controller->getSpeakingUser(), teammate());
    EXPECT_FALSE(panel->isHandsUpMode());

    // The speech ends: the curtain closes and the layout is back to the
    // column.
    QSignalSpy closed(panel, &GroupHandsUpWidget::closeCurtainFinished);
    send(1000011, QJsonObject{{"logId", "h-1"}});
    EXPECT_TRUE(stand()->isClosing());
    EXPECT_FALSE(teammate()->isSpeaking());
    EXPECT_EQ(controller->getSpeakingUser(), nullptr);
    ASSERT_TRUE(testsupport::waitForSignal(closed, 10000) || closed.count() > 0);
    EXPECT_EQ(stand()->speakMode(), 0);
    EXPECT_FALSE(stand()->groupList()->isHorizontal());
    EXPECT_FALSE(panel->isVisible());

    // The next speech: a hands-up while its curtain closes waits for it and
    // opens the panel right after.
    send(1000008, QJsonObject{{"logId", "h-2"}});
    ASSERT_TRUE(waitUntil([&] { return slide->state() == QAbstractAnimation::Stopped && panel->isVisible(); }));
    send(1050002, QJsonObject{{"qvzStudentId", 2}});
    EXPECT_EQ(panel->boundMember(), teammate());
    send(1000011, QJsonObject{{"logId", "h-2"}});
    send(1000008, QJsonObject{{"logId", "h-3"}});
    EXPECT_TRUE(stand()->isReopenPending());
    EXPECT_EQ(slide->state(), QAbstractAnimation::Stopped);
    ASSERT_TRUE(testsupport::waitForSignal(closed, 10000) || closed.count() > 1);
    EXPECT_EQ(slide->state(), QAbstractAnimation::Running);
    EXPECT_FALSE(stand()->isClosing());
    ASSERT_TRUE(waitUntil([&] { return slide->state() == QAbstractAnimation::Stopped && panel->isVisible(); }));
    EXPECT_EQ(stand()->speakMode(), 1);

    // The panel closes for good: back to the column.
    send(1000009, QJsonObject());
    EXPECT_EQ(stand()->speakMode(), 0);
    EXPECT_FALSE(stand()->groupList()->isHorizontal());
    EXPECT_FALSE(panel->isVisible());
}

// The student on the lecturer's link-mic in a group class: the link-mic
// window shows the student's own camera, as the device test does.
TEST_F(CartoonSession, TheOwnLinkmicShowsTheOwnCamera)
{
    testsupport::LogCapture log;
    ASSERT_TRUE(enterGroupClass());
    ASSERT_TRUE(waitUntil([&] { return log.has("CSDKManager::JoinGroup"); })) << "the group was not joined";
    VideoUser *me = window->localUser();
    ASSERT_NE(me, nullptr);
    QSignalSpy frames(me, &VideoUser::signalReceiveVideoData);

    send(1000031, QJsonObject{{"logId", "lm-1"}});
    send(1000033, QJsonObject{{"logId", "lm-1"}, {"qvzStudentId", "1"}, {"studentName", QStringLiteral("小明")}});
    AVideoLinkMicWidget *pop = window->linkMicWidget();
    ASSERT_TRUE(pop && pop->isVisible());
    EXPECT_EQ(pop->boundUser(), me);
    EXPECT_TRUE(waitUntil([&] { return frames.count() >= 3; })) << "no picture of the own camera";
    EXPECT_TRUE(pop->videoTile()->isVisible());
}

// The class ends over the real road: the stand layout shows its picture.
TEST_F(CartoonSession, ClassOffShowsTheFinishedPicture)
{
    ASSERT_TRUE(enterGroupClass());
    const std::string classOff = SdkHarness::teacherText(1000002, "off", message(1000002, QJsonObject()).toStdString());
    ASSERT_TRUE(publishUntil(classOff, [&] { return stand()->liveStatus() == 3; }));
    EXPECT_TRUE(stand()->statusFrame()->isVisible());
    EXPECT_TRUE(stand()->statusFrame()->styleSheet().contains("cartoonStandRoom/cartoonStandLivingFinish.png"));
    EXPECT_FALSE(stand()->teacherTile()->isVisible());
    EXPECT_FALSE(qApp->property("teacherClassOn").toBool());
}

// The group result names the PK's groups, a pushed exercise with the PK
// progress starts the score bar, whose scoring events and results reach it.
TEST_F(CartoonSession, GroupResultAndPkReachThePkWidgets)
{
    ASSERT_TRUE(enterGroupClass());
    APkStartWidget *banner = stand()->pkBanner();
    APkingWidget *bar = stand()->pkScoreBar();
    EXPECT_EQ(banner->ownName()->text(), QStringLiteral("飞鹰队"));
    EXPECT_EQ(banner->opponentName()->text(), QStringLiteral("猛虎队"));
    EXPECT_EQ(banner->opponentScore()->text(), "5");
    EXPECT_EQ(bar->opponentName()->text(), QStringLiteral("猛虎队"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(bar->isVisible());

    send(1000101,
         QJsonObject{
             {"exciseId", 101}, {"exciseLogId", "e-1"}, {"interactType", 2}, {"source", 1}, {"showPKProgress", 1}});
    EXPECT_EQ(stand()->pkRunning(), 1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(banner->isVisible());

    send(1050005, QJsonObject{{"logId", "e-1"}, {"groupType", 1}, {"total", 10}, {"judge", 2}});
    EXPECT_EQ(bar->ownBar()->maximum(), 10);

    window->slotSinglePkResult(
        QJsonObject{{"success", true}, {"data", QJsonObject{{"groupScore", 4}, {"pkGroupScore", 6}}}});
    EXPECT_EQ(banner->ownScore()->text(), "4");
    EXPECT_EQ(banner->opponentScore()->text(), "6");
}

// In a sit cartoon lesson hands-up, speaking and PK change nothing.
TEST_F(CartoonSession, SitLayoutIgnoresHandsUpSpeakingAndPk)
{
    ASSERT_TRUE(enter(302));
    ASSERT_TRUE(window->cartoonRoom()->isSit());
    ASSERT_TRUE(
        setRoute("user/live/group/getSpeakResult",
                 QJsonObject{{"success", true}, {"data", QJsonObject{{"raiseHand", true}, {"qvzStudentId", "1"}}}}));
    window->slotRecGroupResult(kGroupResult);
    send(1000008, QJsonObject{{"logId", "h-1"}});
    send(1000010, QJsonObject{{"logId", "h-1"}});
    ASSERT_TRUE(waitUntil([&] { return serverRequests("user/live/group/getSpeakResult").size() == 1; }));
    send(1000101,
         QJsonObject{
             {"exciseId", 101}, {"exciseLogId", "e-1"}, {"interactType", 2}, {"source", 1}, {"showPKProgress", 1}});
    send(1050005, QJsonObject{{"logId", "e-1"}, {"groupType", 1}, {"total", 10}, {"judge", 2}});
    settle(200);
    EXPECT_EQ(stand()->speakMode(), 0);
    EXPECT_EQ(stand()->slideAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(stand()->pkRunning(), 0);
    EXPECT_EQ(stand()->pkScoreBar()->ownBar()->maximum(), stand()->pkScoreBar()->opponentBar()->maximum());
    EXPECT_NE(stand()->pkBanner()->ownName()->text(), QStringLiteral("飞鹰队"));
    EXPECT_FALSE(window->localUser()->isSpeaking());
    EXPECT_TRUE(sit()->isVisible());
}

// A recorded lesson's chat delivery shows its last 200 lines in the
// cartoon chat, oldest first.
TEST_F(CartoonSession, RecordedChatFillsTheCartoonChat)
{
    ASSERT_TRUE(enterGroupClass());
    QStringList lines;
    for (int i = 0; i < 250; ++i)
        lines << "1000041|"
                     + text(QJsonObject{{"body", text(QJsonObject{{"text", QStringLiteral("第%1句").arg(i)}})},
                                        {"user", QJsonObject{{"id", "tav_s_8"}, {"name", "小舟"}, {"role", 11}}}});
    emit controller->signal_update_im(lines);
    AChatListWidget *list = stand()->chatList();
    QStringList shown;
    for (int i = 0; i <= list->messageCount(); ++i)
        if (auto *line = qobject_cast<AChatItemWidget *>(list->lineAt(i)))
            shown << line->textView()->toPlainText();
    ASSERT_EQ(shown.size(), 200);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("第50句"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.last().contains(QStringLiteral("第249句"))) << shown.last().toStdString();
}

// A report from a teammate's tile checks and fetches the reasons on the
// server and opens the report window with them; a failed check shows its
// message; a login ended elsewhere reaches the window's kick-off.
TEST_F(CartoonSession, ReportFromATile)
{
    ASSERT_TRUE(enterGroupClass());
    AGroupItemWidget *tile = tileOf(teammate());
    ASSERT_NE(tile, nullptr);

    tile->httpCheckReportStudent();
    ASSERT_TRUE(waitUntil([&] { return reportWindow() != nullptr; }));
    ReportWidget *report = reportWindow();
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->reportStudentId(), "2");
    EXPECT_EQ(report->reasonButtons().at(0)->text(), QStringLiteral("画面不文明"));
    // The report itself goes out to the server.
    report->reasonButtons().at(2)->click();
    report->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !serverBodies("user/live/group/reportStudent").isEmpty(); }));
    const QJsonObject body = serverBodies("user/live/group/reportStudent").constFirst();
    EXPECT_EQ(body.value("reportQvzStudentId").toVariant().toString(), "2");

    ASSERT_TRUE(setRoute("user/live/group/checkReportStudent",
                         QJsonObject{{"success", false}, {"failMsg", QStringLiteral("本节课已举报过该同学")}}));
    tile->httpCheckReportStudent();
    EXPECT_TRUE(
        waitUntil([&] { return AToastWidget::instance()->displayedText() == QStringLiteral("本节课已举报过该同学"); }));

    QSignalSpy kickOff(window.get(), &LivingRoom::signalUserKickOff);
    ASSERT_TRUE(setRoute("user/live/group/checkReportStudent", QJsonObject{{"success", false}, {"errorCode", "1006"}}));
    tile->httpCheckReportStudent();
    ASSERT_TRUE(testsupport::waitForSignal(kickOff, 10000) || kickOff.count() > 0);
    EXPECT_EQ(kickOff.at(0).at(0).toString(), "1006");
}

// The window goes while the video slides aside and a tile's report check
// waits for its reply: both end with it.
TEST_F(CartoonSession, LeavingDuringTheSlideAndAPendingReportCheck)
{
    ASSERT_TRUE(enterGroupClass());
    ASSERT_TRUE(setRoute("user/live/group/checkReportStudent", QJsonObject{{"success", true}, {"data", true}}, 300));
    QSignalSpy replies(KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject(),
                       SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    tileOf(teammate())->httpCheckReportStudent();
    send(1000008, QJsonObject{{"logId", "h-1"}});
    ASSERT_EQ(stand()->slideAnimation()->state(), QAbstractAnimation::Running);
    window.reset();
    ASSERT_TRUE(waitUntil([&] {
        for (const QList<QVariant> &reply : replies)
            if (reply.at(0).toString().contains("checkReportStudent"))
                return true;
        return false;
    }));
    settle(100);
    EXPECT_TRUE(serverRequests("user/live/group/getReportType").isEmpty());
}

// A window of its own over a recording operator, with no session; the
// suite points the program's network centre at the local server all the
// same, as the session suites do, since its window makes that centre, and a
// session suite run after it in one process (the sanitizers' builds run
// several suites a process) finds the centre's operator there.
class LivingRoomCartoon : public CartoonSession
{
protected:
    void SetUp() override {}
    void TearDown() override {}
};

// The report window opened from the cartoon room posts through the
// lesson's own operator.
TEST_F(LivingRoomCartoon, ReportWindowPostsThroughTheLessonsOperator)
{
    RecordingHttpOperator http;
    LivingRoomController controller;
    controller.setHttpOperator(&http);
    LivingRoom window(nullptr);
    window.setController(&controller);
    const QJsonObject reasons{
        {"success", true}, {"data", QJsonArray{QJsonObject{{"type", 3}, {"message", QStringLiteral("语音不文明")}}}}};
    emit window.cartoonRoom()->signalShowReportWidget(
        QJsonObject{{"qvzStudentId", "2"}, {"reportInfo", reasons}, {"speakMode", true}});
    auto *report = window.mainBackWidget()->findChild<ReportWidget *>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isSpeakMode());
    EXPECT_EQ(report->reasonButtons().at(0)->text(), QStringLiteral("语音不文明"));
    report->reasonButtons().at(0)->click();
    report->submitButton()->click();
    ASSERT_EQ(http.posts.size(), 1);
    EXPECT_TRUE(http.posts.at(0).path.contains("user/live/group/reportStudent"));
    EXPECT_EQ(http.posts.at(0).body.value("reportQvzStudentId").toVariant().toString(), "2");
    EXPECT_EQ(http.posts.at(0).body.value("reportType").toInt(), 3);
}

} // namespace
