#pragma once

#include <string>

namespace RYL {

// User ids of the Agora back end: decimal texts for the engine object's
// numeric users, and the screen share's id beside each user id.
class RyAgoraUserIds
{
public:
    // The value of the leading decimal digits after optional spaces and a
    // sign, within the 32-bit signed range (0 without digits).
    static int number(const std::string &userId);
    // True when the whole text is such a number and no more.
    static bool isNumber(const std::string &userId);
    // For an id of more than three characters, the id of its screen share
    // (third character "0"); "" otherwise.
    static std::string subStreamId(const std::string &userId);
    // True for an id of more than three characters whose third is "0".
    static bool isSubStreamId(const std::string &userId);
    // The owner of a screen-share id (third character "1").
    static std::string ownerId(const std::string &subStreamId);
};

} // namespace RYL
