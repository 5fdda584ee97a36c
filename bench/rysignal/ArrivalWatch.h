#pragma once

#include "rysignal/IRySignalTransceiverMessageHandler.h"

#include <condition_variable>
#include <mutex>
#include <string>

// Counts the messages that arrive (through a transceiver's message handler
// or from a plain client's callback), remembers the last payload and wakes
// a waiting benchmark.
class ArrivalWatch : public RYL::IRySignalTransceiverMessageHandler
{
public:
    void onMessage(const char *topic, const char *payload) override;
    void arrived(const std::string &payload);

    // True once `payload` was the last to arrive; false after timeoutMs.
    bool waitFor(const std::string &payload, int timeoutMs = 5000);
    // True once `count` messages arrived in all; false after timeoutMs.
    bool waitForCount(long count, int timeoutMs = 5000);
    long count();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_last; // guarded by m_mutex
    long m_count = 0;   // guarded by m_mutex
};
