#pragma once

#include "rysignal/IRySignalTransceiverEventHandler.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace rysignaltest {

// Event handler that records every call, for tests to wait on.
class EventRecorder : public RYL::IRySignalTransceiverEventHandler
{
public:
    struct Event
    {
        enum Kind { State, Warning, Error } kind;
        int code;
        std::string message;
    };

    void onConnectStateChanged(int32_t state) override;
    void onWarning(int32_t code, const char *message) override;
    void onError(int32_t code, const char *message) override;

    std::vector<Event> events() const;
    int count(Event::Kind kind, int code) const;
    // Waits (at most timeoutMs) until `count(kind, code)` reaches atLeast.
    bool waitFor(Event::Kind kind, int code, int atLeast = 1, int timeoutMs = 10000) const;
    size_t size() const;

private:
    void add(Event event);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Event> m_events;
};

} // namespace rysignaltest
