#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace RYL {

// Lenient reads of a signalling message body, shared by the managers that
// handle messages: a body that is not an object has no members; numbers may
// come as JSON numbers, booleans or decimal texts; texts may come as any
// scalar. Any other type, a number outside the 32-bit range or a text that
// does not start with a number counts as absent.

// False when the member is absent, null or of a type that cannot be read.
bool readBodyNumber(const Json::Value &body, const char *key, int32_t &out);
bool readBodyText(const Json::Value &body, const char *key, std::string &out);

// The same reads with 0 or "" for an absent member.
int32_t bodyNumber(const Json::Value &body, const char *key);
std::string bodyText(const Json::Value &body, const char *key);

// One line of JSON: no spaces, characters outside ASCII as UTF-8.
std::string compactJson(const Json::Value &value);

} // namespace RYL
