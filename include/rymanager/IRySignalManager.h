#pragma once

#include "rymanager/IRySignalEventHandler.h"
#include "rymanager/IRySignalMessageHandler.h"
#include "rymanager/RyManagerExport.h"
#include "rymanager/RySignalMessage.h"

#include <cstdint>

namespace RYL {

class IRySignalTransceiver;

// The signalling manager of a classroom session: fetches the signalling
// resources, configures the MQTT transceiver, keeps the heartbeat, sends
// messages on their topics and dispatches received ones by type.
class RYMANAGER_API IRySignalManager
{
public:
    virtual ~IRySignalManager();

    virtual void registerMessageHandler(int32_t type, IRySignalMessageHandler *handler) = 0;
    virtual void unregisterMessageHandler(int32_t type, IRySignalMessageHandler *handler) = 0;
    virtual void registerOfflineMessageHandler(IRySignalMessageHandler *handler) = 0;
    virtual void unregisterOfflineMessageHandler(IRySignalMessageHandler *handler) = 0;
    // Fills the sender fields of the record, then publishes it; a failure is
    // reported to the handlers of its type through onSendMessageFail.
    virtual void sendSignalMessage(RySignalMessage *message) = 0;
    // The transceiver once the resources are known, else null. The caller
    // connects it.
    virtual IRySignalTransceiver *getSignalTransceiver() = 0;
    virtual void registerSignalEventHandler(IRySignalEventHandler *handler) = 0;
    virtual void unregisterSignalEventHandler(IRySignalEventHandler *handler) = 0;
    // With true, a kick-out message carrying another session id ends this
    // session.
    virtual void init(bool sessionCheck) = 0;
    virtual void init() = 0;
    virtual void release() = 0;
    virtual void enableSubGroupMessageFilter(bool enable) = 0;
};

} // namespace RYL

// The process-wide signal manager, made on the first call.
RYMANAGER_API RYL::IRySignalManager *getSignalManager();
