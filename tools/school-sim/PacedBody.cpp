/*
 * Serves a response body through httplib content providers that pause, stall or cut the connection
 * at chosen offsets. apply wraps a Reader in one pacing provider and registers it in one of three
 * ways: with a known length, chunked, or ended by closing. httplib calls the provider again and
 * again with the offset reached so far, and each call waits if due, reads one piece and writes it.
 * Waits go through the ShutdownSignal, and a wait that reports false ends the body.
 */
#include "school-sim/PacedBody.h"

#include <algorithm>
#include <fstream>

namespace schoolsim {

namespace {
constexpr std::size_t kPlainPiece = 64 * 1024;
} // namespace

PacedBody::Reader PacedBody::textReader(std::string text)
{
    auto shared = std::make_shared<const std::string>(std::move(text));
    return [shared](std::size_t offset, std::size_t length, std::string &out) {
        // Comparing length with the remainder avoids the overflow that offset + length could have.
        if (offset > shared->size() || length > shared->size() - offset)
            return false;
        out.assign(*shared, offset, length);
        return true;
    };
}

PacedBody::Reader PacedBody::fileReader(const std::string &path, std::size_t start)
{
    // The stream is shared because a std::function must be copyable and an ifstream is not; copies
    // of the reader therefore share one file position, and each call seeks before it reads.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    return [file, start](std::size_t offset, std::size_t length, std::string &out) {
        if (!*file)
            return false;
        out.resize(length);
        file->seekg(static_cast<std::streamoff>(start + offset));
        file->read(out.data(), static_cast<std::streamsize>(length));
        // A short read counts as failure, so a file that ends before the announced length breaks
        // the body off instead of sending fewer bytes.
        return file->gcount() == static_cast<std::streamsize>(length);
    };
}

void PacedBody::apply(httplib::Response &response, std::size_t length, const std::string &contentType, Reader reader,
                      const Pacing &pacing, const ShutdownSignal &shutdown)
{
    if (length == 0) {
        // httplib takes a provider of length 0 for one of unknown length.
        response.set_content(std::string(), contentType);
        return;
    }
    // Held by pointer so that copies of the provider share the flag; without it every call past
    // stallAfter would stall again.
    auto stalled = std::make_shared<bool>(false);
    // Only the address is kept, and the provider runs after apply has returned, so the signal must
    // outlive the response.
    const ShutdownSignal *signal = &shutdown;
    auto provider = [reader, pacing, stalled, signal](std::size_t offset, std::size_t left, httplib::DataSink &sink) {
        if (pacing.closeAfter && offset >= *pacing.closeAfter)
            return false; // httplib drops the connection when a provider fails
        if (pacing.stallAfter && !*stalled && offset >= *pacing.stallAfter) {
            *stalled = true;
            if (!signal->sleepFor(std::chrono::milliseconds(pacing.stallMs)))
                return false;
        } else if (pacing.chunk > 0 && offset > 0 && offset % pacing.chunk == 0 && pacing.chunkDelayMs > 0) {
            if (!signal->sleepFor(std::chrono::milliseconds(pacing.chunkDelayMs)))
                return false;
        }

        // A piece ends at the next multiple of chunk, which the pause test above relies on: with
        // chunk 100 and offset 250 it is 50 bytes, and the next call pauses at 300.
        std::size_t piece = std::min(left, pacing.chunk > 0 ? pacing.chunk - offset % pacing.chunk : kPlainPiece);
        // Shortening the piece makes a later call land exactly on the stall or close offset: with
        // chunk 100 and stallAfter 130, the call at 100 sends 30 bytes and the call at 130 stalls.
        if (pacing.stallAfter && !*stalled && *pacing.stallAfter > offset)
            piece = std::min(piece, *pacing.stallAfter - offset);
        if (pacing.closeAfter && *pacing.closeAfter > offset)
            piece = std::min(piece, *pacing.closeAfter - offset);

        std::string bytes;
        if (!reader(offset, piece, bytes))
            return false;
        return sink.write(bytes.data(), bytes.size());
    };
    if (pacing.chunked) {
        // A provider that fails ends the body without its last chunk.
        response.set_chunked_content_provider(contentType,
                                              [provider, length](std::size_t offset, httplib::DataSink &sink) {
                                                  if (offset >= length) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  return provider(offset, length - offset, sink);
                                              });
        return;
    }
    if (!pacing.noLength) {
        response.set_content_provider(length, contentType, provider);
        return;
    }
    response.set_header("Connection", "close");
    response.set_content_provider(contentType, [provider, length](std::size_t offset, httplib::DataSink &sink) {
        // Dropping the connection is what ends such a body; httplib would
        // otherwise hold it open for the next request.
        if (offset >= length)
            return false;
        return provider(offset, length - offset, sink);
    });
}

} // namespace schoolsim
