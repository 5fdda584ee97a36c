/*
 * Records what the engine reports, so that tests can check it afterwards, and builds and ends the
 * engine they run against. Engine callbacks are turned into texts or plain values and stored, and
 * the test then searches, counts or waits for them. The event and frame lists are guarded by
 * locks, as callbacks may come on other threads. The fixture resets the simulator and starts the
 * log before it creates the engine, and joining a room goes through init first, which registers
 * the event recorder.
 */
#include "EngineTestSupport.h"

#include "rylivertc/RyRtcBizReporter.h"
#include "SdkLogFiles.h"

#include "rtcsim/RtcSimFrameHeader.h"
#include "rycommon/IRyCommonLog.h"

#include "../rycommon/WaitFor.h"

#include <sstream>

namespace rtctest {

std::string logText(const std::string &folder)
{
    return testsupport::sdkLogText(folder);
}

// Returns void because ASSERT_TRUE needs that. A failure leaves only this function, so callers
// wrap the call in ASSERT_NO_FATAL_FAILURE.
void startLog(const std::string &folder)
{
    ASSERT_TRUE(testsupport::startSdkLog(folder));
}

std::vector<std::string> logLines(const std::string &folder, const std::vector<std::string> &parts)
{
    return testsupport::sdkLogLines(folder, parts);
}

void EventRecorder::add(const std::string &event)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back(event);
}

// Builds the text with stream operators and passes it to add(), so it works only inside the
// recorder's methods. The do-while makes it a single statement. Tests match these texts in full,
// so a changed space or field order breaks them.
#define RECORD(...)                                                                                                    \
    do {                                                                                                               \
        std::ostringstream s;                                                                                          \
        s << __VA_ARGS__;                                                                                              \
        add(s.str());                                                                                                  \
    } while (0)

void EventRecorder::onError(int code, const char *message)
{
    RECORD("onError " << code << " " << message);
}
void EventRecorder::onWarning(int code, const char *message)
{
    RECORD("onWarning " << code << " " << message);
}
void EventRecorder::onJoin(int result)
{
    RECORD("onJoin " << result);
}
void EventRecorder::onLeave()
{
    RECORD("onLeave");
}
void EventRecorder::onRoleChanged(int oldRole, int newRole)
{
    RECORD("onRoleChanged " << oldRole << " " << newRole);
}
void EventRecorder::onUserJoined(const char *userId, int elapsed)
{
    RECORD("onUserJoined " << userId << " " << elapsed);
}
void EventRecorder::onUserOffline(const char *userId, int reason)
{
    RECORD("onUserOffline " << userId << " " << reason);
}
void EventRecorder::onConnectionStateChanged(int state)
{
    RECORD("onConnectionStateChanged " << state);
}
// Written out by hand because of the loop. Two users with a total of 40 give "onUserVoiceVolume 2
// 40 a=10 b=30"; with a count of 0 the array is not touched.
void EventRecorder::onUserVoiceVolume(RYL::RyLiveVolumeInfo *volumes, unsigned count, int totalVolume)
{
    std::ostringstream s;
    s << "onUserVoiceVolume " << count << " " << totalVolume;
    for (unsigned i = 0; i < count; ++i)
        s << " " << volumes[i].userId << "=" << volumes[i].volume;
    add(s.str());
}
void EventRecorder::onLocalVideoStateChanged(int state, int detail)
{
    RECORD("onLocalVideoStateChanged " << state << " " << detail);
}
void EventRecorder::onRemoteVideoStateChanged(int state, std::string userId, int reason)
{
    RECORD("onRemoteVideoStateChanged " << state << " " << userId << " " << reason);
}
void EventRecorder::onFirstLocalVideoFrame(int state, int streamType, int width, int height)
{
    RECORD("onFirstLocalVideoFrame " << state << " " << streamType << " " << width << " " << height);
}
void EventRecorder::onFirstRemoteVideoFrame(int state, std::string userId, int reason, int streamType, int width,
                                            int height)
{
    RECORD("onFirstRemoteVideoFrame " << state << " " << userId << " " << reason << " " << streamType << " " << width
                                      << " " << height);
}
void EventRecorder::onLocalAudioStateChanged(int state)
{
    RECORD("onLocalAudioStateChanged " << state);
}
void EventRecorder::onRemoteAudioStateChanged(int state, std::string userId, int reason)
{
    RECORD("onRemoteAudioStateChanged " << state << " " << userId << " " << reason);
}
// Of the remote list only its presence and its count are kept, not the entries.
void EventRecorder::onNetworkQualityChanged(RYL::RyLiveNetworkQuality local, RYL::RyLiveNetworkQuality *remote,
                                            unsigned count)
{
    RECORD("onNetworkQualityChanged " << local.userId << " " << local.quality << " " << (remote ? "remote" : "null")
                                      << " " << count);
}

