// The players in step with the lesson clock, on real players and videos made
// by the test: the start and re-sync sequences, the lesson status, and two
// players whose media differ in length. The time-check answers are handed to
// the manager as its time check would hand them.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "pendra/Manager3.h"
#include "pendra/Manager4.h"
#include "PendraTestSupport.h"
#include "QtTestHelpers.h"

using namespace pendratest;
using pendra::Manager;
using testsupport::waitUntil;

namespace {

constexpr int kStepMs = 300;

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mediaAvailable())
            GTEST_SKIP() << "this machine has no media back end";
        qApp->setProperty("cloudHost", QVariant()); // no time check reaches a server
        manager = PendraTestAccess::manager(facade);
        manager->setLoopInterval(3600000);
        manager->setStepDelay(kStepMs);
    }

    Vireo *cw() { return manager->cwPlayer(); }
    Vireo *cam() { return manager->camPlayer(); }
    bool maskShown() { return !manager->liveMask()->isHidden(); }

    testsupport::TempDir tmp;
    Pendra facade;
    Manager *manager = nullptr;
};

TEST_F(ManagerTest, OnePlayerStartsAheadPlaysAfterItsStepAndResyncsOnlyOnALargeDrift)
{
    const QString video = writeVideo(tmp, "lesson.avi", 32);
    QSignalSpy statuses(&facade, &Pendra::signal_live_room_status_changed);
    QSignalSpy started(&facade, &Pendra::signal_out_start_play);
    facade.EnterLive(lesson(4, video, QStringLiteral("unused.avi")), {});
    ASSERT_EQ(started.count(), 1);
    EXPECT_TRUE(started.at(0).at(0).toBool());
    ASSERT_TRUE(waitUntil([&] { return cw()->isLoaded(); }, 20000));
    EXPECT_NEAR(manager->manager4()->LiveLength(), 32000, 600);
    EXPECT_FALSE(cam()->isLoaded()) << "one player only";

    // Not started yet: the player is sent 10 s ahead and shows it, masked.
    manager->onSynvLiveResult(12000);
    EXPECT_EQ(statuses.last().at(0).toInt(), 2);
    EXPECT_TRUE(maskShown());
    ASSERT_TRUE(waitUntil([&] { return qAbs(cw()->position() - 22000) <= 600; }, 10000)) << cw()->position();
    EXPECT_NE(cw()->state(), KWOPlayingState);

    // Its play step: it plays from there, loud, unmasked.
    ASSERT_TRUE(waitUntil([&] { return cw()->state() == KWOPlayingState; }, 10000));
    EXPECT_FALSE(maskShown());
    EXPECT_EQ(cw()->volume(), 100);
    ASSERT_TRUE(waitUntil([&] { return cw()->position() > 22000; }, 10000));
    EXPECT_LT(cw()->position(), 24500);

    // 4 s away: nothing moves.
    QSignalSpy masks(manager->manager4(), &pendra::Manager4::signal_live_mask_status_changed);
    manager->onSynvLiveResult(static_cast<int>(cw()->position()) - 4000);
    EXPECT_EQ(masks.count(), 0);
    EXPECT_EQ(cw()->state(), KWOPlayingState);

    // 6 s away: sent 10 s ahead of the answer, held, resumed after its step.
    const int answer = static_cast<int>(cw()->position()) - 6000;
    manager->onSynvLiveResult(answer);
    ASSERT_EQ(masks.count(), 1);
    EXPECT_EQ(masks.at(0), (QList<QVariant>{true, 1}));
    EXPECT_TRUE(maskShown());
    ASSERT_TRUE(waitUntil([&] { return masks.count() == 2; }, 10000));
    EXPECT_EQ(masks.at(1), (QList<QVariant>{false, 1}));
    EXPECT_FALSE(maskShown());
    ASSERT_TRUE(waitUntil([&] { return cw()->state() == KWOPlayingState && cw()->position() > answer + 10000; }, 10000))
        << cw()->state() << " at " << cw()->position() << " answer " << answer;
    EXPECT_LT(cw()->position(), answer + 12500);

    // Before the lesson, and past its end.
    testsupport::LogCapture log;
    manager->onSynvLiveResult(-1000);
    EXPECT_EQ(statuses.last().at(0).toInt(), 1);
    EXPECT_TRUE(log.has("Live Status: 1 (not start)"));
    const int before = statuses.count();
    manager->onSynvLiveResult(33000);
    ASSERT_EQ(statuses.count(), before + 2) << "ended by the stopped player and by the answer";
    EXPECT_EQ(statuses.at(before).at(0).toInt(), 3);
    EXPECT_EQ(statuses.at(before + 1).at(0).toInt(), 3);
    EXPECT_TRUE(log.has("Live Status: 3 (live end)"));
    EXPECT_EQ(cw()->state(), KWOStoppedState);
}

TEST_F(ManagerTest, TwoPlayersTheShorterCoursewareStopsTheCameraGoesOn)
{
    const QString courseware = writeVideo(tmp, "courseware.avi", 12);
    const QString camera = writeVideo(tmp, "camera.avi", 30);
    QSignalSpy statuses(&facade, &Pendra::signal_live_room_status_changed);
    facade.EnterLive(lesson(3, courseware, camera), {});
    ASSERT_TRUE(waitUntil([&] { return cw()->isLoaded() && cam()->isLoaded(); }, 20000));
    EXPECT_NEAR(manager->manager3()->LiveLength(), 12000, 600);

    manager->onSynvLiveResult(0);
    ASSERT_TRUE(
        waitUntil([&] { return cw()->state() == KWOPlayingState && cam()->state() == KWOPlayingState; }, 10000));
    EXPECT_EQ(cw()->volume(), 0) << "the courseware plays silent";
    EXPECT_EQ(cam()->volume(), 100);
    EXPECT_FALSE(maskShown()) << "no mask with two players";

    const int before = statuses.count();
    manager->onSynvLiveResult(14000);
    EXPECT_EQ(cw()->state(), KWOStoppedState);
    ASSERT_EQ(statuses.count(), before + 2);
    EXPECT_EQ(statuses.at(before).at(0).toInt(), 3);
    EXPECT_EQ(statuses.at(before + 1).at(0).toInt(), 3);
    const qint64 at = cam()->position();
    ASSERT_TRUE(waitUntil([&] { return cam()->position() > at + 300; }, 10000));
    EXPECT_EQ(cam()->state(), KWOPlayingState);
}

TEST_F(ManagerTest, AStepLeftPendingByALeaveDoesNothingInTheNextLesson)
{
    const QString video = writeVideo(tmp, "lesson.avi", 26);
    facade.EnterLive(lesson(4, video), {});
    ASSERT_TRUE(waitUntil([&] { return cw()->isLoaded(); }, 20000));
    manager->onSynvLiveResult(1000);
    EXPECT_TRUE(maskShown());
    facade.LeaveLive();
    EXPECT_FALSE(maskShown());
    facade.EnterLive(lesson(4, video), {});
    // Well past the old play step: the new lesson's player was never told to play.
    EXPECT_FALSE(waitUntil([&] { return cw()->state() == KWOPlayingState; }, 3 * kStepMs));
}

} // namespace
