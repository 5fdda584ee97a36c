#pragma once

#include "rylivertc/RyCallbackGuard.h"

#include "hrtc/IHRTCEventHandler.h"

#include <mutex>

namespace RYL {

// Stands between an HRTC connection and the sub-engine that made it: the
// connection keeps calling the relay for as long as the SDK engine lives,
// while detach() (a barrier) cuts the sub-engine off when it is deleted.
class RyHrtcConnectionRelay : public huawei::rtc::IHRTCConnectionEventHandler
{
public:
    explicit RyHrtcConnectionRelay(huawei::rtc::IHRTCConnectionEventHandler *target);
    void detach();

    void onConnectionError(huawei::rtc::IHRTCConnection *c, int code, const char *message) override;
    void onConnectionWarning(huawei::rtc::IHRTCConnection *c, int code, const char *message) override;
    void onJoinRoomSuccess(huawei::rtc::IHRTCConnection *c) override;
    void onJoinRoomFailure(huawei::rtc::IHRTCConnection *c, int code) override;
    void onRejoinRoomSuccess(huawei::rtc::IHRTCConnection *c) override;
    void onLeaveRoom(huawei::rtc::IHRTCConnection *c) override;
    void onUserRoleChanged(huawei::rtc::IHRTCConnection *c, int oldRole, int newRole) override;
    void onRemoteUserOnline(huawei::rtc::IHRTCConnection *c, const char *userId) override;
    void onRemoteUserOffline(huawei::rtc::IHRTCConnection *c, const char *userId) override;
    void onRemoteAudioStateChanged(huawei::rtc::IHRTCConnection *c, const char *userId, int state) override;
    void onRemoteVideoStateChanged(huawei::rtc::IHRTCConnection *c, const char *userId, int state, int reason) override;
    void onRemoteAudioVolumeIndication(huawei::rtc::IHRTCConnection *c, const huawei::rtc::HRTCVolumeInfo *infos,
                                       unsigned count, int total) override;
    void onRemoteAuxiliaryStreamAvailable(huawei::rtc::IHRTCConnection *c, const char *userId, bool available) override;
    void onFirstRemoteVideoDecoded(huawei::rtc::IHRTCConnection *c, const char *userId, int width, int height) override;

private:
    // Runs `call` on the target unless detached.
    template <typename Call>
    void forward(Call call)
    {
        huawei::rtc::IHRTCConnectionEventHandler *target = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_guard.mutex());
            target = m_target;
            if (target)
                m_guard.enter();
        }
        if (!target)
            return;
        call(target);
        m_guard.leave();
    }

    RyCallbackGuard m_guard;
    huawei::rtc::IHRTCConnectionEventHandler *m_target;
};

} // namespace RYL
