// The classroom window's state slots and its room, link-mic and group
// handlers with a real live lesson controller whose requests go to the local
// school server (no SDK session): the replies the student is told about, the
// homework diamonds, the kick-off, room switches and transitions, the
// link-mic pop-up, the group timers and the recorded chat.
#include "LivingRoomRoomsAccess.h"
#include "LivingRoomLessonFixture.h"

#include "widgets/AToastWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "group/GroupAnimationWidget.h"
#include "HostedHttpOperator.h"
#include "lesson/LivingRoomController.h"
#include "classroom/LivingRoomTitle.h"
#include "LogCapture.h"
#include "rooms/NormalRoom.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "lesson/VideoUser.h"

#include <trellis/AColorRadiusButton.h>
#include <calyx/CSDKManager.h>

#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::waitUntil;
using Access = LivingRoomTestAccess;

// Begins with a slash, as the server's request log is asked for paths; the operator's own request
// ids are looked up without it.
const QString kBase = QStringLiteral("/tav/learning/studentWin/");

// Gives the last toast's text even when it came from an earlier step. Tests that expect no toast
// therefore put "-" there first and look for it afterwards.
QString roomsToast()
{
    return AToastWidget::instance()->textLabel()->text();
}

// A lesson in the lecturer's room, live, stand layout; the skin is given.
QJsonObject paramsReply(int cartoon)
{
    // The diyLessonId matches the application property set in SetUp, so the lesson fetched and the
    // lesson asked for are the same.
    const QJsonObject lesson{
        {"classId", 31},
        {"lessonId", 41},
        {"diyLessonId", 4141},
        {"liveMode", 303},
        {"liveCartoonMode", cartoon},
        {"courseType", 1},
        {"learningClassDto",
         QJsonObject{{"teacherId", 501}, {"assistantId", 601}, {"teacherName", "王老师"}, {"name", "一班"}}}};
    // The lecturer's room id comes as a number and the assistant's as text, so opening the lesson
    // takes both forms.
    return QJsonObject{{"success", true},
                       {"code", "SUCCESS"},
                       {"data", QJsonObject{{"teacherLiveRoomSignDto", QJsonObject{{"roomId", 770001}}},
                                            {"assistantLiveRoomSignDto", QJsonObject{{"roomId", "880001"}}},
                                            {"courseLessonDto", lesson},
                                            {"liveRoomUserInfo", QJsonObject{{"userName", "小溪"}}}}}};
}

// The status open() serves for the lesson; tests that need another one put it in afterwards with
// restoreWith.
const QJsonObject kStatusReply{
    {"success", true},
    {"data", QJsonObject{{"switchStream", 1},
                         {"studentLecturerRoomStatus", QJsonObject{{"teacherRoomLiveStatus", 1}}},
                         {"studentAssistantRoomStatus", QJsonObject{{"assistantRoomLiveStatus", 1}}}}}};

// Joins a local school server, an operator that sends the controller's requests there, and the
// window. SetUp prepares them but fetches no lesson, so each test starts with open() and picks the
// skin there.
class LivingRoomRooms : public LivingRoomLessonFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // server.
        ASSERT_TRUE(sim.ok());
        qApp->setProperty("diyLessonId", "4141");
        qApp->setProperty("networkStatus", true);
        // These paths are answered before the window exists, so requests made while the lesson
        // opens get a success rather than an unknown route. A test that cares about one of them
        // adds its own route or counts its requests.
        ASSERT_TRUE(answerWithSuccess(sim, {"user/live/group/getGroupStudent", "user/live/special/studentList",
                                            "user/status/collect/status", "user/live/studentEnterRoom",
                                            "user/live/praise/praiseStatus", "user/live/group/groupInit"}));
        // Wraps the usual operator and points it at the local server, whose address is known once
        // it listens.
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(sim.baseUrl()));
        // Comes last: the controller made here posts through http, which must exist by then.
        setUpRoom(http.get());
    }

    // The controller fetches the lesson; the window lays itself out for it.
    bool open(int cartoon = 0)
    {
        // Without parameters there is nothing to lay out; the window stays hidden and the caller's
        // ASSERT ends the test.
        if (!takeLesson(sim, paramsReply(cartoon), kStatusReply))
            return false;
        window->resetUi();
        window->show();
        return true;
    }

    // Waits until the operator's replies (a spy on its finish signal) hold
    // one for the path.
    static bool replied(QSignalSpy &replies, const char *path)
    {
        // The spy must be made before the request goes out, or a quick reply is missed. A fragment
        // of the path is enough, as "getDiamonds" finds the full path, and replies to other
        // requests are passed over.
        return waitUntil([&] {
            for (const QList<QVariant> &reply : replies)
                if (reply.at(0).toString().contains(QLatin1String(path)))
                    return true;
            return false;
        });
    }

    // Counts since the server started or since the last clearRequests, so a test that wants just
    // its own requests clears first.
    int requestsTo(const QString &path) const
    {
        return testsupport::jsonArray(sim.requests((kBase + path).toStdString())).size();
    }

    // Declared before http and so destroyed after it: the operator does not outlive the server it
    // points at.
    testsupport::SchoolSim sim;
    std::unique_ptr<HostedHttpOperator> http;
};

