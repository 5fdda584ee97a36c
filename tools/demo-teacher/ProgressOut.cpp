/*
 * Builds each progress line whole and writes it under one lock, so that lines from different
 * threads do not mix.
 */
#include "demo-teacher/ProgressOut.h"

#include <cstdio>

namespace demoteacher {

void ProgressOut::ready()
{
    line("demo-teacher ready");
}

void ProgressOut::lessonStart()
{
    line("demo-teacher lesson start");
}

void ProgressOut::step(size_t index, const std::string &name)
{
    line("demo-teacher step " + std::to_string(index) + " " + name);
}

void ProgressOut::lessonEnd()
{
    line("demo-teacher lesson end");
}

void ProgressOut::line(const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::fputs((text + "\n").c_str(), stdout);
    // A piped stdout is buffered in blocks, so without the flush a reader would wait.
    std::fflush(stdout);
}

} // namespace demoteacher
