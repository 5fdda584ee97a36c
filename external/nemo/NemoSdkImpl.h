#pragma once

#include "nemo/NemoEventQueue.h"
#include "nemo/NemoTextPool.h"

#include "nemo/NemoSDK.h"
#include "nemo/NemoSimControl.h"
#include "rtcsim/RtcSimEndpoint.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace nemosim {

// The SDK over one endpoint of the simulated world: the login is local,
// a call enters the room (app = the login account, room = the number
// called), the members of the room make the roster, and video of the
// participants of the last layout comes as frames. Notices run in order on
// the SDK's notice thread; frames on the endpoint's media thread.
class NemoSdkImpl final : public NemoSDK::INemoSDK
{
public:
    static NemoSdkImpl &instance();

    int initSdk(NemoSDK::INemoSDKCallbacks *callbacks, const char *logDir, const char *server, const char *extra1,
                const char *extra2) override;
    void releaseSdk() override;
    int login(const char *account, const char *userId, const char *displayName) override;
    int makeCall(const char *number, const char *password, int callType, const char *displayName) override;
    int hangup() override;
    void muteVideo(bool mute) override;
    void muteAudio(bool mute) override;
    void enableAudioLevels(bool enable) override;
    const NemoSDK::NemoDeviceList *getDeviceList(int kind) override;
    const NemoSDK::NemoAudioLevelList *getAudioLevels() override;
    int setDevice(int kind, const char *deviceId) override;
    int setLayout(const NemoSDK::NemoLayoutRequest *request) override;
    const NemoSDK::NemoStatistics *getStatistics() override;
    int startCamera() override;
    int stopCamera() override;

    void setReadiness(Readiness readiness);
    void sendReady(bool ready);
    void sendLoginState(int state);
    void sendLoginError(int code);
    void holdNotices(bool hold) { m_queue.hold(hold); }
    void dropCallEnds(bool drop) { m_dropCallEnds = drop; }

    static std::string participantOf(const std::string &user) { return "pt-" + user; }

private:
    struct Member
    {
        std::string participantId;
        std::string userId;
        bool audioMuted = true;
        bool videoMuted = true;
        bool sharing = false; // sends content (a shared screen)
    };
    struct Login
    {
        std::string participantId;
        std::string userId;
        std::string displayName;
        std::string server;
        std::string account;
        int deviceId = 0;
    };

    NemoSdkImpl() = default;
    void journal(const std::string &line);
    // Runs the notice on the notice thread with the callbacks of that
    // moment (none after releaseSdk).
    void post(std::function<void(NemoSDK::INemoSDKCallbacks *)> notice);
    void postLogin(int state);
    void postCallState(int state, const std::string &reason);
    void postRoster(std::vector<Member> added, std::vector<Member> changed, std::vector<std::string> removed);
    void postStreams();          // with m_lock held
    void postLocalParticipant(); // with m_lock held
    int placeCall(const std::string &number);
    void setMuted(bool video, bool muted);
    void onEvent(const rtcsim::Event &event);
    void onVideo(const std::string &user, rtcsim::VideoFrame &frame);

    std::mutex m_lock;
    NemoSDK::INemoSDKCallbacks *m_callbacks = nullptr;
    std::unique_ptr<rtcsim::Endpoint> m_endpoint;
    Readiness m_readiness = Readiness::AtInit;
    bool m_loggedIn = false;
    Login m_login;
    bool m_calling = false;
    bool m_cameraOn = false;
    bool m_audioMuted = false;
    bool m_videoMuted = false;
    bool m_levelsEnabled = false;
    std::map<std::string, Member> m_roster; // by user id
    std::set<std::string> m_layoutUsers;
    std::set<std::string> m_contentUsers; // whose content the last layout asked for
    std::map<std::string, int> m_levels;  // user id -> 0..127
    int m_lossPercent = 0;
    int m_congestion = 0;
    NemoEventQueue m_queue;
    std::atomic<bool> m_dropCallEnds{false};

    // What the getters hand out, each kept until its next call.
    std::mutex m_listLock;
    NemoTextPool m_deviceTexts;
    std::vector<NemoSDK::NemoDeviceInfo> m_deviceItems;
    NemoSDK::NemoDeviceList m_deviceList{};
    NemoTextPool m_levelTexts;
    std::vector<NemoSDK::NemoAudioLevel> m_levelItems;
    NemoSDK::NemoAudioLevelList m_levelList{};
    NemoTextPool m_statTexts;
    std::vector<NemoSDK::NemoAudioStat> m_audioStats[2];
    std::vector<NemoSDK::NemoVideoStat> m_videoStats[2];
    NemoSDK::NemoStatistics m_statistics{};
};

} // namespace nemosim
