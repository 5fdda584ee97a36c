#pragma once

// Shared pieces of the video-conference engine tests: a fresh engine per
// test over a reset simulated world, the SDK layer's readiness back to its
// default, and the SDK log in the test's own folder.

#include "EngineTestSupport.h"
#include "rylivertc/RyLiveEngineXyImpl.h"

#include "nemo/NemoSimControl.h"

#include <memory>
#include <mutex>
#include <string>

namespace xytest {

// An event of the simulated world, to inject for the call's endpoint.
rtcsim::Event simEvent(rtcsim::EventKind kind, const std::string &user = std::string(), int a = 0, int b = 0);

// The records also keep the network figures of the last network event.
class XyEventRecorder : public rtctest::EventRecorder
{
public:
    void onNetworkQualityChanged(RYL::RyLiveNetworkQuality local, RYL::RyLiveNetworkQuality *remote,
                                 unsigned count) override;
    // "type first second" of the last network event.
    std::string lastNetwork();

private:
    std::mutex m_networkLock;
    std::string m_lastNetwork;
};

class XyEngineTest : public ::testing::Test
{
protected:
    // The room and the call as the live manager fills them.
    static constexpr const char *kAccount = "ent-9001";
    static constexpr const char *kRoom = "66001";
    static constexpr const char *kPassword = "code-secret-77";
    static constexpr const char *kUser = "s-1";

    void SetUp() override;
    void TearDown() override;

    // init with the recorder as handler.
    void initEngine();
    RYL::RyLiveJoinContext joinContext(int role = 2) const;
    // init, join; true once onJoin(0) came.
    bool joinCall(int role = 2);
    // A scripted teacher in the room, sending video and audio.
    void teacherPresent(const std::string &user = "t1");
    std::vector<std::string> journal(const std::string &part) const;
    std::string log() const { return rtctest::logText(logDir.path()); }
    std::vector<std::string> lines(const std::vector<std::string> &parts) const
    {
        return rtctest::logLines(logDir.path(), parts);
    }

    testsupport::TempDir logDir;
    XyEventRecorder events;
    std::unique_ptr<RYL::RyLiveEngineXyImpl> engine;
};

} // namespace xytest
