#pragma once

#include "school-sim/PacedBody.h"
#include "school-sim/ShutdownSignal.h"

#include <httplib.h>

#include <string>

namespace schoolsim {

// Serves the files of one folder under "/files/<relative path>", with byte
// ranges. Every answer carries an ETag (size and modification time) and a
// Last-Modified; a Range whose If-Range names neither gets the whole file.
// Query parameters of the URL make the server misbehave on purpose:
// ignoreRange, ignoreIfRange, rangeStart, chunk + chunkDelayMs, stallAfter +
// stallMs, closeAfter, noLength, chunked.
class StaticFiles
{
public:
    static constexpr const char *kPrefix = "/files/";

    // dir may be empty: every file is then missing.
    StaticFiles(const std::string &dir, const ShutdownSignal &shutdown);

    static bool claims(const std::string &path);
    // Answers a GET or HEAD below kPrefix. Reads the Range header itself.
    void serve(const httplib::Request &request, httplib::Response &response) const;

private:
    // The real path of a regular file inside the folder; otherwise the
    // status to answer (404 missing, 403 outside the folder).
    int resolve(const std::string &relative, std::string &absolute) const;
    static bool readPacing(const httplib::Request &request, Pacing &pacing, std::string &error);

    std::string m_root; // canonical folder, empty when there is none
    const ShutdownSignal &m_shutdown;
};

} // namespace schoolsim
