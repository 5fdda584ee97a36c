#pragma once

#include "rymanager/RyBizCallback.h"

#include "rycommon/HttpRequest.h"

#include <string>
#include <vector>

namespace RYL {

// A request that went out over an HTTP-DNS address and may still be retried
// over the other addresses and finally over the host name.
struct RyPendingRequest
{
    std::vector<std::string> addresses;
    HttpRequest request;
    RyBizCallback callback;
};

} // namespace RYL
