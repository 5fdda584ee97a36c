#pragma once

#include "rymanager/IRyIMEventHandler.h"
#include "rymanager/IRyIMMessageHandler.h"
#include "rymanager/RyIMMessage.h"
#include "rymanager/RyIMMuteState.h"
#include "rymanager/RyManagerExport.h"

#include <cstdint>
#include <string>

namespace RYL {

// The chat of a classroom session: sends chat lines as signalling messages,
// asks the server to mute the room or a member, and turns the mute and chat
// messages of the signalling into events.
class RYMANAGER_API IRyIMManager
{
public:
    virtual ~IRyIMManager();

    // Registers for the chat and mute messages of the current signalling
    // session (again after each release of the signal manager) and reports
    // onInitialized. Returns 0.
    virtual int32_t init() = 0;
    // Ask the server; the local flags change only when the server's message
    // comes back. A failed reply is reported through onError.
    virtual void muteRoom(bool mute) = 0;
    virtual void muteUser(std::string userId, bool mute) = 0;
    // Sends a chat line: the record's message is prepared by the caller with
    // type 2020201; its body becomes {"text":..}. A failure is reported
    // through onError (-1020201).
    virtual void sendTextMessage(RyIMMessage *message) = 0;
    virtual void registerEventHandler(IRyIMEventHandler *handler) = 0;
    virtual void unregisterEventHandler(IRyIMEventHandler *handler) = 0;
    virtual void registerMessageHandler(IRyIMMessageHandler *handler) = 0;
    virtual void unregisterMessageHandler(IRyIMMessageHandler *handler) = 0;
    // True when the member, its room or the parent room is muted.
    virtual bool isMute() = 0;
    virtual RyIMMuteState getMuteState() = 0;
    // With true, messages meant for other sub groups are dropped.
    virtual void enableSubGroupMessageFilter(bool enable) = 0;
    // Forgets every handler; nothing reaches one after this returns.
    virtual void release() = 0;
};

} // namespace RYL

// The process-wide IM manager, made on the first call.
RYMANAGER_API RYL::IRyIMManager *getIMManager();
