// The main window's live road against the local school server, a broker,
// our own SDK behind the bridge and the simulated classroom: a lesson click,
// the consent prompt, the hand-over to the classroom window with the
// monitor's online record, the leave and the next lesson.
#include "mainwindow/MainWindow.h"

#include "BridgeSessionSupport.h"
#include "shell/CIPCRecord.h"
#include "shell/CIPCServer.h"
#include "mainwindow/CoverWidget.h"
#include "HostedHttpOperator.h"
#include "InfoBoxAnswerer.h"
#include "shell/KWOProgramObjects.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "RoomEntryFixture.h"
#include "QtTestHelpers.h"
#include "TempDir.h"

#include "widgets/AMaskPopWidget.h"
#include <QLabel>
#include <trellis/AColorRadiusButton.h>
#include "shell/KWOApplicationConfig.h"
#include "course/LessonWidget.h"
#include "lesson/VideoUser.h"
#include "livingroom/LivingRoom.h"
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/LivingRoomController.h"
#include "rooms/NormalRoom.h"
#include "rooms/NormalStandRoom.h"
#include "course/PromptDialog.h"

#include "rtcsim/RtcSimControl.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QAbstractButton>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// The lesson parameters of the harness's room (the student logs in with the
// assistant room's sign): 303 stands, 306 asks for the consent prompt.
std::string lessonParams(int liveMode)
{
    return R"({"success":true,"code":"SUCCESS","data":{)"
           R"("teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":770001,"sign":"teacher-signature",)"
           R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-teacher"},)"
           R"("assistantLiveRoomSignDto":{"appId":1001,"role":2,"roomId":"880001","sign":"room-signature",)"
           R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-login","expire":1765652400,)"
           R"("groupId":"class-9","subGroupId":"sg-1"},)"
           R"("courseLessonDto":{"classId":31,"lessonId":41,"diyLessonId":"7002","liveMode":)"
           + std::to_string(liveMode)
           + R"(,"courseType":1,)"
             R"("learningClassDto":{"teacherId":501,"assistantId":601,"teacherName":"王老师","name":"一班"}},)"
             R"("liveRoomUserInfo":{"userName":"小明"}}})";
}

const std::string kLiveStatus = R"({"success":true,"data":{"switchStream":1,"studentLecturerRoomStatus":)"
                                R"({"teacherRoomLiveStatus":1,"interactStatus":{"comboCount":0}}}})";

// A lesson item as the course card sends it.
QJsonObject lessonItem()
{
    return QJsonObject{{"courseId", 9001},
                       {"diyLessonId", 7002},
                       {"lessonName", QStringLiteral("第3课 分数与小数")},
                       {"teacherName", QStringLiteral("王老师")},
                       {"teacherId", 501},
                       {"lessonStartTime", 1767229200000.0},
                       {"lessonEndTime", 1767232800000.0},
                       {"liveCartoonMode", 0}};
}

// The monitor program: a peer of the hub registered as module 18 that
// reads the records it is sent.
class Monitor
{
public:
    explicit Monitor(const QString &hub)
    {
        socket.connectToServer(hub);
        connected = socket.waitForConnected(3000);
        CIPCRecord hello;
        hello.fromModule = 18;
        socket.write(hello.serialize());
        socket.flush();
        in.setDevice(&socket);
        CIPCRecord::prepare(in);
    }
    // Every record that has arrived so far.
    QList<CIPCRecord> records()
    {
        CIPCRecord record;
        while (CIPCRecord::read(in, record) == CIPCRecord::ReadResult::Record)
            m_records.append(record);
        return m_records;
    }

    QLocalSocket socket;
    QDataStream in;
    bool connected = false;

private:
    QList<CIPCRecord> m_records;
};

