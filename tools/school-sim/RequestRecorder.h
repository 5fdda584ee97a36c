#pragma once

#include <httplib.h>
#include <json/value.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace schoolsim {

// Keeps every request that the server answered, in arrival order, so that
// tests can read back what a client sent. Of a body larger than
// kMaxBodyBytes only its first kMaxBodyBytes are kept.
class RequestRecorder
{
public:
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

    // Records {"seq", "method", "path", "rawQuery", "query", "headers",
    // "body"} plus "form" and "files" for multipart bodies, and "bodyBytes"
    // with "bodyCut": true when the body was cut.
    void record(const httplib::Request &request);
    // The recorded requests, all or those of exactly one path; a body longer
    // than maxBody bytes is left out (empty, with "bodyCut": true).
    Json::Value list(const std::optional<std::string> &path = std::nullopt,
                     std::size_t maxBody = kMaxBodyBytes) const;
    // Forgets the recorded requests; sequence numbers go on counting.
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Json::Value> m_requests;
    std::int64_t m_lastSeq = 0;
};

} // namespace schoolsim
