#include "RySessionValues.h"

namespace RYL {

int32_t sessionAppId = 0;
std::string sessionToken;
RyRoomUser *sessionCurrentUser = nullptr;
RyRoomRecord *sessionRoom = nullptr;
RyRoomRecord *sessionParentRoom = nullptr;
RyGroupRecord *sessionGroup = nullptr;
std::vector<RyRoomUser> *sessionUserList = nullptr;

} // namespace RYL
