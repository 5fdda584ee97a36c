#pragma once

#include "calyx/CalyxFramePool.h"

#include <QByteArray>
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

struct FrameStream;

// One I420 picture copied out of the SDK. Its buffer goes back to the pool
// it came from (while that pool still exists) when the frame goes.
struct VideoFrame
{
    VideoFrame() = default;
    VideoFrame(const VideoFrame &) = delete;
    VideoFrame &operator=(const VideoFrame &) = delete;
    ~VideoFrame()
    {
        if (const std::shared_ptr<FramePool> owner = pool.lock())
            owner->put(std::move(data));
    }

    QString uid;
    int type = 0; // 1 a screen share
    uint width = 0;
    uint height = 0;
    std::vector<uchar> data;
    std::weak_ptr<FramePool> pool;
    // The member's stream in the store, while the frame is pending (between
    // take and settle or deliver); not for use after that.
    FrameStream *stream = nullptr;
};

// A member's stream as the store knows it: its uid (one text shared by all
// of its frames), the frames taken and not yet settled, and its current
// picture. Made on the stream's first frame; under the store's lock.
struct FrameStream
{
    QString uid;
    int type = 0;
    int pending = 0;
    std::shared_ptr<VideoFrame> current;
};

// The bridge-owned copies of the members' video frames. SDK render threads
// copy a frame in (take); the bridge's thread makes it the member's current
// picture (deliver), which frees the one before. At most a few frames of
// one member wait for the bridge's thread at a time: more are dropped, so a
// busy GUI thread never piles frames up.
class FrameStore
{
public:
    static constexpr int kMaxPending = 3;
    static constexpr uint kMaxSide = 4096;

    // A copy of an I420 frame, or null when the frame is refused (not I420,
    // empty, too large, shorter than its size says) or too many of its
    // member wait already.
    std::shared_ptr<VideoFrame> take(const char *uid, int type, const RYL::RyLiveVideoFrame &frame);
    // Called once for every frame that take gave and that is not delivered.
    void settle(const VideoFrame &frame);
    // Called once for every frame that take gave and that is delivered: it
    // settles the frame and keeps it as the member's current picture until
    // its next one.
    void deliver(const std::shared_ptr<VideoFrame> &frame);
    // Forgets every picture and the kept buffers (a new session), and the
    // streams that no frame waits for.
    void clear();
    quint64 dropped() const { return m_dropped.load(); }

private:
    // A member's stream: the SDK's uid as it came (no text is made for a
    // frame of a known stream) and the frame type.
    struct Key
    {
        QByteArray uid;
        int type;
        bool operator==(const Key &other) const { return type == other.type && uid == other.uid; }
    };
    friend uint qHash(const Key &key, uint seed) { return qHash(key.uid, seed) ^ uint(key.type); }

    std::mutex m_lock;
    QHash<Key, std::shared_ptr<FrameStream>> m_streams;
    // Frames go on any thread, some after this store: they hold it weakly.
    const std::shared_ptr<FramePool> m_pool = std::make_shared<FramePool>();
    std::atomic<quint64> m_dropped{0};
};

} // namespace calyx
