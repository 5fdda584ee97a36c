#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {

// What the server said about live uids it was asked to name: the user ids
// it gave, the uids it could not name (held for a while, then asked again)
// and the questions under way with their waiting callers, one question per
// uid. Bounded: the oldest answers make room for new ones, and a caller
// beyond the bounds gets the empty answer at once. clear() forgets
// everything; a question asked before it finds no one when it ends.
class RyLiveUidAnswers
{
public:
    using Callback = std::function<void(const std::string &)>;
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kCapacity = 1024;   // answers and held failures
    static constexpr std::size_t kMaxQuestions = 64; // questions under way
    static constexpr std::size_t kMaxWaiting = 64;   // callers of one question
    static constexpr int kFailureHoldMs = 30000;

    struct Lookup
    {
        enum Kind { Known, Ask, Waiting };
        Kind kind = Known;
        // Known: the user id, empty for a failure still held or a caller
        // beyond the bounds.
        std::string userId;
        // Ask: the question's ticket, handed back to finish().
        uint64_t ticket = 0;
    };

    // Known: the caller answers callback itself. Ask: the caller asks the
    // server and reports with finish(); callback waits for it, like the
    // callbacks of Waiting.
    Lookup lookup(const std::string &uid, const Callback &callback);
    // The question of ticket ended with userId (empty: failed or nobody
    // found). Returns the callbacks to answer, none when the question was
    // forgotten by clear().
    std::vector<Callback> finish(const std::string &uid, uint64_t ticket, const std::string &userId);
    void clear();
    // How long a failure is held before the uid is asked again; also
    // applies to the failures already held.
    void setFailureHoldMs(int ms);

private:
    struct Entry
    {
        std::string userId; // empty: a failure
        Clock::time_point at;
        std::list<std::string>::iterator order;
    };
    struct Question
    {
        uint64_t ticket = 0;
        std::vector<Callback> waiting;
    };

    void store(const std::string &uid, const std::string &userId);
    void forget(std::map<std::string, Entry>::iterator it);

    std::mutex m_lock;
    std::map<std::string, Entry> m_entries;
    std::list<std::string> m_order; // oldest first
    std::map<std::string, Question> m_questions;
    uint64_t m_tickets = 0;
    int m_failureHoldMs = kFailureHoldMs;
};

} // namespace RYL
