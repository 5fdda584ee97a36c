#pragma once

#include <string>

namespace RYL {

// The virtual-camera package's green-screen library, opened once per
// process and never closed. Only its "SetGreenValue" entry is used.
class RyVerdilLibrary
{
public:
    using SetGreenValue = int (*)(int index, int value);

    // Opens the library at path (a trusted package file) on the first call
    // and keeps its entry; later calls do nothing.
    static void load(const std::string &path);
    // The process-wide entry; null when the library or the entry is missing.
    static SetGreenValue setGreenValue();
};

} // namespace RYL
