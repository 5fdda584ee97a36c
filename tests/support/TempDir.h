#pragma once

#include <string>

namespace testsupport {

// A folder below the system's temporary folder that lives as long as the
// object; everything in it is removed at destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    // Absolute path of a file or folder below this one.
    std::string file(const std::string &relative) const;
    // Writes a file below this folder (creating its folders) and returns its path.
    std::string write(const std::string &relative, const std::string &content) const;

private:
    std::string m_path;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string &path);

} // namespace testsupport
