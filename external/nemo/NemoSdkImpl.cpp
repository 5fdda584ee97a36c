/*
 * Carries out the SDK's calls on a simulated room endpoint and reports back through the
 * application's callbacks. Calls change the state under m_lock and drive the endpoint; its events
 * reach onEvent, which updates that state and posts notices to m_queue, while video frames go
 * straight from onVideo to the callbacks. The expected order is initSdk, login, the successful
 * login notice, then makeCall. Lists handed out by the getters live in members under m_listLock,
 * which is not taken together with m_lock.
 */
#include "nemo/NemoSdkImpl.h"

#include "rtcsim/RtcSimControl.h"

#include <algorithm>
#include <functional>

using namespace NemoSDK;

namespace nemosim {

namespace {

constexpr const char *kPreviewSource = "LocalPreviewID";
// Audio device names come cut to this many bytes, as the system's audio
// endpoints give them.
constexpr size_t kAudioNameBytes = 31;

std::string text(const char *value)
{
    return value ? value : "";
}

std::string cutName(const std::string &name, size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    // Steps back while the first byte to be cut off continues a character. With eleven 3-byte
    // characters and a limit of 31, byte 31 is a continuation and byte 30 starts a character, so
    // 30 bytes, ten whole characters, are kept.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end; // never inside a UTF-8 sequence
    return name.substr(0, end);
}

// The simulated world's device kinds: 0 microphones, 1 speakers, 2 cameras.
int worldKind(int kind)
{
    // An unknown kind gives -1, which getDeviceList answers with an empty list and setDevice with
    // -1.
    switch (kind) {
    case NemoCamera:
        return 2;
    case NemoMicrophone:
        return 0;
    case NemoSpeaker:
        return 1;
    default:
        return -1;
    }
}

int clampLevel(int level)
{
    return std::clamp(level, 0, 127);
}

// This prefix and the one for content keep a member's two streams apart. postStreams and onVideo
// both build their ids here, so a frame carries the same source id as the stream announced for it.
std::string sourceOf(const std::string &participantId)
{
    return "vs-" + participantId;
}

std::string contentSourceOf(const std::string &participantId)
{
    return "cs-" + participantId;
}

} // namespace

NemoSdkImpl &NemoSdkImpl::instance()
{
    // The library stays loaded once opened, so the instance lives as long
    // as the process.
    static NemoSdkImpl *const sdk = new NemoSdkImpl();
    return *sdk;
}

void NemoSdkImpl::journal(const std::string &line)
{
    rtcsim::control::writeJournal("nemo " + line);
}

void NemoSdkImpl::post(std::function<void(INemoSDKCallbacks *)> notice)
{
    // The callbacks are looked up when the task runs, not when it is posted, so a notice that
    // starts after releaseSdk has cleared them goes nowhere. The lock is let go before the notice
    // is given, so the application may call the SDK from inside a callback.
    m_queue.post([this, notice = std::move(notice)] {
        INemoSDKCallbacks *callbacks = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            callbacks = m_callbacks;
        }
        if (callbacks)
            notice(callbacks);
    });
}

int NemoSdkImpl::initSdk(INemoSDKCallbacks *callbacks, const char *logDir, const char *server, const char *,
                         const char *)
{
    journal("initSdk(" + text(logDir) + ", " + text(server) + ")");
    if (!callbacks)
        return -1;
    bool fresh = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_callbacks = callbacks;
        // A repeated initSdk without a release only swaps the callbacks and the server; the
        // endpoint, the queue and any call under way stay.
        fresh = !m_endpoint;
    }
    if (fresh) {
        // The sinks are set before the endpoint is published, outside the
        // lock that the sinks take.
        auto endpoint = std::make_unique<rtcsim::Endpoint>("nemo");
        endpoint->setEventSink([this](const rtcsim::Event &event) { onEvent(event); });
        endpoint->setVideoSink([this](const std::string &user, rtcsim::VideoFrame &frame) { onVideo(user, frame); });
        // The queue drops what is posted while it is not running, so it has to start before the
        // endpoint is published and before onReady is posted below.
        m_queue.start("nemo-notices");
        std::lock_guard<std::mutex> lock(m_lock);
        m_endpoint = std::move(endpoint);
    }
    Readiness readiness;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_login.server = text(server);
        readiness = m_readiness;
    }
    if (readiness == Readiness::AtInit)
        post([](INemoSDKCallbacks *cb) { cb->onReady(true); });
    return 0;
}

