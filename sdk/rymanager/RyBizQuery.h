#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// The query of a business request: "?appId=<id>" first, then "&key=value"
// per further key, integers in decimal, texts as they are unless encoded.
class RyBizQuery
{
public:
    RyBizQuery(const std::string &path, int64_t appId);

    RyBizQuery &add(const char *key, const std::string &value);
    RyBizQuery &add(const char *key, int64_t value);
    RyBizQuery &add(const char *key, int32_t value);
    // The value passed through the URL encoder.
    RyBizQuery &addEncoded(const char *key, const std::string &value);

    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace RYL