// The page tells what the student can do next: 0 raises the hand, 1 cancels it. An accepted reply
// turns the page, while a refused one leaves it and shows a toast with the wording of that
// request.
TEST_F(LivingRoomRooms, FailedHandsUpRepliesAreToldByThePopUpsPage)
{
    ASSERT_TRUE(open());
    AVideoLinkMicWidget *pop = window->linkMicWidget();
    const struct
    {
        const char *name;
        bool raise;    // hands up (else lowered)
        int startPage; // the pop-up's page when the reply comes
        QString code;
        QString toast; // "" when none
        int endPage;
    } cases[] = {
        {"raise refused", true, 0, "FAIL", QStringLiteral("举手失败"), 0},
        {"cancel refused", false, 1, "FAIL", QStringLiteral("取消失败"), 1},
        {"raise accepted: the cancel page", true, 0, "SUCCESS", QString(), 1},
        {"cancel accepted: the raise page", false, 1, "SUCCESS", QString(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.raise ? "user/live/linkmic/lecturerRaiseHand"
                                     : "user/live/linkmic/lecturerCancelRaiseHand";
        // The first and third case use the same path, so the route added later has to win over the
        // earlier one.
        ASSERT_TRUE(sim.addRoute(postRoute(path, QJsonObject{{"code", c.code}, {"data", QJsonObject()}})));
        // True selects page 0 and false page 1, which the next line confirms before the request is
        // made.
        pop->setHandsUpState(c.startPage == 0);
        ASSERT_EQ(pop->currentPage(), c.startPage);
        // The marker makes a case without a toast testable: "-" is still there if the reply showed
        // nothing.
        window->slotShowToast("-");
        // Hides the fixture's replied() within the loop; here it is the controller's signal that
        // is awaited.
        QSignalSpy replied(controller.get(), &LivingRoomController::signalStudentHandsUp);
        if (c.raise)
            controller->studentHandsUp();
        else
            controller->studentCancelHandsUp();
        ASSERT_TRUE(testsupport::waitForSignal(replied, 10000));
        EXPECT_EQ(roomsToast(), c.toast.isEmpty() ? QStringLiteral("-") : c.toast);
        EXPECT_EQ(pop->currentPage(), c.endPage);
    }
}

// Of the four replies, the two successful ones tell a toast and add a dot. A failure is told just
// for code 650036, and any other code leaves the marker in place.
TEST_F(LivingRoomRooms, LastPushedQuestionRepliesShowTheirToastAndDot)
{
    ASSERT_TRUE(open());
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    const struct
    {
        const char *name;
        QJsonObject reply;
        QString toast; // "-" when none
        bool dot;
    } cases[] = {
        {"nothing pushed",
         {{"success", true}, {"data", QJsonObject{{"exerciseStatus", false}}}},
         QStringLiteral("当前老师未推题"),
         true},
        {"already answered",
         {{"success", true}, {"data", QJsonObject{{"exerciseStatus", true}, {"isAnswer", true}}}},
         QStringLiteral("当前题目已提交"),
         true},
        {"question type refused",
         {{"success", false}, {"failCode", "650036"}},
         QStringLiteral("当前题型不支持重新获取"),
         false},
        {"other failure", {{"success", false}, {"failCode", "650001"}}, QStringLiteral("-"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.addRoute(postRoute("user/live/getLastPushLogStatus", c.reply)));
        window->slotShowToast("-");
        dots.clear();
        // Connected by signature text, since the operator is reached here as a plain object rather
        // than by its class.
        QSignalSpy replies(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
        // The title's button asks the controller.
        emit window->title()->signalReacquireInteractiveProblem();
        // Waits for the reply itself: the "other failure" case shows no toast and adds no dot, so
        // there would be nothing else to wait for.
        ASSERT_TRUE(replied(replies, "getLastPushLogStatus"));
        EXPECT_EQ(roomsToast(), c.toast);
        ASSERT_EQ(dots.count(), c.dot ? 1 : 0);
        // Without a dot the spy is empty and at(0) would be out of range.
        if (c.dot) {
            EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_143");
        }
    }
}

// Covers two ways a save can fail, an error from the server and a time-out, which have different
// toasts, and the replacing of an open evaluation.
TEST_F(LivingRoomRooms, EvaluationSaveFailuresAskTheStudentToSubmitAgain)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(sim.addRoute(postRoute("user/course/evaluation/save", QJsonObject{{"success", false}})));
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    window->slotShowEvaluationWidget(QJsonObject{{"teacherName", "王老师"}});
    EvaluationWidget *evaluation = Access::evaluation(*window);
    ASSERT_NE(evaluation, nullptr);
    // Visible when the slot returns, and as large as the main back widget, so it covers the whole
    // classroom.
    EXPECT_TRUE(evaluation->isVisible());
    EXPECT_EQ(evaluation->size(), window->mainBackWidget()->size());
    ASSERT_GE(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_161");

    // A second evaluation replaces the window.
    QPointer<EvaluationWidget> first = evaluation;
    window->slotShowEvaluationWidget(QJsonObject{});
    // No event loop ran since the slot was called, so the old window was deleted inside it and not
    // merely marked for deletion.
    EXPECT_TRUE(first.isNull());
    // Taken again because the earlier pointer now points at a deleted window.
    evaluation = Access::evaluation(*window);

    // The server's error.
    QSignalSpy toasts(controller.get(), &LivingRoomController::signalShowToast);
    // Stands for the student's submit; the window passes the answers on and the controller posts
    // them.
    emit evaluation->signalSaveEvaluation(QJsonArray{QJsonObject{{"score", 5}}});
    ASSERT_TRUE(testsupport::waitForSignal(toasts, 10000));
    EXPECT_EQ(roomsToast(), QStringLiteral("系统开小差，请重复提交"));
    EXPECT_EQ(requestsTo("user/course/evaluation/save"), 1);

    // A time-out of the next save, held back by the server, as the operator
    // tells it.
    ASSERT_TRUE(sim.addRoute(postRoute("user/course/evaluation/save", QJsonObject{{"success", true}}, 5000)));
    // Without its first slash the path reads
    // "tav/learning/studentWin/user/course/evaluation/save", the form in which request ids are
    // looked up. The time-out signals below get the slash put back.
    const QString path = kBase.mid(1) + "user/course/evaluation/save";
    const int earlier = http->lastRequestId(path);
    emit evaluation->signalSaveEvaluation(QJsonArray{QJsonObject{{"score", 4}}});
    const int second = http->lastRequestId(path);
    // A new id shows that the second save really went out. Otherwise the time-out below would be
    // told for the first one, which has already been answered.
    ASSERT_NE(second, earlier);
    // The operator's signals are raised by name, so the time-out comes at once instead of after a
    // real wait. The reply is held back for 5000 ms and cannot get in first.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(http->getObject(), "sglhttptimeout", Q_ARG(QString, QLatin1Char('/') + path)));
    // The second signal also carries the request's id, so a listener can tell this save from the
    // earlier one on the same path.
    ASSERT_TRUE(QMetaObject::invokeMethod(http->getObject(), "sglHttpRequestTimedOut", Q_ARG(int, second),
                                          Q_ARG(QString, QLatin1Char('/') + path)));
    EXPECT_EQ(roomsToast(), QStringLiteral("网络异常，请重新提交"));
}

// The number from the server takes the place of the gold and is not added: with 10 before and 25
// sent, 25 is expected, not 35. A code other than SUCCESS leaves the 10, though the same 25 is in
// the reply.
TEST_F(LivingRoomRooms, HomeworkDiamondsReplaceTheLessonsGold)
{
    ASSERT_TRUE(open());
    const struct
    {
        QString code;
        int gold;
    } cases[] = {{"SUCCESS", 25}, {"FAIL", 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        ASSERT_TRUE(sim.addRoute(postRoute("live/homework/getDiamonds", QJsonObject{{"code", c.code}, {"data", 25}})));
        // Clears the first case's request, so index 0 below is the one this case made.
        ASSERT_TRUE(sim.clearRequests());
        qApp->setProperty("lessonGoldNum", 10);
        QSignalSpy replies(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
        emit Access::homeworkPage(*window)->signalUpdateDiamonds();
        ASSERT_TRUE(replied(replies, "getDiamonds"));
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.gold);
        const QJsonValue sent = testsupport::jsonArray(
                                    sim.requests((kBase + "live/homework/getDiamonds").toStdString()))
                                    .at(0)
                                    .toObject()
                                    .value("body");
        // The server may log the body as text or as an object; both end up as the same object
        // here.
        const QJsonObject body = sent.isString() ? QJsonDocument::fromJson(sent.toString().toUtf8()).object()
                                                 : sent.toObject();
        // toString gives an empty text for a number, so these lines also check that the ids are
        // sent as text.
        EXPECT_EQ(body.value("courseId").toString(), "9001");
        EXPECT_EQ(body.value("diyLessonId").toString(), "4141");
        EXPECT_EQ(body.value("qvzStudentId").toString(), "7");
    }
}

// Here the count is added to the gold, unlike the homework diamonds: 10 and 3 make 13. A reply
// with success false neither adds its 3 nor opens the settlement.
TEST_F(LivingRoomRooms, SettlementAddsTheDiamondsAndPraiseStatusZeroOpensNoBoard)
{
    ASSERT_TRUE(open());
    qApp->setProperty("lessonGoldNum", 10);
    window->slotReceiveLikeCount(QJsonObject{{"success", false}, {"data", QJsonObject{{"diamondsCount", 3}}}});
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
    EXPECT_FALSE(Access::settlement(*window)->isVisible());
    window->slotReceiveLikeCount(
        QJsonObject{{"success", true}, {"data", QJsonObject{{"likesCount", 4}, {"diamondsCount", 3}}}});
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 13);
    EXPECT_TRUE(Access::settlement(*window)->isVisible());
    EXPECT_EQ(Access::settlement(*window)->size(), window->mainBackWidget()->size());

    // Counts that are no whole number from 0 up add nothing; the lesson's
    // gold stops at the int range.
    const struct
    {
        // The count is a QJsonValue so that it can be negative, huge, a fraction or text. In the
        // last case 2147483640 plus 2147483647 would leave the int range, and the sum stops at
        // 2147483647.
        QJsonValue diamonds;
        int goldBefore;
        int goldAfter;
    } counts[] = {
        {-3, 13, 13}, {1e300, 13, 13}, {2.5, 13, 13}, {"9x", 13, 13}, {2147483647, 2147483640, 2147483647},
    };
    for (const auto &c : counts) {
        qApp->setProperty("lessonGoldNum", c.goldBefore);
        // The likes are out of range in each round too, so an unusable like count must not keep
        // valid diamonds from being added.
        window->slotReceiveLikeCount(QJsonObject{
            {"success", true}, {"data", QJsonObject{{"likesCount", 1e300}, {"diamondsCount", c.diamonds}}}});
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.goldAfter)
            << c.diamonds.toVariant().toString().toStdString();
    }

    // The log id is stored even when it is "0", yet no board is made for it.
    window->slotPraiseStatusInfo(QJsonObject{{"data", QJsonObject{{"logId", "0"}}}});
    EXPECT_EQ(qApp->property("praiseLogId").toString(), "0");
    EXPECT_EQ(Access::praiseBoard(*window), nullptr);
    // A list reply without a board changes nothing.
    window->slotReceivePraiseList(QJsonObject{{"success", true}, {"data", QJsonObject()}});
    window->slotThumbUpTotalCountInfo(QJsonObject{{"data", QJsonObject{{"count", 3}}}});
}

// The kick-off dialog, answered as the student would: the button or Esc.
TEST_F(LivingRoomRooms, KickOffCoversTheRoomAndAnyEndOfTheDialogLeaves)
{
    ASSERT_TRUE(open());
    // The second round also shows that the first left nothing behind that would keep a new dialog
    // from opening.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "button");
        QSignalSpy kicked(window.get(), &LivingRoom::signalSDKKickoff);
        QString text;
        QString button;
        bool coverShown = false;
        // slotSDKKickOff does not return until the dialog ends, so the answer is queued beforehand
        // and runs in the dialog's own event loop.
        QTimer::singleShot(0, window.get(), [&] {
            AMaskPopWidget *pop = Access::kickOffPop(*window);
            ASSERT_NE(pop, nullptr);
            // Copied out while the dialog lives, since it is gone by the time the checks after the
            // slot run.
            text = pop->textLabel()->text();
            button = pop->confirmButton()->buttonText();
            QWidget *cover = Access::kickOffCover(*window);
            // The cover must be black and fill the main back widget from its top left corner, so
            // nothing of the lesson shows beside the dialog.
            coverShown = cover && cover->isVisible() && cover->styleSheet() == "background:black;"
                         && cover->geometry() == QRect(QPoint(0, 0), window->mainBackWidget()->size());
            // A second kick-off while the dialog is open adds nothing.
            window->slotSDKKickOff();
            if (byEscape) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(pop, &esc);
            } else {
                pop->accept();
            }
        });
        window->slotSDKKickOff();
        EXPECT_EQ(text, QStringLiteral("账号已在别处登陆,无法继续观看直播"));
        EXPECT_EQ(button, QStringLiteral("重新登录"));
        EXPECT_TRUE(coverShown);
        // One signal for two kick-offs: the call made while the dialog was open neither opened
        // another nor told the main window again.
        EXPECT_EQ(kicked.count(), 1);
        EXPECT_FALSE(qApp->property("teacherClassOn").toBool());
        EXPECT_EQ(Access::kickOffPop(*window), nullptr);
    }
}

// The window is deleted while its own slot is still waiting for the dialog. The slot has to come
// back without touching the window any more.
TEST_F(LivingRoomRooms, KickOffDialogEndsCleanlyWhenTheWindowGoes)
{
    ASSERT_TRUE(open());
    QSignalSpy kicked(window.get(), &LivingRoom::signalSDKKickoff);
    // The controller is the timer's context because it outlives the window, which goes away inside
    // this very callback.
    QTimer::singleShot(0, controller.get(), [&] { window.reset(); });
    window->slotSDKKickOff();
    EXPECT_EQ(window, nullptr);
}

// First a switch that must change nothing, then a transition whose switch comes later and does all
// that the first must not.
TEST_F(LivingRoomRooms, SwitchingToTheCurrentRoomDoesNothingAndTheTransitionSwitchesLater)
{
    ASSERT_TRUE(open());
    qApp->setProperty("roomType", 1);
    testsupport::LogCapture log;
    // Shown as a probe: a real switch closes this pop-up, as the end of the test checks, so its
    // staying up tells that none took place.
    window->linkMicWidget()->show();
    Access::switchRoom(*window, 1);
    EXPECT_FALSE(log.has("resetUi"));
    EXPECT_FALSE(log.has("switchLivingRoom"));
    EXPECT_TRUE(window->linkMicWidget()->isVisible()) << "no pop-up closed";

    // The transition plays, and the room switches only when its wait ends.
    EXPECT_EQ(Access::switchTimer(*window).interval(), LivingRoom::SwitchRoomWaitMs);
    window->setSwitchRoomWaitMs(60);
    // Set before the switch, so the last check can tell a kept mute from one that resetUi cleared.
    Access::setImMuted(*window, true);
    Access::playTransitionTo(*window, 2);
    EXPECT_TRUE(Access::transition(*window)->isVisible());
    EXPECT_TRUE(Access::switchTimer(*window).isActive());
    // The animation is up while the student is still in room 1; the property changes when the wait
    // ends.
    EXPECT_EQ(qApp->property("roomType").toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return qApp->property("roomType").toInt() == 2; }));
    EXPECT_FALSE(Access::switchTimer(*window).isActive()) << "one switch per transition";
    EXPECT_TRUE(log.has("LivingRoom::resetUi"));
    EXPECT_EQ(window->sitLayout(), 1) << "the assistant's room of a live lesson sits";
    EXPECT_FALSE(window->linkMicWidget()->isVisible());
    EXPECT_TRUE(window->isImMuted()) << "the chat stays muted in the new room";
}