void NemoSdkImpl::releaseSdk()
{
    journal("releaseSdk");
    std::unique_ptr<rtcsim::Endpoint> endpoint;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_callbacks = nullptr;
        // Moved out under the lock but destroyed after it is released: the sinks take m_lock, and
        // waiting here for a frame that waits for the lock would never end. m_readiness is not
        // reset, so that choice carries over to the next initSdk.
        endpoint = std::move(m_endpoint);
        m_loggedIn = false;
        m_login = Login();
        m_calling = false;
        m_cameraOn = m_audioMuted = m_videoMuted = m_levelsEnabled = false;
        m_roster.clear();
        m_layoutUsers.clear();
        m_contentUsers.clear();
        m_levels.clear();
        m_lossPercent = m_congestion = 0;
    }
    // Notices not yet begun are dropped and the one under way is waited
    // for; destroying the endpoint waits for a frame under way and leaves
    // the room.
    m_queue.stop();
    endpoint.reset();
}

void NemoSdkImpl::postLogin(int state)
{
    Login login;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A copy travels with the notice, so it reports the login as it was when posted, and the
        // pointers in NemoLoginInfo hold for the length of the callback.
        login = m_login;
    }
    post([this, state, login](INemoSDKCallbacks *cb) {
        if (state == 0) {
            // Signed in once the notice says so: a call placed before it
            // is refused, as the service does.
            std::lock_guard<std::mutex> lock(m_lock);
            // A release may come between the lookup of the callbacks in post and this point;
            // without the check the released SDK would be left signed in.
            if (m_callbacks)
                m_loggedIn = true;
        }
        NemoLoginInfo info{login.participantId.c_str(),
                           login.userId.c_str(),
                           login.displayName.c_str(),
                           login.server.c_str(),
                           login.account.c_str(),
                           "",
                           login.deviceId};
        // The login details go along with a success alone; any other state gets a null pointer.
        cb->onLoginState(state, 0, state == 0 ? &info : nullptr);
    });
}

int NemoSdkImpl::login(const char *account, const char *userId, const char *displayName)
{
    journal("login(" + text(account) + ", " + text(userId) + ", " + text(displayName) + ")");
    Readiness readiness;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_endpoint || text(account).empty() || text(userId).empty())
            return -1;
        m_login.account = text(account);
        m_login.userId = text(userId);
        m_login.displayName = text(displayName);
        m_login.participantId = participantOf(m_login.userId);
        // Gives a six-digit number from 100000 to 999999 that stays the same for a user while the
        // process runs. A hash of 1234567 leaves 334567 after the modulo and becomes 434567.
        m_login.deviceId = static_cast<int>(100000 + std::hash<std::string>()(m_login.userId) % 900000);
        readiness = m_readiness;
    }
    // The queue keeps the order of posting, so where onReady is posted decides whether the
    // application sees it before or after the login notice.
    if (readiness == Readiness::DuringLogin)
        post([](INemoSDKCallbacks *cb) { cb->onReady(true); });
    postLogin(0);
    if (readiness == Readiness::AfterLogin)
        post([](INemoSDKCallbacks *cb) { cb->onReady(true); });
    return 0;
}

int NemoSdkImpl::makeCall(const char *number, const char *password, int callType, const char *displayName)
{
    // The line is written once the room has the call's enter, so that a
    // test that saw it knows which enter a later injected result meets.
    const int result = placeCall(text(number));
    journal("makeCall(" + text(number) + ", " + text(password) + ", " + std::to_string(callType) + ", "
            + text(displayName) + ")");
    return result;
}

int NemoSdkImpl::placeCall(const std::string &number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Refused until the login notice has been given, since m_loggedIn is set there and not in
    // login itself.
    if (!m_endpoint || !m_loggedIn || number.empty())
        return -1;
    // Set before the room has answered; a negative EnterRoom result clears it again. A return of 0
    // therefore means only that the call was placed, and its outcome comes through onCallState.
    m_calling = true;
    m_roster.clear();
    // Everyone in a call may send; what is sent follows the mute state.
    m_endpoint->muteAudio(m_audioMuted);
    m_endpoint->muteVideo(m_videoMuted);
    m_endpoint->enter(m_login.account, number, m_login.userId, true, 0);
    m_endpoint->startMicrophone();
    return 0;
}

