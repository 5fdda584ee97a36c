/*
 * Appends to one string in call order and keeps repeated keys: path "/a" with appId 7, then
 * add("roomId", 5), gives "/a?appId=7&roomId=5".
 */
#include "rymanager/RyBizQuery.h"

#include "rycommon/UtilsString.h"

namespace RYL {

// The path must not hold a "?" of its own, since one is appended here.
RyBizQuery::RyBizQuery(const std::string &path, int64_t appId)
    : m_text(path + "?appId=" + std::to_string(appId))
{
}

RyBizQuery &RyBizQuery::add(const char *key, const std::string &value)
{
    m_text += std::string("&") + key + "=" + value;
    return *this;
}

RyBizQuery &RyBizQuery::add(const char *key, int64_t value)
{
    return add(key, std::to_string(value));
}

RyBizQuery &RyBizQuery::add(const char *key, int32_t value)
{
    return add(key, std::to_string(value));
}

RyBizQuery &RyBizQuery::addEncoded(const char *key, const std::string &value)
{
    return add(key, UtilsString::UrlEncoder(value));
}

} // namespace RYL
