#pragma once

#include "RyLiveEngineUnbound.h"

namespace RYL {

// The Xylink main engine, before its vendor library is bound: `init` fails
// with -10100. Its local preview frames are keyed by "LocalPreviewID".
class RyLiveEngineXyImpl : public RyLiveEngineUnbound
{
public:
    RyLiveEngineXyImpl()
        : RyLiveEngineUnbound("XYRTC", false, -10100)
    {
        setInitialState(2, 1);
    }

    static constexpr const char *LocalPreviewID = "LocalPreviewID";
};

} // namespace RYL