int NemoSdkImpl::hangup()
{
    journal("hangup");
    bool inRoom = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_endpoint)
            return -1;
        m_calling = false;
        // Must be read before exit. In a room, the ExitRoom event reports the end of the call;
        // outside one no such event is counted on, so the end is posted below.
        inRoom = m_endpoint->inRoom();
        m_endpoint->stopMicrophone();
        m_endpoint->exit(); // the room answers with the end of the call
    }
    if (!inRoom)
        postCallState(1, "hangup");
    return 0;
}

void NemoSdkImpl::postLocalParticipant()
{
    // The caller holds m_lock, so these are read without taking it; std::mutex cannot be locked
    // twice by one thread. The copies keep each notice true to the change that caused it, even if
    // another follows before it is delivered.
    const std::string participant = m_login.participantId;
    const bool audio = m_audioMuted;
    const bool video = m_videoMuted;
    post([participant, audio, video](INemoSDKCallbacks *cb) {
        NemoParticipantNotice notice{participant.c_str(), audio, video};
        cb->onParticipantNotice(&notice);
    });
}

void NemoSdkImpl::muteVideo(bool mute)
{
    setMuted(true, mute);
}

void NemoSdkImpl::muteAudio(bool mute)
{
    setMuted(false, mute);
}

void NemoSdkImpl::setMuted(bool video, bool muted)
{
    journal(std::string(video ? "muteVideo(" : "muteAudio(") + (muted ? "1" : "0") + ")");
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_endpoint)
        return;
    bool &flag = video ? m_videoMuted : m_audioMuted;
    // The endpoint is told every time, but the application hears of it only when the value really
    // changes during a call. Muting twice in a row thus gives one notice.
    const bool changed = flag != muted;
    flag = muted;
    if (video)
        m_endpoint->muteVideo(muted);
    else
        m_endpoint->muteAudio(muted);
    if (changed && m_calling)
        postLocalParticipant();
}

void NemoSdkImpl::enableAudioLevels(bool enable)
{
    journal(std::string("enableAudioLevels(") + (enable ? "1" : "0") + ")");
    std::lock_guard<std::mutex> lock(m_lock);
    // Governs the notices about the local level only; the levels of other members are recorded in
    // onEvent either way.
    m_levelsEnabled = enable;
}

const NemoDeviceList *NemoSdkImpl::getDeviceList(int kind)
{
    const int world = worldKind(kind);
    // The devices are fetched before m_listLock is taken, so the lock covers only the rebuilding
    // of the list.
    const std::vector<rtcsim::Device> devices = world < 0 ? std::vector<rtcsim::Device>()
                                                          : rtcsim::control::devices(world);
    std::lock_guard<std::mutex> lock(m_listLock);
    // The returned list points into these members, so the next call of getDeviceList ends the life
    // of the texts and items handed out before.
    m_deviceTexts.clear();
    m_deviceItems.clear();
    for (const rtcsim::Device &device : devices) {
        const std::string name = kind == NemoCamera ? device.name : cutName(device.name, kAudioNameBytes);
        m_deviceItems.push_back(NemoDeviceInfo{m_deviceTexts.text(device.id), m_deviceTexts.text(name), kind});
    }
    // Taken after the loop because push_back may move the items. An empty list is a null pointer
    // with count 0.
    m_deviceList.items = m_deviceItems.empty() ? nullptr : m_deviceItems.data();
    m_deviceList.count = static_cast<int>(m_deviceItems.size());
    return &m_deviceList;
}

int NemoSdkImpl::setDevice(int kind, const char *deviceId)
{
    journal("setDevice(" + std::to_string(kind) + ", " + text(deviceId) + ")");
    const int world = worldKind(kind);
    if (world < 0)
        return -1;
    // A device is matched by its id, not by its name, which getDeviceList may have cut. A null id
    // is compared as an empty text.
    for (const rtcsim::Device &device : rtcsim::control::devices(world))
        if (device.id == text(deviceId))
            return 0;
    return -1;
}

