#include "demo-teacher/ScriptPlayer.h"

#include "demo-teacher/LessonScript.h"
#include "demo-teacher/ProgressOut.h"

#include <pthread.h>

namespace demoteacher {

namespace {

// How often a held step asks again whether it may play.
constexpr std::chrono::milliseconds kHoldPoll(100);

} // namespace

ScriptPlayer::ScriptPlayer(const LessonScript &script, ProgressOut &progress, Play play, MayPlay mayPlay)
    : m_script(script)
    , m_progress(progress)
    , m_play(std::move(play))
    , m_mayPlay(std::move(mayPlay))
{
}

ScriptPlayer::~ScriptPlayer()
{
    stop();
}

void ScriptPlayer::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void ScriptPlayer::restart()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_entries;
        m_entryTime = std::chrono::steady_clock::now();
    }
    m_wake.notify_all();
}

void ScriptPlayer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptPlayer::run()
{
    pthread_setname_np(pthread_self(), "teacher-script");
    uint64_t playing = 0; // the entry being played; 0 before the first
    size_t next = 0;
    // The script's time zero: the entry, moved on by each step played off
    // its time (held past it, or let through before it).
    std::chrono::steady_clock::time_point zero;
    // Whether the next step waits for its time: false once it was held.
    bool onTime = true;
    bool asked = false; // whether the next step was asked about as it came up
    const auto changed = [&] { return m_stopping || m_entries != playing; };
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopping) {
        if (m_entries != playing) {
            playing = m_entries;
            next = 0;
            zero = m_entryTime;
            asked = false;
            lock.unlock();
            m_progress.lessonStart();
            lock.lock();
            continue;
        }
        if (playing == 0 || next >= m_script.steps.size()) {
            m_wake.wait(lock, changed);
            continue;
        }
        const ScriptStep &step = m_script.steps[next];
        if (!asked) {
            asked = true;
            onTime = !m_mayPlay || m_mayPlay(next);
        }
        if (onTime && m_wake.wait_until(lock, zero + std::chrono::milliseconds(step.atMs), changed))
            continue;
        if (m_mayPlay && !m_mayPlay(next)) {
            onTime = false;
            m_wake.wait_for(lock, kHoldPoll, changed);
            continue;
        }
        if (!onTime)
            zero = std::chrono::steady_clock::now() - std::chrono::milliseconds(step.atMs);
        const size_t index = next++;
        // Whether the next step was let through before this one plays is read
        // now, before anyone can have seen this one: then it keeps its time
        // after this one, else it waits for leave alone.
        onTime = next >= m_script.steps.size() || !m_mayPlay || m_mayPlay(next);
        asked = true;
        lock.unlock();
        m_play(index, step);
        m_progress.step(index, step.name);
        if (index + 1 == m_script.steps.size())
            m_progress.lessonEnd();
        lock.lock();
    }
}

} // namespace demoteacher
