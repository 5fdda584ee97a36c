/*
 * Turns a "/files/" URL into an answer with the file's bytes, or into a 400, 403, 404 or 416.
 * serve() has resolve() map the path to a real file, reads the pacing parameters, takes size and
 * validators from stat, settles a half-open byte range [start, end) with its headers, and hands
 * that range to PacedBody. The folder is resolved once, in the constructor, and requests change no
 * member; the shutdown signal is held by reference and must outlive the object.
 */
#include "school-sim/StaticFiles.h"

#include "school-sim/Replies.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace schoolsim {

namespace {
// ::realpath allocates the result when its second argument is null, hence the free. A path that
// does not exist gives an empty string, which resolve() answers with 404.
std::string realPath(const std::string &path)
{
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

bool hasParentStep(const std::string &relative)
{
    std::size_t begin = 0;
    // Looks at each step between slashes: "a/../b" is caught at its second step, while "..." and
    // "a..b" are ordinary names.
    while (begin <= relative.size()) {
        std::size_t end = relative.find('/', begin);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(begin, end - begin, "..") == 0 && end - begin == 2)
            return true;
        begin = end + 1;
    }
    return false;
}

// A non-negative decimal number of a query parameter; absent leaves out unchanged.
bool readNumber(const httplib::Request &request, const char *name, std::optional<std::size_t> &out, std::string &error)
{
    if (!request.has_param(name))
        return true;
    const std::string text = request.get_param_value(name);
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts signs and leading spaces and stops at a stray character, so the digits are
    // checked apart; errno, cleared beforehand, tells an overflow. The limit of SIZE_MAX / 2 keeps
    // the casts to std::int64_t in readPacing() from turning negative.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || errno == ERANGE
        || value > static_cast<unsigned long long>(SIZE_MAX / 2)) {
        error = std::string("query parameter \"") + name + "\" must be a non-negative number";
        return false;
    }
    out = static_cast<std::size_t>(value);
    return true;
}

bool flagSet(const httplib::Request &request, const char *name)
{
    const std::string value = request.get_param_value(name);
    return value == "1" || value == "true";
}

// A strong validator that changes whenever the file's size or time changes.
std::string entityTag(const struct stat &info)
{
    return "\"" + std::to_string(info.st_size) + "-" + std::to_string(info.st_mtim.tv_sec) + "."
           + std::to_string(info.st_mtim.tv_nsec) + "\"";
}

bool endsWith(const std::string &text, const char *suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Web pages and their scripts and styles are served as such, so that a
// browser shows them; every other file is plain bytes. A file without an
// extension is a page when it begins like one (an address such as
// "/files/exercise_qa" names a page).
std::string contentTypeOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (endsWith(name, ".html") || endsWith(name, ".htm"))
        return "text/html; charset=utf-8";
    if (endsWith(name, ".js"))
        return "text/javascript; charset=utf-8";
    if (endsWith(name, ".css"))
        return "text/css; charset=utf-8";
    if (name.find('.') == std::string::npos) {
        std::FILE *file = std::fopen(path.c_str(), "rb");
        // Room for the 14 characters of "<!doctype html" and a zero. An unreadable or shorter file
        // fails the comparison and is served as plain bytes.
        char head[15] = {};
        const std::size_t got = file ? std::fread(head, 1, sizeof head - 1, file) : 0;
        if (file)
            std::fclose(file);
        std::string start(head, got);
        for (char &c : start)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (start.rfind("<!doctype html", 0) == 0)
            return "text/html; charset=utf-8";
    }
    return "application/octet-stream";
}

std::string httpDate(std::time_t when)
{
    std::tm parts{};
    ::gmtime_r(&when, &parts);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return std::string(text, length);
}
} // namespace

// A folder that does not exist leaves the root empty too, and resolve() then answers 404 for every
// file.
StaticFiles::StaticFiles(const std::string &dir, const ShutdownSignal &shutdown)
    : m_root(dir.empty() ? std::string() : realPath(dir))
    , m_shutdown(shutdown)
{
}

bool StaticFiles::claims(const std::string &path)
{
    return path.rfind(kPrefix, 0) == 0;
}

int StaticFiles::resolve(const std::string &relative, std::string &absolute) const
{
    if (m_root.empty() || relative.empty())
        return 404;
    // A zero byte would end the C string early in realPath(), so that the path looked up would
    // differ from the one checked here.
    if (relative.front() == '/' || relative.find('\0') != std::string::npos || hasParentStep(relative))
        return 403;
    const std::string real = realPath(m_root + "/" + relative);
    if (real.empty())
        return 404;
    // The closing slash makes the comparison respect the folder's boundary: with the root
    // "/srv/sim", "/srv/sim2/a" does not pass.
    const std::string inside = m_root.back() == '/' ? m_root : m_root + "/";
    if (real.compare(0, inside.size(), inside) != 0)
        return 403; // a symbolic link that leads out of the folder
    struct stat info = {};
    if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 404;
    absolute = real;
    return 200;
}

