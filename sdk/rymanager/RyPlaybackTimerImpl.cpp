/*
 * Selects a playback, follows the clock of its main media and tells handlers what happens along
 * it. The usual order is setPlayback, onLoaded, setMainMedia, play; a play before that only sets a
 * state. Two paths then run side by side: the timeline thread reads the main media's position and
 * raises onProgress, while updatePosition, called from outside, switches media, delivers recorded
 * messages and changes the scene. Both write the position and current time, which are atomics. The
 * selection is changed under m_playbackLock and then m_updateLock.
 */
#include "rymanager/RyPlaybackTimerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/SignalWireText.h"

#include <algorithm>

namespace RYL {

IRyPlaybackTimer::~IRyPlaybackTimer() = default;

namespace {
RyLogParams timerRecord(const char *ev)
{
    return RyLogParams().add("MOD", "playbackMgr").add("EV", ev);
}
} // namespace

RyPlaybackTimerImpl::RyPlaybackTimerImpl(RyPlaybackStore &store)
    : m_store(store)
    , m_timeline([this] { return progressTick(); })
{
}

RyPlaybackTimerImpl::~RyPlaybackTimerImpl()
{
    // No reply of an earlier load reaches the timer from here on.
    m_gate.close();
    reset();
}

RyBizHttpServiceInterfaceImpl *RyPlaybackTimerImpl::biz()
{
    RyBizHttpServiceInterfaceImpl *service = m_biz.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

void RyPlaybackTimerImpl::registerTimerEventHandler(IRyPlaybackTimerEventHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    // A handler registered twice is called twice for an event, and each unregister takes away one
    // entry.
    m_handlers.push_back(handler);
}

void RyPlaybackTimerImpl::unregisterTimerEventHandler(IRyPlaybackTimerEventHandler *handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    const auto found = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (found != m_handlers.end())
        m_handlers.erase(found);
}

void RyPlaybackTimerImpl::notify(const Event &event)
{
    // Held through the calls, so an unregister on another thread returns only after the handlers
    // under way have finished.
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    // A handler may unregister another (or itself) from inside its call on
    // this thread: walk a copy and skip those no longer listed.
    const std::list<IRyPlaybackTimerEventHandler *> handlers = m_handlers;
    for (IRyPlaybackTimerEventHandler *handler : handlers)
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end())
            event(*handler);
}

// select and guarded call this after the block that holds m_playbackLock. Events go out before the
// requests, so a load's onPlaybackChanged and errors are not mixed with replies of requests queued
// beside them.
void RyPlaybackTimerImpl::run(Actions &actions)
{
    for (const Event &event : actions.events)
        notify(event);
    for (const auto &request : actions.requests)
        request();
}

void RyPlaybackTimerImpl::registerMessageHandler(int code, IRySignalMessageHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_registryLock);
    m_messageHandlers[code].push_back(handler);
}

void RyPlaybackTimerImpl::unregisterMessageHandler(int code, IRySignalMessageHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_registryLock);
    const auto found = m_messageHandlers.find(code);
    if (found == m_messageHandlers.end())
        return;
    // Removes every entry of the handler for this code, unlike the event handlers, where one entry
    // goes at a time.
    found->second.remove(handler);
    if (found->second.empty())
        m_messageHandlers.erase(found);
}

RyPlaybackImpl *RyPlaybackTimerImpl::currentPlayback()
{
    // The atomic twin of m_current lets play, pause and updatePosition read the selection without
    // m_playbackLock, which select may hold on another thread.
    return m_currentView.load();
}

void RyPlaybackTimerImpl::setPlayback(IRyPlayback *playback)
{
    writeLog(timerRecord("setPlayback"));
    reportLog(timerRecord("setPlayback"));
    RyPlaybackImpl *own = m_store.find(playback);
    // A pointer the store does not know changes nothing. A playback that is already loaded is
    // selected without loading its files again.
    if (own)
        select(own, nullptr, !own->isLoaded());
}

void RyPlaybackTimerImpl::setPlayback(IRyPlayback *playback, std::vector<RyPlaybackMergeEntry> merged)
{
    reportLog(timerRecord("setPlayback"));
    writeLog(timerRecord("setPlayback").add("mergeNum", static_cast<int>(merged.size())));
    RyPlaybackImpl *own = m_store.find(playback);
    // Loads even a playback that is already loaded, because its message set is rebuilt together
    // with the merged ones.
    if (own)
        select(own, &merged, true);
}

