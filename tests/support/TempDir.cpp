/*
 * Makes a uniquely named folder for a test, builds paths and writes files below it, and reads
 * files back byte for byte.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "kwo-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports failure without throwing, which would end the program in a
    // destructor.
    fs::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string &relative) const
{
    return (fs::path(m_path) / relative).string();
}

std::string TempDir::write(const std::string &relative, const std::string &content) const
{
    const fs::path target = fs::path(m_path) / relative;
    fs::create_directories(target.parent_path());
    // The stream closes on return, so the caller finds the content flushed.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    return target.string();
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace testsupport
