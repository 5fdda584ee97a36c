#pragma once

#include "school-sim/VoteTally.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace schoolsim {

// One canned answer of the route table, read from a route object:
// {"method", "path", "status", "json" | "body" + "contentType", "headers",
//  "delayMs", "stallMs", "closeAfterBytes", "reset", "times", "echo", "tally",
//  "query", "bodyHas", "private", "hold"}. A private route answers only
// requests that came through the client's private prefix (SchoolSimServer).
class Route
{
public:
    // Reads a route object; false with a message when it is not valid.
    static bool fromJson(const Json::Value &object, Route &out, std::string &error);

    // Method "*" matches every method; a GET route also answers HEAD. A
    // route with query values answers only requests that carry each of them;
    // one with "bodyHas" members only requests whose JSON body has each of
    // them with the same value.
    bool matches(const std::string &method, const std::string &path,
                 const std::multimap<std::string, std::string> &params = {},
                 const std::string &body = std::string()) const;

    // Uses one of the remaining answers; false when "times" is used up.
    bool consume();

    std::string method = "*";
    std::string path;
    int status = 200;
    bool hasJson = false;
    Json::Value json;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    std::int64_t delayMs = 0;
    std::int64_t stallMs = 0;
    std::int64_t closeAfterBytes = -1; // -1: the whole body is sent
    bool reset = false;                // the connection is reset instead of answered
    std::int64_t remaining = -1;       // answers left; -1: unlimited
    bool echo = false;
    std::optional<VoteTally> tally;                         // statistics counted from recorded answers
    std::vector<std::pair<std::string, std::string>> query; // required query values
    Json::Value bodyHas;                                    // required body members (object or null)
    bool privateRoute = false;
    std::string hold; // the answer waits until this name is released (HeldAnswers); "" = not held
};

} // namespace schoolsim
