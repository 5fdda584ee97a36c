/*
 * Sends the mix-stream request from worker threads and repeats it until it succeeds, the attempts
 * run out or the runner is stopped. The workers, the reply callbacks and the public methods meet
 * in one shared state, guarded by its mutex and signalled through its condition variable. A worker
 * remembers the generation it was started in; stop raises that number, which makes waiting workers
 * leave. The worker list has a lock of its own.
 */
#include "rymanager/RyMixStreamRunner.h"

#include "rymanager/RyLiveLog.h"

#include <chrono>

namespace RYL {

RyMixStreamRunner::RyMixStreamRunner(Sender send)
    : m_send(std::move(send))
{
}

RyMixStreamRunner::~RyMixStreamRunner()
{
    stop();
}

void RyMixStreamRunner::start()
{
    // Read before the thread exists, so a stop that comes in between already makes this worker
    // outdated and it ends without sending.
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        generation = m_state->generation;
    }
    std::lock_guard<std::mutex> lock(m_workersLock);
    // Workers that ended by themselves are joined here.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back(Worker{std::thread([this, generation, done] { run(generation, done); }), done});
}

void RyMixStreamRunner::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->generation;
        m_state->count = 0;
        m_state->wake.notify_all();
    }
    // The list is moved out first so that the joins run without m_workersLock. A worker inside
    // m_send is waited for until that call returns.
    std::list<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_workersLock);
        workers.swap(m_workers);
    }
    for (Worker &worker : workers)
        worker.thread.join();
}

void RyMixStreamRunner::setRetryDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->delayMs = ms;
}

int RyMixStreamRunner::attemptCount()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->count;
}

void RyMixStreamRunner::run(uint64_t generation, const std::shared_ptr<std::atomic<bool>> &done)
{
    struct Attempt
    {
        bool answered = false;
        bool success = false;
    };
    const std::shared_ptr<State> state = m_state;
    std::unique_lock<std::mutex> lock(state->mutex);
    const auto stopped = [&] { return state->generation != generation; };
    bool exhausted = false;
    while (!stopped()) {
        if (state->count >= kAttempts) {
            exhausted = true;
            break;
        }
        // Held by shared pointer because a reply may arrive after stop has ended this worker; it
        // then writes into its own attempt and disturbs no later one.
        auto attempt = std::make_shared<Attempt>();
        // The reply may come inside m_send on this same thread and takes the mutex, so holding it
        // here would deadlock.
        lock.unlock();
        m_send([state, attempt](bool success) {
            writeLiveLog(liveRecord("setmixstream callback").add("r :", success ? "1" : "0"));
            std::lock_guard<std::mutex> guard(state->mutex);
            attempt->success = success;
            attempt->answered = true;
            state->wake.notify_all();
        });
        lock.lock();
        state->wake.wait(lock, [&] { return attempt->answered || stopped(); });
        if (stopped())
            break;
        if (attempt->success) {
            writeLiveLog(liveRecord("setmixstream").add("stage", "success"));
            state->count = 0;
            break;
        }
        // The stop condition is checked during the pause too, so a long delay does not hold up
        // stop.
        state->wake.wait_for(lock, std::chrono::milliseconds(state->delayMs), stopped);
        if (stopped())
            break;
        // Counted after the pause: the tenth refusal raises the count from 9 to 10, and the check
        // at the loop's top then gives up.
        ++state->count;
        writeLiveLog(liveRecord("setmixstream ").add("time :", state->count));
    }
    if (exhausted) {
        writeLiveLog(liveRecord("setmixstream").add("stage", "retry 10 times, please check your network"), 5);
        state->count = 0;
    }
    *done = true;
}

} // namespace RYL
