#pragma once

#include <atomic>
#include <string>

namespace RYL {

// The RTC back end of the session (1 TRTC, 2 Agora, 3 HRTC, 4 Xylink; 1 at
// start), set by the live-resources reply.
extern std::atomic<int> livePlatform;

// The back end named by a platform text, or 0 for an unknown text.
int livePlatformOf(const std::string &platform);

} // namespace RYL
