/*
 * Converts user ids from text to numbers, and maps between an owner's id and a sub-stream's id
 * through the third character. number() accepts loose text and clamps it, so callers that must not
 * mistake one user for another check isNumber() first.
 */
#include "rylivertc/RyAgoraUserIds.h"

#include <cctype>
#include <climits>

namespace RYL {

namespace {

// The number at the start of the text; *end is where its digits end (0
// without digits).
long long parse(const std::string &text, size_t *end)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    const size_t first = i;
    // Digits beyond the int range are still read but no longer added, so the value cannot
    // overflow: "99999999999" stops at 9999999999.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    *end = i > first ? i : 0;
    value = negative ? -value : value;
    return value;
}

} // namespace

int RyAgoraUserIds::number(const std::string &userId)
{
    size_t end = 0;
    const long long value = parse(userId, &end);
    // Clamps what is too large; "12ab" gives 12 and "abc" gives 0.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool RyAgoraUserIds::isNumber(const std::string &userId)
{
    size_t end = 0;
    const long long value = parse(userId, &end);
    // An empty text has end equal to its size, so the test for 0 is needed to refuse it.
    return end != 0 && end == userId.size() && value >= INT_MIN && value <= INT_MAX;
}

std::string RyAgoraUserIds::subStreamId(const std::string &userId)
{
    if (userId.size() <= 3)
        return std::string();
    std::string id = userId;
    // "1112345" becomes "1102345".
    id[2] = '0';
    return id;
}

bool RyAgoraUserIds::isSubStreamId(const std::string &userId)
{
    return userId.size() > 3 && userId[2] == '0';
}

std::string RyAgoraUserIds::ownerId(const std::string &subStreamId)
{
    if (subStreamId.size() <= 3)
        return subStreamId;
    std::string id = subStreamId;
    // Restores the owner only if its third character was "1": "1122345" would come back as
    // "1112345".
    id[2] = '1';
    return id;
}

} // namespace RYL
