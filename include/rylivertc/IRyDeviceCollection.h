#pragma once

#include "rylivertc/RyDeviceInfo.h"

namespace RYL {

// The devices of the last enumeration. The device manager owns the one
// collection and refills it on every enumeration; the caller never deletes it.
class RYLIVERTC_API IRyDeviceCollection
{
public:
    virtual ~IRyDeviceCollection() = default;
    virtual int getCount() = 0;
    // An index that is not in the collection gives an empty record.
    virtual RyDeviceInfo getDeviceInfo(int index) = 0;
    // Empties the collection; the object stays.
    virtual void release() = 0;
};

} // namespace RYL
