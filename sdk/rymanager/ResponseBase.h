#pragma once

#include <string>

namespace RYL {

// The typed reply of one business request: the payload read from the
// reply's "data", its "code" and "message" as text (after a transport
// failure the HTTP status and the client's error text) and its "success"
// (false after any failure).
template <typename T>
struct ResponseBase
{
    T data{};
    std::string code;
    std::string message;
    bool success = false;
};

} // namespace RYL
