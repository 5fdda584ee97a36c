#include "HRTCRoomLink.h"

#include <cstring>

namespace hrtcsim {

void copyText(char *field, size_t size, const std::string &text)
{
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

HRTCRoomLink::HRTCRoomLink(const std::string &name)
    : m_endpoint(name)
{
}

int HRTCRoomLink::join(const std::string &app, const std::string &room, const huawei::rtc::HRTCJoinParam &param)
{
    const std::string user = param.userId ? param.userId : "";
    if (room.empty() || user.empty() || user.size() > huawei::rtc::kHRTCMaxUserIdSize || !param.signature
        || !*param.signature)
        return 1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_room = room;
        m_user = user;
        m_role = m_confirmedRole = param.role;
        m_views.clear();
    }
    m_endpoint.enter(app, room, user, param.role == huawei::rtc::HRTC_ROLE_JOINER, 0);
    return 0;
}

int HRTCRoomLink::leave()
{
    if (!m_endpoint.inRoom())
        return 1;
    m_endpoint.unsubscribeAll();
    m_endpoint.exit();
    std::lock_guard<std::mutex> lock(m_lock);
    m_views.clear();
    return 0;
}

int HRTCRoomLink::setRole(int role)
{
    if (role != huawei::rtc::HRTC_ROLE_JOINER && role != huawei::rtc::HRTC_ROLE_PLAYER)
        return 1;
    if (!m_endpoint.inRoom())
        return 2;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_role = role;
    }
    m_endpoint.switchRole(role == huawei::rtc::HRTC_ROLE_JOINER);
    return 0;
}

std::pair<int, int> HRTCRoomLink::confirmRole()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int old = m_confirmedRole;
    m_confirmedRole = m_role;
    return {old, m_role};
}

std::string HRTCRoomLink::room() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_room;
}

std::string HRTCRoomLink::user() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_user;
}

int HRTCRoomLink::startView(const std::string &user, uintptr_t window, int streamValue, bool aux)
{
    if (user.empty())
        return 1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_views[{user, aux}] = window;
    }
    (void)streamValue;
    m_endpoint.subscribe(user, aux ? rtcsim::kSubStream : rtcsim::kMainStream, true);
    return 0;
}

int HRTCRoomLink::stopView(const std::string &user, bool aux)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_views.erase({user, aux});
    }
    m_endpoint.subscribe(user, aux ? rtcsim::kSubStream : rtcsim::kMainStream, false);
    return 0;
}

void HRTCRoomLink::stopAllViews()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_views.clear();
    }
    m_endpoint.unsubscribeAll();
}

bool HRTCRoomLink::selfRendered(const std::string &user, bool aux) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_views.find({user, aux});
    return it != m_views.end() && it->second == 1;
}

} // namespace hrtcsim
