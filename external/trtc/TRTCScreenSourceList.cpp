/*
 * Answers indexed queries over a stored list of capture sources, lending pointers to its texts and
 * thumbnails instead of copying them.
 */
#include "trtc/TRTCScreenSourceList.h"

namespace trtcsim {

TRTCScreenSourceList::TRTCScreenSourceList(std::vector<rtcsim::ScreenSource> sources)
    : m_sources(std::move(sources))
{
}

uint32_t TRTCScreenSourceList::getCount()
{
    return static_cast<uint32_t>(m_sources.size());
}

trtc::TRTCScreenCaptureSourceInfo TRTCScreenSourceList::getSourceInfo(uint32_t index)
{
    trtc::TRTCScreenCaptureSourceInfo info;
    if (index >= m_sources.size())
        return info;
    // Has to be a reference: sourceName points into this element's string, and would dangle if
    // taken from a local copy.
    const rtcsim::ScreenSource &s = m_sources[index];
    // Type 1 is a screen; every other value counts as a window.
    info.type = s.type == 1 ? trtc::TRTCScreenCaptureSourceTypeScreen : trtc::TRTCScreenCaptureSourceTypeWindow;
    info.sourceId = reinterpret_cast<HWND>(s.id);
    info.sourceName = s.name.c_str();
    info.thumbBGRA.buffer = reinterpret_cast<const char *>(s.thumb);
    info.thumbBGRA.length = s.thumbLength;
    info.thumbBGRA.width = s.thumbWidth;
    info.thumbBGRA.height = s.thumbHeight;
    return info;
}

void TRTCScreenSourceList::release()
{
    delete this;
}

} // namespace trtcsim
