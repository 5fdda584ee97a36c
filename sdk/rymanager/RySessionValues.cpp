/*
 * Holds the session's values as process-wide globals. The app id is atomic, while the token and
 * the user sid each have a mutex and are handed out as copies, so no caller keeps a reference to
 * text that another thread may replace.
 */
#include "rymanager/RySessionValues.h"

#include <mutex>

namespace RYL {

std::atomic<int32_t> sessionAppId{0};

namespace {
std::mutex tokenLock;
std::string token; // guarded by tokenLock
std::mutex userSidLock;
std::string userSid; // guarded by userSidLock
} // namespace

std::string sessionTokenCopy()
{
    std::lock_guard<std::mutex> lock(tokenLock);
    // The returned copy is made before the guard releases the mutex.
    return token;
}

void setSessionToken(const std::string &value)
{
    std::lock_guard<std::mutex> lock(tokenLock);
    token = value;
}

std::string sessionUserSidCopy()
{
    std::lock_guard<std::mutex> lock(userSidLock);
    return userSid;
}

void setSessionUserSid(const std::string &value)
{
    std::lock_guard<std::mutex> lock(userSidLock);
    userSid = value;
}

// Null means there is no such record, which copyCurrentUser and copyRoom turn into false.
RyRoomUser *sessionCurrentUser = nullptr;
RyRoomRecord *sessionRoom = nullptr;
RyRoomRecord *sessionParentRoom = nullptr;
RyGroupRecord *sessionGroup = nullptr;
RyGroupRecord *sessionSubGroup = nullptr;
std::vector<RyRoomUser> *sessionUserList = nullptr;

} // namespace RYL