// The room transition plays its frames over the whole classroom and goes
// when they are over; one that cannot start is never shown, and the room
// changes all the same.
TEST_F(LivingRoomRooms, TheTransitionPlaysItsFramesAndNoneThatCannotStartStaysUp)
{
    ASSERT_TRUE(open());
    qApp->setProperty("roomType", 1);
    window->setSwitchRoomWaitMs(60);
    ASequenceFramePicturesAnimation *transition = Access::transition(*window);
    // With no more than one picture the stepping below would prove nothing about the frames being
    // played to their end.
    ASSERT_GT(transition->pictureCount(), 1) << "the transition has no frames";
    Access::playTransitionTo(*window, 2);
    // Up and running when the call returns, and as large as the main back widget.
    EXPECT_FALSE(transition->isHidden());
    EXPECT_TRUE(transition->isRunning());
    EXPECT_EQ(transition->size(), window->mainBackWidget()->size());
    // Steps the frames by hand instead of waiting for their timer. The picture count bounds the
    // loop, so an animation that never stops fails the check below rather than hanging the test.
    for (int i = 0; i < transition->pictureCount() && transition->isRunning(); ++i)
        transition->onTimeout();
    EXPECT_TRUE(transition->isHidden()) << "the transition stays after its last frame";
    // The room follows its own wait of 60 ms and not the frames, which are already over here.
    ASSERT_TRUE(waitUntil([&] { return qApp->property("roomType").toInt() == 2; }));

    // From here the local pointer is stale, so the checks below ask for the animation again.
    Access::dropTransitionFrames(*window);
    Access::playTransitionTo(*window, 1);
    EXPECT_TRUE(Access::transition(*window)->isHidden()) << "a transition that cannot start is up";
    ASSERT_TRUE(waitUntil([&] { return qApp->property("roomType").toInt() == 1; }));
}

