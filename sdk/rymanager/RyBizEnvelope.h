#pragma once

#include <json/value.h>

#include <string>

namespace RYL {

// The envelope of one business reply: "success" (true only for the JSON
// value true), "code" and "message" as text, and "data" as it came. A body
// that is not JSON gives a failed envelope with empty texts and null data.
struct RyBizEnvelope
{
    Json::Value data;
    bool success = false;
    std::string code;
    std::string message;

    // Reads a received reply body.
    static RyBizEnvelope read(const std::string &body);
};

} // namespace RYL
