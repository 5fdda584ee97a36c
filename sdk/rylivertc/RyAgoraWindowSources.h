#pragma once

#include "rylivertc/RyLiveRecords.h"

#include <cstdint>
#include <map>

namespace RYL {

// The windows that the Agora engine can share: visible top-level windows
// with a title, numbered from 0 in the order the window system gives them.
class RyAgoraWindowSources
{
public:
    static std::map<int, RyScreenCaptureSourceInfo> enumerate();

    // One window of the enumeration; `value` is the table being filled.
    // Always true: the enumeration goes on.
    static bool enumWindowSource(HWND window, intptr_t value);
};

} // namespace RYL
