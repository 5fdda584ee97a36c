/*
 * Builds each line in full before taking the lock, then writes and flushes it to standard error
 * and, once openFile() has succeeded, to the file, so lines from several threads do not mix.
 */
#include "demo-teacher/TeacherLog.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace demoteacher {

namespace {

std::string timeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // strftime has no field for parts of a second, so they are taken apart here: 1700000000042 ms
    // leaves 42, printed as ".042".
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
    return text;
}

} // namespace

TeacherLog::~TeacherLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool TeacherLog::openFile(const std::string &path)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; the mode
    // counts only when the file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::FILE *file = ::fdopen(fd, "a");
    // Until fdopen() succeeds the descriptor is still ours to close; afterwards fclose() closes
    // it.
    if (!file) {
        ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    return true;
}

void TeacherLog::write(const std::string &line)
{
    const std::string text = timeStamp() + " demo-teacher: " + line + "\n";
    std::lock_guard<std::mutex> lock(m_lock);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (m_file) {
        std::fputs(text.c_str(), m_file);
        std::fflush(m_file);
    }
}

} // namespace demoteacher
