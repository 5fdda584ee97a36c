#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace RYL {

// Type-safe reads of reply members: a member that is missing, null or of
// another JSON type than the one read gives the default ("", 0, false), so
// no reply can make a parser throw.
class RyJsonRead
{
public:
    // The member of an object; null for a missing member or a non-object.
    static const Json::Value &member(const Json::Value &object, const char *key);
    // Text of a member that is a scalar (numbers and booleans in their JSON
    // spelling); "" otherwise.
    static std::string text(const Json::Value &object, const char *key);
    static int32_t int32(const Json::Value &object, const char *key);
    static int64_t int64(const Json::Value &object, const char *key);
    // A boolean, or a number read as non-zero; false otherwise.
    static bool boolean(const Json::Value &object, const char *key);
    // An array member, or an empty array for anything else.
    static const Json::Value &array(const Json::Value &object, const char *key);
    // Text of a scalar value; "" for arrays, objects and null.
    static std::string scalarText(const Json::Value &value);
};

} // namespace RYL
