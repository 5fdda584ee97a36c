#include "ssound/Engine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ssound/SpeechScorer.h"

namespace ssoundengine {

struct Engine::Evaluation
{
    std::string id;
    ssound_callback callback = nullptr;
    const void *usrdata = nullptr;
    EvaluationRequest request;
    std::unique_ptr<SpeechScorer> scorer;
    int64_t bytesAccepted = 0;
    int64_t byteLimit = 0;
    bool cancelled = false; // under m_deliveryMutex
};

namespace {

std::string newEvaluationId()
{
    static std::atomic<unsigned long long> counter{0};
    char text[64];
    std::snprintf(text, sizeof text, "ev%08llx%016llx",
                  static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())
                      & 0xffffffffULL,
                  ++counter);
    return text;
}

} // namespace

Engine::Engine(const EngineConfig &config)
    : m_config(config)
{
    if (!m_config.logPath.empty())
        m_log.open(m_config.logPath, std::ios::app);
    log("engine created");
    m_worker = std::thread([this] { run(); });
}

Engine::~Engine()
{
    cancel();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_worker.join();
    log("engine deleted");
}

int Engine::start(const char *request, char id[64], ssound_callback callback, const void *usrdata)
{
    if (!request || !id || !callback)
        return SSOUND_ERR_ARGUMENT;
    auto evaluation = std::make_shared<Evaluation>();
    const int parsed = evaluation->request.parse(request);
    if (parsed != 0) {
        log("start refused: " + std::to_string(parsed));
        return parsed;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return SSOUND_ERR_RUNNING;
    evaluation->id = newEvaluationId();
    evaluation->callback = callback;
    evaluation->usrdata = usrdata;
    evaluation->scorer = std::make_unique<SpeechScorer>(evaluation->request, m_config.maxBeginSilFrames,
                                                        m_config.rightMarginFrames);
    evaluation->byteLimit = kMaxAudioSeconds * evaluation->request.sampleRate * evaluation->request.channels * 2;
    std::snprintf(id, 64, "%s", evaluation->id.c_str());
    m_running = evaluation;
    log("start " + evaluation->id + " " + evaluation->request.coreType + " rate "
        + std::to_string(evaluation->request.sampleRate) + " channels " + std::to_string(evaluation->request.channels)
        + " vad " + std::to_string(evaluation->request.vadEnable ? 1 : 0));
    return 0;
}

int Engine::feed(const void *data, int size)
{
    if ((!data && size > 0) || size < 0)
        return SSOUND_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return SSOUND_ERR_NOT_RUNNING;
    if (size == 0)
        return 0;
    if (m_running->bytesAccepted + size > m_running->byteLimit)
        return SSOUND_ERR_AUDIO_LIMIT;
    if (m_queuedBytes + static_cast<size_t>(size) > kMaxQueuedBytes)
        return SSOUND_ERR_BUSY;
    const auto *bytes = static_cast<const uint8_t *>(data);
    m_jobs.push_back(Job{m_running, std::vector<uint8_t>(bytes, bytes + size), false});
    m_queuedBytes += static_cast<size_t>(size);
    m_running->bytesAccepted += size;
    m_wake.notify_one();
    return 0;
}

int Engine::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return SSOUND_ERR_NOT_RUNNING;
    log("stop " + m_running->id);
    m_jobs.push_back(Job{m_running, {}, true});
    m_running.reset();
    m_wake.notify_one();
    return 0;
}

int Engine::cancel()
{
    // Waits for a callback under way (unless called from inside it), so that
    // nothing of the cancelled evaluations is delivered after this returns.
    std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running) {
        log("cancel " + m_running->id);
        m_running->cancelled = true;
    }
    if (m_inProcess)
        m_inProcess->cancelled = true;
    m_running.reset();
    for (Job &job : m_jobs)
        job.evaluation->cancelled = true;
    m_jobs.clear();
    m_queuedBytes = 0;
    return 0;
}

void Engine::run()
{
    std::vector<std::string> messages;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_queuedBytes -= job.audio.size();
            m_inProcess = job.evaluation;
        }
        Evaluation &evaluation = *job.evaluation;
        messages.clear();
        if (job.end) {
            messages.push_back(evaluation.scorer->finish());
            log("result " + evaluation.id + " audio bytes " + std::to_string(evaluation.scorer->bytesReceived()));
        } else {
            evaluation.scorer->feed(job.audio.data(), job.audio.size(), &messages);
        }
        for (const std::string &message : messages)
            deliver(evaluation, message);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inProcess.reset();
    }
}

void Engine::deliver(Evaluation &evaluation, const std::string &message)
{
    std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
    if (evaluation.cancelled)
        return;
    evaluation.callback(evaluation.usrdata, evaluation.id.c_str(), SSOUND_MESSAGE_TYPE_JSON, message.c_str(),
                        static_cast<int>(message.size()));
}

void Engine::log(const std::string &line)
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    if (!m_log.is_open())
        return;
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
    m_log << stamp << " " << line << '\n';
    m_log.flush();
}

} // namespace ssoundengine
