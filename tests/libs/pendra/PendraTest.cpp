// The facade: which lessons it accepts, what a lesson's points give while it
// plays, a lesson entered after a leave, and the facade deleted mid-lesson.
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "pendra/PDRParam.h"
#include "PendraTestSupport.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"

using namespace pendratest;
using pendra::PDRParam;
using testsupport::waitUntil;

namespace {

class PendraTest : public ::testing::Test
{
protected:
    // The property sits on the application and outlives a test, so it is cleared each time. With
    // an hour between loop rounds, the answers a test hands in are not mixed with ones from the
    // timer.
    void SetUp() override
    {
        qApp->setProperty("cloudHost", QVariant());
        PendraTestAccess::manager(facade)->setLoopInterval(3600000);
    }
    testsupport::TempDir tmp;
    Pendra facade;
};

TEST_F(PendraTest, MissingMediaIsRefusedOtherTypesAreAcceptedButStartNothing)
{
    facade.EnterLive(lesson(4, QStringLiteral("first.avi")), {votePoint(1000)});
    // A copy taken while the first lesson is in the store, as the baseline for the refused lesson
    // below.
    const PendraParam kept = PDRParam::getInstance()->param();

    testsupport::LogCapture log;
    QSignalSpy started(&facade, &Pendra::signal_out_start_play);
    facade.EnterLive(lesson(3, QStringLiteral("cw.avi"), QString()), {chatPoint(1)});
    // The spy was made after the first lesson was entered, so the one signal belongs to the
    // refusal.
    ASSERT_EQ(started.count(), 1);
    EXPECT_FALSE(started.at(0).at(0).toBool());
    EXPECT_EQ(PDRParam::getInstance()->param().cw_url, kept.cw_url) << "the store keeps the last lesson";
    EXPECT_EQ(PDRParam::getInstance()->recordedPoints().size(), 1);
    EXPECT_FALSE(log.has("Manager::EnterLive"));

    // The courseware url is the one that a type 4 lesson cannot do without; a camera url does not
    // make up for it.
    facade.EnterLive(lesson(4, QString(), QStringLiteral("cam.avi")), {});
    EXPECT_FALSE(started.last().at(0).toBool());

    facade.EnterLive(lesson(4, QStringLiteral("second.avi")), {chatPoint(1), chatPoint(2)});
    EXPECT_TRUE(started.last().at(0).toBool()) << "no camera url is needed with one player";
    EXPECT_EQ(PDRParam::getInstance()->param().cw_url, "second.avi");
    // Two points and not three: an accepted lesson replaces the stored points instead of adding to
    // them.
    EXPECT_EQ(PDRParam::getInstance()->recordedPoints().size(), 2);
    EXPECT_TRUE(PendraTestAccess::manager(facade)->isLooping());

    log.clear();
    facade.EnterLive(lesson(5, QStringLiteral("cw.avi"), QStringLiteral("cam.avi")), {});
    EXPECT_TRUE(started.last().at(0).toBool());
    EXPECT_TRUE(log.has("param type is 5,not useful."));
    // The lesson before had the loop running, so entering type 5 also ends what was going on,
    // although its parameters are stored.
    EXPECT_FALSE(PendraTestAccess::manager(facade)->isLooping());
    EXPECT_EQ(PDRParam::getInstance()->type(), 5);
    EXPECT_EQ(qobject_cast<Vireo *>(facade.CWPlayerObj())->state(), KWOStoppedState);
    EXPECT_EQ(qobject_cast<Vireo *>(facade.CamPlayerObj())->state(), KWOStoppedState);
}

TEST_F(PendraTest, APlayedSecondGivesItsPointsAlsoFirstInANewLesson)
{
    // Points are matched by whole second, not by exact time: position 12300 falls in second 12 and
    // gives both 12100 and 12400, though the latter lies ahead of it. The point at 30000 stays
    // out.
    const QList<PendraPoint> points = {votePoint(12400), chatPoint(12100), votePoint(30000)};
    pendra::Manager *manager = PendraTestAccess::manager(facade);
    QSignalSpy messages(&facade, &Pendra::signal_pendra_msg);
    QSignalSpy chat(&facade, &Pendra::signal_update_im);
    testsupport::LogCapture log;

    // The second round enters the same lesson after a leave and must give second 12 again, so
    // neither the last second given nor the earlier answer may carry over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Without this the wait below would be met at once by the first round's line, before the
        // new points are filtered.
        log.clear();
        // The medium never loads, so answers only set the lesson clock.
        facade.EnterLive(lesson(4, testsupport::qstr(tmp.file("missing.avi"))), points);
        ASSERT_TRUE(waitUntil([&] { return log.has("filter original points finished."); }));
        manager->onLivePositionChanged(12300);
        EXPECT_TRUE(log.has("live position changed while sync pos is")) << "no answer yet in this lesson";
        manager->onSynvLiveResult(0);
        const int before = messages.count();
        manager->onLivePositionChanged(12300);
        ASSERT_TRUE(waitUntil([&] { return messages.count() == before + 1; }));
        // The code reported is the inner one from the body, not the outer 1000100 before the bar,
        // while the content is passed on whole.
        EXPECT_EQ(messages.last().at(0).value<long>(), 1000005L);
        EXPECT_EQ(messages.last().at(1).toString(), points[0].content);
        ASSERT_EQ(chat.count(), round + 1);
        EXPECT_EQ(chat.last().at(0).toStringList(), QStringList{points[1].content});
        manager->onLivePositionChanged(12900); // the same second: nothing again
        facade.LeaveLive();
    }
    EXPECT_TRUE(PDRParam::getInstance()->recordedPoints().isEmpty());
    EXPECT_TRUE(PDRParam::getInstance()->pendraMsgs().isEmpty());
    EXPECT_EQ(messages.count(), 2);
}

