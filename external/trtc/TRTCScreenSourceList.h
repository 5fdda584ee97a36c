#pragma once

#include "trtc/TRTCTypeDef.h"

#include "rtcsim/RtcSimTypes.h"

#include <vector>

namespace trtcsim {

// The screens and windows of one getScreenCaptureSources call; release()
// frees it. Thumbnails point into the simulated world, which keeps them.
class TRTCScreenSourceList : public trtc::ITRTCScreenCaptureSourceList
{
public:
    explicit TRTCScreenSourceList(std::vector<rtcsim::ScreenSource> sources);
    uint32_t getCount() override;
    trtc::TRTCScreenCaptureSourceInfo getSourceInfo(uint32_t index) override;
    void release() override;

private:
    std::vector<rtcsim::ScreenSource> m_sources;
};

} // namespace trtcsim
