#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace RYL {

// The mix-stream request with its retries: each start() runs one worker
// that sends the request, waits for its reply and, while the server
// refuses, tries again after a pause, ten attempts in all (shared by the
// workers that run at the same time). stop() ends every worker at once and
// waits for them; replies that come later only touch their shared state.
class RyMixStreamRunner
{
public:
    // send: makes one request and calls its argument once with the reply's
    // success (from any thread, also at once).
    using Sender = std::function<void(const std::function<void(bool)> &)>;
    static constexpr int kAttempts = 10;

    explicit RyMixStreamRunner(Sender send);
    ~RyMixStreamRunner();
    RyMixStreamRunner(const RyMixStreamRunner &) = delete;
    RyMixStreamRunner &operator=(const RyMixStreamRunner &) = delete;

    void start();
    // Ends the running workers and sets the attempt count back to 0.
    void stop();
    void setRetryDelayMs(int ms);
    int attemptCount();

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake;
        int count = 0;
        uint64_t generation = 0;
        int delayMs = 1000;
    };
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void run(uint64_t generation, const std::shared_ptr<std::atomic<bool>> &done);

    Sender m_send;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::mutex m_workersLock;
    std::list<Worker> m_workers;
};

} // namespace RYL
