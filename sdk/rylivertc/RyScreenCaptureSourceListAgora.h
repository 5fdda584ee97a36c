#pragma once

#include "rylivertc/private/RyScreenCaptureSourceList.h"

namespace RYL {

// The Agora engine's window list: as every back end's, except that an
// index it does not hold answers type -1 (no source).
class RyScreenCaptureSourceListAgora : public RyScreenCaptureSourceList
{
public:
    RyScreenCaptureSourceInfo getSourceInfo(int index) override;
};

} // namespace RYL
