/*
 * Collects key-value pairs in the order they are added, and gives them out as a list or as
 * bracketed text. The typed overloads turn their value into text and end in one of the two string
 * overloads. A repeated key is kept as a further pair, not replaced.
 */
#include "rycommon/RyLogParams.h"

#include "rycommon/rylog/LogValueText.h"

RyLogParams::RyLogParams() = default;
RyLogParams::RyLogParams(const RyLogParams &other) = default;
RyLogParams::RyLogParams(RyLogParams &&other) noexcept = default;
RyLogParams &RyLogParams::operator=(const RyLogParams &other) = default;
RyLogParams &RyLogParams::operator=(RyLogParams &&other) noexcept = default;
RyLogParams::~RyLogParams() = default;

RyLogParams &RyLogParams::add(const char *key, const char *value)
{
    // Null becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    m_pairs.emplace_back(key ? key : "", value ? value : "");
    return *this;
}

RyLogParams &RyLogParams::add(const char *key, std::string value)
{
    m_pairs.emplace_back(key ? key : "", std::move(value));
    return *this;
}

RyLogParams &RyLogParams::add(const char *key, int value)
{
    return add(key, std::to_string(value));
}
RyLogParams &RyLogParams::add(const char *key, unsigned value)
{
    return add(key, std::to_string(value));
}
RyLogParams &RyLogParams::add(const char *key, long value)
{
    return add(key, std::to_string(value));
}
RyLogParams &RyLogParams::add(const char *key, unsigned long value)
{
    return add(key, std::to_string(value));
}
RyLogParams &RyLogParams::add(const char *key, long long value)
{
    return add(key, std::to_string(value));
}
RyLogParams &RyLogParams::add(const char *key, unsigned long long value)
{
    return add(key, std::to_string(value));
}
RyLogParams &RyLogParams::add(const char *key, bool value)
{
    // The literals pick the const char* overload. Without it they would convert to bool before
    // std::string, and this method would call itself.
    return add(key, value ? "1" : "0");
}

const std::vector<RyLogParams::Pair> &RyLogParams::pairs() const
{
    // A later add() may move the pairs in memory, so iterators and element references must not be
    // kept across it.
    return m_pairs;
}
size_t RyLogParams::size() const
{
    return m_pairs.size();
}
bool RyLogParams::empty() const
{
    return m_pairs.empty();
}

std::string RyLogParams::toString() const
{
    // Escapes but does not mask. "UID" with 7 and "ok" with true give "[UID=7][ok=1]"; no pairs
    // give an empty string.
    std::string text;
    for (const auto &pair : m_pairs)
        text += "[" + RYL::LogValueText::ofKey(pair.first) + "=" + RYL::LogValueText::of(pair.second) + "]";
    return text;
}
