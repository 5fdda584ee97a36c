#pragma once

#include "rysignal/RySignalExport.h"

namespace RYL {

// Receiver of the messages of one topic (or of the point-to-point traffic),
// implemented by the caller. Called on the MQTT library's thread; the texts
// are valid only during the call. The payload ends at its first NUL byte.
// A handler may publish, subscribe or unsubscribe from inside onMessage, but
// must not release the transceiver there.
class RYSIGNAL_API IRySignalTransceiverMessageHandler
{
public:
    virtual ~IRySignalTransceiverMessageHandler() = default;

    virtual void onMessage(const char *topic, const char *payload) = 0;
};

} // namespace RYL
