#pragma once

// Shared pieces of the HRTC engine tests: a fresh HRTC engine over a reset
// simulated world and the HRTC library of the program folder, the SDK log
// in the test's own folder, a peer in the room, and picture files.

#include "../EngineTestSupport.h"

#include "rylivertc/RyLiveEngineHRTCImpl.h"

#include "rtcsim/RtcSimEndpoint.h"
#include "rycommon/IRyCommonLog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hrtctest {

// Journal lines of the HRTC library's calls that contain `part`.
std::vector<std::string> calls(const std::string &part);
// Holds back (or lets through) the library's role and share confirmations.
void holdConfirmations(bool on);
// While on, the library's joinRoom calls wait inside, as a slow SDK's.
void blockJoins(bool on);

// Writes a w x h PNG where every pixel is (b, g, r, a).
void writePng(const std::string &path, int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a);
// Writes a w x h grey JPEG.
void writeJpeg(const std::string &path, int w, int h, uint8_t grey);

// A member of the room on its own endpoint, seeing what others publish.
class Peer
{
public:
    Peer(const std::string &room, const std::string &user);
    ~Peer();
    bool waitEvent(rtcsim::EventKind kind, const std::string &user, int a, int timeoutMs = 5000);
    // The last frame of (user, stream) received, as bytes.
    std::vector<uint8_t> lastFrame(const std::string &user, int streamType, uint32_t *width, uint32_t *height);
    rtcsim::Endpoint &endpoint() { return m_endpoint; }

private:
    struct Seen;
    rtcsim::Endpoint m_endpoint;
    std::shared_ptr<Seen> m_seen;
};

// The engine is in room A; a leave and a join of that same room in one go
// (a switch), then switches that the next leave may end before they start,
// then a join of room C: each join answered once, the switch into A and
// the join of C with success.
void expectSwitchesAnsweredOnce(RYL::IRyLiveEngine &engine, rtctest::EventRecorder &events,
                                const std::function<RYL::RyLiveJoinContext(const std::string &room)> &join);
// The join answers among the events: onJoin and the join refusals.
std::vector<std::string> joinAnswers(rtctest::EventRecorder &events);

// One HRTC engine's joins as a test drives them: the join record of a room,
// the simulated world's user that the join enters as, and the library's
// journal lines of a room's join and leave.
struct JoinTarget
{
    RYL::IRyLiveEngine &engine;
    rtctest::EventRecorder &events;
    std::function<RYL::RyLiveJoinContext(const std::string &room)> join;
    std::function<std::string(const std::string &room)> worldUser;
    std::function<std::string(const std::string &room)> joinCall;
    std::function<std::string(const std::string &room)> leaveCall;
};
// A join whose answer the SDK holds back (a success or a refusal of the
// room), a leave, a join of another room: the first is refused by the leave
// at once, the second enters its room, each answered once with its own
// answer, the held one taken by neither.
void expectEndedJoinsLateAnswerIsNobodys(const JoinTarget &target);
// An ended join that the SDK does not answer holds the next one up only
// for the bound (set short by the caller); its answer, when it does come,
// is still nobody's.
void expectOwedAnswerWaitIsBounded(const JoinTarget &target);
// A leave while the SDK is inside its joinRoom returns at once, refusing
// the join, and the room is left once joinRoom returns; the next join
// enters its room.
void expectLeaveReturnsDuringASlowJoinStart(const JoinTarget &target);

class HrtcEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // init with app id "1400" and the recorder as handler; its result.
    int initEngine();
    RYL::RyLiveJoinContext joinContext(const std::string &room = "r1", const std::string &user = "s-1") const;
    // init and join room r1; true once onJoin(0) came.
    bool joinRoom(const std::string &room = "r1");
    std::string log() const { return rtctest::logText(logDir.path()); }
    std::vector<std::string> lines(const std::vector<std::string> &parts) const
    {
        return rtctest::logLines(logDir.path(), parts);
    }

    testsupport::TempDir logDir;
    rtctest::EventRecorder events;
    // Outlive the engine's release in TearDown.
    rtctest::FrameRecorder frames;
    rtctest::AudioRecorder audio;
    std::unique_ptr<RYL::RyLiveEngineHRTCImpl> engine;
};

} // namespace hrtctest
