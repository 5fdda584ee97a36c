#include "RyRequestContext.h"

#include "RyManagerHelpers.h"

namespace RYL {

RyRequestContext::RyRequestContext()
    : requestId(makeRequestId())
{
}

} // namespace RYL