const NemoAudioLevelList *NemoSdkImpl::getAudioLevels()
{
    std::vector<std::pair<std::string, int>> present;
    std::vector<std::pair<std::string, int>> absent;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Every member of the roster gets an entry, with level 0 if none was reported. For a
        // roster of a and b and levels a=40 and c=10, the list has a with 40 and b with 0, both
        // marked 1, then c with 10, marked 0.
        for (const auto &entry : m_roster) {
            auto level = m_levels.find(entry.first);
            present.emplace_back(entry.second.participantId, level == m_levels.end() ? 0 : level->second);
        }
        // Levels outlive their members, since leaving removes a user from m_roster but not from
        // m_levels; those entries are listed as absent.
        for (const auto &level : m_levels)
            if (!m_roster.count(level.first))
                absent.emplace_back(participantOf(level.first), level.second);
    }
    std::lock_guard<std::mutex> lock(m_listLock);
    m_levelTexts.clear();
    m_levelItems.clear();
    for (const auto &p : present)
        m_levelItems.push_back(NemoAudioLevel{m_levelTexts.keep(p.first), 1, p.second, 0});
    for (const auto &a : absent)
        m_levelItems.push_back(NemoAudioLevel{m_levelTexts.keep(a.first), 0, a.second, 0});
    m_levelList.items = m_levelItems.empty() ? nullptr : m_levelItems.data();
    m_levelList.count = static_cast<int>(m_levelItems.size());
    return &m_levelList;
}

int NemoSdkImpl::setLayout(const NemoLayoutRequest *request)
{
    std::set<std::string> users;
    std::set<std::string> content;
    std::string line = "setLayout(";
    if (request) {
        line += std::to_string(request->mode);
        // The test of entries makes a null array count as an empty layout whatever count says.
        for (int i = 0; i < request->count && request->entries; ++i) {
            const NemoLayoutEntry &e = request->entries[i];
            const std::string participant = text(e.participantId.text);
            line += " {" + std::to_string(e.isContent) + ", " + participant + ", " + std::to_string(e.quality) + ", "
                    + std::to_string(e.streamType) + "}";
            // The endpoint knows users by their own id, so "pt-bob" becomes "bob". A bare "pt-" or
            // an id without the prefix appears in the journal but subscribes to nothing.
            if (participant.rfind("pt-", 0) == 0 && participant.size() > 3)
                (e.isContent ? content : users).insert(participant.substr(3));
        }
    }
    // Written before the checks below, so refused requests are journalled too; a null one reads
    // "setLayout()".
    journal(line + ")");
    if (!request)
        return -1;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_endpoint)
        return -1;
    // onVideo lets a remote frame through only if its user is in the matching set, so these must
    // agree with the subscriptions made below.
    m_layoutUsers = users;
    m_contentUsers = content;
    // Each layout replaces the one before: whoever is not named again loses the subscription, and
    // an empty layout ends them all.
    m_endpoint->unsubscribeAll();
    for (const std::string &user : users)
        m_endpoint->subscribe(user, rtcsim::kMainStream, true);
    for (const std::string &user : content)
        m_endpoint->subscribe(user, rtcsim::kSubStream, true);
    postStreams();
    return 0;
}

void NemoSdkImpl::postStreams()
{
    // People video of the members sending it, then the content of those
    // sharing.
    std::vector<std::pair<Member, bool>> sending;
    for (const auto &entry : m_roster)
        if (!entry.second.videoMuted)
            sending.emplace_back(entry.second, false);
    for (const auto &entry : m_roster)
        if (entry.second.sharing)
            sending.emplace_back(entry.second, true);
    post([sending](INemoSDKCallbacks *cb) {
        // Filled completely before any c_str() is taken: a growing vector moves its strings, and
        // the pointers to short ones would then dangle.
        std::vector<std::string> sources;
        for (const auto &s : sending)
            sources.push_back(s.second ? contentSourceOf(s.first.participantId) : sourceOf(s.first.participantId));
        std::vector<NemoStreamInfo> items(sending.size());
        for (size_t i = 0; i < sending.size(); ++i) {
            const Member &m = sending[i].first;
            const bool content = sending[i].second;
            items[i] = NemoStreamInfo{};
            items[i].kind = content ? NemoStreamContent : NemoStreamPeople;
            items[i].sourceId = sources[i].c_str();
            items[i].participantId = m.participantId.c_str();
            items[i].userId = m.userId.c_str();
            items[i].width = content ? 1280 : 640;
            items[i].height = content ? 720 : 360;
            items[i].frameRate = content ? 10 : 15;
        }
        NemoStreamList list{items.empty() ? nullptr : items.data(), static_cast<unsigned>(items.size())};
        cb->onVideoStreams(&list);
    });
}

