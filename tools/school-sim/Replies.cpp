/*
 * Fills httplib responses with compact JSON and builds the envelope of success, code and message.
 */
#include "school-sim/Replies.h"

#include "school-sim/JsonText.h"

#include <utility>

namespace schoolsim {
namespace replies {

void json(httplib::Response &response, int status, const Json::Value &value)
{
    response.status = status;
    response.set_content(jsontext::compact(value), "application/json");
}

void failure(httplib::Response &response, int status, const std::string &message)
{
    Json::Value value;
    value["success"] = false;
    // The HTTP status is repeated in the body, so a 404 carries code 404, whereas success always
    // carries code 0.
    value["code"] = status;
    value["message"] = message;
    json(response, status, value);
}

Json::Value success(Json::Value data)
{
    Json::Value value;
    value["success"] = true;
    value["code"] = 0;
    value["message"] = "";
    value["data"] = std::move(data);
    return value;
}

} // namespace replies
} // namespace schoolsim
