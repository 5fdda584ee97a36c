#pragma once

#include <QtGlobal>

#include <cstddef>
#include <mutex>
#include <vector>

namespace calyx {

// The buffers of frames that went, kept for the next frames of about their
// size: a steady stream of frames then reuses memory that is mapped already
// instead of asking the system for fresh pages (and zeroing them) every
// frame. While frames wait for the GUI thread more of them are alive than
// there are members, so the pool keeps up to kMaxBuffers buffers, and at
// most kMaxBytes bytes; anything more is freed. Any thread.
class FramePool
{
public:
    static constexpr size_t kMaxBuffers = 64;
    static constexpr size_t kMaxBytes = size_t(32) << 20;

    // A kept buffer that holds size bytes without growing (and not more than
    // twice that), emptied; an empty one when none fits.
    std::vector<uchar> get(size_t size);
    // Keeps the buffer while there is room, else frees it.
    void put(std::vector<uchar> buffer);
    // Frees every kept buffer.
    void clear();
    size_t count() const;
    size_t bytes() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::vector<uchar>> m_buffers;
    size_t m_bytes = 0;
};

} // namespace calyx