const NemoStatistics *NemoSdkImpl::getStatistics()
{
    bool sendAudio = false;
    bool sendVideo = false;
    std::vector<Member> receiving;
    std::set<std::string> shown;
    std::string self;
    int loss = 0;
    int congestion = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Being in a call is not enough; until the room has been entered, nothing counts as sent
        // or received.
        const bool inRoom = m_calling && m_endpoint && m_endpoint->inRoom();
        sendAudio = inRoom && !m_audioMuted;
        sendVideo = inRoom && m_cameraOn && !m_videoMuted;
        if (inRoom)
            for (const auto &entry : m_roster)
                receiving.push_back(entry.second);
        shown = m_layoutUsers;
        self = m_login.participantId;
        loss = m_lossPercent;
        congestion = m_congestion;
    }
    std::lock_guard<std::mutex> lock(m_listLock);
    // The lists of the previous call are cleared here, so a pointer got earlier from getStatistics
    // shows the new figures. In both arrays index 0 is sending and index 1 receiving.
    m_statTexts.clear();
    for (auto &list : m_audioStats)
        list.clear();
    for (auto &list : m_videoStats)
        list.clear();
    if (sendAudio)
        m_audioStats[0].push_back(NemoAudioStat{m_statTexts.text(self), m_statTexts.text("opus"), 48});
    if (sendVideo)
        m_videoStats[0].push_back(
            NemoVideoStat{m_statTexts.text(self), m_statTexts.text("h264"), 600, 15, m_statTexts.text("640x360")});
    for (const Member &m : receiving) {
        if (!m.audioMuted)
            m_audioStats[1].push_back(NemoAudioStat{m_statTexts.text(m.participantId), m_statTexts.text("opus"), 32});
        // Only members whose people video is in the layout count as received; one laid out for
        // content alone adds no entry here.
        if (!m.videoMuted && shown.count(m.userId))
            m_videoStats[1].push_back(NemoVideoStat{m_statTexts.text(m.participantId), m_statTexts.text("h264"), 500,
                                                    15, m_statTexts.text("640x360")});
    }
    // Used only once all entries are in, since a later push_back could move the data that these
    // lists point to.
    auto audio = [](std::vector<NemoAudioStat> &v) {
        return NemoAudioStatList{v.empty() ? nullptr : v.data(), static_cast<int>(v.size())};
    };
    auto video = [](std::vector<NemoVideoStat> &v) {
        return NemoVideoStatList{v.empty() ? nullptr : v.data(), static_cast<int>(v.size())};
    };
    m_statistics = NemoStatistics{};
    m_statistics.audioSend = audio(m_audioStats[0]);
    m_statistics.audioReceive = audio(m_audioStats[1]);
    m_statistics.videoSend = video(m_videoStats[0]);
    m_statistics.videoReceive = video(m_videoStats[1]);
    m_statistics.rttMs = 40;
    m_statistics.jitterMs = 5;
    m_statistics.bandwidthKbps = 2000;
    m_statistics.congestion = congestion;
    m_statistics.lossPercent = loss;
    return &m_statistics;
}

int NemoSdkImpl::startCamera()
{
    journal("startCamera");
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_endpoint)
        return -1;
    // Lets the local preview through in onVideo and, unless video is muted, makes getStatistics
    // list sent video during a call.
    m_cameraOn = true;
    m_endpoint->startCamera();
    return 0;
}

int NemoSdkImpl::stopCamera()
{
    journal("stopCamera");
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_endpoint)
        return -1;
    m_cameraOn = false;
    m_endpoint->stopCamera();
    return 0;
}

