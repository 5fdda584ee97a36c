#pragma once

#include <QtGlobal>

#include <memory>

namespace calyx {

struct VideoFrame;

// Marks the frame that the bridge's thread is delivering (while
// sigReceiveVideoData runs), so that a receiver can keep the picture past
// the signal by holding its owner rather than copying it. Scopes nest (a
// receiver may run a nested event loop); each restores the one it hid.
// Bridge's thread only.
class DeliveredFrame
{
public:
    explicit DeliveredFrame(std::shared_ptr<const VideoFrame> frame);
    ~DeliveredFrame();
    DeliveredFrame(const DeliveredFrame &) = delete;
    DeliveredFrame &operator=(const DeliveredFrame &) = delete;

    // The owner of data when data is the picture of the frame being
    // delivered now; null otherwise.
    static std::shared_ptr<const void> owner(const uchar *data);

private:
    const std::shared_ptr<const VideoFrame> m_frame;
    const DeliveredFrame *const m_outer;
    static const DeliveredFrame *s_current;
};

} // namespace calyx
