/*
 * Answers from the base listing where it can, and keeps a placeholder in m_added for each other
 * index asked for, until release() clears both.
 */
#include "rylivertc/RyScreenCaptureSourceListHRTC.h"

#include "rylivertc/RyEngineLog.h"

#include "rycommon/RyLogParams.h"

namespace RYL {

RyScreenCaptureSourceInfo RyScreenCaptureSourceListHRTC::getSourceInfo(int index)
{
    if (index >= 0 && index < getCount())
        return RyScreenCaptureSourceList::getSourceInfo(index);
    // Asking again for the same outside index finds its earlier entry, so the map grows once per
    // distinct index.
    auto it = m_added.find(index);
    if (it == m_added.end()) {
        RyScreenCaptureSourceInfo empty;
        empty.type = -1;
        it = m_added.emplace(index, empty).first;
    }
    return it->second;
}

void RyScreenCaptureSourceListHRTC::release()
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "ScreenCaptureSourceList release").add("channelId", "");
    W(r);
    m_added.clear();
    RyScreenCaptureSourceList::release();
}

} // namespace RYL
