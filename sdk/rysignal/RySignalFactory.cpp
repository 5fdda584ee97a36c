#include "RySignalTransceiverMqttImpl.h"

#include "rysignal/RySignal.h"

RYL::IRySignalTransceiver *getTransceiver(RYL::RY_SIGNAL_TRANSCEIVER_TYPE type)
{
    if (type != RYL::RY_SIGNAL_TRANSCEIVER_MQTT)
        return nullptr;
    // One transceiver for the whole process; it lives until the process ends.
    static RYL::RySignalTransceiverMqttImpl *instance = new RYL::RySignalTransceiverMqttImpl();
    return instance;
}
