#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace RYL {

// Helpers that every manager of the library shares.

// A new request id: six decimal digits, 100000 to 999999, all equally
// likely, from the system's non-deterministic random source.
std::string makeRequestId();

// Writes the error record of a manager:
//   [MOD=module][EV=error][errCode=code][errMsg=message]
// followed by [requestId=..] and [errType=..] when those texts are not empty
// (a null text counts as empty), at the error level of the common log.
void logManagerError(int code, const std::string &message, std::string module, const char *requestId,
                     const char *errType);

// Parses a JSON text; a text that does not parse gives what the reader built
// before the error (a null value for an empty text), a text nested deeper
// than the reader allows a null value. Never fails, never throws.
Json::Value parseJson(std::string text);

// Parses [begin, end) into root: true when the whole text is one JSON value.
// Text from the network is nested at most kJsonDepthLimit deep and holds at
// most kJsonValueLimit values (objects, arrays and their members); deeper,
// larger or broken text gives false (never an exception).
constexpr int kJsonDepthLimit = 256;
constexpr size_t kJsonValueLimit = 200000;
bool parseJsonText(const char *begin, const char *end, Json::Value &root);

} // namespace RYL
