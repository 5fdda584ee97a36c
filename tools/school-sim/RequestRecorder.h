#pragma once

#include <httplib.h>
#include <json/value.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace schoolsim {

// Keeps the requests that the server answered, in arrival order, so that
// tests can read back what a client sent. Of a body larger than
// kMaxBodyBytes only its first kMaxBodyBytes are kept, and of the query's,
// the headers', the form's and the files' members only the first
// kMaxMembers each (with "queryCut", "headersCut", "formCut" or "filesCut":
// true). The record holds at most maxKept requests and maxKeptBytes of the
// memory they hold (kMaxKept and kMaxKeptBytes unless given), the oldest
// going first: an entry holds its JSON text as list() gives it and
// kValueBytes for each value in it (the nodes and allocations of the JSON
// tree, which for many small members outweigh their text several times).
// The latest request stays even when it alone is larger. One list() answer
// holds entries of at most maxListBytes (kMaxListBytes unless given; its
// first entry whatever its size): the rest is had with "since".
class RequestRecorder
{
public:
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
    static constexpr std::size_t kMaxKept = 100000;
    static constexpr std::size_t kMaxKeptBytes = 256 * 1024 * 1024;
    static constexpr std::size_t kMaxMembers = 64;
    static constexpr std::size_t kValueBytes = 192;
    static constexpr std::size_t kMaxListBytes = 64 * 1024 * 1024;

    explicit RequestRecorder(std::size_t maxKept = kMaxKept, std::size_t maxKeptBytes = kMaxKeptBytes,
                             std::size_t maxListBytes = kMaxListBytes);

    // Records {"seq", "method", "path", "rawQuery", "query", "headers",
    // "body"} plus "form" and "files" for multipart bodies, and "bodyBytes"
    // with "bodyCut": true when the body was cut.
    void record(const httplib::Request &request);
    // The recorded requests, all or those of exactly one path, with a
    // sequence number over since, at most limit of them (the oldest). A body
    // whose JSON text is longer than maxBody bytes is left out (empty, with
    // "bodyCut": true); a request whose other members are, keeps only "seq",
    // "method" and "path" (with "cut": true).
    Json::Value list(const std::optional<std::string> &path = std::nullopt, std::size_t maxBody = kMaxBodyBytes,
                     std::int64_t since = 0, std::size_t limit = kMaxKept) const;
    // What an entry as list() gives it holds in the record: its JSON text
    // and kValueBytes for each value in it.
    static std::size_t heldBytes(const Json::Value &entry);
    // Forgets the recorded requests; sequence numbers go on counting.
    void clear();

private:
    struct Kept
    {
        Json::Value entry;
        std::size_t bodyText = 0;  // bytes of the body's JSON text
        std::size_t otherText = 0; // bytes of the rest of the entry's, its "seq" included
        std::size_t values = 0;    // values in the entry, itself and "seq" included
        std::size_t held() const { return bodyText + otherText + values * kValueBytes; }
    };

    const std::size_t m_maxKept;
    const std::size_t m_maxKeptBytes;
    const std::size_t m_maxListBytes;
    mutable std::mutex m_mutex;
    std::deque<Kept> m_requests;
    std::size_t m_keptBytes = 0;
    std::int64_t m_lastSeq = 0;
};

} // namespace schoolsim
