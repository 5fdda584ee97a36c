// The video-conference engine's call: login, readiness, the call into the
// room, devices, leave, lost connections, service notices and release.

#include "XyEngineTestSupport.h"

#include "rtcsim/RtcSimControl.h"

#include "../rycommon/WaitFor.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace xytest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

size_t indexOf(const std::vector<std::string> &events, const std::string &event)
{
    return static_cast<size_t>(std::find(events.begin(), events.end(), event) - events.begin());
}

// Counts the reconnections, which the shared recorder does not keep.
class RejoinRecorder : public XyEventRecorder
{
public:
    void onRejoin() override { ++rejoins; }
    std::atomic<int> rejoins{0};
};

} // namespace

// However the readiness comes (before the join, after the login notice,
// during the login before its notice, late and false), the call is placed
// exactly once, after the login notice, and the teacher's members events
// follow the join.
TEST_F(XyEngineTest, JoinCallsTheRoomOnceWhicheverNoticeComesLast)
{
    for (const auto readiness : {nemosim::Readiness::AtInit, nemosim::Readiness::AfterLogin,
                                 nemosim::Readiness::DuringLogin, nemosim::Readiness::Manual}) {
        SCOPED_TRACE(static_cast<int>(readiness));
        control::reset();
        events.clear();
        nemosim::setReadiness(readiness);
        teacherPresent();
        initEngine();
        engine->join(joinContext());
        ASSERT_TRUE(control::waitJournal("nemo login(ent-9001, s-1, s-1)", 1, 5000));
        if (readiness == nemosim::Readiness::Manual) {
            EXPECT_FALSE(events.waitFor("onJoin 0", 200)); // no call before the readiness notice
            nemosim::sendReady(false);
        }
        ASSERT_TRUE(events.waitFor("onRemoteAudioStateChanged 1 t1 0"));
        EXPECT_EQ(journal("nemo makeCall(").size(), 1u);
        EXPECT_EQ(journal("nemo makeCall(66001, code-secret-77, 0, s-1)").size(), 1u);
        const auto seen = events.events();
        const size_t joined = indexOf(seen, "onJoin 0");
        ASSERT_LT(joined, seen.size());
        EXPECT_EQ(indexOf(seen, "onConnectionStateChanged 2"), joined + 1);
        EXPECT_LT(joined, indexOf(seen, "onUserJoined t1 0"));
        EXPECT_LT(indexOf(seen, "onUserJoined t1 0"), indexOf(seen, "onRemoteVideoStateChanged 1 t1 0"));
        EXPECT_EQ(events.count("onJoin"), 1u);
        engine->release();
    }
}

// The device manager's camera is found by its exact name, its microphone
// and speaker by the SDK's shorter names that their names contain.
TEST_F(XyEngineTest, JoinSelectsTheDeviceManagersDevices)
{
    control::plugDevice(2, {"cam-2", "Desk Camera"});
    control::plugDevice(0, {"mic-2", "Microphone Array (Realtek High Definition Audio)"});
    ASSERT_TRUE(control::setCurrentDevice(2, "cam-2"));
    ASSERT_TRUE(control::setCurrentDevice(0, "mic-2"));
    ASSERT_TRUE(joinCall());
    EXPECT_EQ(journal("nemo setDevice(").size(), 3u);
    EXPECT_EQ(journal("nemo setDevice(0, cam-2)").size(), 1u);
    EXPECT_EQ(journal("nemo setDevice(1, mic-2)").size(), 1u);
    EXPECT_EQ(journal("nemo setDevice(2, spk-1)").size(), 1u);
    EXPECT_EQ(lines({"[EV=setDevice]", "[dvTy=mic][dvID=Microphone Array (Realtek High Definition Audio)]"}).size(),
              1u);
}

TEST_F(XyEngineTest, IncompleteJoinIsRefusedAndSendsNothing)
{
    initEngine();
    for (int missing = 0; missing < 4; ++missing) {
        RYL::RyLiveJoinContext join = joinContext();
        (missing == 0   ? join.userId
         : missing == 1 ? join.roomId
         : missing == 2 ? join.enterpriseId
                        : join.roomPassword)
            .clear();
        engine->join(join);
    }
    EXPECT_EQ(events.count("onError -10202 Invalid parameter.Please check."), 4u);
    EXPECT_TRUE(journal("nemo login(").empty());
    EXPECT_EQ(lines({"[EV=joinFail]", "[errCode=-10202][errMsg=Invalid parameter.Please check]"}).size(), 4u);
}

