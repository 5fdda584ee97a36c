#pragma once

#include "demo-teacher/EntryTracker.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Client;
}

namespace schoolsim {
class ShutdownSignal;
}

namespace demoteacher {

class LessonScript;
class TeacherLog;

// A student's raised hand as the school server recorded it.
struct RaisedHand
{
    std::string studentId;   // "qvzStudentId"
    std::string studentName; // "studentName"
    std::string linkmicLogId;
};

// Reads, four times a second, what the school server recorded through its
// control path /__sim/requests: the student's entries into the lesson and
// the raised hands (see EntryTracker). Runs on a thread of its own; the
// callbacks run on that thread. Only what is new is read: each path's
// requests after the last one seen, a few at a time. Every answer is
// bounded in size: the server leaves out bodies whose text is over 64 KiB,
// and a request whose body it left out is skipped.
class SimWatcher
{
public:
    using Entered = std::function<void()>;
    using HandRaised = std::function<void(const RaisedHand &)>;

    static constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;
    // Requests asked for per answer, and answers per path and poll.
    static constexpr int kPage = 16;
    static constexpr int kMaxPages = 64;
    // Parameter requests remembered (the newest), for entries read later.
    static constexpr size_t kKeptParams = 256;

    // simToken: the control paths' token (sent as "X-Sim-Token"); empty: none.
    SimWatcher(const std::string &simUrl, const std::string &simToken, const LessonScript &script,
               const schoolsim::ShutdownSignal &stop, TeacherLog &log, Entered entered, HandRaised handRaised);
    ~SimWatcher();
    SimWatcher(const SimWatcher &) = delete;
    SimWatcher &operator=(const SimWatcher &) = delete;

    void start();
    // Joins the thread; the stop flag must be set first.
    void join();

private:
    struct Recorded
    {
        int64_t seq = 0;
        std::string body;
        bool cut = false; // the body was too large to be read
    };

    void run();
    void poll();
    // The requests of the path after the last one seen (in seen, which
    // they update).
    bool requests(const std::string &path, std::map<std::string, int64_t> &seen, std::vector<Recorded> *out);
    bool page(const std::string &path, int64_t since, std::vector<Recorded> *out);

    std::unique_ptr<httplib::Client> m_client;
    const LessonScript &m_script;
    const schoolsim::ShutdownSignal &m_stop;
    TeacherLog &m_log;
    Entered m_entered;
    HandRaised m_handRaised;
    EntryTracker m_tracker;
    bool m_failing = false;
    std::set<std::string> m_tooLarge;      // paths whose record was too large at the last read
    std::map<std::string, int64_t> m_seen; // per path, the last sequence number read
    std::vector<int64_t> m_params;         // the newest parameter requests seen
    std::thread m_thread;
};

} // namespace demoteacher
