#include "Replies.h"

#include "JsonText.h"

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
    value["code"] = status;
    value["message"] = message;
    json(response, status, value);
}

} // namespace replies
} // namespace schoolsim
