#pragma once

#include "rylivertc/private/RyScreenCaptureSourceList.h"

#include <map>

namespace RYL {

// The HRTC engine's source list: an index outside the listing adds an
// empty entry of type -1; release() is logged.
class RyScreenCaptureSourceListHRTC : public RyScreenCaptureSourceList
{
public:
    RyScreenCaptureSourceInfo getSourceInfo(int index) override;
    void release() override;

private:
    std::map<int, RyScreenCaptureSourceInfo> m_added;
};

} // namespace RYL
