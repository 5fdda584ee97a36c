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
// tests can read back what a client sent.
class RequestRecorder
{
public:
    // Records {"seq", "method", "path", "rawQuery", "query", "headers",
    // "body"} plus "form" and "files" for multipart bodies.
    void record(const httplib::Request &request);
    // The recorded requests, all or those of exactly one path.
    Json::Value list(const std::optional<std::string> &path = std::nullopt) const;
    // Forgets the recorded requests; sequence numbers go on counting.
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Json::Value> m_requests;
    std::int64_t m_lastSeq = 0;
};

} // namespace schoolsim
