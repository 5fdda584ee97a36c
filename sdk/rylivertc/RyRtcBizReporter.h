#pragma once

#include "rylivertc/RyLiveRecords.h"

#include <memory>
#include <mutex>
#include <string>

namespace RYL {

class IHttpClient;

// Tells the school's business API whether the student's camera and
// microphone are sending or muted ("/user/synMediaStatus"), for every
// engine of the process. Fire and forget: a failed report is only logged.
class RyRtcBizReporter
{
public:
    enum Kind { kVideo = 1, kAudio = 2 };

    static RyRtcBizReporter &getInstance();

    // Creates the HTTP client when there is none, then keeps the record.
    void setContext(RyLiveBizContext context);
    // Lets the HTTP client go without waiting for the reports under way: it
    // ends at once when none is, else with the last one's reply, whose
    // outcome is no longer logged. Reports are dropped until the next
    // setContext. The record stays.
    void release();
    // One GET report: status 2 muted, 1 sending.
    void synMediaStatus(bool muted, int kind);

    // The API base the reports go to; empty (the default) means the SDK's
    // configured API host.
    void setApiBase(const std::string &base);

    RyRtcBizReporter(const RyRtcBizReporter &) = delete;
    RyRtcBizReporter &operator=(const RyRtcBizReporter &) = delete;

private:
    // One HTTP client and the reports it still has under way.
    struct Channel;

    RyRtcBizReporter() = default;
    ~RyRtcBizReporter();
    // After a report's reply; ends a released client with its last report.
    static void settle(const std::shared_ptr<Channel> &channel);

    std::mutex m_lock;
    RyLiveBizContext m_context;
    std::shared_ptr<Channel> m_channel;
    std::string m_apiBase;
};

} // namespace RYL
