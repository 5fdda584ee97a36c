// The classroom window's leave with a real live lesson controller: through
// its confirmation above every pop-up, the pending restore it ends, and the
// pop-ups the clean-up keeps.
#include "LivingRoomTest.h"

using namespace livingroomtest;

namespace {

TEST_F(LivingRoomTest, LeavingGoesThroughTheConfirmationAndSignalsAMomentLater)
{
    ASSERT_TRUE(open(Lesson{}));
    window->enterLivingRoom();
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    QSignalSpy left(window.get(), &LivingRoom::sigLeaveRoom);

    // The system's close (Alt+F4) only asks.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    AMaskPopWidget *pop = window->exitConfirmPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->textLabel()->text(), QStringLiteral("确定要退出直播间吗？"));
    EXPECT_EQ(pop->confirmButton()->buttonText(), QStringLiteral("退出"));
    EXPECT_EQ(pop->popType(), 1);
    EXPECT_EQ(pop->size(), window->mainBackWidget()->size());

    // A second back click changes nothing.
    pop->move(7, 7);
    emit window->title()->signalBack();
    EXPECT_EQ(window->exitConfirmPop(), pop);
    EXPECT_EQ(pop->pos(), QPoint(7, 7));
    EXPECT_EQ(window->mainBackWidget()->findChildren<AMaskPopWidget *>().size(), 1);
    EXPECT_TRUE(dots.isEmpty());

    pop->accept();
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_59");
    const QJsonObject value = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
    EXPECT_EQ(value, (QJsonObject{{"userId", "u-7"}, {"courseId", "9001"}, {"diyLessonId", "4141"}}));
    EXPECT_TRUE(left.isEmpty()) << "the leave comes a moment later";
    EXPECT_FALSE(window->isRoomActive());
    ASSERT_TRUE(testsupport::waitForSignal(left, 2000));
    EXPECT_FALSE(left.at(0).at(0).toBool());
}

// The exit confirmation is the way out: in both layouts and in every entry
// (the confirmation of an earlier entry is shown again) it stands above the
// pop-ups a student leaves open at class off (the team result with its gold
// box shut, the evaluation card) and above one that opens while it is up,
// and a click through the window at its "退出" leaves.
TEST_F(LivingRoomTest, TheExitConfirmationStandsAboveEveryPopUpInEveryEntry)
{
    const struct
    {
        const char *name;
        int liveMode;
        int cartoon;
    } layouts[] = {{"normal stand", 303, 0}, {"group cartoon", 306, 1}};
    const QJsonObject teamResult{
        {"success", true},
        {"data", QJsonObject{{"totalResult", QJsonObject{{"status", 1}, {"content", "3胜2负"}}}, {"score", 5}}}};
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.name);
        makeWindow();
        Lesson lesson;
        lesson.liveMode = l.liveMode;
        lesson.cartoon = l.cartoon;
        ASSERT_TRUE(open(lesson));
        for (const int entry : {1, 2}) {
            SCOPED_TRACE(entry);
            window->enterLivingRoom();
            QSignalSpy left(window.get(), &LivingRoom::sigLeaveRoom);
            if (entry == 1) {
                // Asked early and cancelled: the confirmation is older than
                // every pop-up below.
                emit window->title()->signalBack();
                ASSERT_NE(window->exitConfirmPop(), nullptr);
                window->exitConfirmPop()->reject();
            }
            window->slotFinalPkResult(teamResult);
            window->slotShowEvaluationWidget(QJsonObject());
            emit window->title()->signalBack();
            AMaskPopWidget *pop = window->exitConfirmPop();
            ASSERT_TRUE(pop->isVisible());
            QWidget *exit = pop->confirmButton();
            const auto reached = [exit] {
                const QWidget *hit = testsupport::clickTarget(exit);
                return std::string(hit ? hit->metaObject()->className() : "nothing");
            };
            EXPECT_TRUE(testsupport::clickReaches(exit)) << "a click at 退出 reaches " << reached();
            window->slotShowEvaluationWidget(QJsonObject());
            EXPECT_TRUE(testsupport::clickReaches(exit))
                << "after a card opened: a click at 退出 reaches " << reached();
            testsupport::clickThroughWindow(exit);
            ASSERT_TRUE(testsupport::waitForSignal(left, 2000)) << "the click on 退出 did not leave";
        }
    }
}

TEST_F(LivingRoomTest, ALeaveEndsThePendingRestoreAndADeletedWindowLeavesNothingPending)
{
    ASSERT_TRUE(open(Lesson{}));
    // Left before the restore: it never runs.
    window->setRestoreDelayMs(20);
    window->enterLivingRoom();
    QSignalSpy left(window.get(), &LivingRoom::sigLeaveRoom);
    window->beforeLeaveRoom(true);
    ASSERT_TRUE(testsupport::waitForSignal(left, 2000));
    EXPECT_TRUE(left.at(0).at(0).toBool());
    EXPECT_FALSE(window->isRoomActive());

    // Deleted while its leave and a member's microphone refresh are pending.
    VideoUser local(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    window->slotOnUserJoin(&local);
    bool heard = false;
    QObject::connect(window.get(), &LivingRoom::sigLeaveRoom, controller.get(), [&] { heard = true; });
    window->beforeLeaveRoom(false);
    window.reset();
    EXPECT_FALSE(waitUntil([&] { return heard; }, 300));
    emit local.signalAudioStateChanged(true, false);
}

TEST_F(LivingRoomTest, ClosingInteractionsKeepsSignInAndRedPacketUnlessForced)
{
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        QWidget *parent = window->mainBackWidget();
        QPointer<SignInWidget> signIn = new SignInWidget(parent);
        QPointer<ARedPacketWidget> redPacket = new ARedPacketWidget(parent);
        QPointer<VoteResultWidget> vote = new VoteResultWidget(parent);
        QPointer<NormalAnswerWidget> answer = new NormalAnswerWidget(parent);
        auto *device = new AMaskPopWidget(parent);
        device->setObjectName("DevicePopWidget");
        QPointer<AMaskPopWidget> devicePop = device;
        LivingRoomTestAccess::place(*window, signIn, redPacket, vote, answer);
        window->closeAllInteractWidgets(force);
        EXPECT_EQ(signIn.isNull(), force);
        EXPECT_EQ(redPacket.isNull(), force);
        EXPECT_TRUE(vote.isNull());
        EXPECT_TRUE(answer.isNull());
        EXPECT_TRUE(devicePop.isNull());
        delete signIn.data();
        delete redPacket.data();
    }
}

} // namespace
