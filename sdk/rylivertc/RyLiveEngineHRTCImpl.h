#pragma once

#include "RyLiveEngineUnbound.h"

namespace RYL {

// The HRTC main engine, before its vendor library is bound: `init` fails
// with -10100 (-10102 for an empty application id).
class RyLiveEngineHRTCImpl : public RyLiveEngineUnbound
{
public:
    RyLiveEngineHRTCImpl()
        : RyLiveEngineUnbound("HWRTC", true, -10100)
    {
        setInitialState(2, 1);
    }
};

} // namespace RYL
