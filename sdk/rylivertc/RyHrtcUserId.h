#pragma once

#include <string>

namespace RYL {

// The caller-facing id of an HRTC user id: the part after its first "."
// (the room prefix of a sub-engine's member); an id without "." stays whole.
inline std::string hrtcCallerId(const std::string &vendorId)
{
    const auto dot = vendorId.find('.');
    return dot == std::string::npos ? vendorId : vendorId.substr(dot + 1);
}

} // namespace RYL
