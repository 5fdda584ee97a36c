#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace demoteacher {

// Diagnostics of the demo teacher: one line per event, with the time, on
// standard error and, when a file is given, appended to that file too.
// Callers never hand it a secret or a text a user typed (only lengths).
class TeacherLog
{
public:
    TeacherLog() = default;
    ~TeacherLog();
    TeacherLog(const TeacherLog &) = delete;
    TeacherLog &operator=(const TeacherLog &) = delete;

    // Opens (appends to) the file, user-only when it is created; false when
    // it cannot be opened.
    bool openFile(const std::string &path);
    void write(const std::string &line);

private:
    std::mutex m_lock;
    std::FILE *m_file = nullptr;
};

} // namespace demoteacher
