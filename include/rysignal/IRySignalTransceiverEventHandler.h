#pragma once

#include "rysignal/RySignalExport.h"

#include <cstdint>

namespace RYL {

// Connection events of a transceiver, implemented by the caller. Called on
// the MQTT library's threads, on the reconnect worker or on the thread of
// the caller's own operation, with the transceiver's state lock held: a
// handler must not call registerEventHandler, reconnect or release of the
// same transceiver from inside these methods.
class RYSIGNAL_API IRySignalTransceiverEventHandler
{
public:
    virtual ~IRySignalTransceiverEventHandler() = default;

    // New connection state: 2 connected, 3 connection lost, 5 closed.
    virtual void onConnectStateChanged(int32_t state) = 0;
    // Code 1 with "rconnecting" when the reconnect worker starts a pass.
    virtual void onWarning(int32_t code, const char *message) = 0;
    // Negative code (see RySignalErrorCode) with a message text.
    virtual void onError(int32_t code, const char *message) = 0;
};

} // namespace RYL