void RyPlaybackTimerImpl::select(RyPlaybackImpl *playback, const std::vector<RyPlaybackMergeEntry> *merged, bool load)
{
    Actions actions;
    {
        std::lock_guard<std::recursive_mutex> lock(m_playbackLock);
        // Selecting the current playback again raises no event and starts no load.
        if (playback == m_current)
            return;
        // Stops while the previous playback is still the current one, so state 7 goes to that one
        // and onStop comes before onPlaybackChanged.
        stop();
        RyPlaybackImpl *previous = m_current;
        notify([previous, playback](IRyPlaybackTimerEventHandler &h) { h.onPlaybackChanged(previous, playback); });
        {
            // Waits for an update under way on another thread, then swaps the playback and clears
            // the delivery marker in one step. A marker left from the previous playback would make
            // the next update start in the middle of the new messages.
            std::lock_guard<std::recursive_mutex> update(m_updateLock);
            m_current = playback;
            m_currentView = playback;
            m_lastDelivered.reset();
        }
        if (merged) {
            m_merged = *merged;
            // One flag for each entry, at the same index, which the load steps rely on when a
            // reply comes back with its index.
            m_mergedLoaded.assign(m_merged.size(), false);
        }
        if (load)
            startLoad(playback, actions);
        else
            ++m_generation; // replies of the previous playback's load are dropped
    }
    run(actions);
}

int RyPlaybackTimerImpl::getDuration()
{
    IRyPlaybackMedia *main = m_mainMedia;
    return main ? main->getDuration() : 0;
}

void RyPlaybackTimerImpl::setMainMedia(IRyPlaybackMedia *media)
{
    if (!media) {
        writeLog(timerRecord("setMainMedia").add("errMsg", "playbackMainMeida is null"));
        return;
    }
    reportLog(timerRecord("setMainMedia"));
    std::lock_guard<std::recursive_mutex> lock(m_updateLock);
    m_mainMedia = media;
    // Marked active at once, so the next sweep raises no onMediaActive for it if the time lies
    // inside its range.
    media->setActive(true);
    m_lastDelivered.reset();
}

void RyPlaybackTimerImpl::play()
{
    std::lock_guard<std::recursive_mutex> lock(m_playLock);
    RyPlaybackImpl *playback = currentPlayback();
    if (!playback)
        return;
    // Not ready: the state becomes 3, no thread starts and onPlay is not raised. Nothing here
    // resumes it later, so play has to be called again after onLoaded and setMainMedia.
    if (!playback->isLoaded() || !m_mainMedia.load()) {
        playback->setState(3);
        return;
    }
    playback->setState(4);
    m_timeline.start();
    notify([](IRyPlaybackTimerEventHandler &h) { h.onPlay(); });
}

void RyPlaybackTimerImpl::pause()
{
    std::lock_guard<std::recursive_mutex> lock(m_pauseLock);
    RyPlaybackImpl *playback = currentPlayback();
    // A second pause is silent, which also lets seek call pause without a further onPause.
    if (!playback || playback->getState() == 5)
        return;
    m_timeline.halt();
    playback->setState(5);
    notify([](IRyPlaybackTimerEventHandler &h) { h.onPause(); });
}

void RyPlaybackTimerImpl::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_stopLock);
    RyPlaybackImpl *playback = currentPlayback();
    if (!playback || playback->getState() == 7)
        return;
    // Does not wait for the thread, since stop may run inside a progress handler or under
    // m_playbackLock. An onProgress call already begun on the timeline thread can therefore still
    // be running when onStop is raised.
    m_timeline.halt();
    playback->setState(7);
    notify([](IRyPlaybackTimerEventHandler &h) { h.onStop(); });
}

bool RyPlaybackTimerImpl::progressTick()
{
    IRyPlaybackMedia *main = m_mainMedia;
    // Without a main media there is no clock to follow, and returning false ends the timeline
    // thread.
    if (!main)
        return false;
    const int position = main->getPosition();
    // The position is an offset in milliseconds from the media's start: start 1700000000000 and
    // position 2500 give 1700000002500.
    const int64_t time = main->getStartTime() + position;
    m_position = position;
    m_currentTime = time;
    // Unlike the other events, progress is told without the handler lock,
    // so that a handler may pause, stop or release from inside it while
    // another thread does the same. Release joins this thread, so nothing
    // is told after it; handlers are not to change while playing.
    std::list<IRyPlaybackTimerEventHandler *> handlers;
    {
        std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
        handlers = m_handlers;
    }
    for (IRyPlaybackTimerEventHandler *handler : handlers) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
            if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
                continue;
        }
        // Asked before each handler, so a pause or stop made by one handler keeps this tick from
        // the handlers after it.
        if (!m_timeline.running())
            return false;
        handler->onProgress(position, time);
    }
    return true;
}

void RyPlaybackTimerImpl::updatePosition(int ms)
{
    std::lock_guard<std::recursive_mutex> lock(m_updateLock);
    IRyPlaybackMedia *main = m_mainMedia;
    // Both ends are allowed: with a duration of 60000, 0 and 60000 are taken, while -1 and 60001
    // leave everything as it was.
    if (!main || ms < 0 || ms > main->getDuration())
        return;
    const int64_t time = main->getStartTime() + ms;
    m_position = ms;
    m_currentTime = time;
    RyPlaybackImpl *playback = currentPlayback();
    if (!playback)
        return;
    // All three steps use the same time, and media changes are told before messages and messages
    // before the scene.
    sweepMedia(*playback, time);
    deliverMessages(*playback, time);
    checkScene(*playback, time);
}