class LessonEntryTest : public RoomEntryFixture
{
protected:
    void SetUp() override
    {
        RoomEntryFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        serveLesson(303);
        // The room's students (the teacher comes through the RTC room).
        ASSERT_TRUE(harness().sim().addRoute(calyxtest::okRoute(
            "/room/getUserInfo",
            R"({"pageNo":1,"pageSize":50,"pages":1,"total":1,"users":[)"
            R"({"roomId":880001,"userId":"tav_s_1","userName":"小明","role":12,"status":1,"groupId":"g-1",)"
            R"("subGroupId":"sg-1","groupFlag":"mine","enableAudio":1,"enableVideo":0}]})")));
        ASSERT_TRUE(harness().sim().addRoute(postRoute("user/live/v2/status", kLiveStatus)));
        ASSERT_TRUE(harness().sim().addRoute(
            postRoute("user/live/studentEnterRoom", R"({"success":true,"code":"SUCCESS","data":{}})")));

        hub = KWOProgramObjects::ipcServer();
        hubName = QStringLiteral("kwo-entry-test-%1").arg(QCoreApplication::applicationPid());
        if (!hub->isListening()) {
            ASSERT_TRUE(hub->startServer(hubName));
        }
        hub->setTarget(window.get());
        hub->setOwnModule(19);
    }

    void TearDown() override
    {
        if (hub)
            hub->setTarget(nullptr);
        RoomEntryFixture::TearDown();
    }

    void serveLesson(int liveMode)
    {
        ASSERT_TRUE(harness().sim().addRoute(postRoute("user/live/init", lessonParams(liveMode))));
    }

    // The bridge's room logins so far.
    static int logins(const testsupport::LogCapture &log) { return log.count(QStringLiteral("CSDKManager::Login ")); }

    // Clicks the lesson on the lesson page.
    void clickLesson() { emit window->lessonWidget()->requestForLivingSignal(lessonItem()); }

    bool inClassroom()
    {
        LivingRoom *room = window->livingRoom();
        return room && room->isVisible() && !window->isVisible() && window->isInRoom();
    }

    // Leaves through the classroom's back button and its confirmation;
    // returns once the home window is back.
    void leaveClassroom(qint64 *homeAfterMs = nullptr)
    {
        LivingRoom *room = window->livingRoom();
        QMetaObject::invokeMethod(room, "slotBackClicked");
        AMaskPopWidget *confirm = room->exitConfirmPop();
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(confirm->isVisible());
        EXPECT_EQ(confirm->textLabel()->text(), QStringLiteral("确定要退出直播间吗？"));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton, {}, QPoint(10, 10));
        // The room hands the screen back on its own schedule.
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, 40000));
        if (homeAfterMs)
            *homeAfterMs = clock.elapsed();
        EXPECT_FALSE(room->isVisible());
        EXPECT_FALSE(window->isInRoom());
    }

    CIPCServer *hub = nullptr;
    QString hubName;
};

