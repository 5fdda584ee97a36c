#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One classroom signalling message. On the wire it travels as the decimal
// message type, "|", and a compact JSON envelope:
//   {"body":..,"code":..,"target":{..},"user":{"id":..,"name":..,"role":..}}
// Types are grouped by family: 2010xxx room and session, 2020xxx chat,
// 2030xxx live.
//
// A plain value record; handlers receive a pointer that is valid only for
// the duration of the call and copy what they keep.
struct RySignalMessage
{
    // Message type: the number before the bar. Selects the publish topic
    // when sending and the handlers when receiving.
    int32_t type = 0;
    // The sending member ("user"/"role", "user"/"id", "user"/"name").
    int32_t role = 0;
    // Delivery scopes chosen by the sender ("target"/"msgScope", "target"/"scope").
    int32_t msgScope = 3;
    int32_t scope = 0;
    // Unique code of the message ("code"); receivers drop duplicates by it.
    std::string code;
    std::string userId;
    std::string userName;
    // Type-specific payload, itself usually a JSON text ("body").
    std::string body;
    // Room of the sender and its parent room ("target"/"parentRoomId", "target"/"roomId").
    int32_t parentRoomId = 0;
    int32_t roomId = 0;
    // Group and sub-group the message is meant for; a received subGroupId
    // may list several ids separated by commas.
    std::string groupId;
    std::string subGroupId;
    // Users the message is addressed to ("target"/"user"), may be empty.
    std::vector<std::string> targetUsers;
    // Carried between the SDK and its caller; never sent.
    int64_t spare1 = 0;
    int64_t spare2 = 0;
    // Opaque context: written as "target"/"sessionContext", read from the
    // top-level "sessionContext".
    std::string sessionContext;
};
