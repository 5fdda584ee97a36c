#pragma once

#include <cstdint>
#include <string>

// A large file of deterministic bytes for the download benchmarks, and the
// byte-for-byte check of a downloaded copy. Both work in 1 MB pieces, so
// neither ever holds the file in memory.
class BenchFile
{
public:
    // Writes `size` bytes to path; false when it could not be written.
    static bool make(const std::string &path, std::uint64_t size);
    // True when both files exist and hold the same bytes.
    static bool same(const std::string &a, const std::string &b);
    // Waits until the file's content is on disk; false when it could not.
    static bool sync(const std::string &path);
    // The size of a file, -1 when it is missing.
    static std::int64_t sizeOf(const std::string &path);
};
