#pragma once

#include "school-sim/ShutdownSignal.h"

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace schoolsim {

// How a response body is handed out: in pieces with pauses, with one long
// stall, or cut off after some bytes (the connection is then dropped).
struct Pacing
{
    std::size_t chunk = 0;                 // bytes per piece; 0: no pieces
    std::int64_t chunkDelayMs = 0;         // pause between pieces
    std::optional<std::size_t> stallAfter; // stall once after this many bytes
    std::int64_t stallMs = 0;
    std::optional<std::size_t> closeAfter; // drop the connection after this many bytes
    bool noLength = false;                 // no Content-Length: the body ends with the connection
    bool chunked = false;                  // chunked framing (no Content-Length): its last chunk ends it

    bool active() const { return chunk > 0 || stallAfter || closeAfter || noLength || chunked; }
};

// A content provider for httplib responses that follows a Pacing; the length
// is announced unless the pacing says otherwise. The body comes from a reader, so that files are read piece by piece.
class PacedBody
{
public:
    // Reads length bytes at offset of the body into out; false on failure.
    using Reader = std::function<bool(std::size_t offset, std::size_t length, std::string &out)>;

    static Reader textReader(std::string text);
    // Reads the file from byte start on.
    static Reader fileReader(const std::string &path, std::size_t start);

    // Sets the response body to `length` bytes from reader, paced.
    static void apply(httplib::Response &response, std::size_t length, const std::string &contentType, Reader reader,
                      const Pacing &pacing, const ShutdownSignal &shutdown);
};

} // namespace schoolsim
