#pragma once

// The playback tests: the playback manager against the local school server,
// which serves the replay folders of playback/files and the records of
// playback/routes, and handlers that record what they are told.

#include "rymanager/RyPlaybackManagerImpl.h"
#include "SdkSessionSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace playbacktest {

using sdktest::waitFor;

// A list of texts that handlers on several threads append to.
class EventLog
{
public:
    void add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    int count(const std::string &event)
    {
        int n = 0;
        for (const auto &e : events())
            n += e == event;
        return n;
    }
    bool waitFor(const std::string &event, int timeoutMs = 10000)
    {
        return sdktest::waitFor([&] { return count(event) > 0; }, timeoutMs);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

class ManagerEvents : public RYL::IRyPlaybackEventHandler, public EventLog
{
public:
    void onError(int code, std::string message) override { add("onError " + std::to_string(code) + " " + message); }
    void onInitialized() override { add("onInitialized"); }
};

// Records every timer event but progress, which it counts with its values.
class TimerEvents : public RYL::IRyPlaybackTimerEventHandler, public EventLog
{
public:
    void onProgress(int64_t position, int64_t currentTime) override
    {
        lastPosition = position;
        lastTime = currentTime;
        ++progress;
    }
    void onPlaybackChanged(RYL::IRyPlayback *previous, RYL::IRyPlayback *next) override
    {
        add("onPlaybackChanged " + id(previous) + " " + id(next));
    }
    void onLoaded() override { add("onLoaded"); }
    void onPlay() override { add("onPlay"); }
    void onPause() override { add("onPause"); }
    void onSeekBegin() override { add("onSeekBegin"); }
    void onSeekEnd() override { add("onSeekEnd"); }
    void onStop() override { add("onStop"); }
    void onMediaActive(RYL::IRyPlaybackMedia *media) override { add("onMediaActive " + media->getUrl()); }
    void onMediaInactive(RYL::IRyPlaybackMedia *media) override { add("onMediaInactive " + media->getUrl()); }
    void onSceneChanged() override { add("onSceneChanged"); }
    void onError(int code, std::string message) override { add("onError " + std::to_string(code) + " " + message); }

    std::atomic<int> progress{0};
    std::atomic<int64_t> lastPosition{0};
    std::atomic<int64_t> lastTime{0};

private:
    static std::string id(RYL::IRyPlayback *playback)
    {
        return playback ? std::to_string(playback->getRecordMapping()->id) : "null";
    }
};

// The school server with the replay fixtures, a business API aimed at it,
// a logged-in student (room 880001, group g-1, parent room 770001) and a
// playback manager of the test's own.
class PlaybackFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        biz = std::make_unique<RYL::RyBizHttpServiceInterfaceImpl>(biztest::settingsFor(sim));
        biz->initHttpClient();
        manager = std::make_unique<RYL::RyPlaybackManagerImpl>();
        manager->setBizService(biz.get());
        manager->registerPlaybackEventHandler(&events);
        manager->getPlaybackTimer()->registerTimerEventHandler(&timerEvents);
    }

    void TearDown() override
    {
        manager.reset();
        biz.reset();
    }

    static testsupport::SchoolSim::Options simOptions()
    {
        testsupport::SchoolSim::Options options;
        options.dataDirs = {std::string(PLAYBACK_FIXTURES) + "/routes"};
        options.filesDir = std::string(PLAYBACK_FIXTURES) + "/files";
        return options;
    }

    Json::Value requests(const std::string &path) { return biztest::requests(sim, path); }
    // A file of the replay folders as the records name it.
    std::string fileUrl(const std::string &path) const
    {
        return "http://localhost:" + std::to_string(sim.port()) + "/files/" + path;
    }

    // The room's lists, loaded.
    void initialize()
    {
        manager->initialize();
        ASSERT_TRUE(events.waitFor("onInitialized"));
    }

    // The room's playback with that record id.
    RYL::IRyPlayback *roomPlayback(int id)
    {
        RYL::IRyPlaybackCollection *room = manager->getRoomPlaybacks();
        for (int i = 0; i < room->size(); ++i)
            if (room->get(static_cast<unsigned>(i))->getRecordMapping()->id == id)
                return room->get(static_cast<unsigned>(i));
        return nullptr;
    }

    RYL::IRyPlaybackTimer *timer() { return manager->getPlaybackTimer(); }

    // Selects the room's playback and waits for it to load.
    RYL::IRyPlayback *load(int id)
    {
        RYL::IRyPlayback *playback = roomPlayback(id);
        if (!playback)
            return nullptr;
        timer()->setPlayback(playback);
        return timerEvents.waitFor("onLoaded") ? playback : nullptr;
    }

    testsupport::SchoolSim &sim = testsupport::SchoolSim::shared(simOptions());
    sdktest::StudentSession session{testsupport::SdkHarness::Options()};
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    std::unique_ptr<RYL::RyPlaybackManagerImpl> manager;
    ManagerEvents events;
    TimerEvents timerEvents;
};

} // namespace playbacktest
