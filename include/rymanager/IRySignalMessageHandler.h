#pragma once

#include "rymanager/RyManagerExport.h"
#include "rymanager/RySignalMessage.h"

#include <vector>

namespace RYL {

// Receives the signalling messages of the types it is registered for. The
// SDK never deletes a handler. Records handed over live only for the call.
class RYMANAGER_API IRySignalMessageHandler
{
public:
    virtual ~IRySignalMessageHandler();

    // A message of a registered type arrived.
    virtual void onMessage(RySignalMessage *message);
    // Sending a message of a registered type failed; nothing was published.
    virtual void onSendMessageFail(RySignalMessage *message);
    // Messages held back while reconnecting, oldest first (offline handlers).
    virtual void onOfflineMessages(const std::vector<RySignalMessage> &messages);
};

} // namespace RYL
