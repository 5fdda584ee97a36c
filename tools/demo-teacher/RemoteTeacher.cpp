/*
 * Keeps one wish, in or out of the room, and lets a worker thread turn it into text commands on
 * the control socket. join() and leave() overwrite the wish under the lock and wake the thread, so
 * of several quick calls only the last is sure to be carried out. The lock is free during socket
 * work, so callers do not wait for it. When stopped, the thread sends one last leave if the last
 * wish carried out was a join.
 */
#include "demo-teacher/RemoteTeacher.h"

#include "demo-teacher/ControlSocket.h"
#include "demo-teacher/TeacherLog.h"

#include <chrono>
#include <pthread.h>

namespace demoteacher {

namespace {

constexpr auto kRetry = std::chrono::milliseconds(500);

} // namespace

RemoteTeacher::RemoteTeacher(std::string who, std::string socketPath, const RtcSeat *seat, Media media, TeacherLog &log)
    : m_who(std::move(who))
    , m_socketPath(std::move(socketPath))
    , m_seated(seat != nullptr)
    , m_seat(seat ? *seat : RtcSeat())
    , m_media(media)
    , m_log(log)
{
}

RemoteTeacher::~RemoteTeacher()
{
    stop();
}

void RemoteTeacher::start()
{
    // A joinable thread means start() already ran; assigning a second one over it would terminate
    // the program.
    if (!m_seated || m_thread.joinable())
        return;
    m_thread = std::thread([this] { run(); });
}

void RemoteTeacher::join()
{
    ask(Want::In);
}

void RemoteTeacher::leave()
{
    ask(Want::Out);
}

void RemoteTeacher::ask(Want want)
{
    if (!m_seated)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_want = want;
        // This flag, not a change of m_want, marks work to do, so a join() after a successful
        // join() is sent again.
        m_pending = true;
    }
    m_wake.notify_all();
}

void RemoteTeacher::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void RemoteTeacher::run()
{
    pthread_setname_np(pthread_self(), "teacher-rtc");
    Want failedWant = Want::Nothing;
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        // After a failure only stopping cuts the half second short; a new wish waits for its end,
        // and the retry then takes the newest one.
        if (failedWant == Want::Nothing)
            m_wake.wait(lock, [this] { return m_stopping || m_pending; });
        else
            m_wake.wait_for(lock, kRetry, [this] { return m_stopping; });
        if (m_stopping)
            break;
        if (!m_pending) {
            failedWant = Want::Nothing;
            continue;
        }
        const Want want = m_want;
        lock.unlock();
        std::string error;
        const bool done = carryOut(want, &error);
        lock.lock();
        if (done) {
            m_log.write(m_who + (want == Want::In ? " is in the simulated room" : " left the simulated room"));
            m_in = want == Want::In;
            failedWant = Want::Nothing;
            // A newer wish that came meanwhile stays pending.
            if (m_want == want)
                m_pending = false;
        } else {
            // Only the first failure of a wish is logged, not each retry.
            if (failedWant != want)
                m_log.write("the simulated room cannot be reached yet for " + m_who + " (" + error + "); trying again");
            failedWant = want;
        }
    }
    const bool wasIn = m_in;
    lock.unlock();
    if (wasIn) {
        std::string error;
        if (carryOut(Want::Out, &error))
            m_log.write(m_who + " left the simulated room");
        else
            m_log.write("nothing to leave at the end for " + m_who + " (" + error + ")");
    }
}

bool RemoteTeacher::carryOut(Want want, std::string *error) const
{
    // Each attempt opens a socket of its own.
    ControlSocket socket(m_socketPath);
    return socket.open(error) && socket.run(commands(want), error);
}

// With app a, room r, user u and the default media, a join gives "join a r u", "publish a r u 1280
// 720 15" and "share a r u 1".
std::vector<std::string> RemoteTeacher::commands(Want want) const
{
    const std::string who = m_seat.app + " " + m_seat.room + " " + m_seat.user;
    if (want != Want::In)
        return {"leave " + who};
    std::vector<std::string> lines{"join " + who, "publish " + who + " " + std::to_string(m_media.width) + " "
                                                      + std::to_string(m_media.height) + " "
                                                      + std::to_string(m_media.fps)};
    if (m_media.share)
        lines.push_back("share " + who + " 1");
    return lines;
}

} // namespace demoteacher