// Follows two turns on stage, one of a student the room does not know and one of the local
// student. They differ in what the pop-up binds and in what is left afterwards.
TEST_F(LivingRoomRooms, LinkmicPopUpBindsTheLocalStudentAndClearsOnTheEnd)
{
    ASSERT_TRUE(open());
    VideoUser local(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    window->slotOnUserJoin(&local);
    AVideoLinkMicWidget *pop = window->linkMicWidget();

    // Another student on stage: created by the controller, named only.
    Access::studentLinkmicStarted(*window, QVariantMap{{"qvzStudentId", 8}, {"studentName", QStringLiteral("小舟")}});
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->size(), QSize(314, 341));
    // A QPointer, so the end of the turn can be seen to delete the user. The number 8 given above
    // has become the id "tav_s_8".
    QPointer<VideoUser> other = controller->getVideoUser("tav_s_8");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->isLectureLinkmic());
    EXPECT_EQ(controller->getLinkmicUser(), other);
    // Another student's turn shows the pop-up but binds no user to its video.
    EXPECT_EQ(pop->boundUser(), nullptr);

    // Its end while the pop-up is hidden first places it, then clears.
    pop->hide();
    // The id comes as text here and as a number at the start; both must name the same student.
    Access::studentLinkmicFinished(*window, QVariantMap{{"qvzStudentId", "8"}});
    EXPECT_TRUE(pop->isVisible());
    // A student the room does not know was only a guest of the turn.
    EXPECT_TRUE(other.isNull());
    // The controller must let go of the link-mic user together with the deleted object, or it
    // would keep a dangling pointer.
    EXPECT_EQ(controller->getLinkmicUser(), nullptr);

    // The local student's turn is bound to the pop-up's video; the
    // lecturer's end hides the pop-up.
    controller->creatVideoUser(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    // An object of its own, apart from the local variable with the same id; the pop-up has to bind
    // the controller's one.
    VideoUser *me = controller->getVideoUser("tav_s_7");
    Access::studentLinkmicStarted(*window, QVariantMap{{"qvzStudentId", "7"}});
    EXPECT_EQ(pop->boundUser(), me);
    // The lecturer's end carries no student, so whose turn it was is given by this property.
    qApp->setProperty("linkmicStudentId", "7");
    Access::linkmicFinished(*window);
    EXPECT_FALSE(pop->isVisible());
    // Unlike the guest above, the local student stays in the room and just loses the link-mic
    // mark.
    EXPECT_FALSE(me->isLectureLinkmic());
    EXPECT_EQ(pop->boundUser(), nullptr);
}

