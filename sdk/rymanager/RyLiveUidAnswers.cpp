/*
 * Lets many callers that need the same uid share one question to the server. lookup() answers from
 * the stored entries, joins a running question or opens one with a new ticket; whoever opened it
 * calls finish(), which stores the answer and returns the waiting callbacks to be run outside the
 * lock. store() and forget() need m_lock held by their caller, and keep m_entries and m_order on
 * the same uids.
 */
#include "rymanager/RyLiveUidAnswers.h"

#include <iterator>
#include <utility>

namespace RYL {

RyLiveUidAnswers::Lookup RyLiveUidAnswers::lookup(const std::string &uid, const Callback &callback)
{
    Lookup result;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto known = m_entries.find(uid);
    if (known != m_entries.end()) {
        // With a hold of 30000 ms, a failure answers empty at 29 s and is asked again at 30 s. A
        // known user id is returned whatever its age.
        const bool held = Clock::now() - known->second.at < std::chrono::milliseconds(m_failureHoldMs);
        if (!known->second.userId.empty() || held) {
            result.userId = known->second.userId;
            return result;
        }
        forget(known);
    }
    const auto asked = m_questions.find(uid);
    if (asked != m_questions.end()) {
        if (asked->second.waiting.size() < kMaxWaiting) {
            asked->second.waiting.push_back(callback);
            result.kind = Lookup::Waiting;
        }
        // With the waiting list full the kind is still Known and the user id empty, so the caller
        // answers at once.
        return result;
    }
    if (m_questions.size() >= kMaxQuestions)
        return result;
    Question &question = m_questions[uid];
    question.ticket = ++m_tickets;
    question.waiting.push_back(callback);
    result.kind = Lookup::Ask;
    result.ticket = question.ticket;
    return result;
}

std::vector<RyLiveUidAnswers::Callback> RyLiveUidAnswers::finish(const std::string &uid, uint64_t ticket,
                                                                 const std::string &userId)
{
    std::vector<Callback> waiting;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto asked = m_questions.find(uid);
    // After clear() the same uid may be asked anew under a higher ticket; the late end of the old
    // question must not take the new one's callers.
    if (asked == m_questions.end() || asked->second.ticket != ticket)
        return waiting;
    waiting = std::move(asked->second.waiting);
    m_questions.erase(asked);
    store(uid, userId);
    return waiting;
}

void RyLiveUidAnswers::clear()
{
    std::map<std::string, Question> questions;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.clear();
        m_order.clear();
        questions.swap(m_questions);
    }
    // The forgotten callers' callbacks end here, outside the lock.
}

void RyLiveUidAnswers::setFailureHoldMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failureHoldMs = ms;
}

void RyLiveUidAnswers::store(const std::string &uid, const std::string &userId)
{
    const auto old = m_entries.find(uid);
    if (old != m_entries.end())
        forget(old);
    // Runs after the old entry of this uid is gone, so replacing an answer in a full store pushes
    // out no other uid.
    while (m_entries.size() >= kCapacity)
        forget(m_entries.find(m_order.front()));
    m_order.push_back(uid);
    m_entries[uid] = Entry{userId, Clock::now(), std::prev(m_order.end())};
}

void RyLiveUidAnswers::forget(std::map<std::string, Entry>::iterator it)
{
    // The list goes first, because its iterator is stored in the map entry erased next.
    m_order.erase(it->second.order);
    m_entries.erase(it);
}

} // namespace RYL
