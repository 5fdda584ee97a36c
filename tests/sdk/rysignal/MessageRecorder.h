#pragma once

#include "rysignal/IRySignalTransceiverMessageHandler.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rysignaltest {

// Message handler that records every (topic, payload) it receives.
class MessageRecorder : public RYL::IRySignalTransceiverMessageHandler
{
public:
    using Message = std::pair<std::string, std::string>;

    void onMessage(const char *topic, const char *payload) override;

    std::vector<Message> messages() const;
    size_t size() const;
    // Waits (at most timeoutMs) until a message with this payload arrived.
    bool waitForPayload(const std::string &payload, int timeoutMs = 10000) const;
    // Waits until at least n messages arrived.
    bool waitForCount(size_t n, int timeoutMs = 10000) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Message> m_messages;
};

} // namespace rysignaltest
