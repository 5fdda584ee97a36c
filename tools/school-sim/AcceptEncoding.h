#pragma once

#include <httplib.h>

#include <string>

namespace schoolsim {

// The codings the server may compress an answer with. The library
// compresses with brotli at its highest quality whenever a client accepts
// it (libcurl and the library's own client do), which cost the server more
// processor time than all its other work on a test run; such an answer is
// sent with gzip, which those clients accept too, or as it is.
namespace acceptencoding {

// The list of an Accept-Encoding header without its "br" entries.
std::string withoutBrotli(const std::string &accepted);
// Rewrites the request's Accept-Encoding headers so; the library reads
// them only once the handler has answered.
void leaveOutBrotli(httplib::Request &request);

} // namespace acceptencoding
} // namespace schoolsim
