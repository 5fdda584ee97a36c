#pragma once

#include <cstdint>
#include <vector>

namespace demoteacher {

// Tells from the school server's recorded requests when the student enters
// the lesson: an entry report counts as an entry when it follows a request
// for the lesson's parameters that no entry has used yet (a switch between
// the lecturer's and the assistant's room reports an entry without asking
// for the parameters again, and is no new entry). A raised hand counts when
// it comes after the latest entry.
class EntryTracker
{
public:
    // The sequence numbers of the recorded parameter and entry requests, in
    // any order; true when they hold a new entry (the latest one wins). The
    // entry reports must be read before the parameter requests: an entry
    // report whose parameter request is not in the list is taken as no
    // entry for good.
    bool takeEntries(const std::vector<int64_t> &paramsSeqs, const std::vector<int64_t> &enterSeqs);
    // Of the recorded raised hands, those not seen before that came after
    // the latest entry, in order.
    std::vector<int64_t> takeHands(const std::vector<int64_t> &handSeqs);

    bool entered() const { return m_entrySeq > 0; }

private:
    int64_t m_usedParamsSeq = 0;
    int64_t m_lastEnterSeq = 0;
    int64_t m_entrySeq = 0;
    int64_t m_lastHandSeq = 0;
};

} // namespace demoteacher
