/*
 * Copies the shared session values into one object, so that callers can go on without holding the
 * session lock.
 */
#include "rymanager/RyLiveSession.h"

#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include <shared_mutex>

namespace RYL {

RyLiveSession RyLiveSession::copy()
{
    RyLiveSession session;
    session.appId = sessionAppId;
    session.token = sessionTokenCopy();
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    // The assignment is also the condition: a null pointer leaves the flag false and the record at
    // its defaults. The shared lock keeps exclusive writers out until all five are copied.
    if ((session.hasUser = sessionCurrentUser != nullptr))
        session.user = *sessionCurrentUser;
    if ((session.hasRoom = sessionRoom != nullptr))
        session.room = *sessionRoom;
    if ((session.hasParentRoom = sessionParentRoom != nullptr))
        session.parentRoom = *sessionParentRoom;
    if ((session.hasGroup = sessionGroup != nullptr))
        session.group = *sessionGroup;
    if ((session.hasSubGroup = sessionSubGroup != nullptr))
        session.subGroup = *sessionSubGroup;
    return session;
}

} // namespace RYL
