#pragma once

#include "rylivertc/RyLiveRecords.h"

namespace RYL {

// The screens and windows that can be shared. Owned by the engine, which
// refills the same object on every request; the caller never deletes it.
class RYLIVERTC_API IRyScreenCaptureSourceList
{
public:
    virtual ~IRyScreenCaptureSourceList() = default;
    virtual int getCount() = 0;
    // A copy; an index not in the list yields an empty record.
    virtual RyScreenCaptureSourceInfo getSourceInfo(int index) = 0;
    // Empties the list; the object stays.
    virtual void release() = 0;
};

} // namespace RYL