// A question is loaded when it is pushed live, or restored without an answer. A restored one that
// was answered brings only the notice, and the student asks for the result from there.
TEST_F(LivingRoomRooms, PushedExerciseLoadsOrRestoresAndReacquireAsksForTheAnswer)
{
    ASSERT_TRUE(open());
    // In this course type the notice is expected in all three cases, after a loaded question too.
    qApp->setProperty("courseTypeFlag", 1);
    const QJsonObject exercise{{"exciseId", 3}, {"exciseLogId", 901}, {"topicType", 1}, {"layoutId", 1}, {"source", 0}};
    QSignalSpy traces(window.get(), &LivingRoom::sigAddDot_Y);
    // Gathers the event ids in the order they were sent, so a missing, extra or swapped trace
    // fails the comparison.
    const auto traced = [&traces] {
        QStringList ids;
        for (const QList<QVariant> &t : traces)
            ids << t.at(0).toJsonObject().value("eventId").toString();
        return ids;
    };
    const struct
    {
        const char *name;
        bool restore;
        int answered;
        const char *loaded; // the "checkAnswer" the question was loaded with, "" when not loaded
        QStringList trace;
        bool noticeShown; // (a loaded question shows it too in course type 1)
        QString noticeText;
    } cases[] = {
        {"live push", false, 0, "", {"interactiveNALoadUrlBySignal"}, true, QStringLiteral("重新获取")},
        {"restore, not answered: fetched again",
         true,
         0,
         "\"checkAnswer\":2",
         {"interactiveNALoadUrlByStatus"},
         true,
         QStringLiteral("重新获取")},
        {"restore, answered: the notice only",
         true,
         1,
         "",
         {"interactiveNALoadUrlByStatus"},
         true,
         QStringLiteral("查看题目")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the answered flag into the stored live status first, since the exercise itself does
        // not carry it.
        Access::restoreWith(*window,
                            QJsonObject{{"studentLecturerRoomStatus",
                                         QJsonObject{{"interactStatus", QJsonObject{{"answered", c.answered}}}}}});
        // Drops whatever the restore above traced, so the list holds the push alone.
        traces.clear();
        testsupport::LogCapture log;
        window->slotShowEserciseSend(exercise, c.restore, c.restore);
        const bool loaded = log.has("OnEserciseSend:");
        // A live push is loaded whatever the status says; a restored one needs answered to be 0.
        EXPECT_EQ(loaded, !c.restore || c.answered == 0);
        // The live push is loaded as well but names no text to look for, so the check is left out
        // there and not turned round.
        if (*c.loaded) {
            EXPECT_TRUE(log.has(c.loaded));
        }
        EXPECT_EQ(traced(), c.trace);
        ASSERT_NE(Access::checkNotice(*window), nullptr);
        EXPECT_EQ(Access::checkNotice(*window)->isVisible(), c.noticeShown);
        EXPECT_EQ(Access::checkNotice(*window)->buttonText(), c.noticeText);
        // The log id is sent as the number 901 and kept as text under two properties, both of
        // which are set even when the question is not loaded.
        EXPECT_EQ(qApp->property("exciseLogId").toString(), "901");
        EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "901");
        EXPECT_FALSE(qApp->property("InteractiveEnd").toBool());
    }

    // The notice's "look at the answer" loads the stored exercise asking for
    // the result.
    traces.clear();
    testsupport::LogCapture log;
    emit Access::checkNotice(*window)->signalReacquireInteractiveProblem(QStringLiteral("查看题目"), false, true);
    // The answered question asks with 1 for the result, where the restored and unanswered one
    // asked with 2.
    EXPECT_TRUE(log.has("\"checkAnswer\":1"));
    EXPECT_EQ(traced(), QStringList{"\tinteractiveNAFetchResult"});
}

