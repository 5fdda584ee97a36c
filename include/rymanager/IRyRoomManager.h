#pragma once

#include "rymanager/IRyRoomEventHandler.h"
#include "rymanager/IRyUserCollection.h"
#include "rymanager/RyGroupInfo.h"
#include "rymanager/RyManagerExport.h"
#include "rymanager/RyRoomInfo.h"
#include "rymanager/RyRoomLoginParam.h"
#include "rymanager/RyStreamState.h"
#include "rymanager/RyUserInfo.h"

#include <cstdint>
#include <functional>
#include <string>

namespace RYL {

// The room manager of a classroom session: logs one member into one room,
// loads its room, scene, user and group data and keeps them current.
class RYMANAGER_API IRyRoomManager
{
public:
    virtual ~IRyRoomManager();

    virtual void registerRoomEventHandler(IRyRoomEventHandler *handler) = 0;
    virtual void login(RyRoomLoginParam param) = 0;
    virtual void logout() = 0;
    virtual int32_t getRoomState() = 0;
    virtual int32_t getParentRoomState() = 0;
    virtual RyRoomInfo getRoomInfo() = 0;
    virtual RyRoomInfo getParentRoomInfo() = 0;
    // The same collection every time, refreshed by the call; null until the
    // user list has arrived. The caller does not own it.
    virtual IRyUserCollection *getUserList() = 0;
    // Calls back exactly once with the member (an empty record when it
    // cannot be found).
    virtual void getUser(std::string userId, std::function<void(RyUserInfo)> callback) = 0;
    virtual void changeRoomState(int32_t state) = 0;
    virtual std::string getSceneData() = 0;
    virtual void syncScene() = 0;
    virtual RyGroupInfo getGroupInfo() = 0;
    virtual RyGroupInfo getSubGroupInfo() = 0;
    virtual void sendStreamStateChange(RyGroupStreamState state) = 0;
    virtual void sendStreamStateChange(RyRoomStreamState state) = 0;
    virtual void sendStreamStateChange(RyUserStreamState state) = 0;
    virtual int32_t release() = 0;
};

} // namespace RYL

// The process-wide room manager, made on the first call.
RYMANAGER_API RYL::IRyRoomManager *getRoomManager();
