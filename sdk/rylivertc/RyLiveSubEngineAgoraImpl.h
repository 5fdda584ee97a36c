#pragma once

#include "RyLiveEngineUnbound.h"

namespace RYL {

// An Agora sub-engine: `init` accepts any non-empty application id
// without an Agora engine (-10102 for an empty one); the operations that
// would need the engine do nothing.
class RyLiveSubEngineAgoraImpl : public RyLiveEngineUnbound
{
public:
    RyLiveSubEngineAgoraImpl()
        : RyLiveEngineUnbound("ARTC", true, 0)
    {
        setInitialState(0, 0);
    }

    int observerKey() const { return m_observerKey; }
    int release() override
    {
        m_observerKey = -1;
        return RyLiveEngineUnbound::release();
    }

private:
    int m_observerKey = -1;
};

} // namespace RYL
