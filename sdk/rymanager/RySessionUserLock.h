#pragma once

#include "rymanager/RyRoomRecords.h"

#include <shared_mutex>

namespace RYL {

// The one reader-writer lock over the user records of the session (the
// current user, the user list) and the room and group records behind the
// session values. The room manager writes them under the exclusive lock;
// every manager that reads them takes the shared lock and copies.
std::shared_mutex &sessionUserLock();

// A copy of the current user, or false when there is none.
bool copyCurrentUser(RyRoomUser &user);
// A copy of the room record, or false when there is none.
bool copyRoom(RyRoomRecord &room);

} // namespace RYL
