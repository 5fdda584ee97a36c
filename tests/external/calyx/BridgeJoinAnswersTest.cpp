// Every join of the room, the group and the temporary group is answered
// exactly once, also after joins the engine never answered: joins that a
// quick room switch ended before the engine entered, and joins that a
// logout ended before their answer came.

#include "BridgeSessionSupport.h"

#include "rtcsim/RtcSimControl.h"

#include <QSignalSpy>

#include <chrono>
#include <thread>

using namespace calyxtest;

namespace {

// One kind of join: its call, its leave and its answer.
struct JoinKind
{
    const char *what;
    void (CSDKManager::*answer)(int);
    std::function<void(CSDKManager *)> join;
    std::function<void(CSDKManager *)> leave;
};

const std::vector<JoinKind> &joinKinds()
{
    static const std::vector<JoinKind> kinds = {
        {"room", &CSDKManager::sigOnJoin, [](CSDKManager *m) { m->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false); },
         [](CSDKManager *m) { m->Leave(); }},
        {"group", &CSDKManager::sigOnJoinGroup, [](CSDKManager *m) { m->JoinGroup(); },
         [](CSDKManager *m) { m->LeaveGroup(); }},
        {"temporary group", &CSDKManager::sigOnJoinTempGroup, [](CSDKManager *m) { m->JoinTempGroup(); },
         [](CSDKManager *m) { m->LeaveTempGroup(); }},
    };
    return kinds;
}

class BridgeJoinAnswers : public BridgeSession
{
protected:
    // The session's rooms on this back end: the room, the group and the
    // temporary group.
    void serveRooms(const char *platform)
    {
        ASSERT_TRUE(
            harness().sim().addRoute(okRoute("/live/getResources", liveResources(platform, 880001, "sig-s-1"))));
        ASSERT_TRUE(
            harness().sim().addRoute(okRoute("/live/getGroupResources", liveResources(platform, 880101, "sig-g"))));
        ASSERT_TRUE(
            harness().sim().addRoute(okRoute("/live/getTempResources", liveResources(platform, 990001, "sig-t"))));
    }
    // Logs in, joins the room and makes the temporary group's engine.
    void startSession()
    {
        ASSERT_TRUE(login());
        QSignalSpy initialised(sdk(), &CSDKManager::sigLiveTempGroupInitialized);
        sdk()->initTempLiveEngine(880001, QStringLiteral("temp-1"));
        ASSERT_TRUE(waitCount(initialised, 1));
        ASSERT_EQ(initialised.at(0).at(0).toInt(), 0);
    }
    // The room's answer; the group's events (and the temporary group's)
    // pass while the room is joined.
    void joinRoom()
    {
        QSignalSpy joined(sdk(), &CSDKManager::sigOnJoin);
        sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
        ASSERT_TRUE(waitCount(joined, 1));
    }
    // Ten rounds of the join kind, each a switch (the last round's leave and
    // this round's join in one turn): each join answered once, with success.
    void expectTenAnsweredJoins(const JoinKind &kind)
    {
        SCOPED_TRACE(kind.what);
        QSignalSpy answered(sdk(), kind.answer);
        for (int round = 1; round <= 10; ++round) {
            SCOPED_TRACE(round);
            kind.join(sdk());
            ASSERT_TRUE(waitCount(answered, round, 5000));
            settle(100);
            ASSERT_EQ(answered.count(), round);
            EXPECT_EQ(answered.last().at(0).toInt(), 0);
            kind.leave(sdk());
        }
        settle(200);
        EXPECT_EQ(answered.count(), 10);
    }
};

} // namespace

// On HRTC a leave and a join of the same room in one turn used to end the
// second join unanswered, and the next answer was taken for it.
TEST_F(BridgeJoinAnswers, AfterSwitchesTheEngineNeverAnsweredEveryJoinIsAnsweredOnce)
{
    serveRooms("rtc_huawei");
    startSession();
    for (const JoinKind &kind : joinKinds()) {
        SCOPED_TRACE(kind.what);
        if (kind.answer == &CSDKManager::sigOnJoinGroup)
            joinRoom();
        QSignalSpy answered(sdk(), kind.answer);
        kind.join(sdk());
        ASSERT_TRUE(waitCount(answered, 1));
        // Quick switches, one after the other in the same turn.
        for (int i = 0; i < 3; ++i) {
            kind.leave(sdk());
            kind.join(sdk());
        }
        kind.leave(sdk());
        settle(300);
        expectTenAnsweredJoins(kind);
    }
}

// A logout right after the joins, before the rooms answered them: their
// answers reach nobody, and the next session's joins are answered each once.
TEST_F(BridgeJoinAnswers, JoinsEndedByALogoutLeaveTheNextSessionsJoinsAnswered)
{
    serveRooms("rtc_tencent");
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    for (int session = 1; session <= 3; ++session) {
        SCOPED_TRACE(session);
        startSession();
        // The rooms answer only after the session's end.
        rtcsim::control::holdEnterAnswers(true);
        for (const JoinKind &kind : joinKinds())
            kind.join(sdk());
        sdk()->Logout();
        ASSERT_TRUE(waitCount(logout, session));
        rtcsim::control::holdEnterAnswers(false);
    }
    startSession();
    for (const JoinKind &kind : joinKinds()) {
        if (kind.answer == &CSDKManager::sigOnJoinGroup)
            joinRoom();
        expectTenAnsweredJoins(kind);
    }
}

// A room switch (Leave and Join in one turn) while a voice talk joins its
// temporary group: the group's answer, come before the switch, still reaches
// the voice talk; then every join of each kind is answered once.
TEST_F(BridgeJoinAnswers, ARoomSwitchDuringAVoiceTalkKeepsItsAnswers)
{
    serveRooms("rtc_tencent");
    startSession();
    joinRoom();
    QSignalSpy tempJoined(sdk(), &CSDKManager::sigOnJoinTempGroup);
    QSignalSpy roomJoined(sdk(), &CSDKManager::sigOnJoin);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        sdk()->JoinTempGroup();
        // The group answers while this thread is busy: its answer waits in
        // the bridge's queue when the switch comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sdk()->Leave();
        sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
        ASSERT_TRUE(waitCount(tempJoined, round));
        ASSERT_TRUE(waitCount(roomJoined, round));
        settle(100);
        EXPECT_EQ(tempJoined.count(), round);
        EXPECT_EQ(roomJoined.count(), round);
        EXPECT_EQ(tempJoined.last().at(0).toInt(), 0);
        sdk()->LeaveTempGroup();
    }
    // The room stays joined for the groups' kinds; its own kind comes last.
    for (auto kind = joinKinds().rbegin(); kind != joinKinds().rend(); ++kind)
        expectTenAnsweredJoins(*kind);
}
