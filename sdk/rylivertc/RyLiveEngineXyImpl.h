#pragma once

#include "rylivertc/RyEngineScheduler.h"
#include "rylivertc/RyLiveEngineBase.h"
#include "rylivertc/RyNemoLibrary.h"

#include "rylivertc/IRyLiveEngine.h"

#include "nemo/NemoSDK.h"
#include "rycommon/RyLogParams.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace RYL {

class HttpResponse;

// The live engine over the video-conference SDK, opened at run time from
// the program folder. A join logs in and, once the SDK has told both its
// login and its readiness, calls into the room; the SDK's roster, streams,
// frames and levels become the caller's events. While a call is connected
// two workers run: the main-picture report (for an anchor) and the
// statistics tick.
//
// Call states: 0 created, 1 login sent, 3 call placed, 4 in the call,
// 6 call lost or failed, 7 leaving or released, 8 left.
//
// Each join is a call of its own with its own number. The SDK's notices
// carry no call: a call that was hung up owes its end, one hung up while it
// was being placed also its answer, and the notices up to those are its
// own, not the next join's; the next join's call is placed once they have
// come (or their bound passed) and its own login was noticed. The workers of a call end by that call's flag, which its
// end, the next join and release set; threads are joined only on the caller's thread, never on the SDK's, where a later
// join could keep them waited for. A release ends the session: the released SDK tells nothing more of its calls, so the
// next session's join waits for no end of them and answers none of its joins.
//
// Its members are defined in RyLiveEngineXyImpl.cpp (binding, set-up, join,
// the call's state machine, leave, release, the workers' start and stop)
// and in
// RyLiveEngineXyMedia.cpp (role and publish state, mutes, preview, render
// callbacks, wanted users' layout, the SDK's media notices),
// RyLiveEngineXyRoster.cpp (the call's roster and the remote members'
// events) and
// RyLiveEngineXyWorkers.cpp (the main-picture report and the statistics
// tick).
class RyLiveEngineXyImpl : public RyLiveEngineBase, public NemoSDK::INemoSDKCallbacks
{
public:
    static constexpr const char *LocalPreviewID = "LocalPreviewID";

    // Periods of the workers, and how long a join waits for the end of the
    // call before it (after a hang-up) when the SDK does not tell it; tests
    // shorten them.
    struct Timing
    {
        int mainImageIntervalMs = 2500;
        int statTickMs = 100;
        int callEndBoundMs = 5000;
    };

    RyLiveEngineXyImpl();
    ~RyLiveEngineXyImpl() override;

    void setTiming(const Timing &timing);
    // Where "/live/setMainImage" goes; empty (the default) means the SDK's
    // configured API host.
    void setApiBase(const std::string &base);

    // Set-up and the call.
    int init(const RyLiveInitContext &context) override;
    void registerEventHandle(IRyLiveEngineEventHandler *handler) override;
    void setLogConfiguration(RyLiveLogConfig config) override;
    void join(const RyLiveJoinContext &context) override;
    void leave() override;
    int release() override;

    // Media.
    void setRole(int role) override;
    void setProfile(int profile) override;
    void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config) override;
    void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config) override;
    void setupLocalVideoHwnd(HWND window) override;
    void setupRemoteVideoView(const char *userId, HWND window) override;
    void setupRemoteSubStreamView(const char *, HWND) override {}
    int setLocalVideoRenderCallback(int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback) override;
    int setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                     IRyLiveVideoRenderCallback *callback) override;
    void startPreview() override;
    void stopPreview() override;
    void startRemoteView(const char *userId) override;
    void stopRemoteView(const char *userId) override;
    void startRemoteSubStreamView(const char *userId) override;
    void stopRemoteSubStreamView(const char *userId) override;
    void publish() override;
    void unpublish() override;
    void enableLocalVideo(bool enable) override;
    void enableLocalAudio(bool enable) override;
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    void startSystemAudioLoopback(const char *path) override;
    void stopSystemAudioLoopback() override;
    void setSystemAudioLoopbackVolume(int volume) override;
    void setupRemoteVideoStreamType(const char *userId, int streamType) override;
    void muteRemoteAudioStream(const char *, bool) override {}
    void muteRemoteVideoStream(const char *, bool) override {}
    void muteRemoteAllAudioStream(bool) override {}
    void muteRemoteAllVideoStream(bool) override {}

    // SDK notices.
    void onSdkError(int code) override;
    void onLoginState(int state, int detail, const NemoSDK::NemoLoginInfo *info) override;
    void onCallState(const NemoSDK::NemoCallStateInfo *info) override;
    void onLoginError(int code) override;
    void onReady(bool ready) override;
    void onParticipantNotice(const NemoSDK::NemoParticipantNotice *notice) override;
    void onRosterChanged(const NemoSDK::NemoRoster *roster) override;
    void onVideoStreams(const NemoSDK::NemoStreamList *streams) override;
    void onVideoFrame(const char *sourceId, const NemoSDK::NemoVideoFrame *frame) override;
    void onLocalAudioLevel(int level) override;

    // The text of a login error (UTF-8) and the code logged with it.
    static std::string loginErrorText(int code, int *loggedCode);

