/*
 * Builds one media record from a JSON element and keeps it nearly constant: the position, the
 * active flag and the URL are what can change after construction.
 */
#include "rymanager/RyPlaybackMediaImpl.h"

#include "rymanager/RyJsonRead.h"

namespace RYL {

IRyPlaybackMedia::~IRyPlaybackMedia() = default;

using J = RyJsonRead;

RyPlaybackMediaImpl::RyPlaybackMediaImpl(const Json::Value &element, int32_t roomId)
    : m_userName(J::text(element, "userName"))
    , m_userId(J::text(element, "userId"))
    , m_roomId(roomId)
    , m_id(J::int32(element, "id"))
    , m_role(J::int32(element, "role"))
    , m_url(J::text(element, "url"))
    , m_mimeType(J::text(element, "mimeType"))
    , m_startTime(J::int64(element, "startTime"))
    , m_endTime(J::int64(element, "endTime"))
    , m_duration(J::int32(element, "duration"))
    // Only the exact lower-case word marks an auxiliary stream.
    , m_streamType(J::member(element, "streamType").isString() && J::text(element, "streamType") == "aux" ? 12 : 11)
    , m_relativeStartTime(J::int64(element, "relativeStartTime"))
    , m_relativeEndTime(J::int64(element, "relativeEndTime"))
    , m_milliDuration(J::int64(element, "milliDuration"))
    , m_createTime(J::int64(element, "createTime"))
    , m_lastUpdateTime(J::int64(element, "lastUpdateTime"))
{
}

void RyPlaybackMediaImpl::setPosition(int ms)
{
    // A position outside 0 to the duration is dropped and the old one stays: with a duration of
    // 5000, 5000 is taken and 5001 is not.
    if (ms >= 0 && ms <= m_duration)
        m_position = ms;
}

std::string RyPlaybackMediaImpl::getUrl()
{
    // The URL is the one string that can change later, so the copy is made under the lock setUrl
    // takes.
    std::lock_guard<std::mutex> lock(m_urlLock);
    return m_url;
}

void RyPlaybackMediaImpl::setUrl(const std::string &url)
{
    std::lock_guard<std::mutex> lock(m_urlLock);
    m_url = url;
}

} // namespace RYL
