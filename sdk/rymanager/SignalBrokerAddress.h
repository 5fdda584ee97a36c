#pragma once

#include <string>

namespace RYL {

// What makes a broker address of the signalling resources one that no
// connection can be made to, "" when it may be connected to. The MQTT
// library takes "[scheme://]host[:port]" (tcp without a scheme); an address
// that is empty, has a scheme the library refuses, no host or a port
// outside 1 to 65535 is one whose connection would only be retried until
// the login's time ran out. The text names the fault, never the address.
std::string signalBrokerAddressFault(const std::string &address);

} // namespace RYL
