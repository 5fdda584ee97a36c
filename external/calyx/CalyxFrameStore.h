#pragma once

#include "CalyxFramePool.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace RYL {
struct RyLiveVideoFrame;
}

namespace calyx {

// One I420 picture copied out of the SDK. Its buffer goes back to the pool
// it came from (while that pool still exists) when the frame goes.
struct VideoFrame {
  VideoFrame() = default;
  VideoFrame(const VideoFrame&) = delete;
  VideoFrame& operator=(const VideoFrame&) = delete;
  ~VideoFrame() {
    if (const std::shared_ptr<FramePool> owner = pool.lock()) owner->put(std::move(data));
  }

  QString uid;
  int type = 0;  // 1 a screen share
  uint width = 0;
  uint height = 0;
  std::vector<uchar> data;
  std::weak_ptr<FramePool> pool;
};

// The bridge-owned copies of the members' video frames. SDK render threads
// copy a frame in (take); the bridge's thread makes it the member's current
// picture (deliver), which frees the one before. At most a few frames of
// one member wait for the bridge's thread at a time: more are dropped, so a
// busy GUI thread never piles frames up.
class FrameStore {
 public:
  static constexpr int kMaxPending = 3;
  static constexpr uint kMaxSide = 4096;

  // A copy of an I420 frame, or null when the frame is refused (not I420,
  // empty, too large, shorter than its size says) or too many of its
  // member wait already.
  std::shared_ptr<VideoFrame> take(const char* uid, int type, const RYL::RyLiveVideoFrame& frame);
  // Called once for every frame that take gave, delivered or not.
  void settle(const VideoFrame& frame);
  // Keeps the frame as the member's current picture until its next one.
  void keep(const std::shared_ptr<VideoFrame>& frame);
  // Forgets every picture and the kept buffers (a new session).
  void clear();
  quint64 dropped() const { return m_dropped.load(); }

 private:
  // A member's stream: its uid and the frame type.
  struct Key {
    QString uid;
    int type;
    bool operator==(const Key& other) const { return type == other.type && uid == other.uid; }
  };
  friend uint qHash(const Key& key, uint seed) { return qHash(key.uid, seed) ^ uint(key.type); }

  std::mutex m_lock;
  QHash<Key, int> m_pending;
  QHash<Key, std::shared_ptr<VideoFrame>> m_current;
  // Frames go on any thread, some after this store: they hold it weakly.
  const std::shared_ptr<FramePool> m_pool = std::make_shared<FramePool>();
  std::atomic<quint64> m_dropped{0};
};

}  // namespace calyx
