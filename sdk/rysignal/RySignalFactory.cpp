#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "rysignal/private/RySignal.h"

RYL::IRySignalTransceiver *getTransceiver(RYL::RY_SIGNAL_TRANSCEIVER_TYPE type)
{
    if (type != RYL::RY_SIGNAL_TRANSCEIVER_MQTT)
        return nullptr;
    // One per process, as no user deletes it: one per call would leak with every signal manager destroyed (tests).
    static RYL::RySignalTransceiverMqttImpl *instance = new RYL::RySignalTransceiverMqttImpl();
    return instance;
}
