#pragma once

#include "rymanager/RyGroupInfo.h"
#include "rymanager/RyUserInfo.h"

#include <cstdint>
#include <string>

namespace RYL {

// The caller's handler of the room manager. Records handed over live only
// for the call.
class IRyRoomEventHandler
{
public:
    virtual ~IRyRoomEventHandler() = default;

    // The login has loaded room, scene, user and group data.
    virtual void onInitialized() {}
    virtual void onError(int32_t code, std::string message)
    {
        (void)code;
        (void)message;
    }
    virtual void onLoginSuccess() {}
    virtual void onLogout() {}
    virtual void onUserLogin(RyUserInfo user) { (void)user; }
    virtual void onUserChanged(RyUserInfo user) { (void)user; }
    virtual void onRoomStateChanged(int32_t status) { (void)status; }
    virtual void onParentRoomStateChanged(int32_t status) { (void)status; }
    // Not raised by the room manager.
    virtual void onReserved() {}
    virtual void onSubGroupChanged(RyGroupInfo group, RyGroupInfo subGroup)
    {
        (void)group;
        (void)subGroup;
    }
};

} // namespace RYL
