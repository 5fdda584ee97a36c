#pragma once

#include "rtcsim/FramePainter.h"
#include "rtcsim/Gate.h"

#include "rtcsim/CounterSet.h"
#include "rtcsim/RtcSimTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace rtcsim {

using Clock = std::chrono::steady_clock;

// What an endpoint was told of one remote member.
struct MemberView
{
    bool video = false;
    bool sub = false;
    bool audio = false;
};

// The shared state of one endpoint: its room state (guarded by the world's
// lock), its event queue and thread, and its media subscriptions and thread.
class EndpointCore : public std::enable_shared_from_this<EndpointCore>
{
public:
    explicit EndpointCore(std::string name);
    ~EndpointCore();

    void start();
    // Ends both threads; joins each unless called on it.
    void stop();

    const std::string name;

    // Room state, guarded by World's lock.
    bool inRoom = false;
    std::string app;
    std::string room;
    std::string user;
    bool anchor = false;
    bool cameraOn = false;
    bool micOn = false;
    bool videoMuted = false;
    bool audioMuted = false;
    bool sharing = false;
    bool sharePaused = false;
    uint32_t encWidth = 640;
    uint32_t encHeight = 360;
    int encFps = 15;
    uint32_t shareWidth = 1280;
    uint32_t shareHeight = 720;
    int shareFps = 10;
    bool sentFirstVideo = false;
    bool sentFirstAudio = false;
    bool sentFirstSub = false;
    std::map<std::string, MemberView> view;
    std::set<std::pair<std::string, int>> wanted;
    std::atomic<int> volume{100};

    // Events, in order, on the event thread.
    void post(Event event);
    Gate<EventSink> eventGate;
    Gate<VideoSink> videoGate;
    Gate<AudioSink> audioGate;

    // Media: (user, stream) made at the given size and rate while active.
    // `source`, when set, is the local endpoint whose camera the stream
    // shows: its capture filter runs on every frame before delivery.
    void setStream(const std::string &user, int streamType, bool active, const std::string &label, uint32_t width,
                   uint32_t height, int fps, const std::shared_ptr<EndpointCore> &source = nullptr);
    void deactivateAll();
    void setMicrophone(bool on);
    void wakeMedia();

    Counters counters() const;

    // The capture filter: runs on the frames of this endpoint's camera, on
    // the media threads of every endpoint that receives them. Replacing it
    // waits until calls of the old one on other threads have returned.
    void setCaptureFilter(CaptureFilter filter);
    // True when a filter ran.
    bool filterCapture(VideoFrame &frame);
    bool hasCaptureFilter() const;

private:
    struct Stream
    {
        bool active = false;
        std::string label;
        uint32_t width = 0;
        uint32_t height = 0;
        int fps = 15;
        Clock::time_point started;
        Clock::time_point nextDue;
        uint32_t counter = 0;
        bool first = true;
        bool painted = false;
        std::shared_ptr<std::vector<uint8_t>> buffer;
        std::weak_ptr<EndpointCore> source;
    };
    struct Job
    {
        std::string user;
        int streamType;
        std::string label;
        uint32_t width;
        uint32_t height;
        uint32_t counter;
        uint64_t elapsed;
        bool first;
        bool paintAll;
        std::shared_ptr<std::vector<uint8_t>> buffer;
        std::shared_ptr<EndpointCore> source;
    };

    void eventLoop();
    void mediaLoop();
    void runVideo(Job &job);
    void runAudio(uint64_t timestamp);

    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::deque<Event> m_queue;

    std::mutex m_mediaLock;
    std::condition_variable m_mediaWake;
    std::map<std::pair<std::string, int>, Stream> m_streams;
    bool m_micOn = false;
    Clock::time_point m_micStarted;
    Clock::time_point m_nextAudio;
    ToneMaker m_tone;
    std::vector<int16_t> m_audio;

    bool m_stopping = false;
    std::thread m_eventThread;
    std::thread m_mediaThread;

    CounterSet m_counts;

    mutable std::mutex m_filterLock;
    std::condition_variable m_filterIdle;
    std::shared_ptr<CaptureFilter> m_filter;
    std::multiset<std::thread::id> m_filterBusy;
};

} // namespace rtcsim
