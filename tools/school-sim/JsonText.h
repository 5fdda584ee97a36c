#pragma once

#include <json/value.h>

#include <string>

namespace schoolsim {

// JSON reading and writing shared by the server's parts.
namespace jsontext {

// Parses a whole text; on failure returns false and describes the fault.
bool parse(const std::string &text, Json::Value &out, std::string &error);
// Compact JSON text; non-ASCII characters are written as UTF-8.
std::string compact(const Json::Value &value);
// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string validUtf8(const std::string &bytes);
// Reads an optional non-negative integer member; false with an error when
// the member is present but not such a number.
bool readCount(const Json::Value &object, const char *key, Json::Int64 &out, std::string &error);

} // namespace jsontext
} // namespace schoolsim