TEST_F(LessonEntryTest, ClassroomTakesOverTellsTheMonitorAndHandsBack)
{
    Monitor monitor(CIPCServer::serverPath(hubName));
    ASSERT_TRUE(monitor.connected);
    ASSERT_TRUE(waitUntil([&] { return hub->modules().contains(18); }));
    testsupport::LogCapture log;

    // The click writes the lesson's properties and covers the window while
    // the parameters load.
    clickLesson();
    EXPECT_TRUE(window->coverWidget()->isVisible());
    EXPECT_EQ(qApp->property("diyLessonId").toString(), QStringLiteral("7002"));
    EXPECT_EQ(qApp->property("tutorId").toString(), QStringLiteral("501"));
    EXPECT_EQ(qApp->property("lessonStartTime").toLongLong(), 1767229200000LL);
    EXPECT_EQ(qApp->property("courseName").toString(), QString());
    LivingRoomController *controller = window->livingController();
    LivingRoom *room = window->livingRoom();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(room, nullptr);
    QSignalSpy initResults(controller, &LivingRoomController::signalLivingInitResult);

    // After the login the classroom has the screen, laid out by the screen.
    ASSERT_TRUE(waitUntil([&] { return inClassroom(); }, 30000));
    EXPECT_FALSE(window->coverWidget()->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect expected = screen.width() >= 1434
                               ? QRect((screen.width() - 1434) / 2, (screen.height() - 810) / 2, 1434, 810)
                               : QRect(-1, -1, screen.width() + 2, screen.height() + 2);
    EXPECT_EQ(room->geometry(), expected);

    // The monitor hears once that the student is in the lesson.
    ASSERT_TRUE(waitUntil([&] { return monitor.records().size() >= 1; }));
    const CIPCRecord online = monitor.records().at(0);
    EXPECT_EQ(online.fromModule, 19);
    EXPECT_EQ(online.toModule, 18);
    EXPECT_EQ(online.type, 29);
    EXPECT_EQ(online.text2, QStringLiteral("online"));
    const QJsonObject report = QJsonDocument::fromJson(online.text1.toUtf8()).object();
    EXPECT_EQ(report.value("diylessonId").toString(), QStringLiteral("7002"));
    EXPECT_EQ(report.value("channel").toString(), QStringLiteral("KWO_Stu:3.1.0"));
    EXPECT_EQ(report.value("roomId").toString(), QStringLiteral("880001"));
    EXPECT_EQ(report.value("courseId").toString(), QStringLiteral("9001"));
    EXPECT_EQ(report.value("userId").toString(), QStringLiteral("1"));
    EXPECT_EQ(report.value("phone").toString(), QStringLiteral("12000000001"));

    // The teacher's first frame puts the lesson's video on.
    rtcsim::control::join(calyxtest::kApp, calyxtest::kRoom, calyxtest::kTeacher);
    rtcsim::control::publish(calyxtest::kApp, calyxtest::kRoom, calyxtest::kTeacher, true, true, 640, 360, 15);
    ASSERT_TRUE(waitUntil([&] { return room->normalRoom()->standRoom()->liveStatus() == 2; }, 20000));

    // Back on line while in the classroom: its pages are reloaded.
    log.clear();
    center->detector.report(false);
    center->detector.report(true);
    EXPECT_TRUE(log.has(QStringLiteral("LivingRoom::restoreNetworkStatus")));

    // A kick-off that a classroom card reports ends the session like the
    // controller's.
    QString boxTitle;
    auto *poll = new QTimer(window.get());
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto *box = qobject_cast<QMessageBox *>(window->currentMessageBox());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        boxTitle = box->windowTitle();
        // Not confirmed: the test process goes on instead of quitting.
        box->done(0);
    });
    poll->start(20);
    emit room->signalUserKickOff(QStringLiteral("1003"));
    // The box shows and the signal ends; it is answered from the loop.
    EXPECT_TRUE(waitUntil([&] { return !boxTitle.isEmpty(); }));
    EXPECT_EQ(boxTitle, QStringLiteral("登录失效"));

    // Leaving: the home window comes back only after the room's pause.
    qint64 homeAfter = 0;
    leaveClassroom(&homeAfter);
    EXPECT_GE(homeAfter, 90);
    EXPECT_TRUE(controller->isLoggedOut());

    // The next lesson reuses both objects; its one init result enters once.
    initResults.clear();
    log.clear();
    clickLesson();
    ASSERT_TRUE(waitUntil([&] { return inClassroom(); }, 30000));
    EXPECT_EQ(window->livingController(), controller);
    EXPECT_EQ(window->livingRoom(), room);
    EXPECT_EQ(initResults.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return monitor.records().size() >= 2; }));
    settle(300);
    EXPECT_EQ(monitor.records().size(), 2);
    EXPECT_EQ(log.count(QStringLiteral("entet livingRoom === true")), 1);
    EXPECT_TRUE(window->hasCefManager());
    leaveClassroom();
}

TEST_F(LessonEntryTest, WithWebPagesOffTheClassroomOpensWithoutTheBrowserEngine)
{
    struct Setting
    {
        Setting() { qputenv(MainWindow::kWebPagesSetting, "off"); }
        ~Setting() { qunsetenv(MainWindow::kWebPagesSetting); }
    } off;
    testsupport::LogCapture log;
    clickLesson();
    ASSERT_TRUE(waitUntil([&] { return inClassroom(); }, 30000));
    EXPECT_FALSE(window->hasCefManager());
    EXPECT_EQ(log.count(QStringLiteral("web pages are off")), 1);
    // The lesson itself goes on: the teacher's picture comes.
    LivingRoom *room = window->livingRoom();
    rtcsim::control::join(calyxtest::kApp, calyxtest::kRoom, calyxtest::kTeacher);
    rtcsim::control::publish(calyxtest::kApp, calyxtest::kRoom, calyxtest::kTeacher, true, true, 640, 360, 15);
    ASSERT_TRUE(waitUntil([&] { return room->normalRoom()->standRoom()->liveStatus() == 2; }, 20000));
    leaveClassroom();
}

