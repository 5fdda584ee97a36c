/*
 * Carries socket events from the receiving threads through a mutex-guarded list to one work loop,
 * and ends the threads involved in two halves. Producers append with queueEvent and runWork pulls
 * with takeEvent. awaitTimeout raises the shared missed count once per period and skipKeepAlives
 * sets it back to zero. A stop runs beginStop, then the owner's joins, then finishStop, because
 * the last one closes the socket and clears the stopping flag that the threads still read.
 */
#include "rycommon/SocketLoop.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace RYL {
namespace ryc {

void SocketLoop::say(const std::string &text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void SocketLoop::start(SOCKET socket)
{
    m.socket = socket;
    m.running = true;
    m.workRunning = true;
}

void SocketLoop::beginStop()
{
    // Raised before the shutdown below, so that a receive failing because of it can be told from a
    // lost peer.
    m.stopping = true;
    m.running = false;
    m.workRunning = false;
    {
        // The flags are cleared before this lock is taken, so a sleeper either sees them in its
        // check or is already waiting and gets the notification. Without the lock it could miss
        // both and sleep a whole period.
        std::lock_guard<std::mutex> lock(m.sleepMutex);
        m.sleepWake.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m.queueMutex);
        m.queueWake.notify_all();
    }
    // The socket itself is closed in finishStop, after the threads have
    // left their blocking calls, so that its number cannot be reused
    // meanwhile.
    std::lock_guard<std::mutex> lock(m.socketMutex);
    if (m.socket != WinsockUser::kInvalidSocket)
        ::shutdown(m.socket, SHUT_RDWR);
}

void SocketLoop::finishStop(const std::shared_ptr<SocketLoopEnd> &inlineEnd)
{
    // A work loop that frees its own owner gets here on its own thread and would wait for itself
    // forever.
    if (inlineEnd && m.workId.load() != std::this_thread::get_id())
        inlineEnd->wait();
    m.workId = std::thread::id();
    closeSocket();
    {
        std::lock_guard<std::mutex> lock(m.queueMutex);
        m.queue.clear();
    }
    // start() resets neither of these two, so a restarted owner relies on them being cleared here.
    m.missed = 0;
    m.stopping = false;
}

void SocketLoop::endThread(std::thread &thread)
{
    if (!thread.joinable())
        return;
    // Joining itself would make std::thread throw, so a thread that ends its own owner is let go
    // instead.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

void SocketLoop::closeSocket()
{
    std::lock_guard<std::mutex> lock(m.socketMutex);
    // The exchange lets one caller alone take the number; a second call finds the invalid value
    // and closes nothing.
    const SOCKET s = m.socket.exchange(WinsockUser::kInvalidSocket);
    if (s != WinsockUser::kInvalidSocket) {
        ::shutdown(s, SHUT_RDWR);
        ::close(s);
    }
}

void SocketLoop::queueEvent(SocketMessage &&event)
{
    std::lock_guard<std::mutex> lock(m.queueMutex);
    m.queue.push_back(std::move(event));
    m.queueWake.notify_one();
}

bool SocketLoop::takeEvent(SocketMessage &event)
{
    std::unique_lock<std::mutex> lock(m.queueMutex);
    // The wait is bounded and may also end early without an event; runWork then looks at
    // workRunning again and comes back.
    if (m.queue.empty())
        m.queueWake.wait_for(lock, std::chrono::milliseconds(10));
    if (m.queue.empty())
        return false;
    event = std::move(m.queue.front());
    m.queue.pop_front();
    return true;
}

bool SocketLoop::runWork(const std::function<Step(SocketMessage &)> &handle, const std::string &endText)
{
    m.workId = std::this_thread::get_id();
    say("WorkFunc start");
    while (m.workRunning) {
        SocketMessage event;
        if (!takeEvent(event))
            continue;
        const Step step = handle(event);
        if (step == Step::FreeOwner) {
            say(endText);
            return true;
        }
        if (step == Step::End)
            break;
    }
    say(endText);
    return false;
}

bool SocketLoop::sleepPeriod()
{
    std::unique_lock<std::mutex> lock(m.sleepMutex);
    m.sleepWake.wait_for(lock, std::chrono::milliseconds(m.keepAliveMs.load()), [this] { return !m.running; });
    return m.running;
}

bool SocketLoop::awaitTimeout(const std::function<void()> &eachPeriod)
{
    while (m.running) {
        // Tested before each sleep: without keep-alives the count goes from 0 to 11 in eleven
        // periods, and 11 is the first value above 10. With a period of 1000 ms the time-out comes
        // after about 11 seconds.
        if (m.missed > kMaxMissed) {
            m.missed = 0;
            return true;
        }
        if (!sleepPeriod())
            break;
        if (eachPeriod)
            eachPeriod();
        ++m.missed;
    }
    return false;
}

int SocketLoop::skipKeepAlives(const char *&data, int &length)
{
    int count = 0;
    // For the 23 bytes "heartbeatheartbeathello" this takes two keep-alives of nine bytes, leaves
    // data at "hello" with length 5 and answers 2. A rest shorter than nine bytes stays data.
    while (length >= kKeepAliveLength && std::memcmp(data, kKeepAlive, kKeepAliveLength) == 0) {
        m.missed = 0;
        data += kKeepAliveLength;
        length -= kKeepAliveLength;
        ++count;
    }
    return count;
}

} // namespace ryc
} // namespace RYL
