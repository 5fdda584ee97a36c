#pragma once

#include "hrtc/HRTCRemoteCalls.h"
#include "hrtc/HRTCRoomLink.h"

#include "hrtc/IHRTCEngine.h"

#include <atomic>
#include <string>

namespace hrtcsim {

class HRTCEngineImpl;

// A further room of the engine: a member of its own in that room, whose
// events go to the connection's handler and whose frames go to the
// engine's render events under the connection's room id.
class HRTCConnectionImpl final : public HRTCRemoteCalls<huawei::rtc::IHRTCConnection>
{
public:
    HRTCConnectionImpl(HRTCEngineImpl &engine, const std::string &roomId,
                       huawei::rtc::IHRTCConnectionEventHandler *handler, int serial);
    ~HRTCConnectionImpl();

    const char *getRoomId() override { return m_roomId.c_str(); }
    int setJoinOption(int option) override;
    int joinRoom(const huawei::rtc::HRTCJoinParam &param, int option) override;
    int leaveRoom() override;
    int setUserRole(int role) override;

    const std::string &roomId() const { return m_roomId; }

private:
    HRTCRoomLink &link() override { return m_link; }
    void onEvent(const rtcsim::Event &event);
    void onVideo(const std::string &user, rtcsim::VideoFrame &frame);

    HRTCEngineImpl &m_engine;
    const std::string m_roomId;
    huawei::rtc::IHRTCConnectionEventHandler *const m_handler;
    HRTCRoomLink m_link;
};

// While on, role changes and screen-share starts and stops are not
// confirmed by events (a test switch).
bool confirmationsHeld();
// While joins are blocked (a test switch), joinRoom waits inside the call,
// as an SDK slow to start a join, until they are let through.
void waitWhileJoinsBlocked();

} // namespace hrtcsim
