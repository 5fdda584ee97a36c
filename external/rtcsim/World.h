#pragma once

#include "rtcsim/EndpointCore.h"

#include "rtcsim/CounterSet.h"
#include "rtcsim/RtcSimTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtcsim {

// The one simulated world of the process: rooms and their members, local
// endpoints, injected results, the call journal, counters, screen sources
// and devices. Every change of a room is followed by refresh(), which tells
// each local member what it now sees and starts or stops its streams.
class World
{
public:
    static World &instance();

    void addEndpoint(const std::shared_ptr<EndpointCore> &endpoint);
    void removeEndpoint(const std::shared_ptr<EndpointCore> &endpoint);

    // Local endpoints (all under the world's lock).
    void enter(EndpointCore &ep, const std::string &app, const std::string &room, const std::string &user, bool anchor,
               int scene);
    void exit(EndpointCore &ep);
    // Runs `change` on the endpoint's state under the lock, then refreshes.
    template <typename Change>
    void change(EndpointCore &ep, Change change)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        change(ep);
        refreshEndpoint(ep);
    }

    // Scripted members.
    // Bounds of what scripts can add (a join or result over them is refused).
    static constexpr std::size_t kMaxRooms = 256;
    static constexpr std::size_t kMaxMembersPerRoom = 256;
    static constexpr std::size_t kMaxEnterResults = 256;

    bool scriptJoin(const std::string &app, const std::string &room, const std::string &user, bool anchor);
    void scriptPublish(const std::string &app, const std::string &room, const std::string &user, bool video, bool audio,
                       uint32_t width, uint32_t height, int fps);
    void scriptMute(const std::string &app, const std::string &room, const std::string &user, bool video, bool muted);
    void scriptShare(const std::string &app, const std::string &room, const std::string &user, bool on, uint32_t width,
                     uint32_t height, int fps);
    void scriptLeave(const std::string &app, const std::string &room, const std::string &user);
    // The rooms in which that member publishes its camera or microphone, as
    // the room's other members see it (by room name, in name order).
    std::vector<std::string> publishingRooms(const std::string &user) const;
    // The rooms in which a local endpoint of that user is a member (by room
    // name, in name order).
    std::vector<std::string> memberRooms(const std::string &user) const;

    bool setEnterResult(const std::string &user, int result);
    // While held, the answers of local enters wait (a room that answers
    // late); letting go delivers those still wanted, in order.
    void holdEnterAnswers(bool hold);
    // The held answers are never given; none is held from here on.
    void dropEnterAnswers();
    void inject(const std::string &user, const Event &event);
    void reset();

    // Journal.
    void journal(const std::string &line);
    std::vector<std::string> journalLines(const std::string &part);
    std::vector<std::chrono::steady_clock::time_point> journalTimes(const std::string &part);
    void clearJournal();
    bool waitJournal(const std::string &part, size_t count, int timeoutMs);

    // Counters and the overwrite mode.
    void countVideo(bool delivered) { delivered ? ++m_counts.videoDelivered : ++m_counts.videoSent; }
    void countAudio(bool delivered) { delivered ? ++m_counts.audioDelivered : ++m_counts.audioSent; }
    void countLost(uint64_t n) { m_counts.videoLost += n; }
    Counters counters() const;
    bool overwrite() const { return m_overwrite.load(std::memory_order_relaxed); }
    void setOverwrite(bool on) { m_overwrite = on; }

    std::vector<ScreenSource> screenSources();
    void setScreenSources(const std::vector<ScreenSource> &sources);
    std::vector<Device> devices(int kind);
    void plugDevice(int kind, const Device &device);
    void unplugDevice(int kind, const std::string &id);
    std::string currentDevice(int kind);
    bool setCurrentDevice(int kind, const std::string &id);
    int deviceVolume(int kind);
    void setDeviceVolume(int kind, int volume);

private:
    struct Member
    {
        bool anchor = true;
        std::shared_ptr<EndpointCore> ep; // null for a scripted member
        bool video = false;
        bool audio = false;
        bool sub = false;
        bool videoMuted = false;
        bool audioMuted = false;
        uint32_t width = 640;
        uint32_t height = 360;
        int fps = 15;
        uint32_t shareWidth = 1280;
        uint32_t shareHeight = 720;
        int shareFps = 10;
    };
    struct Room
    {
        int scene = 1;
        std::map<std::string, Member> members;
    };
    using RoomKey = std::pair<std::string, std::string>;

    World();
    void defaultSources();
    void defaultDevices();
    void storeSources(const std::vector<ScreenSource> &sources);
    Room *findRoom(const std::string &app, const std::string &room);
    Member *findMember(const std::string &app, const std::string &room, const std::string &user);
    void leaveRoom(EndpointCore &ep, int reason, bool tellSelf);
    // Publishing state of a member as others see it.
    MemberView published(const Member &member) const;
    bool visible(const Room &room, const Member &member) const;
    void refreshRoom(Room &room);
    void refreshEndpoint(EndpointCore &ep);
    void refreshLocal(EndpointCore &ep, Room *room);
    void updatePreview(EndpointCore &ep);
    // Posts the answer of an enter, or keeps it while answers are held.
    void answerEnter(EndpointCore &ep, int result);

    mutable std::mutex m_lock;
    bool m_holdEnterAnswers = false;
    std::vector<std::pair<std::weak_ptr<EndpointCore>, int>> m_heldEnterAnswers;
    std::map<RoomKey, Room> m_rooms;
    std::vector<std::weak_ptr<EndpointCore>> m_endpoints;
    std::map<std::string, int> m_enterResults;
    std::vector<ScreenSource> m_sources;
    std::deque<std::vector<uint8_t>> m_thumbs; // never shrinks: thumbnails stay valid
    std::vector<Device> m_devices[3];
    std::string m_currentDevice[3];
    int m_deviceVolume[3] = {100, 100, 100};

    std::mutex m_journalLock;
    std::condition_variable m_journalWake;
    struct JournalLine
    {
        std::string text;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<JournalLine> m_journal;

    CounterSet m_counts;
    std::atomic<bool> m_overwrite{false};
};

} // namespace rtcsim
