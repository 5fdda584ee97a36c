#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ssound/EvaluationRequest.h"
#include "ssound/ssound.h"

namespace ssoundengine {

class SpeechScorer;

// One engine instance: a worker thread that scores queued audio and calls
// the evaluation's callback, in audio order, from that thread only.
class Engine
{
public:
    explicit Engine(const EngineConfig &config);
    ~Engine(); // cancels and joins the worker
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    int start(const char *request, char id[64], ssound_callback callback, const void *usrdata);
    int feed(const void *data, int size);
    int stop();
    int cancel();
    bool onWorkerThread() const { return std::this_thread::get_id() == m_worker.get_id(); }

    // One evaluation takes at most this much audio, and at most this much may
    // wait for the worker.
    static constexpr int64_t kMaxAudioSeconds = 600;
    static constexpr size_t kMaxQueuedBytes = 32u * 1024 * 1024;

private:
    struct Evaluation;
    struct Job
    {
        std::shared_ptr<Evaluation> evaluation;
        std::vector<uint8_t> audio; // empty with `end`
        bool end = false;
    };

    void run();
    void deliver(Evaluation &evaluation, const std::string &message);
    void log(const std::string &line);

    EngineConfig m_config;
    std::mutex m_mutex; // guards the queue and the running evaluation
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    size_t m_queuedBytes = 0;
    std::shared_ptr<Evaluation> m_running;
    std::shared_ptr<Evaluation> m_inProcess; // the worker's current job's
    bool m_quit = false;
    // Held around every callback; cancel takes it, so that no message of a
    // cancelled evaluation is delivered once cancel has returned.
    std::recursive_mutex m_deliveryMutex;
    std::mutex m_logMutex;
    std::ofstream m_log;
    std::thread m_worker;
};

} // namespace ssoundengine
