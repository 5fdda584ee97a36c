#pragma once

#include "demo-teacher/LessonScript.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace demoteacher {

class TeacherLog;

// The teacher (or another person of the script) on camera in the simulated
// room, steered over the room's control socket from a thread of its own. join() and leave() only say what
// is wanted; the thread carries it out, trying again every half second
// while the socket is missing (the client may start later or restart), and
// carries out a new join even when the last one worked (a restarted client
// has a new, empty room). Ending it leaves the room when it was in.
class RemoteTeacher
{
public:
    struct Media
    {
        uint32_t width = 1280;
        uint32_t height = 720;
        int fps = 15;
        bool share = true;
    };

    // Without a seat (a platform the script has none for) it does nothing.
    // `who` names the person in the log ("the teacher", "assistant").
    RemoteTeacher(std::string who, std::string socketPath, const RtcSeat *seat, Media media, TeacherLog &log);
    ~RemoteTeacher();
    RemoteTeacher(const RemoteTeacher &) = delete;
    RemoteTeacher &operator=(const RemoteTeacher &) = delete;

    void start();
    void join();
    void leave();
    // Ends the thread (joined); leaves the room first when it was in.
    void stop();

private:
    enum class Want { Nothing, In, Out };

    void run();
    bool carryOut(Want want, std::string *error) const;
    std::vector<std::string> commands(Want want) const;
    void ask(Want want);

    const std::string m_who;
    const std::string m_socketPath;
    const bool m_seated;
    const RtcSeat m_seat;
    const Media m_media;
    TeacherLog &m_log;

    std::mutex m_lock;
    std::condition_variable m_wake;
    Want m_want = Want::Nothing;
    bool m_pending = false;
    bool m_in = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace demoteacher
