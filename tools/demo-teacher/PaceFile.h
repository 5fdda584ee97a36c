#pragma once

#include <cstddef>
#include <string>

namespace demoteacher {

// The pace a test sets for the script: a small file that holds the index of
// the last step the teacher may play. A test that checks each step as it
// comes raises it after each check, so that a slow run holds the lesson
// back instead of falling behind it. A missing, empty or unreadable file
// lets no step through; without a path every step may play.
class PaceFile
{
public:
    explicit PaceFile(std::string path);

    bool allows(size_t index) const;

private:
    std::string m_path;
};

} // namespace demoteacher
