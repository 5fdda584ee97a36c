#pragma once

#include "hrtc/HRTCTypes.h"

#include "rtcsim/RtcSimEndpoint.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace hrtcsim {

// One member's way into a simulated room: the endpoint, the views started
// on it and the role changes waiting for their confirmation. Shared by the
// engine's own room and every connection.
class HRTCRoomLink
{
public:
    explicit HRTCRoomLink(const std::string &name);

    rtcsim::Endpoint &endpoint() { return m_endpoint; }
    void journal(const std::string &line) { m_endpoint.journal(line); }

    int join(const std::string &app, const std::string &room, const huawei::rtc::HRTCJoinParam &param);
    int leave();
    int setRole(int role);
    // The (old, new) role pair that the role event reports.
    std::pair<int, int> confirmRole();

    std::string room() const;
    std::string user() const;

    int startView(const std::string &user, uintptr_t window, int streamValue, bool aux);
    int stopView(const std::string &user, bool aux);
    void stopAllViews();
    // True when the frames of (user, aux) go to the render events.
    bool selfRendered(const std::string &user, bool aux) const;

private:
    rtcsim::Endpoint m_endpoint;
    mutable std::mutex m_lock;
    std::string m_room;
    std::string m_user;
    int m_role = huawei::rtc::HRTC_ROLE_PLAYER;
    int m_confirmedRole = huawei::rtc::HRTC_ROLE_PLAYER;
    std::map<std::pair<std::string, bool>, uintptr_t> m_views;
};

// Copies a text into a fixed field, cut and zero-terminated.
void copyText(char *field, size_t size, const std::string &text);

} // namespace hrtcsim
