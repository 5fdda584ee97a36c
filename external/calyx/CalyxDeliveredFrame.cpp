/*
 * Lets a receiver turn the raw data pointer of the picture being delivered into shared ownership.
 * Each DeliveredFrame makes itself current while it lives and then restores the outer one, so
 * nested deliveries must end innermost first.
 */
#include "calyx/CalyxDeliveredFrame.h"

#include "calyx/CalyxFrameStore.h"

#include <utility>

namespace calyx {

const DeliveredFrame *DeliveredFrame::s_current = nullptr;

DeliveredFrame::DeliveredFrame(std::shared_ptr<const VideoFrame> frame)
    : m_frame(std::move(frame))
    , m_outer(s_current)
{
    s_current = this;
}

DeliveredFrame::~DeliveredFrame()
{
    s_current = m_outer;
}

std::shared_ptr<const void> DeliveredFrame::owner(const uchar *data)
{
    const DeliveredFrame *current = s_current;
    if (!data || !current || !current->m_frame || current->m_frame->data.data() != data)
        return nullptr;
    // Shares the frame's ownership, pointing at its picture.
    return std::shared_ptr<const void>(current->m_frame, data);
}

} // namespace calyx
