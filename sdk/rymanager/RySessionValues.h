#pragma once

#include "RyRoomRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RYL {

// The session values of the library: written by the room manager, read by
// the other managers and the business API (plain variables, no lock).
extern int32_t sessionAppId;
extern std::string sessionToken;
extern RyRoomUser *sessionCurrentUser;
extern RyRoomRecord *sessionRoom;
extern RyRoomRecord *sessionParentRoom;
extern RyGroupRecord *sessionGroup;
extern std::vector<RyRoomUser> *sessionUserList;

} // namespace RYL
