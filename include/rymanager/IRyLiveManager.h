#pragma once

#include "rymanager/IRyLiveEventHandler.h"
#include "rymanager/IRyLiveMessageHandler.h"
#include "rymanager/RyLiveStreamState.h"
#include "rymanager/RyManagerExport.h"
#include "rymanager/RyTempLiveParam.h"

#include "rylivertc/IRyLiveEngine.h"
#include "rylivertc/RyLiveRecords.h"

#include <functional>
#include <string>

namespace RYL {

// The live manager of a classroom session: loads the live resources of the
// room, its parent room and the member's sub group after the room login,
// initialises the RTC engines of the back end the server named and hands
// out their join records; follows the live signalling; sends the member's
// co-host requests; opens a temporary group and asks for the mix stream.
class RYMANAGER_API IRyLiveManager
{
public:
    virtual ~IRyLiveManager();

    virtual void registerLiveEventHandler(IRyLiveEventHandler *handler) = 0;
    virtual void registerMessageHandler(IRyLiveMessageHandler *handler) = 0;
    // Starts loading the live resources; 0.
    virtual int initialize() = 0;
    virtual void sendApplyMessage() = 0;
    virtual void sendCancelApplyMessage() = 0;
    virtual void sendInviteMessage(std::string targetUserId) = 0;
    virtual void sendStopMessage(std::string targetUserId) = 0;
    virtual void sendApplyAgreeMessage(std::string userId) = 0;
    virtual RyLiveJoinContext getJoinParm() = 0;
    virtual RyLiveJoinContext getSubJoinParm() = 0;
    virtual RyLiveJoinContext getParentRoomJoinParm() = 0;
    virtual RyLiveStreamState getStreamState() = 0;
    // The engines stay the manager's; valid until its release.
    virtual IRyLiveEngine *getLiveEngine() = 0;
    virtual IRyLiveEngine *getSubLiveEngine() = 0;
    virtual std::string parseUserIdFromLiveUid(std::string uid) = 0;
    virtual void initTempLiveEngine(const RyTempLiveParam &param) = 0;
    virtual RyLiveJoinContext getTempGroupJoinParm() = 0;
    virtual IRyLiveEngine *getTempLiveEngine() = 0;
    // Ends the engines' use and forgets the handlers; 0.
    virtual int release() = 0;
    // The room user id of an RTC user id, given to the function at once or
    // from a reply thread.
    virtual void getUserIdByLiveUid(std::string uid, std::function<void(const std::string &)> callback) = 0;
    // Asks the server to mix the member's stream, retrying on a worker.
    virtual void setMixStream() = 0;
};

} // namespace RYL

// The process-wide live manager, made on the first call.
RYMANAGER_API RYL::IRyLiveManager *getLiveManager();
