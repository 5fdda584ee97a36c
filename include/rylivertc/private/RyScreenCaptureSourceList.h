//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyLiveRtc API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rylivertc/IRyScreenCaptureSourceList.h"

#include <map>

namespace RYL {

// The source list that every back end shares: a count and an ordered map
// from index to source.
class RYLIVERTC_API RyScreenCaptureSourceList : public IRyScreenCaptureSourceList
{
public:
    RyScreenCaptureSourceList();
    ~RyScreenCaptureSourceList() override;

    int getCount() override;
    RyScreenCaptureSourceInfo getSourceInfo(int index) override;
    void release() override;

    // Replaces count and content.
    void assign(int count, std::map<int, RyScreenCaptureSourceInfo> sources);

private:
    int m_count = 0;
    std::map<int, RyScreenCaptureSourceInfo> m_sources;
};

} // namespace RYL
