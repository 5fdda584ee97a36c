#pragma once

#include "rycommon/private/WinsockUser.h"

#include <vector>

namespace RYL {
namespace ryc {

// One event for a socket work loop.
struct SocketMessage
{
    enum Kind { Closed = 0, Data = 1, Connected = 2 };

    int kind = Data;
    SOCKET socket = WinsockUser::kInvalidSocket;
    std::vector<char> data;
};

} // namespace ryc
} // namespace RYL
