/*
 * Answers whether a script step may play by reading the pace file afresh on each call, so a raised
 * number counts at the next question.
 */
#include "demo-teacher/PaceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace demoteacher {

namespace {

// More digits than any script's step count needs: a longer number is no pace.
constexpr size_t kMaxDigits = 6;

} // namespace

PaceFile::PaceFile(std::string path)
    : m_path(std::move(path))
{
}

bool PaceFile::allows(size_t index) const
{
    if (m_path.empty())
        return true;
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    char text[16];
    ssize_t length;
    do {
        length = ::read(fd, text, sizeof text);
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    size_t last = 0;
    size_t digits = 0;
    // Reading ends at the first non-digit, so "12\n" gives 12; a failed read has length -1 and
    // yields no digits.
    for (ssize_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > kMaxDigits)
            return false;
        last = last * 10 + size_t(text[i] - '0');
    }
    return digits > 0 && index <= last;
}

} // namespace demoteacher
