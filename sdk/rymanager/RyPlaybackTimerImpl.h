#pragma once

#include "rymanager/ResponseBase.h"
#include "rymanager/RyBizResponses.h"
#include "rymanager/RyPlaybackImpl.h"
#include "rymanager/RyPlaybackStore.h"
#include "rymanager/RyPlaybackTimeline.h"
#include "rymanager/RyReplyGate.h"

#include "rymanager/IRyPlaybackTimer.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace RYL {

class RyBizHttpServiceInterfaceImpl;

// The playback timer: loads the selected playback (metadata, media, video
// paths, message and scene files, the messages of merged playbacks) and
// plays it as a timeline (see IRyPlaybackTimer).
//
// Every selection starts a load generation; replies of an earlier one, or
// of one before reset, change nothing. Events are raised after the timer's
// own locks are let go, except those of the timeline operations, which are
// raised while the operation's lock is held.
//
// Its members are defined in RyPlaybackTimerImpl.cpp (handlers, selection,
// the timeline's play, pause, seek and ticks, reset) and in
// RyPlaybackTimerLoad.cpp (the loading of the selected playback).
class RyPlaybackTimerImpl : public IRyPlaybackTimer
{
public:
    explicit RyPlaybackTimerImpl(RyPlaybackStore &store);
    ~RyPlaybackTimerImpl() override;

    void registerTimerEventHandler(IRyPlaybackTimerEventHandler *handler) override;
    void unregisterTimerEventHandler(IRyPlaybackTimerEventHandler *handler) override;
    void registerMessageHandler(int code, IRySignalMessageHandler *handler) override;
    void unregisterMessageHandler(int code, IRySignalMessageHandler *handler) override;
    void setPlayback(IRyPlayback *playback, std::vector<RyPlaybackMergeEntry> merged) override;
    void setPlayback(IRyPlayback *playback) override;
    void setMainMedia(IRyPlaybackMedia *media) override;
    void updatePosition(int ms) override;
    int getPosition() override { return m_position; }
    int getDuration() override;
    void play() override;
    void seek(int ms) override;
    void pause() override;
    void stop() override;

    // Back to the state after construction: stopped, the timeline thread
    // ended, no handlers, no playback, no main media; loads under way are
    // dropped.
    void reset();
    // The business API used; the process singleton unless replaced.
    void setBizService(RyBizHttpServiceInterfaceImpl *service) { m_biz = service; }
    bool timelineRunning() const { return m_timeline.running(); }
    int64_t currentTime() const { return m_currentTime; }

private:
    using Event = std::function<void(IRyPlaybackTimerEventHandler &)>;
    // What a load step decided under the playback lock, done after it.
    struct Actions
    {
        std::vector<Event> events;
        std::vector<std::function<void()>> requests;
    };

    RyBizHttpServiceInterfaceImpl *biz();
    void notify(const Event &event);
    void run(Actions &actions);
    bool progressTick();
    RyPlaybackImpl *currentPlayback();

    // Loading; the steps run with m_playbackLock held and m_generation
    // equal to the generation of their request.
    void select(RyPlaybackImpl *playback, const std::vector<RyPlaybackMergeEntry> *merged, bool load);
    void startLoad(RyPlaybackImpl *playback, Actions &actions);
    using FileStep = std::function<void(Json::Value &, bool, Actions &)>;
    // A reply wrapper that runs the step only for the current generation,
    // with m_playbackLock held, then does what the step decided.
    template <typename F>
    auto guarded(uint64_t generation, F step);
    // Queues a GET of a replay file whose reply goes to the step.
    void requestFile(const std::string &url, FileStep step, Actions &actions);
    void onMetadata(const std::string &url, Json::Value &value, bool ok, Actions &actions);
    void onVideoPaths(ResponseBase<RyGetVideoPathResponse> &reply, Actions &actions);
    void onMessageFile(int target, const std::string &url, Json::Value &value, bool ok, Actions &actions);
    void loadMerged(Actions &actions);
    void onMergedMetadata(size_t index, const std::string &url, Json::Value &value, bool ok, Actions &actions);
    void onSceneFile(const std::string &url, Json::Value &value, bool ok, Actions &actions);
    void mergedCheck(Actions &actions);
    void completionCheck(Actions &actions);
    static Event errorEvent(int code, const char *message);

    // Timeline.
    void sweepMedia(RyPlaybackImpl &playback, int64_t time);
    void deliverMessages(RyPlaybackImpl &playback, int64_t time);
    void checkScene(RyPlaybackImpl &playback, int64_t time);

    RyPlaybackStore &m_store;
    std::atomic<RyBizHttpServiceInterfaceImpl *> m_biz{nullptr};
    RyReplyGate m_gate;

    // Event handlers in registration order; walked with the lock held.
    std::recursive_mutex m_handlerLock;
    std::list<IRyPlaybackTimerEventHandler *> m_handlers;
    // Message handlers per message type, in registration order.
    std::recursive_mutex m_registryLock;
    std::map<int, std::list<IRySignalMessageHandler *>> m_messageHandlers;

    // Selection and loading.
    std::recursive_mutex m_playbackLock;
    RyPlaybackImpl *m_current = nullptr;
    std::vector<RyPlaybackMergeEntry> m_merged;
    std::vector<bool> m_mergedLoaded;
    uint64_t m_generation = 0;
    bool m_loadedRaised = false;
    std::atomic<RyPlaybackImpl *> m_currentView{nullptr};

    // Timeline.
    std::atomic<IRyPlaybackMedia *> m_mainMedia{nullptr};
    std::atomic<int> m_position{0};
    std::atomic<int64_t> m_currentTime{0};
    std::recursive_mutex m_updateLock; // also the delivery marker
    std::optional<RyPlaybackMessage> m_lastDelivered;
    std::recursive_mutex m_playLock;
    std::recursive_mutex m_seekLock;
    std::recursive_mutex m_pauseLock;
    std::recursive_mutex m_stopLock;
    RyPlaybackTimeline m_timeline;
};

} // namespace RYL
