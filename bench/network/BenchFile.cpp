/*
 * Makes, measures, flushes and compares the files that downloads are checked against. make() ends
 * with sync(), and same() asks sizeOf() first, so files of different length are told apart without
 * reading them.
 */
#include "BenchFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::size_t kPiece = 1 << 20;
} // namespace

bool BenchFile::make(const std::string &path, std::uint64_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::vector<std::uint64_t> piece(kPiece / sizeof(std::uint64_t));
    // The fixed seed makes the content repeatable, and it must not be zero, since xorshift would
    // then yield only zeros.
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    for (std::uint64_t written = 0; written < size;) {
        for (std::uint64_t &word : piece) {
            // xorshift64: different bytes at every offset, cheap to make.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // The last piece may be shorter: 200000000 bytes take 190 full pieces and one of 770560.
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - written));
        out.write(reinterpret_cast<const char *>(piece.data()), static_cast<std::streamsize>(length));
        written += length;
    }
    // Closing hands the stream's buffered bytes to the system, which has to come before the sync,
    // and records a failed write in the stream's state.
    out.close();
    // On disk before anything is timed: its write-back must not compete
    // with the first download.
    return out && sync(path);
}

bool BenchFile::sync(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

bool BenchFile::same(const std::string &a, const std::string &b)
{
    const std::int64_t size = sizeOf(a);
    // A missing file has size -1, so two missing files do not count as the same.
    if (size < 0 || size != sizeOf(b))
        return false;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(kPiece), y(kPiece);
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount()
            || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(first.gcount())) != 0)
            return false;
    }
    // A short read at the end stops the loop with eof set; a file that failed to open or read has
    // no eof and gives false.
    return first.eof() && second.eof();
}

std::int64_t BenchFile::sizeOf(const std::string &path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}