TEST_F(XyEngineTest, RefusedCallFailsTheJoin)
{
    control::setEnterResult(kUser, -1);
    initEngine();
    engine->join(joinContext());
    ASSERT_TRUE(events.waitFor("onJoin -10203"));
    EXPECT_FALSE(events.has("onJoin 0"));
}

// leave hangs up and reports once when the call has ended; a leave of a
// call already left reports again.
TEST_F(XyEngineTest, LeaveHangsUpAndReportsWhenTheCallHasEnded)
{
    teacherPresent();
    ASSERT_TRUE(joinCall());
    engine->leave();
    ASSERT_TRUE(events.waitFor("onLeave"));
    EXPECT_EQ(journal("nemo hangup").size(), 1u);
    EXPECT_FALSE(waitFor([&] { return events.count("onLeave") > 1; }, 200));
    engine->leave();
    EXPECT_EQ(events.count("onLeave"), 2u);
    EXPECT_EQ(journal("nemo hangup").size(), 1u);

    // A second join within the same binding: the earlier readiness counts.
    events.clear();
    nemosim::setReadiness(nemosim::Readiness::Manual);
    engine->join(joinContext());
    EXPECT_TRUE(events.waitFor("onJoin 0"));
}

// The service signing the student out while an anchor's call (and its
// workers) run ends the call at once.
TEST_F(XyEngineTest, SignOutDuringTheCallEndsIt)
{
    ASSERT_TRUE(joinCall(1));
    nemosim::sendLoginState(3);
    ASSERT_TRUE(events.waitFor("onLeave", 3000));
    EXPECT_EQ(events.count("onLeave"), 1u);
    EXPECT_FALSE(events.has("onJoin -10203"));
}

TEST_F(XyEngineTest, SignOutBeforeTheCallFailsTheJoin)
{
    nemosim::setReadiness(nemosim::Readiness::Manual);
    initEngine();
    engine->join(joinContext());
    ASSERT_TRUE(control::waitJournal("nemo login(", 1, 5000));
    nemosim::sendLoginState(3);
    ASSERT_TRUE(events.waitFor("onJoin -10203"));
    nemosim::sendReady(true); // too late: no call
    EXPECT_FALSE(events.waitFor("onJoin 0", 200));
    EXPECT_TRUE(journal("nemo makeCall(").empty());
}

// A leave before the call answered the join ends it: the join is answered
// then, once, and the next join with its own call.
TEST_F(XyEngineTest, ALeaveBeforeTheCallAnswersTheJoinOnce)
{
    nemosim::setReadiness(nemosim::Readiness::Manual);
    initEngine();
    engine->join(joinContext());
    ASSERT_TRUE(control::waitJournal("nemo login(", 1, 5000));
    engine->leave();
    EXPECT_EQ(events.count("onJoin"), 1u);
    EXPECT_TRUE(events.has("onJoin -10203"));
    nemosim::sendReady(true);
    EXPECT_FALSE(events.waitFor("onJoin 0", 200));
    events.clear();
    engine->join(joinContext());
    ASSERT_TRUE(events.waitFor("onJoin 0"));
    EXPECT_EQ(events.count("onJoin"), 1u);
}

// Leaves that come while the SDK tells the call's connection (here from the
// handler of the local video state it reports then), the second one
// telling the leave: the call that has just connected is still hung up, and
// the student ends out of the room.
TEST_F(XyEngineTest, LeavesDuringTheCallsConnectionHangItUp)
{
    struct LeavingRecorder : XyEventRecorder
    {
        void onLocalVideoStateChanged(int state, int detail) override
        {
            XyEventRecorder::onLocalVideoStateChanged(state, detail);
            if (engine && state == 0) {
                engine->leave();
                engine->leave();
            }
        }
        RYL::RyLiveEngineXyImpl *engine = nullptr;
    } leaving;
    initEngine();
    engine->registerEventHandle(&leaving);
    // The video state reported last differs from the audience's at the
    // connection, which reports it.
    engine->setRole(1);
    leaving.engine = engine.get();
    engine->join(joinContext());
    ASSERT_TRUE(leaving.waitFor("onLeave"));
    EXPECT_TRUE(leaving.has("onJoin -10203"));
    EXPECT_TRUE(waitFor([] { return control::memberRooms(kUser).empty(); }, 3000));
    EXPECT_EQ(journal("nemo hangup").size(), 1u);
    EXPECT_EQ(leaving.count("onJoin"), 1u);
    EXPECT_EQ(leaving.count("onLeave"), 1u);
    leaving.engine = nullptr;
    engine->release();
}

