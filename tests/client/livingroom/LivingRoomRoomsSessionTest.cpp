// The classroom window's room moves, link-mic hands-up and microphone
// invitation in a lesson run by the controller against the SDK bridge, our
// own SDK, the simulated RTC room (and its devices) and the local school
// server.
#include "LivingRoomRoomsAccess.h"

#include "widgets/AToastWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "LivingRoomWindowSessionSupport.h"
#include "lesson/VideoUser.h"

#include "rtcsim/RtcSimControl.h"

#include <QLabel>

#include <memory>

namespace control = rtcsim::control;
using livingsession::bridgeCalls;
using livingsession::postRoute;
using testsupport::waitUntil;
using Access = LivingRoomTestAccess;

namespace {

// Comparisons are narrowed to these two bridge calls, so other calls made meanwhile do not upset
// the exact lists.
const QStringList kRoomCalls{"Leave", "Join"};

// Reads the label of the one shared toast without looking at whether it is still shown, so an
// older text stays readable here until the next toast.
QString toastText()
{
    return AToastWidget::instance()->textLabel()->text();
}

// Opens each test with the network reported up and the entry restore undelayed, and takes the
// network property away again at the end.
class LivingRoomRoomsSession : public livingsession::WindowSession
{
protected:
    void SetUp() override
    {
        // Set before the base makes the window, so nothing in the set-up sees the network as
        // missing.
        qApp->setProperty("networkStatus", true);
        WindowSession::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp; going on would
        // use a window that may not have been made.
        if (IsSkipped() || HasFatalFailure())
            return;
        window->setRestoreDelayMs(0);
    }

    // Runs after a skipped or failed SetUp too. The base goes first, so the property still holds
    // while the session closes; the invalid QVariant then removes it from the application.
    void TearDown() override
    {
        WindowSession::TearDown();
        qApp->setProperty("networkStatus", QVariant());
    }

    // Kind 0 holds the microphones and kind 2 the cameras, as the devices plugged in below show.
    void unplugAll(int kind)
    {
        for (const auto &device : control::devices(kind))
            control::unplugDevice(kind, device.id);
    }

