#pragma once

namespace RYL {

// Strengths of the beauty effects, handed to the companion program as they
// are (no range is checked here).
struct RyBeautyEffectOptions
{
    int brightening = 0;
    int dermabrasioning = 0; // skin smoothing
    int beying = 0;          // eye enlarging
    int thining = 0;         // face thinning
};

} // namespace RYL