// A leave (or the next join) of a call being placed while the room holds
// its answer hangs the call up at once: the student leaves the room, and the
// leave is told, before any answer came. The ended call's answer (an entry
// or a refusal, let go later, or never given) is its own: the next join's
// call is placed once it came or its bound passed, and that join gets its
// own room's answer once.
TEST_F(XyEngineTest, ALeaveOfACallBeingPlacedTakesTheStudentOutAtOnce)
{
    const struct
    {
        bool left;
        bool firstRefused;
        bool nextRefused;
        bool neverGiven;
    } cases[] = {{true, false, false, false}, {true, false, true, false},   {true, true, false, false},
                 {true, false, false, true},  {false, false, false, false}, {false, false, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.left ? "left, " : "joined again, ")
                     + (c.firstRefused ? "first refused" : "first enters")
                     + (c.nextRefused ? ", next refused" : ", next enters")
                     + (c.neverGiven ? ", answers never given" : ", answers let go"));
        control::reset();
        events.clear();
        RYL::RyLiveEngineXyImpl::Timing timing;
        timing.callEndBoundMs = 1500;
        engine->setTiming(timing);
        if (c.firstRefused)
            ASSERT_TRUE(control::setEnterResult(kUser, -3));
        control::holdEnterAnswers(true);
        initEngine();
        engine->join(joinContext());
        ASSERT_TRUE(control::waitJournal("nemo makeCall(", 1, 5000));
        if (c.nextRefused)
            ASSERT_TRUE(control::setEnterResult(kUser, -3));
        if (c.left) {
            engine->leave();
            ASSERT_TRUE(events.waitFor("onLeave", 1000));
        } else {
            engine->join(joinContext());
        }
        EXPECT_TRUE(waitFor([] { return control::memberRooms(kUser).empty(); }, 1000));
        EXPECT_EQ(events.count("onJoin"), 1u);
        EXPECT_TRUE(events.has("onJoin -10203"));

        events.clear();
        if (c.left)
            engine->join(joinContext());
        if (c.neverGiven)
            control::dropEnterAnswers();
        else
            control::holdEnterAnswers(false);
        const std::string answer = c.nextRefused ? "onJoin -10203" : "onJoin 0";
        ASSERT_TRUE(events.waitFor(answer));
        EXPECT_FALSE(waitFor([&] { return events.count("onJoin") > 1; }, 300));
        EXPECT_EQ(events.count("onJoin"), 1u);
        EXPECT_EQ(control::memberRooms(kUser).empty(), c.nextRefused);
        EXPECT_FALSE(events.has("onLeave"));
        engine->release();
    }
}

// An SDK that never tells the end of a call it hung up: the leave is told
// and the next join places its call once the wait's bound passed.
TEST_F(XyEngineTest, TheWaitForACallsEndThatNeverComesIsBounded)
{
    for (const bool joinAtOnce : {true, false}) {
        SCOPED_TRACE(joinAtOnce ? "joined again at once" : "joined again after the leave's end");
        control::reset();
        events.clear();
        teacherPresent();
        RYL::RyLiveEngineXyImpl::Timing timing;
        timing.callEndBoundMs = 300;
        ASSERT_TRUE(joinCall());
        engine->setTiming(timing);
        nemosim::dropCallEnds(true);
        engine->leave();
        if (!joinAtOnce)
            ASSERT_TRUE(events.waitFor("onLeave"));
        events.clear();
        engine->join(joinContext());
        ASSERT_TRUE(events.waitFor("onJoin 0"));
        EXPECT_EQ(events.count("onJoin"), 1u);
        nemosim::dropCallEnds(false);
        engine->release();
    }
}

