#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// The values that accompany every call of the business API. A new context
// carries a fresh request id; a manager filling one for a call sets appId,
// roomId, token (and groupId where the call needs it) from the session and
// draws a fresh request id into it, so each call carries its own id.
struct RyRequestContext
{
    RyRequestContext();

    int32_t appId = 0;
    std::string requestId;
    std::string sdkVersion = "3.9.8";
    int32_t sdkType = 14;
    int32_t roomId = -1;
    std::string token;
    std::string groupId;
};

} // namespace RYL