    // Empty unless exactly one notice exists and is visible. Two notices left lying on each other
    // therefore fail a text comparison just as a missing one does.
    QString devicePopText() const
    {
        const auto pops = window->mainBackWidget()->findChildren<AMaskPopWidget *>("DevicePopWidget");
        return pops.size() == 1 && pops.at(0)->isVisible() ? pops.at(0)->textLabel()->text() : QString();
    }
};

// Walks the checks in front of a raised hand: first the network, then the devices, and the request
// to the server once both are there.
TEST_F(LivingRoomRoomsSession, LinkmicHandsUpNeedsTheNetworkAndBothDevices)
{
    ASSERT_TRUE(openLesson());
    ASSERT_NE(window->localUser(), nullptr);
    AVideoLinkMicWidget *pop = window->linkMicWidget();

    // Network down: only the toast.
    qApp->setProperty("networkStatus", false);
    emit pop->sigIsHandUpClicked(true);
    EXPECT_EQ(toastText(), QStringLiteral("网络未连接，请检查网络设置"));
    EXPECT_EQ(devicePopText(), QString());
    qApp->setProperty("networkStatus", true);

    // Missing devices: the notice, replaced on each click, and no request.
    unplugAll(0);
    // The camera is still plugged in, so the notice names the microphone alone.
    emit pop->sigIsHandUpClicked(true);
    EXPECT_EQ(devicePopText(), QStringLiteral("麦克风不可用，无法举手"));
    unplugAll(2);
    // The first notice was never closed; devicePopText gives a text here only if the new one took
    // its place.
    emit pop->sigIsHandUpClicked(true);
    EXPECT_EQ(devicePopText(), QStringLiteral("摄像头、麦克风不可用，无法举手"));
    EXPECT_TRUE(serverBodies("user/live/linkmic/lecturerRaiseHand").isEmpty());

    // Both back: the hand goes up.
    control::plugDevice(0, rtcsim::Device{"mic-2", "Microphone 2"});
    control::plugDevice(2, rtcsim::Device{"cam-2", "Camera 2"});
    // The request travels through the event loop, so it is waited for, unlike the toast and
    // notices above, which are there when emit returns.
    emit pop->sigIsHandUpClicked(true);
    EXPECT_TRUE(waitUntil([&] { return !serverBodies("user/live/linkmic/lecturerRaiseHand").isEmpty(); }));
}

// Room 2 is joined with false and the way back to room 1 with true, each after a Leave. A direct
// switch makes both calls at once; a transition makes them when its wait ends.
TEST_F(LivingRoomRoomsSession, TransitionLeavesAndJoinsTheLecturerRoomWhenItsWaitEnds)
{
    ASSERT_TRUE(openLesson());
    ASSERT_EQ(qApp->property("roomType").toInt(), 1);
    testsupport::LogCapture log;
    Access::switchRoom(*window, 2);
    EXPECT_EQ(bridgeCalls(log, kRoomCalls), (QStringList{"Leave", "Join 2 false"}));

    // Drops the first pair, so the size of 2 awaited below counts the second move alone.
    log.clear();
    window->setSwitchRoomWaitMs(150);
    Access::playTransitionTo(*window, 1);
    EXPECT_TRUE(bridgeCalls(log, kRoomCalls).isEmpty()) << "nothing before the wait ends";
    EXPECT_EQ(qApp->property("roomType").toInt(), 2);
    ASSERT_TRUE(waitUntil([&] { return bridgeCalls(log, kRoomCalls).size() == 2; }));
    EXPECT_EQ(bridgeCalls(log, kRoomCalls), (QStringList{"Leave", "Join 2 true"}));
    EXPECT_EQ(qApp->property("roomType").toInt(), 1);
}

// Follows the invitation from its showing over an accepted but refused approval to its end by
// time-out.
TEST_F(LivingRoomRoomsSession, MicrophoneInvitationHidesOnARefusedApprovalAndAfterItsTime)
{
    ASSERT_TRUE(openLesson());
    auto &sim = harness().sim();
    ASSERT_TRUE(sim.addRoute(postRoute("user/live/special/approvalAudio", R"({"success":false,"msg":"审批失败"})")));
    VideoUser local(
        QJsonObject{{"id", "tav_s_1"}, {"type", "student"}, {"isLocal", true}, {"isSpecialCourseStudent", true}});
    window->slotOnUserJoin(&local);
    EXPECT_EQ(Access::speakInviteTimer(*window).interval(), LivingRoom::SpeakInviteMs);

    Access::showSpeakInvitation(*window);
    AMaskPopWidget *pop = Access::speakInvitePop(*window);
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->textLabel()->text(), QStringLiteral("老师想和你语音交流，是否同意打开麦克风？"));
    EXPECT_EQ(pop->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(pop->popType(), 1);
    EXPECT_TRUE(Access::speakInviteTimer(*window).isActive());

    // Accepted: the microphone opens and the approval is asked; its refusal
    // closes the microphone again, hides the pop-up, then tells why.
    QStringList order;
    // The pop-up's state is noted inside the handler, at the moment of the signal. A later look
    // could not tell whether it was hidden before or after the toast.
    QObject::connect(controller.get(), &LivingRoomController::signalApprovalAudioException, window.get(),
                     [&] { order << QString("exception, pop %1").arg(pop->isVisible() ? "shown" : "hidden"); });
    QObject::connect(controller.get(), &LivingRoomController::signalShowToast, window.get(),
                     [&](const QString &text) { order << "toast " + text; });
    pop->accept();
    // The microphone is on as soon as accept returns, before the server has answered; the refusal
    // takes it back below.
    EXPECT_TRUE(local.isEnableAudio());
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"exception, pop hidden", QStringLiteral("toast 审批失败")}));
    EXPECT_FALSE(local.isEnableAudio());
    const QList<QJsonObject> asked = serverBodies("user/live/special/approvalAudio");
    ASSERT_EQ(asked.size(), 1);

    // Shown again; not again while it is up; gone after its time.
    window->setSpeakInviteMs(80);
    Access::showSpeakInvitation(*window);
    ASSERT_TRUE(pop->isVisible());
    // A marker text: had the second call shown the invitation anew, the question would stand here
    // again.
    pop->setText("-");
    Access::showSpeakInvitation(*window);
    EXPECT_EQ(pop->textLabel()->text(), "-");
    EXPECT_TRUE(waitUntil([&] { return !pop->isVisible(); }));
    EXPECT_FALSE(Access::speakInviteTimer(*window).isActive());
}

// The timer runs when the window goes, so both a late time-out and a late controller signal are
// tried against the deleted window.
TEST_F(LivingRoomRoomsSession, DeletingTheWindowWithTheInvitationUpEndsItsTimer)
{
    ASSERT_TRUE(openLesson());
    VideoUser local(QJsonObject{{"id", "tav_s_1"}, {"type", "student"}, {"isLocal", true}});
    window->slotOnUserJoin(&local);
    window->setSpeakInviteMs(50);
    Access::showSpeakInvitation(*window);
    ASSERT_TRUE(Access::speakInviteTimer(*window).isActive());
    window.reset();
    // Four times the 50 ms wait, long enough for a timer that outlived the window to fire.
    settle(200);
    // The controller's exception no longer reaches the deleted pop-up.
    emit controller->signalApprovalAudioException();
}

} // namespace