// On entering, the stored link-mic status decides about the pop-up. Status 4 of the local student
// leaves it closed, while status 1 or 2 of another student opens it on page 0 or 1.
TEST_F(LivingRoomRooms, EntryRestoreClosesTheLocalStudentsEndedLinkmicAndOpensARunningOne)
{
    ASSERT_TRUE(open());
    qApp->setProperty("roomType", 1);
    AVideoLinkMicWidget *pop = window->linkMicWidget();
    const struct
    {
        const char *name;
        int student;
        int status;
        bool shownBefore;
        bool shownAfter;
        int page;
    } cases[] = {
        {"local student, status 4, shown: closed", 7, 4, true, false, -1},
        {"local student, status 4, hidden: stays hidden", 7, 4, false, false, -1},
        {"another student, status 2: opened on the cancel page", 8, 2, false, true, 1},
        {"another student, status 1: opened on the raise page", 8, 1, true, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The state before is set for each case, so closing an open pop-up and leaving a hidden
        // one alone are told apart.
        pop->setVisible(c.shownBefore);
        Access::restoreWith(
            *window,
            QJsonObject{{"studentLecturerRoomStatus",
                         QJsonObject{{"lecturerLinkmic", QJsonObject{{"lecturerLinkmicLogId", 31},
                                                                     {"lecturerLinkmicStudentId", c.student},
                                                                     {"lecturerLinkmicStatus", c.status},
                                                                     {"lecturerLinkmicStudentName", "小舟"}}}}}});
        EXPECT_EQ(pop->isVisible(), c.shownAfter);
        // The log id is stored in each case, also when the turn is over.
        EXPECT_EQ(qApp->property("linkmicLogId").toString(), "31");
        // A page of -1 marks the cases where the pop-up ends up hidden and neither page nor user
        // is looked at.
        if (c.page >= 0) {
            EXPECT_EQ(pop->currentPage(), c.page);
            ASSERT_NE(controller->getLinkmicUser(), nullptr);
            EXPECT_EQ(controller->getLinkmicUser()->getId(), "tav_s_8");
        }
    }
}

// The ids come as one text with commas and must be compared one by one. In "12,34" the student 34
// is found; "123" holds "12" as a piece of text but is no match for student 12; an empty list
// names nobody.
TEST_F(LivingRoomRooms, PublishRoomMoveComparesWholeStudentIdsAndSpeechEndReturnsToTheGroup)
{
    ASSERT_TRUE(open());
    VideoUser speaker(QJsonObject{{"id", "tav_s_8"}, {"type", "student"}});
    const struct
    {
        const char *own;
        const char *ids;
        bool toMainRoom;
    } cases[] = {{"34", "12,34", true}, {"12", "123", false}, {"7", "", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids);
        qApp->setProperty("qvzStudentId", c.own);
        testsupport::LogCapture log;
        Access::switchPushRoom(*window, QJsonObject{{"qvzStudentId", c.ids}});
        // Publishing with false takes the student out to the main room; the others must not
        // publish at all.
        EXPECT_EQ(log.has("CSDKManager::StartPublish false"), c.toMainRoom);
        // The speech's end publishes back into the group and forgets the
        // speaker.
        controller->setSpeakingUser(&speaker);
        // Leaves the way out behind, so the next check sees only what the end of the speech does.
        log.clear();
        Access::endGroupSpeaking(*window, false);
        // Just the student who was moved publishes back into the group; for the others the end
        // must not start a publish of its own.
        EXPECT_EQ(log.has("CSDKManager::StartPublish true"), c.toMainRoom);
        // The speaker is forgotten in all three cases, whether or not this student had moved.
        EXPECT_EQ(controller->getSpeakingUser(), nullptr);
    }
}

// Takes a group result through the normal skin, where nothing may happen, and through skin 0.
// There it stores the group, plays one animation and asks the server for the group's state.
TEST_F(LivingRoomRooms, GroupResultPlaysTheAnimationOncePerLessonAndAsksTheGroupState)
{
    ASSERT_TRUE(open());
    // Shortens both of the group class's waits to 30 ms, so the request and the speaker's video
    // come within the test.
    window->setGroupWaitsMs(30, 30);
    const QJsonObject result{{"liveGroupStudentDto", QJsonObject{{"groupName", QStringLiteral("火箭队")}}},
                             {"groupPk", QJsonObject{{"groupCode", "pk-1"}}}};
    // The normal skin ignores it.
    testsupport::LogCapture log;
    window->slotRecGroupResult(result);
    EXPECT_FALSE(log.has("roomSetGroupData"));
    EXPECT_FALSE(Access::groupInitTimer(*window).isActive());
    EXPECT_TRUE(qApp->property("groupName").toString().isEmpty());

    Access::setSkin(*window, 0);
    Access::setTeacherClassOn(*window, true);
    // Without this a groupInit request from the opening of the lesson would already satisfy the
    // wait below.
    ASSERT_TRUE(sim.clearRequests());
    int animations = 0;
    // The same result twice: the second one must not play the animation again.
    for (int i = 0; i < 2; ++i) {
        window->slotRecGroupResult(result);
        animations += window->mainBackWidget()->findChildren<GroupAnimationWidget *>().size();
        // Deleted at once, so the next round counts new animations only. The list from
        // findChildren is a copy, so deleting while walking through it does no harm to the loop.
        for (GroupAnimationWidget *a : window->mainBackWidget()->findChildren<GroupAnimationWidget *>())
            delete a;
    }
    EXPECT_EQ(animations, 1);
    EXPECT_EQ(qApp->property("groupName").toString(), QStringLiteral("火箭队"));
    EXPECT_EQ(qApp->property("groupInfo").toMap().value("groupCode").toString(), "pk-1");
    EXPECT_TRUE(waitUntil([&] { return requestsTo("user/live/group/groupInit") >= 1; }));

    // A group state with a speaking student opens its video a moment later;
    // one without the raise-hand flag is ignored.
    window->slotReceiveGroupInitInfo(QJsonObject{{"data", QJsonObject{{"speakStatus", 3}}}});
    EXPECT_FALSE(Access::speakingVideoTimer(*window).isActive());
    window->slotReceiveGroupInitInfo(QJsonObject{
        {"data",
         QJsonObject{{"raiseHandFlag", true}, {"logId", 12}, {"speakStatus", 3}, {"raiseHandStudentFlag", true}}}});
    // The number 12 is kept as text, like the other log ids.
    EXPECT_EQ(qApp->property("handLogId").toString(), "12");
    EXPECT_TRUE(Access::speakingVideoTimer(*window).isActive());
    // The speaker's video is shown: the speaking member starts.
    EXPECT_TRUE(waitUntil([&] { return log.has("LivingRoom::roomOnSpeakingChanged true"); }));
}

// Sets three waits going, for the group request, the speaker's video and the room switch, and
// deletes the window before any of them ends.
TEST_F(LivingRoomRooms, DeletingTheWindowEndsItsPendingTimers)
{
    ASSERT_TRUE(open());
    Access::setSkin(*window, 0);
    window->setGroupWaitsMs(50, 50);
    window->setSwitchRoomWaitMs(50);
    // Makes the count of groupInit requests start at zero, so one sent after the deletion stands
    // out.
    ASSERT_TRUE(sim.clearRequests());
    qApp->setProperty("roomType", 1);
    window->slotRecGroupResult(QJsonObject{});
    window->slotReceiveGroupInitInfo(QJsonObject{
        {"data", QJsonObject{{"raiseHandFlag", true}, {"speakStatus", 3}, {"raiseHandStudentFlag", true}}}});
    Access::playTransitionTo(*window, 2);
    // All three must be running here, or the quiet after the deletion would prove nothing.
    ASSERT_TRUE(Access::groupInitTimer(*window).isActive());
    ASSERT_TRUE(Access::speakingVideoTimer(*window).isActive());
    ASSERT_TRUE(Access::switchTimer(*window).isActive());
    testsupport::LogCapture log;
    window.reset();
    // A false result is the good one: the full 300 ms, six times each wait, pass without a
    // request, a room change or a speaking change.
    EXPECT_FALSE(waitUntil(
        [&] {
            return requestsTo("user/live/group/groupInit") > 0 || qApp->property("roomType").toInt() != 1
                   || log.has("LivingRoom::roomOnSpeakingChanged");
        },
        300));
}

// Takes a recorded line apart without a window. The line is a number, a bar and a JSON object with
// the body and the user.
TEST(LivingRoomRecordedChat, ALineBecomesAChatMessage)
{
    // The body is itself JSON written as text, so it is parsed a second time. The tag in it must
    // come through unchanged.
    const QString body = QStringLiteral("{\"text\":\"你好<b>\"}");
    const QJsonObject user{{"id", "tav_s_8"}, {"name", QStringLiteral("小舟")}, {"role", 12}};
    // Compact, so the record stays on one line behind the bar.
    const auto line = [](const QJsonObject &record) {
        return "1000041|" + QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    };
    // Only a line without a bar or without an object behind it is refused. A missing user or an
    // unreadable body still gives a message, with role -1 or an empty text.
    const struct
    {
        const char *name;
        QString line;
        bool ok;
        QString userName, userId, text;
        int role;
    } cases[] = {
        {"full", line({{"body", body}, {"user", user}}), true, QStringLiteral("小舟"), "tav_s_8",
         QStringLiteral("你好<b>"), 12},
        {"no user: role -1", line({{"body", body}}), true, "", "", QStringLiteral("你好<b>"), -1},
        {"body not an object", line({{"body", "plain"}, {"user", user}}), true, QStringLiteral("小舟"), "tav_s_8", "",
         12},
        {"no bar", QStringLiteral("1000041{}"), false, "", "", "", -1},
        {"not an object", QStringLiteral("1000041|[1,2]"), false, "", "", "", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        CMessageInfo message;
        ASSERT_EQ(LivingRoom::recordedChatMessage(c.line, message), c.ok);
        // Just the missing bar is logged this way; the line holding an array is refused without
        // this message.
        EXPECT_EQ(log.has("Playback: unknown body format"), QString(c.name) == "no bar");
        if (!c.ok)
            continue;
        EXPECT_EQ(message.userName, c.userName);
        EXPECT_EQ(message.userId, c.userId);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.role, c.role);
        // The record carries none of the fields from here on, so they must hold these fixed values
        // and not something left over.
        EXPECT_EQ(message.type, -1);
        EXPECT_EQ(message.roomId, -1);
        EXPECT_TRUE(message.code.isEmpty() && message.groupId.isEmpty());
        EXPECT_EQ(message.time, 0);
        EXPECT_EQ(message.spare, 0);
    }
}

// Hands over more lines than the window takes, one of them too long, and reads from the log which
// users' messages were delivered.
TEST(LivingRoomRecordedChat, OnlyTheLastLinesAreHandledAndTheirTextIsNotLogged)
{
    LivingRoom window(nullptr);
    QStringList lines;
    // Each line has its own user, u0 to u249, so the log shows which lines were handled and in
    // what order.
    for (int i = 0; i < 250; ++i)
        lines << QStringLiteral("1000041|{\"body\":\"{\\\"text\\\":\\\"secret words\\\"}\",\"user\":{\"id\":\"u%1\"}}")
                     .arg(i);
    // An over-long line is skipped.
    lines[120] = "1000041|" + QString(LivingRoom::MaxRecordedChatLineBytes, QLatin1Char(' ')) + "{}";
    testsupport::LogCapture log;
    window.onUpdateIM(lines);
    QStringList delivered;
    // The log names the user behind "from ==", which is cut out here, quotation marks included.
    for (const QString &l : log.lines())
        if (l.contains("LivingRoom::roomUpdateIM"))
            delivered << l.section("from ==", 1).trimmed();
    // Of 250 lines the last 200 are kept, u50 to u249, and the over-long one at index 120 falls
    // out, which leaves 199. It is not made up for by u49, so the cut to 200 comes before the
    // skipping.
    ASSERT_EQ(delivered.size(), 199);
    EXPECT_EQ(delivered.first(), "\"u50\"");
    EXPECT_EQ(delivered.last(), "\"u249\"");
    EXPECT_FALSE(delivered.contains("\"u120\""));
    // The text stood in each of the other lines, so a single logged message would show here.
    EXPECT_FALSE(log.has("secret words"));
}

} // namespace
