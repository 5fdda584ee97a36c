#pragma once

#include <cstdint>

namespace RYL {

// Kinds of signalling transceiver that getTransceiver can make. Its type is
// fixed, so that a kind this library does not know is a value the factory can
// turn down.
enum RY_SIGNAL_TRANSCEIVER_TYPE : int32_t {
    RY_SIGNAL_TRANSCEIVER_MQTT = 0,
};

// Connection states returned by IRySignalTransceiver::getConnectState and
// passed to IRySignalTransceiverEventHandler::onConnectStateChanged.
enum RySignalConnectState : int32_t {
    RY_SIGNAL_STATE_IDLE = 0,         // constructed, never connected
    RY_SIGNAL_STATE_RECONNECTING = 1, // the reconnect worker began a pass
    RY_SIGNAL_STATE_CONNECTED = 2,    // connected, stored topics subscribed again
    RY_SIGNAL_STATE_LOST = 3,         // the connection was lost
    RY_SIGNAL_STATE_CLOSED = 5,       // disconnected on request, or released
};

// Codes handed to IRySignalTransceiverEventHandler::onError.
enum RySignalErrorCode : int32_t {
    RY_SIGNAL_ERR_INIT = -1000101,        // the MQTT client could not be created
    RY_SIGNAL_ERR_CONNECT = -1000201,     // a connection attempt failed or could not start
    RY_SIGNAL_ERR_RECONNECT = -1000202,   // a reconnection was refused (logged only)
    RY_SIGNAL_ERR_DISCONNECT = -1000204,  // the disconnect failed
    RY_SIGNAL_ERR_SUBSCRIBE = -1000301,   // a subscription failed
    RY_SIGNAL_ERR_UNSUBSCRIBE = -1000302, // an unsubscription failed
    RY_SIGNAL_ERR_PUBLISH = -1000401,     // a publication failed
};

// The one warning code (message "rconnecting"): the reconnect worker starts
// a reconnection pass.
constexpr int32_t RY_SIGNAL_WARN_RECONNECTING = 1;

// The message type of a chat line: the number before the bar of its
// signalling text ("2020201|{..}"), on the wire and in a recorded lesson.
// The SDK sends and reads chat under it, and its users name it by this.
constexpr int32_t RY_SIGNAL_CHAT_MESSAGE_TYPE = 2020201;

} // namespace RYL
