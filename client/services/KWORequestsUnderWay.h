#pragma once

#include <QSet>

// The school API requests one receiver sent and has not been answered for
// yet, by the id the HTTP operator's post or get returned (the id an answer
// carries as "replayId" and a failure names). The receiver takes an answer
// only when it is one of its own requests under way, once; a request it has
// left behind (a page left, a lesson ended) is forgotten, so that its late
// answer acts on nothing.
class KWORequestsUnderWay
{
public:
    // Keeps requestId as under way; an id below 0 (nothing sent) is not
    // kept. Returns requestId.
    int add(int requestId);
    // True when requestId is under way; it counts as answered then.
    bool take(int requestId);
    // The same without answering it (a time-out: its answer may still come).
    bool contains(int requestId) const { return m_ids.contains(requestId); }
    // No request is under way.
    bool isEmpty() const { return m_ids.isEmpty(); }
    // The requests under way answer nothing any more.
    void clear() { m_ids.clear(); }

private:
    QSet<int> m_ids;
};