TEST_F(LessonEntryTest, ShutdownWhileTheLessonOpensEndsCleanly)
{
    testsupport::LogCapture log;
    clickLesson();
    QPointer<LivingRoom> room = window->livingRoom();
    QPointer<LivingRoomController> controller = window->livingController();
    // The room login is under way when the program shuts down (the
    // controller reports the broken login in a box).
    ASSERT_TRUE(waitUntil([&] { return logins(log) == 1; }));
    InfoBoxAnswerer boxes;
    window->release();
    window.reset();
    EXPECT_TRUE(room.isNull());
    EXPECT_TRUE(controller.isNull());
    // Whatever the SDK still answers finds nobody.
    settle(500);
    EXPECT_FALSE(log.has(QStringLiteral("entet livingRoom === true")));
}

// How the consent prompt is answered.
enum class Answer { Accept, Refuse, Escape };

struct ConsentCase
{
    const char *name;
    Answer answer;
};

void PrintTo(const ConsentCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConsentTest : public LessonEntryTest, public ::testing::WithParamInterface<ConsentCase>
{
protected:
    // Answers the next prompt from the event loop of its exec; true once it
    // was answered.
    std::shared_ptr<bool> answerPrompt(Answer answer)
    {
        auto done = std::make_shared<bool>(false);
        auto *poll = new QTimer(window.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, answer, done] {
            PromptDialog *prompt = window->promptDialog();
            if (!prompt || !prompt->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            if (answer == Answer::Escape)
                QTest::keyClick(prompt, Qt::Key_Escape);
            else
                (answer == Answer::Accept ? prompt->agreeButton() : prompt->disagreeButton())->click();
            *done = true;
        });
        poll->start();
        return done;
    }
};

TEST_P(ConsentTest, OnlyAnAcceptedPromptLogsIn)
{
    serveLesson(306);
    testsupport::LogCapture log;
    QSignalSpy dots(window.get(), &MainWindow::addDotSignal);
    const Answer answer = GetParam().answer;
    auto answered = answerPrompt(answer);
    clickLesson();
    ASSERT_TRUE(waitUntil([&] { return *answered; }));
    ASSERT_TRUE(waitUntil([&] { return !window->promptDialog(); }));
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("privacyMask")), nullptr);

    if (answer == Answer::Accept) {
        // The login follows a moment later, under the cover.
        EXPECT_EQ(logins(log), 0);
        ASSERT_TRUE(waitUntil([&] { return logins(log) == 1; }));
        EXPECT_TRUE(window->isPrivacyAccepted());
        ASSERT_TRUE(waitUntil([&] { return inClassroom(); }, 30000));
        leaveClassroom();
        // Once per run: the next lesson that asks logs in without a prompt.
        clickLesson();
        ASSERT_TRUE(waitUntil([&] { return inClassroom(); }, 30000));
        EXPECT_EQ(logins(log), 2);
        int prompts = 0;
        for (const QList<QVariant> &dot : dots)
            prompts += dot.at(0).toString() == QLatin1String("KWOZXJSDZXZB_87");
        EXPECT_EQ(prompts, 1);
        leaveClassroom();
        return;
    }

    // Refused, also by closing the prompt: no room login, the window stays.
    settle(500);
    EXPECT_EQ(logins(log), 0);
    EXPECT_FALSE(window->isPrivacyAccepted());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->coverWidget()->isVisible());
    EXPECT_FALSE(window->livingRoom()->isVisible());
    // The next lesson asks again, and an accepted prompt lets it in.
    auto again = answerPrompt(Answer::Accept);
    clickLesson();
    ASSERT_TRUE(waitUntil([&] { return *again; }));
    ASSERT_TRUE(waitUntil([&] { return inClassroom(); }, 30000));
    EXPECT_EQ(logins(log), 1);
    leaveClassroom();
}

