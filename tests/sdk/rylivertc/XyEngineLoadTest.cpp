// The video-conference engine when its SDK library in the program folder
// cannot be used (XY_LOAD_FAILURE names why).

#include "EngineTestSupport.h"
#include "rylivertc/RyLiveEngineXyImpl.h"

#include "rycommon/IRyCommonLog.h"

TEST(XyEngineLoading, InitFailsAndTheEngineStaysQuiet)
{
    testsupport::TempDir logDir;
    ASSERT_NO_FATAL_FAILURE(rtctest::startLog(logDir.path()));
    rtctest::EventRecorder events;
    RYL::RyLiveEngineXyImpl engine;
    engine.registerEventHandle(&events);
    RYL::RyLiveInitContext init;
    init.appId = "xy-app";
    EXPECT_EQ(engine.init(init), -10100);
    EXPECT_EQ(engine.init(init), -10100); // the failure is the same every time

    // Without the SDK a join is kept and logged, and nothing follows.
    RYL::RyLiveJoinContext join;
    join.userId = "s-1";
    join.roomId = "66001";
    join.enterpriseId = "ent-9001";
    join.roomPassword = "code-1";
    engine.join(join);
    engine.startPreview();
    engine.setRole(1);
    engine.leave();
    EXPECT_EQ(engine.release(), 0);
    EXPECT_EQ(engine.release(), 0);
    getRyCommonLogInstance()->release();

    const auto failures = rtctest::logLines(
        logDir.path(), {"[type=XYRTC][EV=init][channelId=][errCode=-10100]", "[errMsg=" XY_LOAD_FAILURE "]"});
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_FALSE(rtctest::logLines(logDir.path(), {"[EV=join][channelId=66001]"}).empty());
    // Only the engine's own answers reach the caller (no call was made): the
    // join is refused, as every join is answered once.
    EXPECT_EQ(events.events(),
              (std::vector<std::string>{"onJoin -10203", "onLocalVideoStateChanged 1 0", "onLocalAudioStateChanged 1",
                                        "onRoleChanged 2 1", "onLeave"}));
}
