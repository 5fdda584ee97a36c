#pragma once

#include <mutex>
#include <string>

namespace demoteacher {

// The lines that other programs read on standard output, each flushed at
// once: "demo-teacher ready", "demo-teacher lesson start",
// "demo-teacher step <index> <name>", "demo-teacher lesson end". Nothing
// else goes to standard output.
class ProgressOut
{
public:
    void ready();
    void lessonStart();
    void step(size_t index, const std::string &name);
    void lessonEnd();

private:
    void line(const std::string &text);

    std::mutex m_lock;
};

} // namespace demoteacher
