#include "calyx/CalyxFrameStore.h"

#include "rylivertc/RyLiveRecords.h"

#include <cstring>

namespace calyx {

namespace {
constexpr int kI420 = 1;
}

std::shared_ptr<VideoFrame> FrameStore::take(const char *uid, int type, const RYL::RyLiveVideoFrame &frame)
{
    const uint w = frame.width;
    const uint h = frame.height;
    if (frame.pixelFormat != kI420 || !frame.data || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        ++m_dropped;
        return nullptr;
    }
    const size_t size = static_cast<size_t>(w) * h + 2 * (static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2));
    if (frame.length < size) {
        ++m_dropped;
        return nullptr;
    }
    const char *text = uid ? uid : "";
    auto copy = std::make_shared<VideoFrame>();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Looked up by the SDK's own bytes; a copy of them only for a new stream.
        const Key lookup{QByteArray::fromRawData(text, int(std::strlen(text))), type};
        auto it = m_streams.find(lookup);
        if (it == m_streams.end()) {
            auto stream = std::make_shared<FrameStream>();
            stream->uid = QString::fromUtf8(text);
            stream->type = type;
            it = m_streams.insert(Key{QByteArray(text), type}, stream);
        }
        FrameStream &stream = *it.value();
        if (stream.pending >= kMaxPending) {
            ++m_dropped;
            return nullptr;
        }
        ++stream.pending;
        copy->stream = &stream;
        copy->uid = stream.uid;
    }
    copy->type = type;
    copy->width = w;
    copy->height = h;
    // One pass over the picture into a buffer that is mapped already: no
    // zeroing first, no fresh pages.
    copy->data = m_pool->get(size);
    const auto *from = reinterpret_cast<const uchar *>(frame.data);
    copy->data.assign(from, from + size);
    copy->pool = m_pool;
    return copy;
}

void FrameStore::settle(const VideoFrame &frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (frame.stream && frame.stream->pending > 0)
        --frame.stream->pending;
}

void FrameStore::deliver(const std::shared_ptr<VideoFrame> &frame)
{
    std::shared_ptr<VideoFrame> before;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        FrameStream *stream = frame->stream;
        if (!stream)
            return;
        if (stream->pending > 0)
            --stream->pending;
        before = std::move(stream->current);
        stream->current = frame;
    }
    // The picture before goes back to the pool outside the lock.
}

void FrameStore::clear()
{
    std::vector<std::shared_ptr<VideoFrame>> gone;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_streams.begin(); it != m_streams.end();) {
            FrameStream &stream = *it.value();
            if (stream.current)
                gone.push_back(std::move(stream.current));
            // A stream with frames under way stays: they settle against it.
            if (stream.pending == 0)
                it = m_streams.erase(it);
            else
                ++it;
        }
    }
    gone.clear();
    m_pool->clear();
}

} // namespace calyx
