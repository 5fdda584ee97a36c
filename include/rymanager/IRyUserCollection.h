#pragma once

#include "rymanager/RyManagerExport.h"
#include "rymanager/RyUserInfo.h"

#include <cstdint>

namespace RYL {

// The members of a room by index, as the room manager last listed them.
class RYMANAGER_API IRyUserCollection
{
public:
    virtual ~IRyUserCollection();

    virtual int32_t count() = 0;
    // A copy of the member at index; an index without a member gives an
    // empty record.
    virtual RyUserInfo at(int32_t index) = 0;
    virtual void clear() = 0;
};

} // namespace RYL