TEST_F(XyEngineTest, LoginErrorIsLoggedAndLosesTheConnection)
{
    ASSERT_TRUE(joinCall());
    nemosim::sendLoginError(4001);
    ASSERT_TRUE(events.waitFor("onConnectionStateChanged 0"));
    EXPECT_EQ(lines({"[EV=error]", "[errCode=-70101][errMsg=另一部设备登录、需要退出重新登录]"}).size(), 1u);
    // The leave still completes once the call ends.
    engine->leave();
    EXPECT_TRUE(events.waitFor("onLeave"));

    int code = 0;
    EXPECT_EQ(RYL::RyLiveEngineXyImpl::loginErrorText(4000, &code), "多个长连接建立、需要退出重新登录");
    EXPECT_EQ(code, -70101);
    EXPECT_EQ(RYL::RyLiveEngineXyImpl::loginErrorText(4003, &code), "无效SK登录过期、需要退出重新登录");
    EXPECT_EQ(RYL::RyLiveEngineXyImpl::loginErrorText(17, &code), "");
    EXPECT_EQ(code, 17);
}

TEST_F(XyEngineTest, LostCallReconnectsWithThePreviewRestarted)
{
    RejoinRecorder recorder;
    initEngine();
    engine->registerEventHandle(&recorder);
    engine->startPreview();
    engine->join(joinContext());
    ASSERT_TRUE(recorder.waitFor("onJoin 0"));
    control::inject(kUser, simEvent(rtcsim::EventKind::ConnectionLost));
    ASSERT_TRUE(recorder.waitFor("onConnectionStateChanged 0"));
    const size_t cameraStarts = journal("nemo startCamera").size();
    control::inject(kUser, simEvent(rtcsim::EventKind::ConnectionRecovery));
    // The rejoin comes first, the connected state right after it on the
    // engine's thread: wait for both.
    ASSERT_TRUE(waitFor([&] { return recorder.rejoins == 1 && recorder.count("onConnectionStateChanged 2") >= 2; }));
    EXPECT_EQ(recorder.count("onConnectionStateChanged 2"), 2u);
    EXPECT_EQ(journal("nemo startCamera").size(), cameraStarts + 1);
    EXPECT_EQ(recorder.count("onJoin"), 1u);
    engine->release();
}

// After release nothing reaches the caller: not the roster, not frames, not
// the workers; a second release frees nothing more.
TEST_F(XyEngineTest, NothingReachesTheCallerAfterRelease)
{
    teacherPresent();
    RYL::RyLiveEngineXyImpl::Timing fast;
    fast.statTickMs = 5;
    engine->setTiming(fast);
    rtctest::FrameRecorder frames;
    ASSERT_TRUE(joinCall());
    ASSERT_TRUE(events.waitFor("onUserJoined t1 0")); // in the roster: the layout can name him
    engine->enableAudioVolumeEvaluation(300);
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    ASSERT_TRUE(waitFor([&] { return frames.count() > 0; }));
    ASSERT_TRUE(waitFor([&] { return events.count("onUserVoiceVolume") > 0; }));

    EXPECT_EQ(engine->release(), 0);
    const size_t seen = events.events().size();
    const size_t framesSeen = frames.count();
    control::leave(kAccount, kRoom, "t1");
    control::join(kAccount, kRoom, "t2");
    EXPECT_FALSE(waitFor([&] { return events.events().size() > seen || frames.count() > framesSeen; }, 300));
    EXPECT_EQ(engine->release(), 0);
    EXPECT_EQ(journal("nemo releaseSdk").size(), 1u);
}

// A release ends the session while its call is placed and the room holds
// its answer (the call left first or not, its enter refused or not): the
// next session's join, its own answer held as well, waits for no end of the
// ended call and gets its own answer once, none of the ended session's.
TEST_F(XyEngineTest, TheNextSessionsJoinIsAnsweredAfterAReleaseDuringACall)
{
    const struct
    {
        bool leave;
        bool refused;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.leave ? "left" : "not left") + (c.refused ? ", refused" : ""));
        control::reset();
        events.clear();
        if (c.refused)
            ASSERT_TRUE(control::setEnterResult(kUser, -3));
        control::holdEnterAnswers(true);
        initEngine();
        engine->join(joinContext());
        ASSERT_TRUE(control::waitJournal("nemo makeCall(", 1, 5000));
        if (c.leave)
            engine->leave();
        engine->release();
        events.clear();
        initEngine();
        engine->join(joinContext());
        ASSERT_TRUE(control::waitJournal("nemo makeCall(", 2, 5000));
        control::holdEnterAnswers(false);
        ASSERT_TRUE(events.waitFor("onJoin 0"));
        EXPECT_FALSE(events.waitFor("onJoin -10203", 300));
        EXPECT_EQ(events.count("onJoin"), 1u);
        engine->release();
    }
}