void NemoSdkImpl::postCallState(int state, const std::string &reason)
{
    // With m_dropCallEnds set, state 1 is held back whatever its reason, while state 0 is still
    // posted.
    if (state == 1 && m_dropCallEnds)
        return;
    post([state, reason](INemoSDKCallbacks *cb) {
        NemoCallStateInfo info{state, reason.c_str()};
        cb->onCallState(&info);
    });
}

void NemoSdkImpl::postRoster(std::vector<Member> added, std::vector<Member> changed, std::vector<std::string> removed)
{
    int total = 0;
    {
        // Takes m_lock itself, so callers must have released it, unlike for postStreams. The total
        // is the size at posting and may differ from the roster when the notice is delivered.
        std::lock_guard<std::mutex> lock(m_lock);
        total = static_cast<int>(m_roster.size());
    }
    post([total, added = std::move(added), changed = std::move(changed),
          removed = std::move(removed)](INemoSDKCallbacks *cb) {
        // The elements point into the strings of the captured members, which live until the task
        // ends; the application has to copy what it wants to keep after the callback.
        auto elements = [](const std::vector<Member> &members) {
            std::vector<NemoRosterElement> items;
            for (const Member &m : members) {
                NemoRosterElement e{};
                e.participantId = m.participantId.c_str();
                e.displayName = m.userId.c_str();
                e.userId = m.userId.c_str();
                e.deviceType = "pc";
                e.audioMuted = m.audioMuted;
                e.videoMuted = m.videoMuted;
                items.push_back(e);
            }
            return items;
        };
        std::vector<NemoRosterElement> addedItems = elements(added);
        std::vector<NemoRosterElement> changedItems = elements(changed);
        std::vector<NemoRemovedElement> removedItems;
        for (const std::string &participant : removed)
            removedItems.push_back(NemoRemovedElement{participant.c_str(), 0});
        NemoRoster roster{};
        roster.totalSize = total;
        roster.type = 1;
        roster.added = NemoRosterList{addedItems.empty() ? nullptr : addedItems.data(),
                                      static_cast<int>(addedItems.size())};
        roster.changed = NemoRosterList{changedItems.empty() ? nullptr : changedItems.data(),
                                        static_cast<int>(changedItems.size())};
        roster.removed = NemoRemovedList{removedItems.empty() ? nullptr : removedItems.data(),
                                         static_cast<int>(removedItems.size())};
        cb->onRosterChanged(&roster);
    });
}

void NemoSdkImpl::onEvent(const rtcsim::Event &event)
{
    using K = rtcsim::EventKind;
    switch (event.kind) {
    case K::EnterRoom:
        // A negative result is a refusal and its number goes into the reason: -3 gives "refused
        // -3". Zero or more means the room was entered.
        if (event.a < 0) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_calling = false;
            }
            postCallState(1, "refused " + std::to_string(event.a));
        } else {
            postCallState(0, "");
        }
        break;
    case K::ExitRoom: {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_calling = false;
            // The whole roster goes at once without a removal notice for each member; the end of
            // the call stands for all of them.
            m_roster.clear();
        }
        postCallState(1, "ended");
        break;
    }
    case K::ConnectionLost:
        // m_calling and the roster stay as they are, so a recovery only has to report state 0
        // again.
        postCallState(1, "lost");
        break;
    case K::ConnectionRecovery:
        postCallState(0, "");
        break;
    case K::RemoteUserEnter: {
        Member member;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            member.participantId = participantOf(event.user);
            member.userId = event.user;
            // A user who enters again replaces the old entry, so earlier mute and sharing states
            // do not carry over.
            m_roster[event.user] = member;
        }
        postRoster({member}, {}, {});
        break;
    }
    case K::RemoteUserLeave: {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_roster.erase(event.user);
        }
        // Posted even if the user was not on the roster, as erase accepts an unknown key.
        postRoster({}, {}, {participantOf(event.user)});
        break;
    }
    case K::VideoAvailable:
    case K::AudioAvailable: {
        Member member;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_roster.find(event.user);
            // News about a user who has not entered, or has already left, is ignored, so no entry
            // arises without a RemoteUserEnter.
            if (it == m_roster.end())
                break;
            (event.kind == K::VideoAvailable ? it->second.videoMuted : it->second.audioMuted) = event.a == 0;
            // Copied under the lock, which ends with this block because postRoster takes it again.
            member = it->second;
        }
        postRoster({}, {member}, {});
        if (event.kind == K::VideoAvailable) {
            // Locked once more since postStreams expects its caller to hold m_lock. Audio changes
            // skip this, as they leave the list of streams as it was.
            std::lock_guard<std::mutex> lock(m_lock);
            postStreams();
        }
        break;
    }
    case K::SubStreamAvailable: {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_roster.find(event.user);
        if (it == m_roster.end())
            break;
        it->second.sharing = event.a != 0;
        postStreams();
        break;
    }
    case K::UserVoiceVolume: {
        // Kept within 0 to 127, so a reported 200 becomes 127 and -5 becomes 0.
        const int level = clampLevel(event.a);
        bool local = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // An empty user stands for the local side, whose level is passed on as a notice and
            // not stored; remote levels wait in m_levels until getAudioLevels asks.
            if (event.user.empty())
                local = m_levelsEnabled;
            else
                m_levels[event.user] = level;
        }
        if (local)
            post([level](INemoSDKCallbacks *cb) { cb->onLocalAudioLevel(level); });
        break;
    }
    case K::NetworkQuality: {
        std::lock_guard<std::mutex> lock(m_lock);
        // Negative values count as 0; the figures are kept until the next report and are read by
        // getStatistics.
        m_lossPercent = std::max(0, event.a);
        m_congestion = std::max(0, event.b);
        break;
    }
    case K::Error: {
        const int code = event.a;
        post([code](INemoSDKCallbacks *cb) { cb->onSdkError(code); });
        break;
    }
    default:
        break;
    }
}

