/*
 * Puts each engine test between a reset simulator with a new engine and log, and a teardown that
 * releases them all. Tests enter through initEngine or joinCall, which register the shared event
 * recorder. Simulated teachers enter the same account and room as joinContext names, so the engine
 * meets them in its call.
 */
#include "XyEngineTestSupport.h"

#include "rtcsim/RtcSimControl.h"
#include "rycommon/IRyCommonLog.h"

#include <sstream>

namespace control = rtcsim::control;

namespace xytest {

rtcsim::Event simEvent(rtcsim::EventKind kind, const std::string &user, int a, int b)
{
    rtcsim::Event e;
    e.kind = kind;
    e.user = user;
    e.a = a;
    e.b = b;
    return e;
}

void XyEventRecorder::onNetworkQualityChanged(RYL::RyLiveNetworkQuality local, RYL::RyLiveNetworkQuality *remote,
                                              unsigned count)
{
    {
        // The lock ends before the base recorder is called, so the two never nest; quality 2 with
        // reserved values 40 and 0 is kept as "2 40 0".
        std::lock_guard<std::mutex> lock(m_networkLock);
        std::ostringstream s;
        s << local.quality << " " << local.reserved1 << " " << local.reserved2;
        m_lastNetwork = s.str();
    }
    rtctest::EventRecorder::onNetworkQualityChanged(local, remote, count);
}

std::string XyEventRecorder::lastNetwork()
{
    std::lock_guard<std::mutex> lock(m_networkLock);
    return m_lastNetwork;
}

void XyEngineTest::SetUp()
{
    control::reset();
    nemosim::setReadiness(nemosim::Readiness::AtInit);
    nemosim::dropCallEnds(false);
    ASSERT_NO_FATAL_FAILURE(rtctest::startLog(logDir.path()));
    engine = std::make_unique<RYL::RyLiveEngineXyImpl>();
    // Main-picture reports of tests that do not look at them are refused
    // at once on this machine.
    engine->setApiBase("http://127.0.0.1:9");
}

void XyEngineTest::TearDown()
{
    // A test may have released the engine already; a second release returns 0 too. The log closes
    // last, after the engine is gone.
    engine->release();
    engine.reset();
    control::reset();
    getRyCommonLogInstance()->release();
}

void XyEngineTest::initEngine()
{
    RYL::RyLiveInitContext init;
    init.appId = "xy-app";
    init.xyServer = "xy.example.test";
    // A failed assertion leaves only this function: the recorder stays unregistered, joinCall
    // still joins, and its wait then returns false.
    ASSERT_EQ(engine->init(init), 0);
    engine->registerEventHandle(&events);
}

RYL::RyLiveJoinContext XyEngineTest::joinContext(int role) const
{
    RYL::RyLiveJoinContext join;
    join.userId = kUser;
    join.roomId = kRoom;
    join.token = "tok-secret-42";
    join.sdkAppId = "app-7";
    join.userRoomId = 880001;
    join.enterpriseId = kAccount;
    join.roomPassword = kPassword;
    join.role = role;
    return join;
}

bool XyEngineTest::joinCall(int role)
{
    initEngine();
    engine->join(joinContext(role));
    return events.waitFor("onJoin 0");
}

void XyEngineTest::teacherPresent(const std::string &user)
{
    control::join(kAccount, kRoom, user);
    control::publish(kAccount, kRoom, user, true, true);
}

std::vector<std::string> XyEngineTest::journal(const std::string &part) const
{
    return control::journalLines(part);
}

} // namespace xytest
