// The signal manager's following of the transceiver's connection states
// and its heartbeat thread.
#include "rymanager/RySignalManagerImpl.h"

#include "rymanager/RyManagerLog.h"
#include "rymanager/RyMessageBody.h"
#include "rymanager/RySessionUserLock.h"

#include "rycommon/RyLogParams.h"

#include <json/value.h>

#include <chrono>
#include <cstdlib>

namespace RYL {

namespace {

constexpr int32_t kHeartBeatType = 2010405;

int64_t nowSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The next heartbeat time: interval plus a random part below offset.
int64_t nextBeat(int64_t now, int32_t interval, int32_t offset)
{
    // With interval 90 and offset 30 the result lies 90 to 119 seconds after now. The test on
    // offset keeps a zero out of the modulo, which would be a division by zero.
    return now + interval + (offset > 0 ? std::rand() % offset : 0);
}

} // namespace

void RySignalManagerImpl::onConnectStateChanged(int32_t state)
{
    RyLogParams params = signalRecord("onConnectStateChanged");
    params.add("nState", static_cast<int>(state));
    int32_t current = connectState.load();
    // Released is sticky: once connectState holds it, later reports are not stored, and init is
    // what moves it back to 0. A failed exchange reloads current, so a release that slips in
    // between is seen on the next turn.
    while (current != kStateReleased && !connectState.compare_exchange_weak(current, state)) {
    }
    if (state == kStateConnected) {
        startHeartBeat();
        const int32_t count = ++connectCount;
        params.add("handlerSize", static_cast<int>(offlineHandlerCount.load()));
        params.add("connect", static_cast<int>(count));
        // The first connection of a session makes count 1 and requests nothing; from the second
        // on, missed messages are asked for, provided an offline handler is registered.
        if (offlineHandlerCount > 0 && count > 1) {
            const bool merging = bReConnectOperation.load();
            params.add("bReConnectOperation", merging);
            if (!merging) {
                {
                    std::lock_guard<std::mutex> lock(bufferLock);
                    offlineBuffer.clear();
                }
                params.add("bOfflineSignal", static_cast<int>(bOfflineSignal.load()));
                if (bOfflineSignal != 0) {
                    // Set before the request: ProcessOfflineMessage clears the flag, and a reply
                    // handled before a later store would leave it set, so that further
                    // reconnections would skip their request.
                    bReConnectOperation = true;
                    doOfflineMessage();
                }
            }
        }
    }
    writeLog(params);
}

void RySignalManagerImpl::startHeartBeat()
{
    std::lock_guard<std::mutex> lock(heartBeatLock);
    if (heartBeatThread && !(heartBeatEnded && heartBeatEnded->load())) {
        // The state was stored before this lock was taken, so a loop sleeping on a lost connection
        // either sees it when testing its condition or gets this wake-up.
        heartBeatWake.notify_all();
        return;
    }
    if (heartBeatThread) {
        // The old loop has already returned; this join does not wait.
        if (heartBeatThread->joinable() && heartBeatThread->get_id() != std::this_thread::get_id())
            heartBeatThread->join();
        else if (heartBeatThread->joinable())
            heartBeatThread->detach();
        heartBeatThread.reset();
    }
    writeLog(signalRecord("startHeartBeat"));
    // Each thread gets a flag of its own, captured by value, so an old thread finishing late
    // cannot mark its successor as ended.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    heartBeatEnded = ended;
    heartBeatThread = std::make_shared<std::thread>([this, ended] {
        heartBeatLoop();
        *ended = true;
    });
    writeLog(signalRecord("startHeartBeat")
                 .add("heartBeatInterval", static_cast<int>(heartBeatInterval.load()))
                 .add("heartBeatOffset", static_cast<int>(heartBeatOffset.load()))
                 .add("stage", "end"));
}

// Looks at the state about once per check period: it sends a due beat while connected, sleeps
// while lost, returns once released and merely waits in other states.
void RySignalManagerImpl::heartBeatLoop()
{
    std::srand(static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count()));
    int64_t next = nextBeat(nowSeconds(), heartBeatInterval, heartBeatOffset);
    while (true) {
        const int32_t state = connectState.load();
        if (state == kStateReleased) {
            writeLog(signalRecord("HeartBeat_break"));
            return;
        }
        if (state == kStateConnected) {
            const int64_t now = nowSeconds();
            if (now >= next) {
                sendHeartBeat();
                // Counted from now, not from the time that was due, so a delayed beat is not
                // followed by a burst.
                next = nextBeat(now, heartBeatInterval, heartBeatOffset);
            }
        } else if (state == kStateLost) {
            writeLog(signalRecord("HeartBeat").add("state", "lost"));
            {
                std::unique_lock<std::mutex> lock(heartBeatLock);
                // Ends on a reconnection or a release. After a release the timed wait below
                // returns at once and the next turn leaves the loop.
                heartBeatWake.wait(lock, [this] { return connectState.load() != kStateLost; });
            }
            writeLog(signalRecord("HeartBeat").add("state", "notify"));
            next = nextBeat(nowSeconds(), heartBeatInterval, heartBeatOffset);
        }
        // The check period; a release wakes the thread at once.
        std::unique_lock<std::mutex> lock(heartBeatLock);
        // A due beat can be late by about one period: with 2000 ms, one due at second 90 may leave
        // at second 92.
        heartBeatWake.wait_for(lock, std::chrono::milliseconds(heartBeatCheckMs.load()),
                               [this] { return connectState.load() == kStateReleased; });
    }
}

void RySignalManagerImpl::sendHeartBeat()
{
    RyRoomUser current;
    if (!copyCurrentUser(current))
        return;
    const RyRoomUser *user = &current;
    Json::Value body(Json::objectValue);
    body["role"] = std::to_string(user->role);
    body["roomId"] = std::to_string(user->roomId);
    body["userId"] = user->userId;
    RySignalMessage message;
    message.type = kHeartBeatType;
    message.body = compactJson(body);
    // Takes the ordinary sending path, which fills in the code and groups and reports a failure to
    // handlers of this type.
    sendSignalMessage(&message);
}

void RySignalManagerImpl::releaseHeartBeat()
{
    writeLog(signalRecord("releaseHeartBeat"));
    std::lock_guard<std::mutex> offlineLock(offlineHandlerLock);
    offlineHandlers.clear();
    offlineHandlerCount = 0;
    connectCount = 0;
    bReConnectOperation = false;
    lastMessageTime = 0;
    writeLog(signalRecord("releaseHeartBeat")
                 .add("prestate", static_cast<int>(connectState.load()))
                 .add("curstate", kStateReleased));
    // Stored before the wake-up and the join below: the loop returns only on this value, so
    // joining first could wait forever.
    connectState = kStateReleased;

    std::shared_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(heartBeatLock);
        // Taken out under the lock but joined outside it, since the loop needs heartBeatLock to
        // come back from its waits.
        thread = std::move(heartBeatThread);
        heartBeatThread.reset();
        heartBeatWake.notify_all();
    }
    if (thread) {
        // A handler on the heartbeat thread that releases the manager cannot
        // wait for its own thread; that thread ends by itself on state 5.
        if (thread->get_id() == std::this_thread::get_id())
            thread->detach();
        else if (thread->joinable())
            thread->join();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(releasePauseMs.load()));
    writeLog(signalRecord("releaseHeartBeat").add("stage", "end"));
}

} // namespace RYL
