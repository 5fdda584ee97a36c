#pragma once

#include <cstdint>
#include <string>

// Configuration of one use of a transceiver, passed by value to
// RYL::IRySignalTransceiver::init. The fields named "reserved..." and appId
// are carried but not read by the transceiver.
struct RyTransceiverConfig
{
    std::string appId;               // application id in decimal (carried only)
    std::string reservedText1;       // carried only
    std::string userName;            // MQTT user name
    std::string password;            // MQTT password (never logged)
    std::string clientId;            // MQTT client identifier
    std::string serverUri;           // broker URI: scheme, host and port ("tcp://host:1883")
    std::string reservedText2;       // carried only
    std::string reservedText3;       // carried only
    bool automaticReconnect = false; // the MQTT library's own automatic reconnection
    int32_t reservedNumber1 = 0;     // carried only
    int32_t keepAliveInterval = 0;   // MQTT keep-alive interval in seconds
    int32_t reservedNumber2 = 0;     // carried only
};

namespace RYL {
using ::RyTransceiverConfig;
} // namespace RYL