void NemoSdkImpl::onVideo(const std::string &user, rtcsim::VideoFrame &frame)
{
    INemoSDKCallbacks *callbacks = nullptr;
    std::string source;
    {
        // The lock covers just the choice of source and callbacks. Holding it during onVideoFrame
        // would deadlock an application that calls the SDK from there.
        std::lock_guard<std::mutex> lock(m_lock);
        callbacks = m_callbacks;
        if (user.empty()) {
            // A preview frame may still arrive after stopCamera and is dropped here.
            if (!m_cameraOn)
                return;
            source = kPreviewSource;
        } else if (frame.streamType == rtcsim::kSubStream) {
            if (!m_contentUsers.count(user))
                return;
            source = contentSourceOf(participantOf(user));
        } else {
            if (!m_layoutUsers.count(user))
                return;
            source = sourceOf(participantOf(user));
        }
    }
    if (!callbacks)
        return;
    NemoVideoFrame f{frame.data, static_cast<int>(frame.length), static_cast<int>(frame.width),
                     static_cast<int>(frame.height)};
    // Called on the thread that delivers the frame, not on the notice queue, so frames and notices
    // have no fixed order between them. The source text is valid only during the call.
    callbacks->onVideoFrame(source.c_str(), &f);
}

void NemoSdkImpl::setReadiness(Readiness readiness)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Takes effect at the next initSdk or login, which read it then; notices already posted are
    // unchanged.
    m_readiness = readiness;
}

void NemoSdkImpl::sendReady(bool ready)
{
    post([ready](INemoSDKCallbacks *cb) { cb->onReady(ready); });
}

void NemoSdkImpl::sendLoginState(int state)
{
    // Posted before the room is left, which puts the login notice ahead of the "ended" notice that
    // the room's answer brings.
    postLogin(state);
    if (state == 0)
        return;
    // Signed out by the service: the call ends with the login, after the
    // login notice.
    std::lock_guard<std::mutex> lock(m_lock);
    // Cleared without waiting for the notice to be delivered, so placeCall can refuse a new call
    // before the application has heard of the sign-out.
    m_loggedIn = false;
    if (m_endpoint && m_endpoint->inRoom()) {
        m_calling = false;
        m_endpoint->stopMicrophone();
        m_endpoint->exit();
    }
}

void NemoSdkImpl::sendLoginError(int code)
{
    post([code](INemoSDKCallbacks *cb) { cb->onLoginError(code); });
}

} // namespace nemosim