namespace {

// Volume reports wait in the handler while the gate is shut, as behind a
// caller that is busy with the report.
class GatedVolumeRecorder : public XyEventRecorder
{
public:
    void onUserVoiceVolume(RYL::RyLiveVolumeInfo *volumes, unsigned count, int total) override
    {
        XyEventRecorder::onUserVoiceVolume(volumes, count, total);
        std::unique_lock<std::mutex> lock(m_gateLock);
        if (!m_shut)
            return;
        ++m_inside;
        m_gateWake.notify_all();
        m_gateWake.wait(lock, [this] { return !m_shut; });
        --m_inside;
    }
    void shut()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_shut = true;
    }
    bool waitInside()
    {
        std::unique_lock<std::mutex> lock(m_gateLock);
        return m_gateWake.wait_for(lock, rycommontest::waitLimit(5000), [this] { return m_inside > 0; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateLock);
            m_shut = false;
        }
        m_gateWake.notify_all();
    }

private:
    std::mutex m_gateLock;
    std::condition_variable m_gateWake;
    bool m_shut = false;
    int m_inside = 0;
};

} // namespace

// The classroom's room switch: a leave and at once the join of the next
// room, while the anchor's call and its workers run. However the old call's
// end meets the new join (its notice held until after the join, or told
// while a worker is inside the caller's handler, or as it comes), every
// join is answered once with its own room's answer and a call is placed for
// its room.
TEST_F(XyEngineTest, RoomSwitchesAnswerEveryJoinAndPlaceItsCall)
{
    enum Order { EndAfterJoin, WorkerInHandler, AsItComes };
    GatedVolumeRecorder recorder;
    RYL::RyLiveEngineXyImpl::Timing fast;
    fast.statTickMs = 5;
    fast.mainImageIntervalMs = 20;
    engine->setTiming(fast);
    initEngine();
    engine->registerEventHandle(&recorder);
    engine->enableAudioVolumeEvaluation(100);

    auto roomJoin = [&](int n) {
        RYL::RyLiveJoinContext join = joinContext(1);
        join.roomId = std::to_string(67000 + n);
        return join;
    };
    // Every fifth room refuses the student.
    auto refused = [](int n) { return n % 5 == 3; };
    engine->join(roomJoin(0));
    ASSERT_TRUE(recorder.waitFor("onJoin 0"));
    const int switches = 24;
    for (int n = 1; n <= switches; ++n) {
        const Order order = static_cast<Order>(n % 3);
        SCOPED_TRACE("switch " + std::to_string(n) + " order " + std::to_string(order));
        if (!refused(n - 1)) {
            // In the room: the workers have reported.
            const size_t reports = recorder.count("onUserVoiceVolume");
            ASSERT_TRUE(waitFor([&] { return recorder.count("onUserVoiceVolume") > reports + 2; }));
        }
        if (refused(n))
            ASSERT_TRUE(control::setEnterResult(kUser, -1));
        const size_t hangups = journal("nemo hangup").size();
        if (order == EndAfterJoin) {
            nemosim::holdNotices(true);
            engine->leave();
            engine->join(roomJoin(n));
            nemosim::holdNotices(false);
        } else if (order == WorkerInHandler && !refused(n - 1)) {
            recorder.shut();
            ASSERT_TRUE(recorder.waitInside());
            engine->leave();
            ASSERT_TRUE(control::waitJournal("nemo hangup", hangups + 1, 5000));
            engine->join(roomJoin(n));
            recorder.open();
        } else {
            engine->leave();
            engine->join(roomJoin(n));
        }
        ASSERT_TRUE(waitFor([&] { return recorder.count("onJoin") >= static_cast<size_t>(n + 1); }))
            << recorder.count("onJoin");
        EXPECT_EQ(journal("nemo makeCall(" + std::to_string(67000 + n) + ",").size(), 1u);
    }
    EXPECT_FALSE(waitFor([&] { return recorder.count("onJoin") > static_cast<size_t>(switches + 1); }, 200));
    // Each room's answer in its turn.
    std::vector<std::string> answers;
    for (const std::string &event : recorder.events())
        if (event.rfind("onJoin", 0) == 0)
            answers.push_back(event);
    ASSERT_EQ(answers.size(), static_cast<size_t>(switches + 1));
    for (int n = 0; n <= switches; ++n)
        EXPECT_EQ(answers[n], refused(n) ? "onJoin -10203" : "onJoin 0") << "room " << n;
    engine->release();
}