std::vector<std::string> EventRecorder::events()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

bool EventRecorder::has(const std::string &event)
{
    for (const auto &e : events())
        if (e == event)
            return true;
    return false;
}

// rfind with position 0 can match only at the start, so this counts by prefix: "onUser" covers
// both "onUserJoined" and "onUserOffline", and an empty prefix counts all events.
size_t EventRecorder::count(const std::string &prefix)
{
    size_t n = 0;
    for (const auto &e : events())
        if (e.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

// An event recorded before the call counts too. To wait for a repeat, call clear() first.
bool EventRecorder::waitFor(const std::string &event, int timeoutMs)
{
    return rycommontest::waitFor([&] { return has(event); }, timeoutMs);
}

void EventRecorder::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
}

void FrameRecorder::onRenderVideoFrame(const char *userId, RYL::RyLiveVideoFrame *frame)
{
    // The header is read from the picture data itself, before the lock is taken, so the lock
    // covers only the append.
    const rtcsim::FrameHeader header = rtcsim::FrameHeader::read(reinterpret_cast<const uint8_t *>(frame->data),
                                                                 frame->width);
    std::lock_guard<std::mutex> lock(m_lock);
    // The values are filled in by position, so their order has to follow the fields of Frame.
    m_frames.push_back(Frame{userId, frame->pixelFormat, frame->bufferType, frame->streamType, frame->length,
                             frame->width, frame->height, header.valid, header.sender, header.counter});
}

std::vector<FrameRecorder::Frame> FrameRecorder::frames()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}

size_t FrameRecorder::count()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames.size();
}

void AudioRecorder::onAudioFrame(const char *, RYL::RyLiveAudioFrame *frame)
{
    length = frame->length;
    sampleRate = frame->sampleRate;
    // Raised last, so a test that waits for the count finds the length and sample rate already
    // set.
    ++frames;
}

void TrtcEngineTest::SetUp()
{
    rtcsim::control::reset();
    ASSERT_NO_FATAL_FAILURE(startLog(logDir.path()));
    // Created last, so that it starts on a fresh simulator and its construction can already be
    // logged.
    engine = std::make_unique<RYL::RyLiveEngineTRTCImpl>();
}

void TrtcEngineTest::TearDown()
{
    // The engine ends while the simulator and the log are still there. The reporter is shared by
    // the process, so it is released and its API base replaced, or the next test would start with
    // this one's.
    engine.reset();
    RYL::RyRtcBizReporter::getInstance().release();
    RYL::RyRtcBizReporter::getInstance().setApiBase(std::string());
    rtcsim::control::reset();
    getRyCommonLogInstance()->release();
}

void TrtcEngineTest::initEngine()
{
    RYL::RyLiveInitContext init;
    init.appId = "1400";
    init.biz.appId = "app-7";
    init.biz.roomId = "880001";
    init.biz.userId = "s-1";
    init.biz.parentRoomId = "880000";
    init.biz.token = "tok-secret-42";
    init.eventHandler = &events;
    ASSERT_EQ(engine->init(init), 0);
}

// Names the same app and room as initEngine; change them together.
RYL::RyLiveJoinContext TrtcEngineTest::joinContext(const std::string &user) const
{
    RYL::RyLiveJoinContext join;
    join.sdkAppId = "1400";
    join.roomId = "880001";
    join.userId = user;
    join.userSig = "sig-secret";
    return join;
}

// The return value of join is not looked at, as the outcome comes as an event. Any result other
// than 0 is recorded as a different text, so it ends in a timeout and false.
bool TrtcEngineTest::joinRoom(const std::string &user)
{
    initEngine();
    engine->join(joinContext(user));
    return events.waitFor("onJoin 0");
}

} // namespace rtctest
