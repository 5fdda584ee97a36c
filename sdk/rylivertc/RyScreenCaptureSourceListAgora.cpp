/*
 * Narrows the base lookup to indexes from 0 to getCount() - 1 and answers others with a record of
 * type -1.
 */
#include "rylivertc/RyScreenCaptureSourceListAgora.h"

namespace RYL {

RyScreenCaptureSourceInfo RyScreenCaptureSourceListAgora::getSourceInfo(int index)
{
    if (index >= 0 && index < getCount())
        return RyScreenCaptureSourceList::getSourceInfo(index);
    RyScreenCaptureSourceInfo none;
    none.type = -1;
    return none;
}

} // namespace RYL
