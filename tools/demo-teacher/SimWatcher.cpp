/*
 * Polls the school server's request record over HTTP and turns it into callbacks for a student's
 * entry and for raised hands. run() repeats poll() until the stop flag is set; poll() gathers
 * records through requests() and page(), gives their sequence numbers to the tracker and calls
 * back for what it returns. The position reached on each path is kept only when all paths were
 * read, so a failed poll is read again in full. The polling state has no lock, as only the
 * watcher's thread uses it once started, and a slow callback delays the next poll.
 */
#include "demo-teacher/SimWatcher.h"

#include "demo-teacher/LessonScript.h"
#include "school-sim/ShutdownSignal.h"
#include "demo-teacher/TeacherLog.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace demoteacher {

namespace {

constexpr auto kPollEvery = std::chrono::milliseconds(250);
constexpr size_t kMaxField = 64;
// The largest body read of a recorded request; a longer one is left out by
// the server and its request skipped here.
constexpr size_t kMaxBody = 64 * 1024;

bool parseBounded(const std::string &text, Json::Value &out, int depth)
{
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = depth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    return reader->parse(text.data(), text.data() + text.size(), &out, &error);
}

// A member as text (numbers as their digits), cut to kMaxField bytes at a
// character boundary.
std::string field(const Json::Value &object, const char *key)
{
    if (!object.isObject())
        return std::string();
    const Json::Value &value = object[key];
    std::string text;
    if (value.isString())
        text = value.asString();
    else if (value.isIntegral())
        text = value.isInt64() ? std::to_string(value.asInt64()) : std::to_string(value.asUInt64());
    if (text.size() > kMaxField) {
        // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to the
        // start of the character it would split. With three-byte letters, byte 64 is the second of
        // the 22nd letter, so 63 bytes stay.
        size_t cut = kMaxField;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

} // namespace

SimWatcher::SimWatcher(const std::string &simUrl, const std::string &simToken, const LessonScript &script,
                       const schoolsim::ShutdownSignal &stop, TeacherLog &log, Entered entered, HandRaised handRaised)
    : m_client(std::make_unique<httplib::Client>(simUrl))
    , m_script(script)
    , m_stop(stop)
    , m_log(log)
    , m_entered(std::move(entered))
    , m_handRaised(std::move(handRaised))
{
    // Short timeouts keep a silent server from holding the thread, and with it join(), for long.
    m_client->set_connection_timeout(1, 0);
    m_client->set_read_timeout(2, 0);
    m_client->set_write_timeout(2, 0);
    if (!simToken.empty())
        m_client->set_default_headers({{"X-Sim-Token", simToken}});
}

SimWatcher::~SimWatcher()
{
    join();
}

void SimWatcher::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void SimWatcher::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void SimWatcher::run()
{
    pthread_setname_np(pthread_self(), "teacher-sim");
    do {
        poll();
    } while (m_stop.sleepFor(kPollEvery));
}

void SimWatcher::poll()
{
    // Entry reports first: the parameter request of every report read here
    // was recorded before it, so the later read of the parameters holds it.
    // What is read counts as seen only once the whole poll is read.
    std::map<std::string, int64_t> seen = m_seen;
    std::vector<Recorded> newParams, enters;
    if (!requests(m_script.enterPath, seen, &enters) || !requests(m_script.paramsPath, seen, &newParams))
        return;
    // Records of all hand paths go into one list; one failed path drops the whole poll.
    std::vector<Recorded> hands;
    for (const std::string &path : m_script.raisedHandPaths) {
        std::vector<Recorded> some;
        if (!requests(path, seen, &some))
            return;
        hands.insert(hands.end(), some.begin(), some.end());
    }
    // From here on these records are not asked for again, so each must be handled or dropped in
    // this poll.
    m_seen = std::move(seen);
    // An entry read now may follow a parameter request read before. A script
    // of one course enters only with that course's parameters: the other
    // course's entries are not its own.
    for (const Recorded &r : newParams) {
        // With a course id set, a request whose body was cut or does not parse cannot be matched
        // and is left out; without one, every parameter request counts.
        if (!m_script.courseId.empty()) {
            Json::Value body;
            if (r.cut || !parseBounded(r.body, body, 16) || field(body, "courseId") != m_script.courseId)
                continue;
        }
        m_params.push_back(r.seq);
    }
    // New numbers are added at the end, so the oldest go first: of 300, the first 44 are dropped.
    if (m_params.size() > kKeptParams)
        m_params.erase(m_params.begin(), m_params.end() - kKeptParams);
    const auto seqs = [](const std::vector<Recorded> &list) {
        std::vector<int64_t> out;
        for (const Recorded &r : list)
            out.push_back(r.seq);
        return out;
    };
    // Calls back at most once a poll, even when several entries were read together.
    if (m_tracker.takeEntries(m_params, seqs(enters)))
        m_entered();
    // The tracker returns sequence numbers alone, so each is looked up in hands again to reach its
    // body.
    for (const int64_t seq : m_tracker.takeHands(seqs(hands))) {
        for (const Recorded &r : hands) {
            if (r.seq != seq)
                continue;
            if (r.cut) {
                m_log.write("a raised hand's record is larger than 64 KiB; skipped");
                continue;
            }
            // A body that is not valid JSON still counts as a raised hand, with empty fields.
            Json::Value body;
            RaisedHand hand;
            if (parseBounded(r.body, body, 16)) {
                hand.studentId = field(body, "qvzStudentId");
                hand.studentName = field(body, "studentName");
                hand.linkmicLogId = field(body, "linkmicLogId");
            }
            m_handRaised(hand);
        }
    }
}

bool SimWatcher::requests(const std::string &path, std::map<std::string, int64_t> &seenPaths,
                          std::vector<Recorded> *out)
{
    // A reference into the caller's map: a new path starts at 0, and each record read moves the
    // position on for the next page.
    int64_t &seen = seenPaths[path];
    // One poll reads at most 64 pages of 16, or 1024 records, per path; the next poll goes on from
    // there.
    for (int i = 0; i < kMaxPages; ++i) {
        std::vector<Recorded> some;
        if (!page(path, seen, &some))
            return false;
        for (Recorded &r : some) {
            seen = std::max(seen, r.seq);
            out->push_back(std::move(r));
        }
        // A full page may have more behind it: 20 new records take two pages, of 16 and 4.
        if (some.size() < static_cast<size_t>(kPage))
            break;
    }
    return true;
}

bool SimWatcher::page(const std::string &path, int64_t since, std::vector<Recorded> *out)
{
    std::string text;
    bool tooLarge = false;
    const httplib::Params query{{"path", path},
                                {"maxBody", std::to_string(kMaxBody)},
                                {"since", std::to_string(since)},
                                {"limit", std::to_string(kPage)}};
    // The body is taken in pieces so that its size is checked as it arrives; returning false ends
    // the transfer before the text passes the bound.
    const auto result = m_client->Get(
        httplib::append_query_params("/__sim/requests", query), httplib::Headers(),
        [](const httplib::Response &) { return true; },
        [&](const char *data, size_t length) {
            if (text.size() + length > kMaxAnswerBytes) {
                tooLarge = true;
                return false;
            }
            text.append(data, length);
            return true;
        });
    // Checked before result, since a transfer ended by the receiver also comes back as an error
    // and would be logged as a server that does not answer.
    if (tooLarge) {
        // Said once until the record can be read again.
        if (m_tooLarge.insert(path).second)
            m_log.write("the school server's record of " + path + " is larger than 4 MiB; not read");
        return false;
    }
    m_tooLarge.erase(path);
    if (!result || result->status != 200) {
        // The flag is shared by all paths and gives one log line when answers fail and one when
        // they return.
        if (!m_failing)
            m_log.write("the school server does not answer its record of requests yet; trying again");
        m_failing = true;
        return false;
    }
    if (m_failing)
        m_log.write("the school server answers again");
    m_failing = false;
    Json::Value list;
    if (!parseBounded(text, list, 16) || !list.isArray())
        return false;
    for (const Json::Value &entry : list) {
        if (!entry.isObject() || !entry["seq"].isIntegral())
            continue;
        Recorded r;
        r.seq = entry["seq"].asInt64();
        // A missing "bodyCut" reads as false, so the body then counts as whole.
        r.cut = entry["bodyCut"].asBool();
        if (entry["body"].isString() && !r.cut)
            r.body = entry["body"].asString().substr(0, kMaxBody);
        out->push_back(std::move(r));
    }
    return true;
}

} // namespace demoteacher
