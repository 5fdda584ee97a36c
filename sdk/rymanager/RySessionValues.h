#pragma once

#include "rymanager/RyRoomRecords.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace RYL {

// The session values of the library: written by the room manager, read by
// the other managers and the business API. The records behind the pointers
// are guarded by sessionUserLock(); the token by its own lock, through the
// two functions below (it is written on an HTTP worker). The app id is
// written by a login and read on HTTP and signalling threads.
extern std::atomic<int32_t> sessionAppId;
std::string sessionTokenCopy();
void setSessionToken(const std::string &token);
// The "userSid" of the last accepted signalling resources reply: the session
// id that kick-out messages are compared with. Written on an HTTP worker,
// read on the dispatch worker.
std::string sessionUserSidCopy();
void setSessionUserSid(const std::string &userSid);
extern RyRoomUser *sessionCurrentUser;
extern RyRoomRecord *sessionRoom;
extern RyRoomRecord *sessionParentRoom;
extern RyGroupRecord *sessionGroup;
// The member's sub group ("subGroup" of the group reply), set and cleared
// with sessionGroup.
extern RyGroupRecord *sessionSubGroup;
extern std::vector<RyRoomUser> *sessionUserList;

} // namespace RYL