// A lesson entered from its course's card, whose course page was never
// open: the prompt shows the texts of the lesson's course, asked for then;
// a lesson that carries its own shows those, and a course page seen before
// lends its texts to none but its own lessons.
TEST_F(LessonEntryTest, ThePromptHasItsCoursesTextsOnEveryWayIn)
{
    serveLesson(306);
    const auto detail = [](const QString &courseId, const QString &content) {
        return R"({"success":true,"code":0,"data":{"courseId":)" + courseId.toStdString()
               + R"(,"courseName":"课","privacyGroupDto":{"title":"用户协议与隐私政策","content":")"
               + content.toStdString() + R"("}}})";
    };
    ASSERT_TRUE(harness().sim().addRoute(postRoute("user/course/detail", detail("9001", "九〇〇一的协议"))));
    // What the next prompt shows, answered with 不同意 so that the next
    // lesson asks again.
    const auto promptText = [&](const QJsonObject &lesson) {
        auto text = std::make_shared<QString>();
        auto *poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, text] {
            PromptDialog *prompt = window->promptDialog();
            if (!prompt || !prompt->isVisible())
                return;
            poll->deleteLater();
            *text = prompt->titleLabel()->text() + "|" + prompt->contentLabel()->text();
            prompt->disagreeButton()->click();
        });
        poll->start(20);
        qApp->setProperty("courseId", lesson.value("courseId").toVariant().toString());
        emit window->lessonWidget()->requestForLivingSignal(lesson);
        EXPECT_TRUE(waitUntil([&] { return !text->isEmpty(); })) << "no prompt";
        EXPECT_TRUE(waitUntil([&] { return !window->promptDialog(); }));
        settle(200);
        return text->toStdString();
    };
    EXPECT_EQ(promptText(lessonItem()), "用户协议与隐私政策|九〇〇一的协议");
    QJsonObject own = lessonItem();
    own.insert("privacyGroupDto",
               QJsonObject{{"title", QStringLiteral("课前须知")}, {"content", QStringLiteral("本课的协议")}});
    EXPECT_EQ(promptText(own), "课前须知|本课的协议");
    QJsonObject other = lessonItem();
    other.insert("courseId", 9004);
    ASSERT_TRUE(harness().sim().addRoute(postRoute("user/course/detail", detail("9004", "九〇〇四的协议"))));
    EXPECT_EQ(promptText(other), "用户协议与隐私政策|九〇〇四的协议");
    qApp->setProperty("courseId", QVariant());
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentTest,
                         ::testing::Values(ConsentCase{"Accept", Answer::Accept}, ConsentCase{"Refuse", Answer::Refuse},
                                           ConsentCase{"Escape", Answer::Escape}),
                         [](const ::testing::TestParamInfo<ConsentCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// Under an X server of 1920 x 1080 (its test's, from with_xvfb.sh): the
// classroom's place on the screen and the teacher's first frame, pictured.
TEST_F(LessonEntryTest, TeacherOnAFullHdScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs under the X server of its with_xvfb.sh test";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1920, 1080));

    clickLesson();
    ASSERT_TRUE(waitUntil([&] { return inClassroom(); }, 30000));
    LivingRoom *room = window->livingRoom();
    EXPECT_EQ(room->geometry(), QRect(243, 135, 1434, 810));

    // The teacher comes on camera: his first frame puts the video on.
    rtcsim::control::join(calyxtest::kApp, calyxtest::kRoom, calyxtest::kTeacher);
    rtcsim::control::publish(calyxtest::kApp, calyxtest::kRoom, calyxtest::kTeacher, true, true, 640, 360, 15);
    ASSERT_TRUE(waitUntil([&] { return room->normalRoom()->standRoom()->liveStatus() == 2; }, 20000));
    VideoUser *teacher = window->livingController()->getVideoUser(calyxtest::kTeacher);
    ASSERT_NE(teacher, nullptr);
    const auto tiles = room->findChildren<KWOOpenGLWidget *>();
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(tiles.begin(), tiles.end(), [&](KWOOpenGLWidget *tile) {
            return tile->isVisibleTo(room) && tile->videoUser() == teacher && tile->hasFrame();
        });
    }));
    settle(1000);
    const QString shot = QString::fromUtf8(KWO_ENTRY_SCREENSHOTS) + QStringLiteral("/classroom-teacher.png");
    QDir().mkpath(QString::fromUtf8(KWO_ENTRY_SCREENSHOTS));
    EXPECT_TRUE(room->grab().save(shot)) << shot.toStdString();
    leaveClassroom();
}

} // namespace
