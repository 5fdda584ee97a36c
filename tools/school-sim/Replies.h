#pragma once

#include <httplib.h>
#include <json/value.h>

#include <string>

namespace schoolsim {

// Small helpers that fill a response.
namespace replies {

// A compact JSON body with the given status.
void json(httplib::Response &response, int status, const Json::Value &value);
// {"success": false, "code": status, "message": message}
void failure(httplib::Response &response, int status, const std::string &message);
// The school API's answer carrying data:
// {"success": true, "code": 0, "message": "", "data": data}
Json::Value success(Json::Value data);

} // namespace replies
} // namespace schoolsim
