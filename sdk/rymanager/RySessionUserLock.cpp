/*
 * One function-local lock, built on first use, serves all callers. The copy functions hold it
 * shared across both the null test and the copy, and leave the output untouched when they return
 * false.
 */
#include "rymanager/RySessionUserLock.h"

#include "rymanager/RySessionValues.h"

#include <mutex>

namespace RYL {

std::shared_mutex &sessionUserLock()
{
    static std::shared_mutex lock;
    return lock;
}

bool copyCurrentUser(RyRoomUser &user)
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    if (!sessionCurrentUser)
        return false;
    user = *sessionCurrentUser;
    return true;
}

bool copyRoom(RyRoomRecord &room)
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    if (!sessionRoom)
        return false;
    room = *sessionRoom;
    return true;
}

} // namespace RYL
