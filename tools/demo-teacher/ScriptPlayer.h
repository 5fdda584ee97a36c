#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace demoteacher {

class LessonScript;
class ProgressOut;
struct ScriptStep;

// Plays the lesson script on a thread of its own: each step at its time
// after the student's entry. A new entry starts the script again from its
// first step, also in the middle of a lesson. A step that may not play yet
// (`mayPlay`, asked just before the step before it plays, at the entry for
// the first, and ten times a second while it is held) holds the script's
// clock: the steps after it keep their time after it. A step held when it
// was first asked about waits for nothing but leave to play: it plays as
// soon as `mayPlay` lets it, before its time too (a test that lets each step
// through once it has seen the one before sets the lesson's pace alone).
class ScriptPlayer
{
public:
    using Play = std::function<void(size_t index, const ScriptStep &step)>;
    using MayPlay = std::function<bool(size_t index)>;

    ScriptPlayer(const LessonScript &script, ProgressOut &progress, Play play, MayPlay mayPlay = {});
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer &) = delete;
    ScriptPlayer &operator=(const ScriptPlayer &) = delete;

    void start();
    // The student entered: the script clock starts (again) now.
    void restart();
    // Ends the thread (joined); a step under way finishes first.
    void stop();

private:
    void run();

    const LessonScript &m_script;
    ProgressOut &m_progress;
    Play m_play;
    MayPlay m_mayPlay;

    std::mutex m_lock;
    std::condition_variable m_wake;
    uint64_t m_entries = 0;
    std::chrono::steady_clock::time_point m_entryTime;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace demoteacher
