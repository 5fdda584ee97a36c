#pragma once

#include "rycommon/SocketLoopEnd.h"
#include "rycommon/SocketMessage.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace RYL {
namespace ryc {

// What the socket client and the socket server share: the event queue and
// the work loop that empties it, the keep-alive count, and waking and
// stopping their threads. It works on members of its owner, which it
// refers to; a SocketLoop is cheap to make wherever it is needed.
class SocketLoop
{
public:
    static constexpr const char *kKeepAlive = "heartbeat";
    static constexpr int kKeepAliveLength = 9;
    // Most bytes one receive delivers.
    static constexpr int kChunk = 1024;
    // Keep-alive periods without a keep-alive before the time-out.
    static constexpr int kMaxMissed = 10;

    // The owner's members the loop works on.
    struct Parts
    {
        std::atomic<SOCKET> &socket;
        std::mutex &socketMutex;
        // Keeps the receive, accept and keep-alive threads going.
        std::atomic<bool> &running;
        std::atomic<bool> &workRunning;
        // Set while the owner is stopping its threads.
        std::atomic<bool> &stopping;
        std::atomic<int> &missed;
        std::atomic<int> &keepAliveMs;
        std::atomic<std::thread::id> &workId;
        std::list<SocketMessage> &queue;
        std::mutex &queueMutex;
        std::condition_variable &queueWake;
        std::mutex &sleepMutex;
        std::condition_variable &sleepWake;
    };

    // What the work loop does after an event was handled.
    enum class Step { Next, End, FreeOwner };

    explicit SocketLoop(const Parts &parts)
        : m(parts)
    {
    }

    // Takes the connected or listening socket and lets the loops run.
    void start(SOCKET socket);
    // First half of stopping: clears the running flags, wakes the sleeping
    // keep-alive and work loops and shuts the socket down so that a
    // blocking receive or accept returns. The owner then ends its threads.
    void beginStop();
    // Second half, once the owner's threads have ended: waits for a work
    // loop on a caller's thread (unless that is this thread), closes the
    // socket and drops the queued events.
    void finishStop(const std::shared_ptr<SocketLoopEnd> &inlineEnd);
    // Joins the thread, or detaches it when it is the calling one.
    static void endThread(std::thread &thread);

    void closeSocket();
    void queueEvent(SocketMessage &&event);
    // Waits up to 10 ms for an event; false when there was none.
    bool takeEvent(SocketMessage &event);

    // Runs the work loop on the calling thread, handing each event to
    // handle, until the owner stops it or handle answers End or FreeOwner.
    // True when the owner has to be freed; nothing of it is touched here
    // after handle answered FreeOwner.
    bool runWork(const std::function<Step(SocketMessage &)> &handle, const std::string &endText);
    // Counts keep-alive periods while running, calling eachPeriod after
    // every one. True when more than kMaxMissed passed without a keep-alive
    // (the count starts again), false when stopped.
    bool awaitTimeout(const std::function<void()> &eachPeriod);
    // Skips the keep-alives that begin a chunk and resets the miss count
    // for them; answers how many there were.
    int skipKeepAlives(const char *&data, int &length);

    // A line on standard output.
    static void say(const std::string &text);

private:
    // Sleeps one keep-alive period or until stopped; false when stopped.
    bool sleepPeriod();

    Parts m;
};

} // namespace ryc
} // namespace RYL
