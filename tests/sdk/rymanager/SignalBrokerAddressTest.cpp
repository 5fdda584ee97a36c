#include "rymanager/SignalBrokerAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every address the MQTT library connects to is taken as it is; only one no
// connection can be made to is named unusable (the manager's test shows the
// faults as the session sees them).
TEST(RyManagerSignalBrokerAddress, AddressesTheLibraryConnectsToAreTaken)
{
    for (const char *address :
         {"tcp://127.0.0.1:1883", "127.0.0.1:1883", "broker.school.example", "tcp://127.0.0.1", "mqtt://h:65535",
          "ssl://h:8883", "mqtts://h:8883", "ws://h:80/mqtt", "wss://h/mqtt", "tcp://[::1]:1883", "tcp://[::1]"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(RYL::signalBrokerAddressFault(address), "");
    }
    for (const char *address : {"", "unix://sock", "TCP://h:1", "tcp://[::1", "tcp://[]:1883", "ws:///mqtt",
                                "tcp://h:", "tcp://h:-1", "tcp://h:123456", "tcp://h\n:1"}) {
        SCOPED_TRACE(address);
        EXPECT_NE(RYL::signalBrokerAddressFault(address), "");
    }
}

} // namespace
