#pragma once

#include "rysignal/RySignalExport.h"

#include "rysignal/IRySignalTransceiverEventHandler.h"
#include "rysignal/IRySignalTransceiverMessageHandler.h"
#include "rysignal/RySignalTypes.h"
#include "rysignal/RyTransceiverConfig.h"

#include <cstdint>

namespace RYL {

// The SDK's signalling transceiver over an MQTT broker. Obtained once per
// process through getTransceiver and never deleted by the caller.
//
// Expected order: init, registerEventHandler (the first registration after
// init attaches the MQTT callbacks), subscribe per topic (and with "" for
// point-to-point messages), connect; then publish / subscribe / unsubscribe
// as needed; disconnect or release. After release the cycle may start again
// with init.
//
// The transceiver copies the configuration, topics and payloads; it keeps
// only the handler pointers, which must stay valid until release.
class RYSIGNAL_API IRySignalTransceiver
{
public:
    // A transceiver that is destroyed releases itself first.
    virtual ~IRySignalTransceiver() = default;

    // Keeps the configuration, prepares the connect options and creates the
    // MQTT client; failures reach onError with -1000101.
    virtual void init(RyTransceiverConfig config) = 0;
    // Starts an asynchronous connection attempt unless already connected;
    // the outcome arrives through the event handlers.
    virtual void connect() = 0;
    // Asks the MQTT library to reconnect; ignored in state 5.
    virtual void reconnect() = 0;
    // When connected, disconnects and returns once the library finished.
    virtual void disconnect() = 0;
    // Appends the handler (a null pointer is kept and skipped).
    virtual void registerEventHandler(IRySignalTransceiverEventHandler *handler) = 0;
    // Current state, one of RySignalConnectState.
    virtual int32_t getConnectState() = 0;
    // Sends the text to the topic with QoS 0, not retained; nothing unless
    // connected; returns when the library reports the publication complete.
    virtual void publish(const char *topic, const char *payload) = 0;
    // Stores the handler for the topic and subscribes with QoS 1 (at once
    // when connected, else at the next connection). The topic may be an
    // MQTT filter. The empty topic registers the point-to-point handler,
    // which receives messages on topics containing "p2p" that no other
    // handler takes, and subscribes nothing.
    virtual void subscribe(const char *topic, IRySignalTransceiverMessageHandler *handler) = 0;
    // Unsubscribes the topic and forgets its handler; `reserved` is ignored.
    virtual void unsubscribe(const char *topic, void *reserved) = 0;
    // Switches the transceiver's own reconnect worker on or off.
    virtual void setAutoReconnect(bool enable) = 0;
    virtual bool getAutoReconnect() = 0;
    // Forgets handlers and topics, disconnects, ends the reconnect worker
    // and destroys the client; state 5. Always returns 0.
    virtual int32_t release() = 0;
};

} // namespace RYL