void RyPlaybackTimerImpl::seek(int ms)
{
    std::lock_guard<std::recursive_mutex> lock(m_seekLock);
    IRyPlaybackMedia *main = m_mainMedia;
    if (!main || ms < 0 || ms > main->getDuration())
        return;
    // Comes after the range check, so a refused seek does not interrupt playing. The timeline is
    // not started again afterwards; the caller has to call play.
    pause();
    notify([](IRyPlaybackTimerEventHandler &h) { h.onSeekBegin(); });
    {
        // Held over the reset and the update, so an update from another thread cannot move the
        // marker between them. The lock is recursive because updatePosition takes it again.
        std::lock_guard<std::recursive_mutex> update(m_updateLock);
        // Every message up to the new time is delivered again.
        m_lastDelivered.reset();
        updatePosition(ms);
    }
    notify([](IRyPlaybackTimerEventHandler &h) { h.onSeekEnd(); });
}

void RyPlaybackTimerImpl::sweepMedia(RyPlaybackImpl &playback, int64_t time)
{
    for (RyPlaybackMediaImpl *media : playback.media()) {
        // Both ends count as inside: a media from 1000 to 4000 is active at 1000 and at 4000 and
        // inactive at 4001.
        const bool inside = media->getStartTime() <= time && time <= media->getEndTime();
        if (inside && !media->isActive()) {
            // The flag changes before the event, so a handler that asks isActive gets the new
            // answer, and the next sweep does not repeat the event.
            media->setActive(true);
            notify([media](IRyPlaybackTimerEventHandler &h) { h.onMediaActive(media); });
        } else if (!inside && media->isActive()) {
            media->setActive(false);
            notify([media](IRyPlaybackTimerEventHandler &h) { h.onMediaInactive(media); });
        }
    }
}

void RyPlaybackTimerImpl::deliverMessages(RyPlaybackImpl &playback, int64_t time)
{
    // Each message once as the timeline passes it: the update goes on after
    // the last message it delivered.
    for (const RyPlaybackMessage &recorded : playback.messagesBetween(m_lastDelivered, time)) {
        // Moves on before any handler runs, and also for messages without a handler. If a handler
        // calls updatePosition, that update goes on after this message instead of delivering it
        // again.
        m_lastDelivered = recorded;
        const int32_t type = splitSignalText(recorded.content).type;
        std::lock_guard<std::recursive_mutex> lock(m_registryLock);
        const auto found = m_messageHandlers.find(type);
        if (found == m_messageHandlers.end())
            continue;
        // A copy, so that a handler may register or unregister from inside onMessage without
        // breaking the walk.
        const std::list<IRySignalMessageHandler *> handlers = found->second;
        for (IRySignalMessageHandler *handler : handlers) {
            // A fresh record for each handler, read as live messages are.
            RySignalMessage message;
            // The text is the same for each handler, so one failed read ends this message; the
            // outer loop goes on with the next.
            if (decodeSignalText(recorded.content, &message) == SignalEnvelopeRead::Malformed)
                break;
            handler->onMessage(&message);
        }
    }
}

void RyPlaybackTimerImpl::checkScene(RyPlaybackImpl &playback, int64_t time)
{
    std::string scene;
    if (!playback.sceneAt(time, scene) || scene == playback.getSceneContent())
        return;
    // Stored before the event, so a handler that reads the scene content gets the new scene.
    playback.setSceneContent(scene);
    notify([](IRyPlaybackTimerEventHandler &h) { h.onSceneChanged(); });
}

void RyPlaybackTimerImpl::reset()
{
    stop();
    // Joins before any lock below is taken: the last tick may be inside a handler that needs one
    // of them. Called from the timeline thread itself, this only halts.
    m_timeline.stopAndJoin();
    {
        std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
        m_handlers.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_registryLock);
        m_messageHandlers.clear();
    }
    std::lock_guard<std::recursive_mutex> lock(m_playbackLock);
    // The same order as in select, playback lock first; the opposite order in one of them could
    // deadlock the two.
    std::lock_guard<std::recursive_mutex> update(m_updateLock);
    // Makes replies of requests already sent fail the generation check in guarded.
    ++m_generation;
    m_current = nullptr;
    m_currentView = nullptr;
    m_merged.clear();
    m_mergedLoaded.clear();
    m_mainMedia = nullptr;
    m_position = 0;
    m_currentTime = 0;
    m_lastDelivered.reset();
}

} // namespace RYL