private:
    struct XyRenderEntry
    {
        std::string sourceId;
        int streamField = 0;
        IRyLiveVideoRenderCallback *callback = nullptr;
        bool wanted = false;
        // The caller heard of the first frame since the view was started.
        bool firstFrameReported = false;
        // The same for the user's content (a shared screen).
        bool contentWanted = false;
        bool contentFirstReported = false;
    };
    struct XyMember
    {
        std::string participantId;
        std::string userId;
        bool audioMuted = true;
        bool videoMuted = true;
    };

    // The call (engine life cycle).
    void selectDevices();
    // Over once the call has ended, the next join began, or the engine was
    // released; the call's workers end by it.
    using CallFlag = std::shared_ptr<std::atomic<bool>>;
    bool tryMakeCall();
    // With m_callMutex held: the state becomes 8 and the call's workers are
    // told to end and woken; true when the leave is still to be told
    // (notifyLeave, after the lock). The workers are joined (stopWorkers)
    // only on the caller's thread, after the lock: one of them may be in a
    // handler that calls the engine.
    bool finishLeave();
    // With m_callMutex held: the ending call (m_endingCall), in call state
    // `state` (3 or 4), is to be hung up; true when it is to be hung up now,
    // after the lock. A call being placed owes its answer as well as its end.
    bool hangUpEndingCall(int state);
    // With m_callMutex held: the current call's flag is set.
    void endCallFlag();
    // The end of an earlier call came: its leave is told if still owed, and
    // the current call is placed if it waited for that end.
    void earlierCallEnded(bool tellLeave);
    // With m_callMutex held or not: the end of call `ending` (m_endingCall)
    // counts as come once the bound passed, unless it came.
    void boundCallEnd(unsigned ending);
    void callEndBoundPassed(unsigned ending);
    void notifyLeave();
    // Tells the failed join, if one is owed (without m_callMutex held).
    void failJoin();
    void tellJoinFailed();
    void reportError(int code, const std::string &message);
    void startWorker(const CallFlag &over, void (RyLiveEngineXyImpl::*loop)(const CallFlag &));
    // Joins every worker (those of the calling thread are kept for later).
    void stopWorkers();
    // Joins the workers that have ended.
    void reapWorkers();
    Timing timing() const;
    // Waits up to the period; false once the call is over.
    bool workerSleep(const std::atomic<bool> &over, int periodMs);
    void wakeWorkers();

    // Media.
    // The SDK's mutes for the role and the mute wishes.
    void applyMutes();
    void setPublishState();
    void reportLocalVideoState();
    void reportLocalAudioState();
    int setRenderCallbackFor(const std::string &userId, IRyLiveVideoRenderCallback *callback);
    // A user with a render callback enters or leaves the layout, with his
    // people video or with his content.
    void setWanted(const std::string &userId, bool wanted, bool content = false);
    void requestLayout(); // with m_renderMutex held

    // Roster.
    // What a roster notice changed, to be told once the roster lock is let go.
    struct XyRosterNotices
    {
        std::vector<std::string> left;
        std::vector<XyMember> joined;
        std::vector<XyMember> video;
        std::vector<XyMember> audio;
    };
    // Both with m_rosterMutex held.
    XyRosterNotices applyRosterList(const NemoSDK::NemoRosterList &list);
    void applyRosterElement(const NemoSDK::NemoRosterElement &element, std::vector<XyMember> &joined,
                            std::vector<XyMember> &video, std::vector<XyMember> &audio);
    XyRosterNotices removeRosterList(const NemoSDK::NemoRemovedList &list);
    void notifyUsersJoined(const std::vector<XyMember> &members);
    void notifyUsersLeft(const std::vector<std::string> &userIds);
    void notifyVideoStates(const std::vector<XyMember> &members) { notifyStreamStates(members, true); }
    void notifyAudioStates(const std::vector<XyMember> &members) { notifyStreamStates(members, false); }
    void notifyStreamStates(const std::vector<XyMember> &members, bool video);

    // Workers.
    void mainImageLoop(const CallFlag &over);
    bool checkMainImageReply(HttpResponse &response);
    std::string mainImageUrl() const;
    void statLoop(const CallFlag &over);
    void reportVolumes();
    void reportNetwork(int &previousType, long long &previousFirst, long long &previousSecond);

    std::atomic<NemoSDK::INemoSDK *> m_nemo{nullptr};

    // Lock order: m_renderMutex, m_rosterMutex, m_callAttemptMutex, m_callMutex.
    std::recursive_mutex m_renderMutex;
    IRyLiveVideoRenderCallback *m_localRenderCallback = nullptr;
    std::unordered_map<std::string, XyRenderEntry> m_renderEntries;    // by user id
    std::unordered_map<std::string, std::string> m_sourceUsers;        // source id -> user id
    std::unordered_map<std::string, std::string> m_contentSourceUsers; // content source id -> user id
    std::set<std::string> m_sharingUsers; // users whose content the last stream notice listed
    std::mutex m_rosterMutex;
    std::unordered_map<std::string, XyMember> m_members;             // by user id
    std::unordered_map<std::string, std::string> m_participantUsers; // participant id -> user id ("" local)

    RyNemoLibrary m_module;
    std::mutex m_callMutex;
    std::atomic<int> m_callState{0};
    std::string m_localParticipantId; // under m_rosterMutex
    std::string m_logDir;             // under m_settingsLock
    std::atomic<int> m_deviceNumber{0};
    std::atomic<int> m_volumeTicks{0};
    std::atomic<int> m_networkTicks{25};
    std::atomic<bool> m_videoMuted{false};
    std::atomic<bool> m_audioMuted{false};
    std::atomic<bool> m_previewOn{false};
    std::atomic<int> m_localAudioLevel{0};
    std::atomic<int> m_videoReported{0};
    std::atomic<int> m_audioReported{0};
    std::atomic<bool> m_connectedOnce{false};
    // The number of the call whose join is not answered yet (0: none);
    // whoever answers it (the call's first connection, its failure, or a
    // leave that ends it) clears it first, so that it is answered once.
    std::atomic<unsigned> m_owedCall{0};
    // All under m_callMutex: the current call's number (0 before the first
    // join); the call whose end the SDK owes after a hang-up or a leave while
    // it was placed (0: none); whether that call's leave is still to be told
    // once a later join has begun; the current call's flag.
    unsigned m_callNumber = 0;
    unsigned m_endingCall = 0;
    bool m_endingLeaveOwed = false;
    // The ending call was hung up while it was being placed: the room's
    // answer to it (a connection or a refusal) may still come, before or
    // after its end, and the next call waits for both (or the bound). Its
    // end came, with the answer still owed.
    bool m_endingAnswerOwed = false;
    bool m_endingEndCame = false;
    // The call whose placing (makeCall) is under way, 0 when none; a leave
    // meanwhile leaves its hang-up to the end of that placing.
    unsigned m_placingCall = 0;
    bool m_hangUpPlaced = false;
    CallFlag m_callOver;
    std::mutex m_callAttemptMutex;
    std::atomic<int> m_sdkReady{0};
    // The login notice of the current join has come: a readiness notice
    // arriving while the login is under way places no call yet.
    std::atomic<bool> m_loginNoticed{false};

    // The workers' handles; joined outside the lock, never by themselves.
    struct XyWorker
    {
        std::shared_ptr<std::thread> thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_workerMutex;
    std::vector<XyWorker> m_workers;
    std::mutex m_sleepLock;
    std::condition_variable m_sleepWake;
    mutable std::mutex m_settingsLock; // the log folder, the timing, the API base
    Timing m_timing;
    std::string m_apiBase;
    // Ends the waits for a call's end (callEndBoundMs); destroyed first.
    RyEngineScheduler m_callEndTimer{"xy-callend"};
};

} // namespace RYL
