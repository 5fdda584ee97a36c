#pragma once

#include "hrtc/IHRTCEngine.h"

namespace RYL {

// The vendor object through which an HRTC engine reaches the remote users
// of its room: the SDK engine for the main room, a connection for a
// sub-engine's room. Both name these operations alike, so one call serves
// either; an empty room stands for neither.
class RyHrtcRoom
{
public:
    RyHrtcRoom() = default;
    explicit RyHrtcRoom(huawei::rtc::IHRTCEngine *engine)
        : m_engine(engine)
    {
    }
    explicit RyHrtcRoom(huawei::rtc::IHRTCConnection *connection)
        : m_connection(connection)
    {
    }

    explicit operator bool() const { return m_engine || m_connection; }

    // The result of call(object) on the room's object; -1 without one.
    template <typename Call>
    int run(Call call) const
    {
        if (m_engine)
            return call(*m_engine);
        if (m_connection)
            return call(*m_connection);
        return -1;
    }

private:
    huawei::rtc::IHRTCEngine *m_engine = nullptr;
    huawei::rtc::IHRTCConnection *m_connection = nullptr;
};

} // namespace RYL
