#pragma once

// Shared pieces of the RTC engine tests: a fresh TRTC engine over a reset
// simulated world, the SDK log in a folder of the test's own, and callers'
// handlers and callbacks that record what they are given.

#include "rylivertc/RyLiveEngineTRTCImpl.h"

#include "TempDir.h"

#include "rtcsim/RtcSimControl.h"
#include "rylivertc/IRyLiveEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtctest {

// Every line of the SDK log written since the fixture started, once.
std::string logText(const std::string &folder);
// Starts the SDK log anew in the folder.
void startLog(const std::string &folder);
// Lines of the log that hold every one of the given "[key=value]" parts.
std::vector<std::string> logLines(const std::string &folder, const std::vector<std::string> &parts);

// Records each event as one text, e.g. "onJoin 0" or
// "onFirstRemoteVideoFrame 1 teacher 2 0 640 360".
class EventRecorder : public RYL::IRyLiveEngineEventHandler
{
public:
    void onError(int code, const char *message) override;
    void onWarning(int code, const char *message) override;
    void onJoin(int result) override;
    void onLeave() override;
    void onRoleChanged(int oldRole, int newRole) override;
    void onUserJoined(const char *userId, int elapsed) override;
    void onUserOffline(const char *userId, int reason) override;
    void onConnectionStateChanged(int state) override;
    void onUserVoiceVolume(RYL::RyLiveVolumeInfo *volumes, unsigned count, int totalVolume) override;
    void onLocalVideoStateChanged(int state, int detail) override;
    void onRemoteVideoStateChanged(int state, std::string userId, int reason) override;
    void onFirstLocalVideoFrame(int state, int streamType, int width, int height) override;
    void onFirstRemoteVideoFrame(int state, std::string userId, int reason, int streamType, int width,
                                 int height) override;
    void onLocalAudioStateChanged(int state) override;
    void onRemoteAudioStateChanged(int state, std::string userId, int reason) override;
    void onNetworkQualityChanged(RYL::RyLiveNetworkQuality local, RYL::RyLiveNetworkQuality *remote,
                                 unsigned count) override;

    std::vector<std::string> events();
    bool has(const std::string &event);
    size_t count(const std::string &prefix);
    bool waitFor(const std::string &event, int timeoutMs = 5000);
    void clear();

private:
    void add(const std::string &event);
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// Keeps the frames' facts; reads each frame's header while it is valid.
class FrameRecorder : public RYL::IRyLiveVideoRenderCallback
{
public:
    struct Frame
    {
        std::string user;
        int pixelFormat;
        int bufferType;
        int streamType;
        uint32_t length;
        uint32_t width;
        uint32_t height;
        bool headerValid;
        std::string sender;
        uint32_t counter;
    };
    void onRenderVideoFrame(const char *userId, RYL::RyLiveVideoFrame *frame) override;
    std::vector<Frame> frames();
    size_t count();

private:
    std::mutex m_lock;
    std::vector<Frame> m_frames;
};

class AudioRecorder : public RYL::IRyLiveAudioFrameCallback
{
public:
    void onAudioFrame(const char *userId, RYL::RyLiveAudioFrame *frame) override;
    std::atomic<int> frames{0};
    std::atomic<uint32_t> length{0};
    std::atomic<uint32_t> sampleRate{0};
};

// A fresh engine per test over a reset world, the log in the test's folder.
class TrtcEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // init with app id "1400" and the recorder as handler.
    void initEngine();
    RYL::RyLiveJoinContext joinContext(const std::string &user = "s-1") const;
    // init and join; true once onJoin(0) came.
    bool joinRoom(const std::string &user = "s-1");
    std::string log() const { return logText(logDir.path()); }
    std::vector<std::string> lines(const std::vector<std::string> &parts) const
    {
        return logLines(logDir.path(), parts);
    }

    testsupport::TempDir logDir;
    EventRecorder events;
    std::unique_ptr<RYL::RyLiveEngineTRTCImpl> engine;
};

} // namespace rtctest
