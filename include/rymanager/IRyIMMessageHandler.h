#pragma once

#include "rymanager/RyIMMessage.h"

namespace RYL {

// The caller's handler of received chat lines. Called on the signal
// manager's dispatch worker; the record is valid only for the call.
class IRyIMMessageHandler
{
public:
    virtual ~IRyIMMessageHandler() = default;

    virtual void onTextMessage(RyIMMessage *message) { (void)message; }
};

} // namespace RYL
