/*
 * Records room events and lets a test wait for one or ask whether it has come.
 */
#pragma once

#include "rtcsim/RtcSimEndpoint.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// What the student's endpoint in the simulated room hears.
class RoomEvents
{
public:
    void clear();
    void add(const rtcsim::Event &event);
    bool waitFor(rtcsim::EventKind kind, const std::string &user, int a, int timeoutMs);
    bool has(rtcsim::EventKind kind, const std::string &user);

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    // Guarded by m_lock and kept in order of arrival until clear().
    std::vector<rtcsim::Event> m_events;
};