TEST_F(PendraTest, TheLoopAsksTheServerUntilTheLessonIsLeft)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(sim.addRoute(R"({"method":"POST","path":"/tav/learning/studentWin/user/lesson/timeCheck",)"
                             R"("json":{"success":true,"data":{"lessonStartTimeLength":-3000}}})"));
    qApp->setProperty("cloudHost", QStringLiteral("http://127.0.0.1:%1").arg(sim.port()));
    // Overrides the hour from SetUp and must come before EnterLive, which starts the loop.
    PendraTestAccess::manager(facade)->setLoopInterval(100);
    QSignalSpy statuses(&facade, &Pendra::signal_live_room_status_changed);
    facade.EnterLive(lesson(4, testsupport::qstr(tmp.file("missing.avi"))), {});
    // Several statuses show that the loop keeps asking, as a single request would give one. The
    // simulated answer of -3000 is negative, which makes each of them status 1.
    ASSERT_TRUE(waitUntil([&] { return statuses.count() >= 3; }));
    for (const QList<QVariant> &status : statuses)
        EXPECT_EQ(status.at(0).toInt(), 1) << "not started yet";

    facade.LeaveLive();
    EXPECT_FALSE(PendraTestAccess::manager(facade)->isLooping());
    qApp->setProperty("cloudHost", QVariant());
    // A late answer finds no player: its status goes by its sign alone.
    PendraTestAccess::manager(facade)->onSynvLiveResult(900000);
    EXPECT_EQ(statuses.last().at(0).toInt(), 2);
    PendraTestAccess::manager(facade)->onSynvLiveResult(-1);
    EXPECT_EQ(statuses.last().at(0).toInt(), 1);
}

TEST(PendraLifetimeTest, DeletingTheFacadeMidLessonEndsItsThreadAndItsUnplacedPlayers)
{
    qApp->setProperty("cloudHost", QVariant());
    auto *facade = new Pendra;
    pendra::Manager *manager = PendraTestAccess::manager(*facade);
    facade->EnterLive(lesson(3, QStringLiteral("cw.avi"), QStringLiteral("cam.avi")), {votePoint(1000)});
    // The guarded pointers turn null when their objects are destroyed, so they can still be
    // checked after the facade and its manager are gone.
    QPointer<QThread> thread = manager->pointThread();
    ASSERT_TRUE(thread->isRunning());
    bool threadEnded = false;
    // Connected without a receiver object, the lambda runs directly in the thread that emits
    // finished and needs no event loop here. The flag can therefore be read as soon as the delete
    // returns.
    QObject::connect(thread.data(), &QThread::finished, [&] { threadEnded = true; });
    QWidget classroom;
    QPointer<QWidget> placed = facade->CamPlayerObj();
    // The new parent takes over ownership, so this player lives until the classroom goes out of
    // scope, while the other one goes with the facade.
    placed->setParent(&classroom);
    QPointer<QWidget> unplaced = facade->CWPlayerObj();

    delete facade;
    EXPECT_TRUE(threadEnded);
    EXPECT_TRUE(thread.isNull());
    EXPECT_TRUE(unplaced.isNull());
    EXPECT_FALSE(placed.isNull()) << "the classroom's player is the classroom's";
}

} // namespace
