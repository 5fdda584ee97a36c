// The classroom window in a live lesson run by the controller against the
// SDK bridge, our own SDK, the simulated RTC room and the local school
// server: the teacher's camera reaches the stand layout's tile and its first
// frame turns the lesson's status to video. Run on an X server with
// KWO_LIVING_ROOM_SHOT set, the test also pictures the window there.
#include "LivingRoom.h"

#include "BridgeSessionSupport.h"
#include "HostedHttpOperator.h"
#include "KWOOpenGLWidget.h"
#include "LessonSessionSupport.h"
#include "LiveRoomLayout.h"
#include "LivingRoomController.h"
#include "NormalRoom.h"
#include "QtTestHelpers.h"
#include "ScreenShot.h"
#include "TempDir.h"
#include "VideoUser.h"

#include <KWOApplicationConfig.h>

#include "rtcsim/RtcSimControl.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

namespace control = rtcsim::control;
using calyxtest::kApp;
using calyxtest::kRoom;
using calyxtest::kTeacher;
using testsupport::waitUntil;

namespace {

const char *const kProperties[] = {
    "ryId", "qvzStudentId", "studentName", "courseId", "diyLessonId", "roomType", "groupId", "classCode", "roomId",
    "parentRoomId", "userLectureId", "localCombo", "isSpecialCourse", "liveMode", "teacherRoomId", "assistantRoomId",
    "classId", "lessonId", "tutorId", "teacherId", "studentShowName", "lectureId", "teacherClassOn", "isHideTitle",
    "linkmicLogId", "linkmicStudentId", "lessonGoldNum"};

using lessonsession::postRoute;

class LivingRoomSession : public lessonsession::LessonSession
{
protected:
    void SetUp() override
    {
        LessonSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto &sim = harness().sim();
        // A stand-layout lesson in the harness's room, its class on.
        ASSERT_TRUE(sim.addRoute(postRoute("user/live/init", lessonsession::lessonParams(303))));
        ASSERT_TRUE(sim.addRoute(postRoute("user/live/v2/status", lessonsession::liveStatus(0))));
        for (const char *path : {"user/live/studentEnterRoom", "user/live/group/getGroupStudent",
                                 "user/status/collect/status", "user/live/praise/praiseStatus"})
            ASSERT_TRUE(sim.addRoute(postRoute(path, R"({"success":true,"code":"SUCCESS","data":{}})")));
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(sim.baseUrl()));
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(http.get());
        window = std::make_unique<LivingRoom>(nullptr);
        window->setController(controller.get());
        // The main window's hand-over: a successful start enters the room.
        QObject::connect(controller.get(), &LivingRoomController::signalLivingInitResult, window.get(),
                         [this](bool ok) {
                             if (ok) window->enterLivingRoom();
                         });
    }

    void TearDown() override
    {
        if (controller) controller->leaveLivingRoom(false);
        window.reset();
        controller.reset();
        for (const char *name : kProperties) qApp->setProperty(name, QVariant());
        BridgeSession::TearDown();
    }

    LiveRoomLayout *layout() const { return static_cast<LiveRoomLayout *>(window->normalRoom()->current()); }

    std::unique_ptr<HostedHttpOperator> http;
    std::unique_ptr<LivingRoomController> controller;
    std::unique_ptr<LivingRoom> window;
};

TEST_F(LivingRoomSession, TeacherFirstFrameShowsTheVideo)
{
    window->setRestoreDelayMs(0);
    ASSERT_TRUE(openLesson(controller.get()));
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->sitLayout(), 0);
    EXPECT_EQ(window->geometry(), LivingRoom::enterGeometry(QGuiApplication::primaryScreen()->geometry()));
    EXPECT_TRUE(waitUntil([&] { return window->isRoomActive(); }));
    // The local student joined the window with the lesson.
    ASSERT_NE(window->localUser(), nullptr);
    EXPECT_EQ(window->localUser()->getId(), "tav_s_1");

    control::join(kApp, kRoom, kTeacher);
    control::publish(kApp, kRoom, kTeacher, true, true, 640, 360, 15);
    ASSERT_TRUE(waitUntil([&] { return window->firstFrameTimer()->isActive() || layout()->liveStatus() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return layout()->liveStatus() == 2; }));
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    VideoUser *teacher = controller->getVideoUser(kTeacher);
    ASSERT_NE(teacher, nullptr);
    EXPECT_EQ(teacher->getType(), VideoUser::Teacher);
    // The stand layout's video tile shows the teacher's camera.
    const auto tiles = window->normalRoom()->findChildren<KWOOpenGLWidget *>();
    EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(), [&](KWOOpenGLWidget *tile) {
        return tile->isVisibleTo(window.get()) && tile->videoUser() == teacher;
    }));

    const QByteArray shot = qgetenv("KWO_LIVING_ROOM_SHOT");
    if (!shot.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        testsupport::processEventsFor(500);
        ASSERT_TRUE(testsupport::shootScreen(window.get(), QString::fromLocal8Bit(shot) + "/livingRoom.png"));
        QFile report(QString::fromLocal8Bit(shot) + "/geometry.json");
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write(QJsonDocument(testsupport::rectJson(window->geometry())).toJson());
    }
}

} // namespace
