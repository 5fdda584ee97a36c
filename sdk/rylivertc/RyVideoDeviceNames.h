#pragma once

#include <string>

namespace RYL {

// The names of the machine's video devices, as the kernel lists them in
// "<root>/<device>/name".
class RyVideoDeviceNames
{
public:
    // True when one device under root is called name.
    static bool contains(const std::string &root, const std::string &name);
};

} // namespace RYL
