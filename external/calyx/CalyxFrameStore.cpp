#include "CalyxFrameStore.h"

#include "rylivertc/RyLiveRecords.h"


namespace calyx {

namespace {
constexpr int kI420 = 1;
}

std::shared_ptr<VideoFrame> FrameStore::take(const char* uid, int type, const RYL::RyLiveVideoFrame& frame) {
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
  const QString user = QString::fromUtf8(uid ? uid : "");
  {
    std::lock_guard<std::mutex> lock(m_lock);
    int& pending = m_pending[Key{user, type}];
    if (pending >= kMaxPending) {
      ++m_dropped;
      return nullptr;
    }
    ++pending;
  }
  auto copy = std::make_shared<VideoFrame>();
  copy->uid = user;
  copy->type = type;
  copy->width = w;
  copy->height = h;
  // One pass over the picture into a buffer that is mapped already: no
  // zeroing first, no fresh pages.
  copy->data = m_pool->get(size);
  const auto* from = reinterpret_cast<const uchar*>(frame.data);
  copy->data.assign(from, from + size);
  copy->pool = m_pool;
  return copy;
}

void FrameStore::settle(const VideoFrame& frame) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto it = m_pending.find(Key{frame.uid, frame.type});
  if (it != m_pending.end() && --it.value() <= 0) m_pending.erase(it);
}

void FrameStore::keep(const std::shared_ptr<VideoFrame>& frame) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_current.insert(Key{frame->uid, frame->type}, frame);
}

void FrameStore::clear() {
  QHash<Key, std::shared_ptr<VideoFrame>> gone;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    gone.swap(m_current);
  }
  gone.clear();
  m_pool->clear();
}

}  // namespace calyx
