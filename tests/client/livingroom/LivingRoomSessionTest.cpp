// The classroom window in a live lesson run by the controller against the
// SDK bridge, our own SDK, the simulated RTC room and the local school
// server: the teacher's camera reaches the stand layout's tile and its first
// frame turns the lesson's status to video. Run on an X server with
// KWO_LIVING_ROOM_SHOT set, the test also pictures the window there. In the
// sit layout the link-mic window leaves the tool bar's volume and mark
// buttons to the pointer at every window size.
#include "livingroom/LivingRoom.h"

#include "classroom/LivingRoomBottomWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "rooms/LiveRoomLayout.h"
#include "LivingRoomWindowSessionSupport.h"
#include "rooms/NormalRoom.h"
#include "ScreenShot.h"
#include "ShowAtSize.h"
#include "XPointer.h"
#include "lesson/VideoUser.h"

#include <trellis/PopupBtn.h>

#include "rtcsim/RtcSimControl.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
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

// The first lesson's sit layout with the student on the link-mic: the
// window opens at the bottom left of the courseware above the tool bar, and
// at each window size a click at the volume and the mark buttons reaches
// them (on an X server, a real pointer click through XTest).
class LinkMicInTheSitLayout : public livingsession::WindowSession
{
protected:
    void SetUp() override
    {
        WindowSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // No praise under way: its board would lie over the courseware and
        // the bar.
        ASSERT_TRUE(harness().sim().addRoute(
            postRoute("user/live/praise/praiseStatus", R"({"success":true,"code":"SUCCESS","data":{"logId":"0"}})")));
    }

    LivingRoomBottomWidget *bar() const
    {
        auto *layout = static_cast<LiveRoomLayout *>(window->normalRoom()->current());
        return layout ? layout->bottomBar() : nullptr;
    }
};

TEST_F(LinkMicInTheSitLayout, TheToolBarStaysWithinReach)
{
    window->setRestoreDelayMs(0);
    ASSERT_TRUE(openLesson());
    ASSERT_TRUE(waitUntil([&] { return window->isRoomActive(); }));
    ASSERT_EQ(window->sitLayout(), 1);
    // The link-mic starts while the pointer rests: the tool bar is hidden
    // then, and comes back once the pointer moves.
    ASSERT_TRUE(testsupport::showAtSize(window.get(), QSize(1434, 810), [&] { return bar() != nullptr; }));
    window->slotHideToolTimerOut();
    ASSERT_FALSE(bar()->isVisible());
    window->slotOnSignalMsg(1000031, QStringLiteral(R"({"code":1000031,"data":{"logId":"lm-1"}})"));
    AVideoLinkMicWidget *linkMic = window->linkMicWidget();
    ASSERT_TRUE(waitUntil([&] { return linkMic->isVisible(); }));
    const bool onXServer = QGuiApplication::platformName() == QLatin1String("xcb");
    const QByteArray shots = qgetenv("KWO_LIVING_ROOM_SHOT");
    // Each size from a larger one: the layout's parts move before the
    // window is placed by them again.
    for (const QSize &size : {QSize(1920, 1080), QSize(1434, 810), QSize(1024, 718)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        // The tool bar shows while the pointer moves over the window.
        const auto barShown = [&] {
            window->mouseChanged(false);
            return bar() && bar()->isVisible();
        };
        // Whole on the screen, for the pointer.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window->move(qMax(0, (screen.width() - size.width()) / 2), qMax(0, (screen.height() - size.height()) / 2));
        ASSERT_TRUE(testsupport::showAtSize(window.get(), size, barShown));
        ASSERT_TRUE(waitUntil([&] { return linkMic->restingPos() == linkMic->pos(); }));
        ASSERT_TRUE(barShown());
        window->hideToolTimer()->stop();
        if (onXServer)
            testsupport::settleExposed(window.get());
        if (!shots.isEmpty())
            window->grab().save(QString::fromLocal8Bit(shots) + "/linkMicSit-" + tag + ".png");
        QWidget *const controls[] = {bar()->markButton(), bar()->volumeButton()};
        for (QWidget *control : controls) {
            const QPoint centre = control->mapTo(window.get(), control->rect().center());
            const QWidget *hit = window->childAt(centre);
            EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
                << control->objectName().toStdString() << " is under "
                << (hit ? hit->objectName().toStdString() : "nothing");
        }
        if (!onXServer)
            continue;
        testsupport::XPointer pointer;
        ASSERT_TRUE(pointer.ok()) << "the X server has no XTest";
        for (QAbstractButton *control : {static_cast<QAbstractButton *>(bar()->markButton()),
                                         static_cast<QAbstractButton *>(bar()->volumeButton())}) {
            QSignalSpy clicked(control, &QAbstractButton::clicked);
            const QPoint centre = control->mapToGlobal(control->rect().center());
            ASSERT_TRUE(pointer.click(centre.x(), centre.y()));
            EXPECT_TRUE(waitUntil([&] { return clicked.count() == 1; }, 5000))
                << control->objectName().toStdString() << ": the click reached "
                << (QApplication::widgetAt(centre) ? QApplication::widgetAt(centre)->metaObject()->className()
                                                   : "nothing");
        }
        // The volume's pop-up that the click opened goes again.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
    }
}

} // namespace
