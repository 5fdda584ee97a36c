/*
 * Gives each new request context a request id of its own.
 */
#include "rymanager/RyRequestContext.h"

#include "rymanager/RyManagerHelpers.h"

namespace RYL {

RyRequestContext::RyRequestContext()
    : requestId(makeRequestId())
{
}

} // namespace RYL
