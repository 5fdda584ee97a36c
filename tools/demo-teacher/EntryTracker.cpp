/*
 * Picks new entries and raised hands out of lists of sequence numbers that may repeat what earlier
 * calls saw. Sorted copies are walked upward past the highest number handled so far, so a number
 * counts at most once. takeHands judges by the entry that takeEntries found, so takeEntries has to
 * run first on each round of reading.
 */
#include "demo-teacher/EntryTracker.h"

#include <algorithm>

namespace demoteacher {

bool EntryTracker::takeEntries(const std::vector<int64_t> &paramsSeqs, const std::vector<int64_t> &enterSeqs)
{
    std::vector<int64_t> params = paramsSeqs;
    std::sort(params.begin(), params.end());
    std::vector<int64_t> enters = enterSeqs;
    std::sort(enters.begin(), enters.end());
    bool entry = false;
    for (const int64_t enter : enters) {
        if (enter <= m_lastEnterSeq)
            continue;
        m_lastEnterSeq = enter;
        // The newest parameter request before this report.
        const auto after = std::lower_bound(params.begin(), params.end(), enter);
        if (after == params.begin())
            continue;
        const int64_t asked = *(after - 1);
        // With parameters at 3 and entries at 5 and 8, 5 uses up 3; 8 finds 3 again and is no
        // entry.
        if (asked <= m_usedParamsSeq)
            continue;
        m_usedParamsSeq = asked;
        m_entrySeq = enter;
        entry = true;
    }
    return entry;
}

std::vector<int64_t> EntryTracker::takeHands(const std::vector<int64_t> &handSeqs)
{
    std::vector<int64_t> hands = handSeqs;
    std::sort(hands.begin(), hands.end());
    std::vector<int64_t> taken;
    for (const int64_t hand : hands) {
        if (hand <= m_lastHandSeq)
            continue;
        m_lastHandSeq = hand;
        if (m_entrySeq > 0 && hand > m_entrySeq)
            taken.push_back(hand);
    }
    return taken;
}

} // namespace demoteacher
