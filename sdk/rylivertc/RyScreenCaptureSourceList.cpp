/*
 * Holds a listing of capture sources, as a count and a map by index, which assign() replaces whole
 * and release() empties.
 */
#include "rylivertc/private/RyScreenCaptureSourceList.h"

namespace RYL {

RyScreenCaptureSourceList::RyScreenCaptureSourceList() = default;

RyScreenCaptureSourceList::~RyScreenCaptureSourceList()
{
    // In a destructor this runs this class's release(), not an override's.
    release();
}

int RyScreenCaptureSourceList::getCount()
{
    return m_count;
}

RyScreenCaptureSourceInfo RyScreenCaptureSourceList::getSourceInfo(int index)
{
    // find() keeps an unknown index from adding an entry.
    auto it = m_sources.find(index);
    return it == m_sources.end() ? RyScreenCaptureSourceInfo() : it->second;
}

void RyScreenCaptureSourceList::release()
{
    m_sources.clear();
    m_count = 0;
}

void RyScreenCaptureSourceList::assign(int count, std::map<int, RyScreenCaptureSourceInfo> sources)
{
    m_count = count;
    m_sources = std::move(sources);
}

} // namespace RYL
