// The classroom window in a live lesson run by the controller against the
// SDK bridge, our own SDK, the simulated RTC room and the local school
// server: the teacher's camera reaches the stand layout's tile and its first
// frame turns the lesson's status to video. Run on an X server with
// KWO_LIVING_ROOM_SHOT set, the test also pictures the window there.
#include "livingroom/LivingRoom.h"

#include "lesson/KWOOpenGLWidget.h"
#include "rooms/LiveRoomLayout.h"
#include "LivingRoomWindowSessionSupport.h"
#include "rooms/NormalRoom.h"
#include "ScreenShot.h"
#include "lesson/VideoUser.h"

#include "rtcsim/RtcSimControl.h"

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

using livingsession::postRoute;

// The harness's lesson in the stand layout.
std::string standLessonParams()
{
    std::string params = livingsession::kLessonParams;
    const std::string mode = "\"liveMode\":302";
    params.replace(params.find(mode), mode.size(), "\"liveMode\":303");
    return params;
}

class LivingRoomSession : public livingsession::WindowSession
{
protected:
    void SetUp() override
    {
        WindowSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(harness().sim().addRoute(postRoute("user/live/init", standLessonParams())));
    }

    LiveRoomLayout *layout() const { return static_cast<LiveRoomLayout *>(window->normalRoom()->current()); }
};

TEST_F(LivingRoomSession, TeacherFirstFrameShowsTheVideo)
{
    window->setRestoreDelayMs(0);
    ASSERT_TRUE(openLesson());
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
