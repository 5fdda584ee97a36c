/*
 * Keeps used buffers under one lock and hands out the most recently returned one whose capacity
 * suits the request, counting bytes by capacity rather than by content.
 */
#include "calyx/CalyxFramePool.h"

#include <utility>

namespace calyx {

std::vector<uchar> FramePool::get(size_t size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = m_buffers.size(); i-- > 0;) {
        const size_t capacity = m_buffers[i].capacity();
        // Too small would grow, too large would waste memory: for 460800 bytes, a capacity of
        // 900000 fits (half is 450000) and 1000000 does not (500000).
        if (capacity < size || capacity / 2 > size)
            continue;
        std::vector<uchar> buffer = std::move(m_buffers[i]);
        m_buffers.erase(m_buffers.begin() + static_cast<std::ptrdiff_t>(i));
        m_bytes -= capacity;
        // Clearing keeps the capacity, which is what the caller wants.
        buffer.clear();
        return buffer;
    }
    return {};
}

void FramePool::put(std::vector<uchar> buffer)
{
    const size_t capacity = buffer.capacity();
    if (capacity == 0)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_buffers.size() >= kMaxBuffers || m_bytes + capacity > kMaxBytes)
        return; // freed on return
    m_buffers.push_back(std::move(buffer));
    m_bytes += capacity;
}

void FramePool::clear()
{
    // Declared before the lock, so the buffers are freed after the mutex is released.
    std::vector<std::vector<uchar>> gone;
    std::lock_guard<std::mutex> lock(m_lock);
    gone.swap(m_buffers);
    m_bytes = 0;
}

size_t FramePool::count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_buffers.size();
}

size_t FramePool::bytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
}

} // namespace calyx