bool StaticFiles::readPacing(const httplib::Request &request, Pacing &pacing, std::string &error)
{
    std::optional<std::size_t> chunk, chunkDelay, stallMs;
    if (!readNumber(request, "chunk", chunk, error) || !readNumber(request, "chunkDelayMs", chunkDelay, error)
        || !readNumber(request, "stallAfter", pacing.stallAfter, error)
        || !readNumber(request, "stallMs", stallMs, error)
        || !readNumber(request, "closeAfter", pacing.closeAfter, error))
        return false;
    // Missing numbers become 0 here, while stallAfter and closeAfter stay optional, so that a
    // given 0 can be told from none.
    pacing.chunk = chunk.value_or(0);
    pacing.chunkDelayMs = static_cast<std::int64_t>(chunkDelay.value_or(0));
    pacing.stallMs = static_cast<std::int64_t>(stallMs.value_or(0));
    pacing.noLength = flagSet(request, "noLength");
    pacing.chunked = flagSet(request, "chunked");
    return true;
}

void StaticFiles::serve(const httplib::Request &request, httplib::Response &response) const
{
    std::string path;
    const int found = resolve(request.path.substr(std::string(kPrefix).size()), path);
    if (found == 403)
        return replies::failure(response, 403, "path outside the files folder");
    if (found != 200)
        return replies::failure(response, 404, "no such file");

    Pacing pacing;
    std::optional<std::size_t> rangeStart;
    std::string error;
    if (!readPacing(request, pacing, error) || !readNumber(request, "rangeStart", rangeStart, error))
        return replies::failure(response, 400, error);

    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return replies::failure(response, 404, "no such file");
    const std::size_t size = static_cast<std::size_t>(info.st_size);

    const std::string etag = entityTag(info);
    const std::string lastModified = httpDate(info.st_mtim.tv_sec);
    response.set_header("ETag", etag);
    response.set_header("Last-Modified", lastModified);
    // A Range with an If-Range that names another version of the file gets
    // the whole file.
    bool rangeValid = true;
    if (request.has_header("If-Range") && !flagSet(request, "ignoreIfRange")) {
        // Both forms are compared as exact text; a date merely later than the file's is no match.
        const std::string validator = request.get_header_value("If-Range");
        rangeValid = validator == etag || validator == lastModified;
    }

    std::size_t start = 0;
    std::size_t end = size; // one past the last byte sent
    response.status = 200;
    // httplib has already checked the syntax of the Range header; only its
    // first range is served.
    if (!request.ranges.empty() && flagSet(request, "wholeAs206")) {
        // A broken server: the whole file as a part, without Content-Range.
        response.status = 206;
    } else if (!request.ranges.empty() && rangeValid && !flagSet(request, "ignoreRange")) {
        const auto range = request.ranges.front();
        if (range.first < 0) { // "bytes=-N": the last N bytes
            // Of 1000 bytes, "bytes=-200" starts at 800, "bytes=-5000" at 0, and "bytes=-0" at
            // 1000, which the check further down answers with 416.
            const auto suffix = static_cast<std::size_t>(range.second);
            start = suffix == 0 ? size : (suffix < size ? size - suffix : 0);
        } else {
            start = static_cast<std::size_t>(range.first);
            // An open range such as "bytes=100-" has -1 as its end; that, or an end at or past the
            // size, leaves end at the size. "bytes=100-199" gives end 200.
            if (range.second >= 0 && static_cast<std::size_t>(range.second) < size)
                end = static_cast<std::size_t>(range.second) + 1;
        }
        // Content-Range names this shifted start too. For "bytes=100-199" of 1000 bytes,
        // rangeStart=50 sends 50-199, while rangeStart=500 lies past the end and sends 500-999.
        if (rangeStart) {
            start = *rangeStart;
            if (start >= end)
                end = size;
        }
        // An empty file ends here for any range, as no start is below 0; returning now also keeps
        // end - 1 from wrapping under zero.
        if (start >= size) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(end - 1) + "/"
                                                 + std::to_string(size));
    }
    response.set_header("Accept-Ranges", "bytes");
    PacedBody::apply(response, end - start, contentTypeOf(path), PacedBody::fileReader(path, start), pacing,
                     m_shutdown);
}

} // namespace schoolsim
